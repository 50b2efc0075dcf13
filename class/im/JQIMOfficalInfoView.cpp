/*
 * Shows one account in a grouped table and is that table's data source and delegate. setUser
 * measures the description, drops the cached header and reloads; the table then asks back for
 * sections, rows and heights, which follow from the account and its followed flag. Following is
 * done here through the manager, while the other actions leave as router events for the screen to
 * handle. The table and the loading layer are built on first use with shared_from_this(), so a
 * shared_ptr must own the view before setUser is called.
 */
#include "JQIMOfficalInfoView.h"

#include <algorithm>

#include "JQIMFounctionCell.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "kits/WebImage.h"
#include "kvxRouterEvent.h"

namespace {
constexpr double kFooterHeight = 40;
constexpr double kSwitchRowHeight = 50;
constexpr double kHeaderHeight = 80;
}  // namespace

// Builds no table yet: shared_from_this() does not work inside a constructor, so that waits for
// tableView().
JQIMOfficalInfoView::JQIMOfficalInfoView(const cg::Rect& frame) : ui::View(frame) {}

const std::shared_ptr<ui::TableView>& JQIMOfficalInfoView::tableView() {
  if (!tableView_) {
    const cg::Rect b = bounds();
    // The screens' views start under the navigation bar: the table takes the whole view.
    tableView_ = std::make_shared<ui::TableView>(b, ui::TableViewStyle::Grouped);
    tableView_->showsVerticalScrollIndicator = false;
    tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    addCssClass(tableView_, ".IMBground");
    tableView_->registerClass("Cell", [](const std::string& id) {
      auto cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Default, id);
      cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
      cell->setBottomLineStyle(JQIMLineStyleFullWidth);
      cell->setTitleFontSize(16);
      return cell;
    });
    auto footer = std::make_shared<ui::View>(cg::Rect(0, 0, b.width(), kFooterHeight));
    auto button = std::make_shared<ui::Button>(cg::Rect(20, 0, std::max(0.0, b.width() - 40), kFooterHeight));
    button->layer()->setCornerRadius(5);
    addCssClass(button, ".IMBtnBground");
    // The callback captures a bare this. A shared pointer would close a cycle, as the view owns
    // the table, the table its footer and the footer this button.
    button->addTarget(this, [this](ui::Control&, const ui::Event*) { buttonClick(); }, ui::ControlEventTouchUpInside);
    footer->addSubview(button);
    // Held weakly because the footer owns the button; attentionButton() gives null until the table
    // has been built.
    attentionButton_ = button;
    tableView_->setTableFooterView(footer);
    addSubview(tableView_);
    auto self = std::static_pointer_cast<JQIMOfficalInfoView>(shared_from_this());
    // Set last, when the cell class and the footer are in place: the section count also writes the
    // button's title and needs attentionButton_ for it.
    tableView_->setDataSource(self);
    tableView_->setTableDelegate(self);
  }
  return tableView_;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMOfficalInfoView::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(std::static_pointer_cast<ui::View>(shared_from_this()));
  return layerUtils_;
}

void JQIMOfficalInfoView::layoutSubviews() {
  // Reads the field and not tableView(), so a layout pass does not build the table.
  if (!tableView_) return;
  tableView_->setFrame(bounds());
}

void JQIMOfficalInfoView::setUser(const JQIMUserRef& user) {
  user_ = user;
  // The width and the font must be those of the description label in the first row, or the
  // measured height would not fit its text. A table 375 wide wraps at 337.5; the height of 1e9
  // leaves the text free to grow.
  const double width = tableView()->bounds().width() * 0.9;
  desTextSize_ = user_ ? cg::sizeWithFont(user_->userDescription(), cg::Font::systemFont(15), cg::Size(width, 1e9),
                                          cg::LineBreakMode::WordWrap)
                       : cg::Size();
  // The cached header still shows the former account, so it has to go before the reload asks for
  // it.
  header_.reset();
  tableView_->reloadData();
}

int64_t JQIMOfficalInfoView::numberOfSectionsInTableView(ui::TableView&) {
  const bool followed = user_ && user_->isAttention();
  // A reload asks for the section count, so setting the title here keeps the button in step with
  // the second section.
  if (auto b = attentionButton()) b->setTitle(followed ? "进入公众号" : "关注", ui::ControlStateNormal);
  return followed ? 2 : 1;
}

int64_t JQIMOfficalInfoView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  // Without an account the first section keeps its header but has no rows.
  if (!user_) return 0;
  return section == 0 ? 1 : 2;
}

ui::TableViewCellPtr JQIMOfficalInfoView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (ip.section == 0) {
    // Made anew on each call instead of being reused, so labels from an earlier call do not pile
    // up in it.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    addCssClass(cell, ".IMCellBground");
    const double w = table.bounds().width();
    auto title = std::make_shared<ui::Label>(cg::Rect(w * 0.05, 10, w * 0.9, 30));
    title->setText("服务简介");
    title->setFont(cg::Font::systemFont(16));
    addCssClass(title, ".IMListMainTitle");
    auto des = std::make_shared<ui::Label>(
        cg::Rect(w * 0.05, title->frame().maxY(), desTextSize_.width, desTextSize_.height));
    des->setFont(cg::Font::systemFont(15));
    des->setNumberOfLines(0);
    des->setText(user_ ? user_->userDescription() : "");
    addCssClass(des, ".IMListSubTitle");
    cell->contentView()->addSubview(title);
    cell->contentView()->addSubview(des);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<JQIMFounctionCell>(table.dequeueReusableCellWithIdentifier("Cell", ip));
  if (!cell) return std::make_shared<ui::TableViewCell>();
  auto items = JQIMHelper::getOfficialSettingItems();
  cell->setItem(items->itemAtIndex(ip.row));
  auto& sw = cell->cSwitch();
  // Row 0 is the switch for receiving messages and row 1 the one for pinning. The items from
  // getOfficialSettingItems() are taken by the same row number, so both orders must agree.
  const bool accept = ip.row == 0;
  sw->setTag(accept ? kAcceptSwitchTag : kTopSwitchTag);
  sw->setOn(user_ && (accept ? user_->isAcceptPush() : user_->isToTop()));
  // A reused cell still carries the handler from its last use; without this a single flick would
  // raise the event twice.
  sw->removeTarget(this, ui::ControlEventValueChanged);
  sw->addTarget(this, [this](ui::Control& c, const ui::Event*) { statusChange(static_cast<ui::Switch&>(c)); },
                ui::ControlEventValueChanged);
  return cell;
}

std::optional<double> JQIMOfficalInfoView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  // The description starts at 40 (10 above the title and 30 for it), so 55 leaves 15 below the
  // text. A text 36 high gives a row of 91.
  return ip.section == 0 ? desTextSize_.height + 55 : kSwitchRowHeight;
}

std::optional<double> JQIMOfficalInfoView::heightForHeaderInSection(ui::TableView&, int64_t section) {
  return section == 0 ? kHeaderHeight : 1;
}

ui::ViewPtr JQIMOfficalInfoView::viewForHeaderInSection(ui::TableView& table, int64_t section) {
  const double w = table.bounds().width();
  if (section != 0) {
    if (!gap_) {
      gap_ = std::make_shared<ui::View>(cg::Rect(0, 0, w, 1));
      gap_->setBackgroundColor(cg::Color::clear());
    }
    return gap_;
  }
  if (header_) return header_;
  header_ = std::make_shared<ui::View>(cg::Rect(0, 0, w, kHeaderHeight));
  // The picture is 60 square: (80 - 60) / 2 puts it 10 from the top, and the radius of 30 with
  // clipping makes it round.
  auto head = std::make_shared<ui::ImageView>(cg::Rect(w * 0.05, (kHeaderHeight - 60) / 2, 60, 60));
  head->layer()->setCornerRadius(30);
  head->setClipsToBounds(true);
  head->setImage(JQIMSourceHelper::getImage("im_icon_userDefault"));
  if (user_) kits::WebImage::setImageWithURL(head, user_->thumbPhotoUrl(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  // In a table 375 wide the texts start at 18.75 + 60 + 10 = 88.75 and are 276.25 wide. The max
  // keeps a very narrow table from giving a negative width.
  const double x = head->frame().maxX() + 10;
  auto name = std::make_shared<ui::Label>(cg::Rect(x, 20, std::max(0.0, w - x - 10), 20));
  name->setFont(cg::Font::systemFont(17));
  addCssClass(name, ".IMListMainTitle");
  name->setText(user_ ? user_->nickName() : "");
  auto id = std::make_shared<ui::Label>(cg::Rect(x, name->frame().maxY(), name->frame().width(), 20));
  id->setFont(cg::Font::systemFont(13));
  addCssClass(id, ".IMListSubTitle");
  id->setText("公众号:" + (user_ ? user_->userID() : std::string()));
  header_->addSubview(head);
  header_->addSubview(name);
  header_->addSubview(id);
  return header_;
}

void JQIMOfficalInfoView::statusChange(ui::Switch& sender) {
  // The record is not changed here: the receiver gets the switch itself and reads its tag and its
  // state.
  kvxRaiseRouterEvent(*this, "JQIMOfficalStatusSwithEvent", ns::Value(sender.shared_from_this()));
}

void JQIMOfficalInfoView::buttonClick() {
  if (user_ && user_->isAttention()) {
    kvxRaiseRouterEvent(*this, "JQIMComeOfficalEvent");
    return;
  }
  attention();
}

void JQIMOfficalInfoView::attention() {
  if (!user_) return;
  layerUtils()->showLoading(true);
  // The callback holds the account strongly and the view weakly, so the record is brought up to
  // date even when the view has gone or shows another account by then.
  auto account = user_;
  std::weak_ptr<JQIMOfficalInfoView> weak = std::static_pointer_cast<JQIMOfficalInfoView>(shared_from_this());
  JQIMManager::shareInstance()->officialAccountImpl()->attentionOfficialAccount(
      account, [weak, account](const JQIMResultVoRef& r) {
        auto self = weak.lock();
        if (!r || r->errorNo != 0) {
          // The engine marks the record at once; a refused follow leaves it unfollowed.
          account->setIsAttention(false);
          if (self) self->layerUtils()->showLoading(false);
          // Uses the shared layer and not the view's own, since the view may no longer exist.
          JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
          return;
        }
        // A new follow starts with receiving turned on, so the switch that appears after the
        // reload shows on.
        account->setIsAcceptPush(true);
        account->setIsAttention(true);
        if (!self) return;
        self->layerUtils()->showLoading(false);
        // The view may have been given another account while the request ran; its table then needs
        // no reload.
        if (self->user_ == account) self->tableView()->reloadData();
        kvxRaiseRouterEvent(*self, "JQIMAttentionOfficialAccountEvent");
      });
}
