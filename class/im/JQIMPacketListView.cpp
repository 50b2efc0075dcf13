/*
 * Shows friend groups as collapsible table sections, with a search overlay for finding a friend by
 * name. setDataGroups stores the groups and the status map, and its first call also runs bind,
 * which makes this view the delegate of the table and of the overlay. From then on the table pulls
 * rows and headers from dataGroups_. A tap on a header flips the shared entry's expanded value,
 * writes the same value to the status map and reloads. A tapped friend row and a chosen search hit
 * end in the same router event.
 */
#include "JQIMPacketListView.h"

#include "JQIMColorHelper.h"
#include "JQIMManager.h"
#include "JQIMPacketListCell.h"
#include "chat/JQIMRouterEvent.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"

// ---- search overlay ----

std::shared_ptr<JQIMPacketSearchView> JQIMPacketSearchView::initWithFrame(const cg::Rect& frame,
                                                                          const std::shared_ptr<ui::SearchBar>& bar) {
  // The overlay needs a shared owner, because didSelectRowAtIndexPath calls shared_from_this.
  auto view = std::make_shared<JQIMPacketSearchView>(frame);
  view->attach(bar, nullptr);
  return view;
}

// Returns nullopt when there is no delegate or the delegate gives no answer, but an empty list
// when the delegate answers with no friends. Null users are dropped, so three entries with one
// null become two rows.
std::optional<JQIMSearchView::Results> JQIMPacketSearchView::searchText(const std::string& text) {
  auto d = searchDelegate();
  if (!d) return std::nullopt;
  auto users = d->textDidChange(text);
  if (!users) return std::nullopt;
  Results out;
  out.reserve(users->size());
  for (auto& u : *users)
    if (u) out.push_back(u);
  return out;
}

ui::TableViewCellPtr JQIMPacketSearchView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = JQIMPacketListCell::cellWithTableView(table);
  // The results are held under a general type, so the cast can give null, and setUser then
  // receives null. An index outside the results skips setUser altogether.
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(resultSource().size()))
    cell->setUser(std::dynamic_pointer_cast<JQIMUser>(resultSource()[static_cast<size_t>(ip.row)]));
  return cell;
}

void JQIMPacketSearchView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // The user is taken out before the base handler runs, so the later toChat call does not depend
  // on what that handler does to the results.
  std::shared_ptr<JQIMUser> user;
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(resultSource().size()))
    user = std::dynamic_pointer_cast<JQIMUser>(resultSource()[static_cast<size_t>(ip.row)]);
  // Holds the overlay until this method ends, since searchDelegate() is still read after the base
  // handler returns.
  auto keep = shared_from_this();
  JQIMSearchView::didSelectRowAtIndexPath(table, ip);
  if (auto d = searchDelegate(); d && user) d->toChat(user);
}

// ---- section header ----

JQIMPacketHeaderView::JQIMPacketHeaderView(std::string reuseIdentifier) : reuseIdentifier_(std::move(reuseIdentifier)) {
  addAllSubViews();
}

// Runs once, from the constructor. setGroupDic, setSectionStatus and layoutSubviews use these
// subviews without a null check, so each must be created here.
void JQIMPacketHeaderView::addAllSubViews() {
  setBackgroundColor(cg::Color::white());
  arrowImageView_ = std::make_shared<ui::ImageView>();
  arrowImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  groupTitleLabel_ = std::make_shared<ui::Label>();
  groupTitleLabel_->setFont(cg::Font::systemFont(15));
  onlineNumberLabel_ = std::make_shared<ui::Label>();
  onlineNumberLabel_->setTextAlignment(cg::TextAlignment::Right);
  onlineNumberLabel_->setFont(cg::Font::systemFont(13));
  onlineNumberLabel_->setTextColor(cg::Color::gray());
  bottomLine_ = std::make_shared<ui::View>();
  bottomLine_->setAlpha(0.4);
  addCssClass(bottomLine_, ".IMListBottomLine");
  addSubview(arrowImageView_);
  addSubview(groupTitleLabel_);
  addSubview(onlineNumberLabel_);
  addSubview(bottomLine_);
}

void JQIMPacketHeaderView::setGroupDic(const JQIMPacketGroupEntryRef& entry) {
  groupDic_ = entry;
  // An entry without data is still remembered in groupDic_, but the labels and the arrow are left
  // as they were.
  if (!entry || !entry->data) return;
  groupTitleLabel_->setText(entry->data->groupName());
  // With 3 members online out of 12 the label reads "3/12".
  onlineNumberLabel_->setText(std::to_string(entry->data->onlineCount()) + "/" +
                              std::to_string(entry->data->users().size()));
  setSectionStatus(entry->expanded != 0);
}

void JQIMPacketHeaderView::setSectionStatus(bool open) {
  arrowImageView_->setImage(JQIMSourceHelper::getImage(open ? "im_icon_open" : "im_icon_superposition"));
}

void JQIMPacketHeaderView::layoutSubviews() {
  ui::View::layoutSubviews();
  const cg::Rect b = bounds();
  // The arrow's frame must be set first, because the title starts at its right edge: 16 + 20 = 36.
  arrowImageView_->setFrame({16, 0, 20, b.height()});
  groupTitleLabel_->setFrame({arrowImageView_->frame().maxX(), 0, 200, b.height()});
  // In a header 375 wide the label runs from 279 to 359, which leaves the same margin of 16 as on
  // the left.
  onlineNumberLabel_->setFrame({b.width() - 96, 0, 80, b.height()});
  bottomLine_->setFrame({0, b.height() - 0.5, b.width(), 0.5});
}

// ---- list ----

JQIMPacketListView::JQIMPacketListView(const cg::Rect& frame) : ui::View(frame) {
  addSubview(searchBar());
  addSubview(groupTableView());
}

// Built on the first call and then kept. The width comes from the bounds at that moment, and the
// resizing mask follows later changes.
const std::shared_ptr<JQIMSearchBar>& JQIMPacketListView::searchBar() {
  if (!searchBar_) {
    searchBar_ = std::make_shared<JQIMSearchBar>(cg::Rect(0, 0, bounds().width(), 44));
    searchBar_->setPlaceholder("搜索");
    searchBar_->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#EFEFF4")));
    searchBar_->setTextFieldBackgroudColor(cg::Color::white());
    searchBar_->followSkin();
    searchBar_->setAutoresizingMask(ui::FlexibleWidth);
  }
  return searchBar_;
}

const std::shared_ptr<ui::TableView>& JQIMPacketListView::groupTableView() {
  if (!groupTableView_) {
    // Calling searchBar() here makes sure the bar exists before searchBar_ is used directly below.
    // In a view 600 high, the bar of 44 leaves a table that starts at 44 and is 556 high.
    const double top = searchBar()->frame().maxY();
    groupTableView_ = std::make_shared<ui::TableView>(
        cg::Rect(0, top, bounds().width(), bounds().height() - searchBar_->frame().height()));
    groupTableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    groupTableView_->rowHeight = JQIMPacketListCell::kHeight;
    groupTableView_->sectionHeaderHeight = 44;
    groupTableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    groupTableView_->setTableFooterView(std::make_shared<ui::View>());
  }
  return groupTableView_;
}

const std::shared_ptr<JQIMPacketSearchView>& JQIMPacketListView::packetSearchView() {
  // Asking for the table first also creates it and the bar if needed, so the overlay takes over a
  // finished frame.
  if (!packetSearchView_) packetSearchView_ = JQIMPacketSearchView::initWithFrame(groupTableView()->frame(), searchBar());
  return packetSearchView_;
}

// Data source, delegate and search delegate need the shared view: set on first data.
void JQIMPacketListView::bind() {
  if (bound_) return;
  bound_ = true;
  auto self = std::static_pointer_cast<JQIMPacketListView>(shared_from_this());
  groupTableView()->setTableDelegate(self);
  groupTableView_->setDataSource(self);
  // The overlay keeps only a weak pointer to its delegate, so this view can own the overlay
  // without an ownership cycle.
  packetSearchView()->setSearchDelegate(self);
}

void JQIMPacketListView::setDataGroups(std::vector<JQIMPacketGroupEntryRef> groups, JQIMPacketStatusMap status) {
  dataGroups_ = std::move(groups);
  status_ = std::move(status);
  // The groups are stored before bind, so they are in place as soon as the table gets its data
  // source. The first call makes no reload of its own; later calls do.
  if (!bound_) {
    bind();
    return;
  }
  groupTableView_->reloadData();
}

int64_t JQIMPacketListView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(dataGroups_.size())) return 0;
  const auto& entry = dataGroups_[static_cast<size_t>(section)];
  // A closed group reports no rows but still counts as a section, so its header stays and can be
  // tapped open again. A group of 12 gives 12 rows when expanded is 1, otherwise 0.
  if (!entry || !entry->data || entry->expanded != 1) return 0;
  return static_cast<int64_t>(entry->data->users().size());
}

// Shared by cell creation and row selection. It gives null for a section or row out of range and
// for an entry without data; it does not look at the open state.
std::shared_ptr<JQIMUser> JQIMPacketListView::memberAt(const ui::IndexPath& ip) const {
  if (ip.section < 0 || ip.section >= static_cast<int64_t>(dataGroups_.size())) return nullptr;
  const auto& entry = dataGroups_[static_cast<size_t>(ip.section)];
  if (!entry || !entry->data) return nullptr;
  auto& users = entry->data->users();
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(users.size())) return nullptr;
  return users[static_cast<size_t>(ip.row)];
}

ui::TableViewCellPtr JQIMPacketListView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = JQIMPacketListCell::cellWithTableView(table);
  cell->setUser(memberAt(ip));
  return cell;
}

ui::ViewPtr JQIMPacketListView::viewForHeaderInSection(ui::TableView&, int64_t section) {
  // A header the table no longer shows is reused; only a new one gets the recognisers.
  std::shared_ptr<JQIMPacketHeaderView> header;
  // A header counts as free while it has no superview. One that was just returned must therefore
  // be placed in the table before the next request, or the same object is handed out again.
  for (const auto& h : headers_)
    if (!h->superview()) {
      header = h;
      break;
    }
  if (!header) {
    header = std::make_shared<JQIMPacketHeaderView>("headerIdentifier");
    // The list owns its headers and they own their recognisers, so a strong pointer in the
    // callbacks would keep the list alive through itself.
    std::weak_ptr<JQIMPacketListView> weak = std::static_pointer_cast<JQIMPacketListView>(shared_from_this());
    header->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto self = weak.lock()) self->headerClick(g);
    }));
    header->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto self = weak.lock()) self->longPress(g);
    }));
    headers_.push_back(header);
  }
  // Stored one higher than the section, and headerClick subtracts it again: section 0 has tag 1. A
  // tag of 0 would give -1, which the range check there rejects.
  header->setTag(section + 1);
  if (section >= 0 && section < static_cast<int64_t>(dataGroups_.size()))
    header->setGroupDic(dataGroups_[static_cast<size_t>(section)]);
  return header;
}

void JQIMPacketListView::headerClick(ui::GestureRecognizer& tap) {
  ui::View* header = tap.view();
  if (!header) return;
  const int64_t section = header->tag() - 1;
  if (section < 0 || section >= static_cast<int64_t>(dataGroups_.size())) return;
  auto& entry = dataGroups_[static_cast<size_t>(section)];
  if (!entry || !entry->data) return;
  // Anything other than 1 becomes 1, and 1 becomes 0, so after a tap the value is one of the two.
  const int64_t state = entry->expanded != 1 ? 1 : 0;
  // The map may be null, and then only the entry changes. The entry decides what the table shows,
  // while the map carries the state to its owner, so both must get the same value.
  if (status_) status_->set(entry->data->groupId(), ns::Value(state));
  entry->expanded = state;
  // The arrow is not touched here; viewForHeaderInSection sets it through setGroupDic when the
  // table asks for the header again.
  groupTableView_->reloadData();
}

void JQIMPacketListView::longPress(ui::GestureRecognizer& press) {
  // A long press also reports later states, such as its end, and without this check each of them
  // would open another sheet.
  if (press.state() != ui::GestureState::Began) return;
  sheet_ = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<JQIMPacketListView>(shared_from_this()),
                                             std::string("取消"), std::nullopt, std::vector<std::string>{"分组管理"});
  sheet_->showInView(this);
}

void JQIMPacketListView::clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
  // The choice is recognised by its title, so this text must stay equal to the one longPress gives
  // the sheet.
  if (index != sheet.cancelButtonIndex() && sheet.buttonTitleAtIndex(index) == "分组管理")
    JQIMRouterEvent(*this, "JQIMPacketManageEvent");
}

void JQIMPacketListView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (auto user = memberAt(ip)) JQIMRouterEvent(*this, "JQIMPacketFriendClickEvent", ns::Value(user));
}

std::optional<std::vector<std::shared_ptr<JQIMUser>>> JQIMPacketListView::textDidChange(const std::string& text) {
  // The search asks the user store and not dataGroups_, so it does not matter which groups are
  // open.
  return JQIMManager::shareInstance()->userImpl()->queryHistoryFriendByName(text);
}

bool JQIMPacketListView::toChat(const std::shared_ptr<JQIMUser>& user) {
  // Raises the same event as a tapped row, so the receiver needs one handler for both. A null user
  // raises nothing, yet the result is still true.
  if (user) JQIMRouterEvent(*this, "JQIMPacketFriendClickEvent", ns::Value(user));
  return true;
}
