/*
 * Lays out a search bar above a sectioned table and answers that table's callbacks from two
 * sources, the entry group for section 0 and the grouped people for the sections after it. Setting
 * up needs an object already owned by a shared_ptr, because drawView hands that pointer to the
 * table and the bar. A reload with people leaves the main thread for grouping and comes back to it
 * to replace sections and titles together, so the callbacks read both without a lock. dataList_
 * runs one behind the table's section numbers, while sectionTitle_ matches them through its
 * leading search symbol.
 */
#include "JQIMFriendBaseListView.h"

#include <algorithm>
#include <utility>

#include "JQIMColorHelper.h"
#include "JQIMFriendSearchView.h"
#include "JQIMHelper.h"
#include "JQViewTheme.h"

namespace {

constexpr const char* kEmptyCell = "JQIMFriendBaseListViewCell";

// Text that does not parse as a colour gives grey instead of an empty optional.
cg::Color friendListHex(const char* hex) {
  return JQIMColorHelper::stringToColor(std::string(hex)).value_or(cg::Color::gray());
}

}  // namespace

JQIMFriendBaseListView::JQIMFriendBaseListView(const cg::Rect& frame) : ui::View(frame) {}

// tableView_ is null when the object was constructed but setUp never ran.
JQIMFriendBaseListView::~JQIMFriendBaseListView() {
  // The table may outlive the list (a screen holding it): it must not call back.
  if (tableView_) {
    tableView_->setTableDelegate({});
    tableView_->setDataSource({});
  }
}

std::shared_ptr<JQIMFriendBaseListView> JQIMFriendBaseListView::initWithFrame(
    const cg::Rect& frame, const std::shared_ptr<JQIMFriendSearchDelegate>& delegate) {
  return create<JQIMFriendBaseListView>(frame, delegate);
}

// drawView comes last: attaching the data source makes the table ask for rows, and
// numberOfRowsInSection dereferences setGroup_ without a check.
void JQIMFriendBaseListView::setUp(const std::shared_ptr<JQIMFriendSearchDelegate>& delegate) {
  friendQueue_ = gcd::createSerialQueue(kQueueLabel);
  delegate_ = delegate;
  dataList_.clear();
  sectionTitle_.clear();
  setGroup_ = JQIMSettingGroup::initWithHeaderTitle(std::nullopt, std::nullopt, {});
  drawView();
}

void JQIMFriendBaseListView::drawView() {
  const double w = bounds().width(), h = bounds().height();
  // A view 667 high gives a table of 667 - 44 - 64 = 559; one shorter than 108 gives height 0, not
  // a negative one.
  tableView_ = std::make_shared<ui::TableView>(
      cg::Rect(0, kSearchBarHeight, w, std::max(0.0, h - kSearchBarHeight - kBarsHeight)), ui::TableViewStyle::Plain);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->rowHeight = kRowHeight;
  tableView_->separatorInset = {0, 0, 0, 0};
  tableView_->separatorColor = friendListHex("#DCDCDC");
  // The cells draw their own bottom lines.
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  addCssClass(tableView_, ".IMBground");

  footLabel_ = std::make_shared<ui::Label>(cg::Rect(0, 0, tableView_->bounds().width(), kFooterHeight));
  footLabel_->setBackgroundColor(cg::Color::clear());
  footLabel_->setTextAlignment(cg::TextAlignment::Center);
  addCssClass(footLabel_, ".IMListTitle");
  footLabel_->setFont(cg::Font::systemFont(15));
  tableView_->setTableFooterView(footLabel_);

  tableView_->sectionIndexBackgroundColor = cg::Color::clear();
  tableView_->sectionIndexColor = cg::Color::gray();

  addSubview(searchBar());
  addSubview(tableView_);
  auto self = std::static_pointer_cast<JQIMFriendBaseListView>(shared_from_this());
  tableView_->setTableDelegate(self);
  tableView_->setDataSource(self);
  // Not shown: it puts itself over the list when the bar starts editing.
  searchController();
}

const std::shared_ptr<JQIMSearchBar>& JQIMFriendBaseListView::searchBar() {
  if (!searchBar_) {
    searchBar_ = std::make_shared<JQIMSearchBar>(cg::Rect(0, 0, bounds().width(), kSearchBarHeight));
    // The list holds this role only until searchController() runs, which drawView does at its end.
    searchBar_->setDelegate(std::static_pointer_cast<JQIMFriendBaseListView>(shared_from_this()));
    searchBar_->setPlaceholder("搜索");
    // After the field's colour, which takes the bar's own background away.
    searchBar_->setTextFieldBackgroudColor(cg::Color::white());
    searchBar_->setBackgroundColor(friendListHex("#EFEFF4"));
    searchBar_->followSkin();
    searchBar_->setCancelReturnKeyType(ui::ReturnKeyType::Done);
  }
  return searchBar_;
}

const std::shared_ptr<JQIMFriendSearchView>& JQIMFriendBaseListView::searchController() {
  if (!searchController_) {
    // drawView asks for the overlay after making the table, so it covers the rows and leaves the
    // bar free; the whole bounds serve only when no table exists yet.
    const cg::Rect over = tableView_ ? tableView_->frame() : bounds();
    // The overlay becomes the bar's delegate.
    searchController_ = JQIMFriendSearchView::initWithFrame(over, searchBar());
    searchController_->setSearchDelegate(delegate_.lock());
    searchController_->setIsShowBottomBorder(true);
  }
  return searchController_;
}

void JQIMFriendBaseListView::setSetGroup(JQIMSettingGroup::Ptr group) {
  setGroup_ = group ? std::move(group) : JQIMSettingGroup::initWithHeaderTitle(std::nullopt, std::nullopt, {});
  // The table asked for its rows when it got its data source.
  if (tableView_) tableView_->reloadData();
}

void JQIMFriendBaseListView::hideSearchBar() {
  // Tests the member, since calling searchBar() here could create a bar just to remove it. The bar
  // object stays alive, and the index's search symbol still uses its frame.
  if (searchBar_ && searchBar_->superview()) searchBar_->removeFromSuperview();
  tableView_->setFrame(cg::Rect(0, 0, bounds().width(), std::max(0.0, bounds().height() - kBarsHeight)));
}

void JQIMFriendBaseListView::reloadData(const std::optional<JQIMUserList>& users) {
  if (!users) {
    tableView_->reloadData();
    return;
  }
  // Only weak on the queue: the last owner must not let the view go off the main thread.
  std::weak_ptr<JQIMFriendBaseListView> weak = std::static_pointer_cast<JQIMFriendBaseListView>(shared_from_this());
  // The closure owns a copy of the list, so the caller may change its own while the grouping runs.
  gcd::async(friendQueue_, [weak, users = *users] {
    // Only saves the grouping work for a view already gone; the view can still die later, so the
    // lock on the main queue decides.
    if (weak.expired()) return;
    std::vector<std::string> titles;
    std::vector<JQIMUserList> sections = JQIMHelper::getFriendListDataBy(users, &titles);
    // Without mutable the captures would be const and the moves below would turn into copies.
    gcd::async(gcd::mainQueue(), [weak, sections = std::move(sections), titles = std::move(titles)]() mutable {
      auto self = weak.lock();
      if (!self) return;
      self->dataList_ = std::move(sections);
      self->sectionTitle_ = std::move(titles);
      self->tableView_->reloadData();
      self->sectionsDidReload();
    });
  });
}

JQIMUserRef JQIMFriendBaseListView::userAtIndexPath(const ui::IndexPath& ip) const {
  // A section equal to the size is valid because of the shift by one: with six groups, section 6
  // reads dataList_[5] and section 7 gives nullptr.
  if (ip.section < 1 || ip.section > static_cast<int64_t>(dataList_.size()) || ip.row < 0) return nullptr;
  const JQIMUserList& section = dataList_[static_cast<size_t>(ip.section - 1)];
  if (ip.row >= static_cast<int64_t>(section.size())) return nullptr;
  return section[static_cast<size_t>(ip.row)];
}

int64_t JQIMFriendBaseListView::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(dataList_.size()) + 1;
}

int64_t JQIMFriendBaseListView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section == 0) return setGroup_->itemsCount();
  if (section < 1 || section > static_cast<int64_t>(dataList_.size())) return 0;
  return static_cast<int64_t>(dataList_[static_cast<size_t>(section - 1)].size());
}

ui::TableViewCellPtr JQIMFriendBaseListView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) {
  if (auto cell = table.dequeueReusableCellWithIdentifier(kEmptyCell)) return cell;
  return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kEmptyCell);
}

std::optional<double> JQIMFriendBaseListView::heightForHeaderInSection(ui::TableView&, int64_t section) {
  // Section 0 gets an engaged optional holding 0, not nullopt.
  return section == 0 ? 0 : kHeaderHeight;
}

ui::ViewPtr JQIMFriendBaseListView::viewForHeaderInSection(ui::TableView& table, int64_t section) {
  if (section == 0) return nullptr;
  auto label = std::make_shared<ui::Label>(cg::Rect(0, 0, table.bounds().width(), kHeaderHeight));
  label->setFont(cg::Font::systemFont(15));
  addCssClass(label, ".IMListTitle");
  label->setBackgroundColor(friendListHex("#EFEFF4"));
  addCssClass(label, ".IMSearchBground");
  // No shift here, unlike dataList_: section 1 reads sectionTitle_[1], the first letter, as
  // element 0 is the search symbol. A section beyond the titles keeps a blank header.
  if (section < static_cast<int64_t>(sectionTitle_.size()))
    label->setText("  " + sectionTitle_[static_cast<size_t>(section)]);
  return label;
}

int64_t JQIMFriendBaseListView::sectionForSectionIndexTitle(ui::TableView& table, const std::string&, int64_t index) {
  if (index == 0) {
    // The bar lies outside the table, but its frame starts at 0,0, so read in the table's
    // coordinates it names the top 44 points and scrolls there.
    if (searchBar_) table.scrollRectToVisible(searchBar_->frame(), false);
    return -1;
  }
  return index;
}

void JQIMFriendBaseListView::didHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.section < 1) return;
  // A row without a person leaves the earlier selection in place.
  if (auto user = userAtIndexPath(ip)) selectUser_ = std::move(user);
}
