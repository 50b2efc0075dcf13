/*
 * Shows the conversation list: one row per conversation with picture, title, preview, time and
 * unread badge, a search bar above and an optional tip as the table's header. Data comes in
 * through reloadData, which replaces the array, puts the user's remarks in as titles and adds the
 * price-alert row; the table then asks for cells from that array. A tap goes one of four ways: a
 * notification for the price alert, a phone sheet for a special first row, or the owner's toGroup
 * or toChat. The owner and the presenting controller are held weakly, so each is locked before
 * use. Lists are to be made through initWithFrame, since the plain constructor builds no subviews.
 */
#include "JQIMConverseView.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "JQIMCacheHelper.h"
#include "BDIUtilities.h"
#include "JQIMColorHelper.h"
#include "JQIMConverseSearchView.h"
#include "JQIMDateHelper.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKManager.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "graphics/Image.h"
#include "graphics/Text.h"
#include "kits/WebImage.h"
#include "ui/Alert.h"
#include "ui/Pasteboard.h"

namespace {

// Both the lookup and the making of a cell use this id; with two different ids no cell would be
// reused.
constexpr const char* kConverseCell = "cell";

// Text that is not a colour gives black.
cg::Color converseHex(const char* hex) {
  return JQIMColorHelper::stringToColor(std::string(hex)).value_or(cg::Color::black());
}

// The row's kind picture: the theme's icon classes drawn from the bundle's pictures.
cg::ImagePtr converseKindImage(const JQIMConverseMessage& row) {
  // Channel 2 gives a kind 0 or 1 row the system picture. Any kind not named here, 3 among them,
  // gets the room's.
  const int64_t kind = row.chatUserType();
  if (kind == 0 || kind == 1)
    return JQIMSourceHelper::getImage(row.channel() == 2 ? "im_icon_sysmessage" : "im_icon_userDefault");
  if (kind == 2) return JQIMSourceHelper::getImage("im_icon_sysmessage");
  if (kind == 4) return JQIMSourceHelper::getImage("im_icon_group");
  return JQIMSourceHelper::getImage("im_icon_room");
}

// A phone number fit for "tel:": digits and the dialling signs only.
bool converseDialable(const std::string& number) {
  // At least one digit is required, so "" and "+-" are refused while "+12-34" passes; a single
  // letter refuses the whole text.
  bool digit = false;
  for (char c : number) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '+' && c != '-' && c != '*' && c != '#' && c != ' ') {
      return false;
    }
  }
  return digit;
}

}  // namespace

// ---- the cell ----

JQIMConverseCell::JQIMConverseCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
  headView_ = std::make_shared<ui::ImageView>();
  // Half of the 45-point side set in layoutSubviews, which makes the picture a circle.
  headView_->layer()->setCornerRadius(22.5);
  headView_->setClipsToBounds(true);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(cg::Font::systemFont(17));
  titleLabel_->setTextColor(cg::Color::gray());
  subLabel_ = std::make_shared<ui::Label>();
  subLabel_->setFont(cg::Font::systemFont(15));
  subLabel_->setTextColor(cg::Color::lightGray());
  time_ = std::make_shared<ui::Label>();
  time_->setFont(cg::Font::systemFont(14));
  time_->setTextColor(cg::Color::lightGray());
  time_->setTextAlignment(cg::TextAlignment::Right);
  redDot_ = std::make_shared<ui::Button>();
  redDot_->setBackgroundColor(converseHex("#ff0000"));
  redDot_->layer()->setCornerRadius(9);
  redDot_->setClipsToBounds(true);
  redDot_->titleLabel()->setFont(cg::Font::systemFont(12));
  // "99+" fits the 25-point badge.
  redDot_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  redDot_->titleLabel()->setMinimumScaleFactor(0.5);
  redDot_->titleLabel()->setLineBreakMode(cg::LineBreakMode::Clip);
  redDot_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  // Hidden until setMsgCount gets a count other than 0.
  redDot_->setHidden(true);
  pinMark_ = std::make_shared<ui::Label>();
  pinMark_->setText("置顶");
  pinMark_->setFont(cg::Font::systemFont(9));
  pinMark_->setTextColor(cg::Color::white());
  pinMark_->setTextAlignment(cg::TextAlignment::Center);
  pinMark_->setBackgroundColor(converseHex("#FF9500"));
  pinMark_->layer()->setCornerRadius(3);
  pinMark_->setClipsToBounds(true);
  pinMark_->setHidden(true);
  // These go on the cell itself and not into its content view, which is why layoutSubviews has to
  // keep them on top.
  for (const ui::ViewPtr& v :
       std::initializer_list<ui::ViewPtr>{headView_, titleLabel_, subLabel_, time_, redDot_, pinMark_})
    addSubview(v);
  addCssClass(titleLabel_, ".IMConverseTitle");
  addCssClass(subLabel_, ".IMConverseSubTitle");
  addCssClass(time_, ".IMConverseSubTitle");
}

// Sets the badge and keeps the count, from which layoutSubviews picks the badge's size. Layout is
// asked for in both branches because a badge that appears or goes away changes the preview's
// width.
void JQIMConverseCell::setMsgCount(int64_t count) {
  count_ = count;
  if (count == 0) {
    redDot_->setHidden(true);
    setNeedsLayout();
    return;
  }
  redDot_->setHidden(false);
  // 99 is shown as it is, 100 and above as "99+".
  redDot_->setTitle(count >= 100 ? "99+" : std::to_string(count), ui::ControlStateNormal);
  // The radius is half the badge's height in layoutSubviews: 9 for the 25 by 18 badge of two or
  // more digits, 10 for the 20 by 20 circle of one.
  redDot_->layer()->setCornerRadius(count > 9 ? 9 : 10);
  setNeedsLayout();
}

// Needs no layout: the mark has a fixed frame whether shown or hidden, and nothing else moves for
// it.
void JQIMConverseCell::setPinned(bool pinned) { pinMark_->setHidden(!pinned); }

// Places everything from the cell's width, then restores the stacking order. It relies on the
// texts, the font and the count being set before the layout runs.
void JQIMConverseCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double screenWidth = bounds().width();
  headView_->setFrame({10, 12.5, 45, 45});
  // An earlier day's time ("12-28 10:15") needs more than the 70 points of today's: the
  // title gives up what the time needs beyond them.
  const double timeWidth = std::max(70.0, std::ceil(cg::sizeWithFont(time_->text(), time_->font()).width));
  // On a 375-point row with a 70-point time the title runs from 65 to 300 and the time from 300 to
  // 370. An 80-point time moves the border to 290, and the right edge stays at 370.
  const cg::Rect title(65, 14.5, std::max(0.0, screenWidth - 70 - timeWidth), 20);
  titleLabel_->setFrame(title);
  // At 375 points the preview is 265 wide and ends at 330, which is also the badge's right edge.
  const cg::Rect sub(title.x(), title.maxY() + 3, screenWidth - 110, 20);
  time_->setFrame({title.maxX(), title.y(), timeWidth, title.height()});
  const cg::Size dot = count_ > 9 ? cg::Size(25, 18) : cg::Size(20, 20);
  redDot_->setFrame({sub.maxX() - dot.width, sub.y(), dot.width, dot.height});
  // The badge sits at the preview's right end: a shown badge shortens the preview, whose
  // text then ends before it instead of under it.
  const double free = redDot_->isHidden() ? sub.width() : std::max(0.0, sub.width() - dot.width - 6);
  subLabel_->setFrame({sub.x(), sub.y(), free, sub.height()});
  pinMark_->setFrame({2, 2, 24, 13});
  // Above the content view, which the table adds after the cell's own subviews; a swiped
  // row's buttons stay above them all.
  std::vector<ui::View*> top{headView_.get(), titleLabel_.get(), subLabel_.get(),
                             time_.get(),     redDot_.get(),     pinMark_.get()};
  // While the row is swiped open the last subview is taken for the buttons, unless it is one of
  // the cell's own six. Put last in the list, it ends up above them.
  if (isShowingActions() && !subviews().empty()) {
    ui::View* buttons = subviews().back().get();
    if (std::find(top.begin(), top.end(), buttons) == top.end()) top.push_back(buttons);
  }
  // Moving a subview asks for another layout: views already on top in this order stay.
  const auto& subs = subviews();
  // Compares the end of the subview list with the wanted order: with seven subviews and six wanted
  // ones, entries 1 to 6 are checked. Fewer subviews than wanted count as out of place.
  bool inPlace = subs.size() >= top.size();
  for (size_t i = 0; inPlace && i < top.size(); ++i) inPlace = subs[subs.size() - top.size() + i].get() == top[i];
  // Brought forward one after another, so the last in the list ends up topmost.
  if (!inPlace)
    for (ui::View* v : top) bringSubviewToFront(v);
}

// ---- the list ----

JQIMConverseView::JQIMConverseView(const cg::Rect& frame) : ui::View(frame) {}

// The only way to a working list. The drawing cannot move into the constructor, because it calls
// shared_from_this, which needs an owning pointer to exist already.
std::shared_ptr<JQIMConverseView> JQIMConverseView::initWithFrame(
    const cg::Rect& frame, const std::shared_ptr<JQIMConverseViewDelegate>& delegate,
    const ui::ViewControllerPtr& contentsController) {
  auto view = std::make_shared<JQIMConverseView>(frame);
  view->contentsController_ = contentsController;
  // Set before drawView, which creates the search overlay and hands this owner on to it.
  view->delegate_ = delegate;
  view->drawView();
  return view;
}

// Builds the subviews once, from the bounds at that moment; the table and the search bar then
// follow a resize through their autoresizing masks. It also reports the opening of the message
// centre.
void JQIMConverseView::drawView() {
  BDIUtilities::shareInstance().sendBDIEvent(
      "MEvent", {{"id", "msg_center"}, {"params", ns::Dictionary{{"name", "消息中心"}}}});
  const double w = bounds().width(), h = bounds().height();
  // Starts below the 44-point search bar; a list 603 points high leaves 559 for the table, and one
  // lower than the bar leaves 0.
  tableView_ = std::make_shared<ui::TableView>(cg::Rect(0, 44, w, std::max(0.0, h - 44)));
  tableView_->rowHeight = 70;
  tableView_->separatorColor = converseHex("#DCDCDC");
  tableView_->separatorInset = {0, 70, 0, 0};
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  const double tw = tableView_->bounds().width(), th = tableView_->bounds().height();
  // Centred across the table, with its middle 60 points above the table's own. In a table of 375
  // by 559 it lies at 157.5, 189.5.
  noMsg_ = std::make_shared<ui::ImageView>(cg::Rect((tw - 60) / 2, (th - 180) / 2, 60, 60));
  noMsg_->setImage(JQIMSourceHelper::getImage("im_icon_nomsg"));
  // Wider than the 60-point picture it belongs to; starting at -20 puts its centre at 30, the
  // picture's own.
  auto label = std::make_shared<ui::Label>(cg::Rect(-20, 65, 100, 20));
  label->setText("暂无消息");
  label->setFont(cg::Font::systemFont(14));
  label->setTextColor(cg::Color::lightGray());
  label->setTextAlignment(cg::TextAlignment::Center);
  noMsg_->addSubview(label);
  tableView_->addSubview(noMsg_);
  addSubview(searchBar());
  addSubview(tableView_);
  addCssClass(tableView_, ".IMCellBground");
  auto self = std::static_pointer_cast<JQIMConverseView>(shared_from_this());
  tableView_->setTableDelegate(self);
  tableView_->setDataSource(self);
  // Called for its effect: it creates the overlay. This has to come after the table exists, whose
  // frame the overlay copies.
  searchController();
}

// Made on the first call and kept. It reads the table's frame, so the table must exist by then.
const std::shared_ptr<JQIMConverseSearchView>& JQIMConverseView::searchController() {
  if (!searchController_) {
    searchController_ = JQIMConverseSearchView::initWithFrame(tableView_->frame(), searchBar());
    // The owner is taken at this moment; if it is already gone the overlay gets none and its
    // results open nothing.
    searchController_->setSearchDelegate(delegate_.lock());
  }
  return searchController_;
}

// Made on the first call and shared with the overlay, so both work on the same text.
const std::shared_ptr<JQIMSearchBar>& JQIMConverseView::searchBar() {
  if (!searchBar_) {
    searchBar_ = std::make_shared<JQIMSearchBar>(cg::Rect(0, 0, bounds().width(), 44));
    searchBar_->setPlaceholder("搜索");
    searchBar_->setBackgroundColor(converseHex("#EFEFF4"));
    searchBar_->setTextFieldBackgroudColor(cg::Color::white());
    searchBar_->setCancelReturnKeyType(ui::ReturnKeyType::Done);
    searchBar_->setAutoresizingMask(ui::FlexibleWidth);
    searchBar_->followSkin();
  }
  return searchBar_;
}

// The tip strip, built the first time a tip is shown. Its width is the table's if there is one,
// otherwise the list's own, and is fixed when it is made.
const std::shared_ptr<ui::ImageView>& JQIMConverseView::headView() {
  if (!headView_) {
    const double w = tableView_ ? tableView_->bounds().width() : bounds().width();
    headView_ = std::make_shared<ui::ImageView>(cg::Rect(0, 0, w, 40));
    headView_->setBackgroundColor(converseHex("#FFF0B0"));
    headView_->setUserInteractionEnabled(true);
    tipImage_ = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 40, 40));
    tipImage_->setImage(JQIMSourceHelper::getImage("im_icon_fail"));
    tipImage_->setContentMode(ui::ContentMode::Center);
    headView_->addSubview(tipImage_);
    headView_->addSubview(headTip());
    auto line = std::make_shared<ui::View>(cg::Rect(0, 39.5, w, 1));
    line->setBackgroundColor(converseHex("#DCDCDC"));
    headView_->addSubview(line);
  }
  return headView_;
}

const std::shared_ptr<ui::Label>& JQIMConverseView::headTip() {
  if (!headTip_) {
    const double w = tableView_ ? tableView_->bounds().width() : bounds().width();
    // Takes what is left to the right of the 40-point picture.
    headTip_ = std::make_shared<ui::Label>(cg::Rect(40, 0, std::max(0.0, w - 40), 40));
    headTip_->setBackgroundColor(cg::Color::clear());
    headTip_->setFont(cg::Font::systemFont(14));
    headTip_->setTextColor(cg::Color::black());
  }
  return headTip_;
}

// Shows, changes or removes the tip above the rows. The header is set only when it goes from
// hidden to shown or back, so a change of text alone leaves the table's header as it is.
void JQIMConverseView::reloadHead(const std::string& text) {
  // With tips switched off nothing changes at all, so a strip already shown stays, even for an
  // empty text.
  if (JQIMSDKManager::isNotTips()) return;
  if (text.empty()) {
    if (isHeadShown()) tableView_->setTableHeaderView(nullptr);
  } else if (!isHeadShown()) {
    tableView_->setTableHeaderView(headView());
  }
  headTip()->setText(text);
}

// Can be called repeatedly with the same value: the picture is added only if it is not in the
// table and removed only if it has a parent.
void JQIMConverseView::showNoMsg(bool show) {
  if (show && noMsg_->superview().get() != tableView_.get()) tableView_->addSubview(noMsg_);
  if (!show && noMsg_->superview()) noMsg_->removeFromSuperview();
}

// Takes a new list. No list and an empty list differ: without one the hint is shown and the old
// rows stay, while an empty one replaces them and still ends with the price-alert row in the
// table.
void JQIMConverseView::reloadData(const std::optional<JQIMConverseList>& rows) {
  if (!rows) {
    showNoMsg(true);
    return;
  }
  showNoMsg(rows->empty());
  // The array is copied but the rows in it are shared, so the titles written below also reach the
  // caller's row objects.
  conversArray_ = *rows;
  // A person's row shows the remark the user gave him (the stored row keeps the name his
  // messages came with).
  // The remarks come in one store query for the whole list.
  auto isPerson = [](const JQIMConverseRef& row) {
    return row && (row->chatUserType() == 0 || row->chatUserType() == 1);
  };
  // Only kinds 0 and 1 are people. Rooms and other kinds are left out here and keep their names
  // below.
  std::vector<std::string> people;
  for (const auto& row : conversArray_)
    if (isPerson(row)) people.push_back(row->targetUser().value_or(""));
  const auto remarks = JQIMHelper::remarksOfUserIds(people);
  // A person without a remark is not in the answer and keeps the name his row came with.
  if (!remarks.empty())
    for (const auto& row : conversArray_)
      if (isPerson(row))
        if (auto it = remarks.find(row->targetUser().value_or("")); it != remarks.end())
          row->setTargetUserName(it->second);
  // The price-alert row is the only way to the alert page: it stays when no conversation is
  // left (a cleared list), the list's only row then.
  {
    auto alert = std::make_shared<JQIMConverseMessage>();
    alert->setMsgCount(0);
    alert->setTargetUser(std::string(kPriceAlert));
    alert->setTargetUserName(std::string(kPriceAlert));
    alert->setText(std::string(kPriceAlert));
    alert->setIsTempSession(false);
    alert->setIsRemind(false);
    alert->setIsNeedOtherManage(true);
    // Second place when there are other rows, first when there are none: the index is the smaller
    // of 1 and the size. The array was replaced above, so each call adds one alert row to the new
    // list.
    conversArray_.insert(conversArray_.begin() + std::min<size_t>(1, conversArray_.size()), alert);
  }
  tableView_->reloadData();
}

int64_t JQIMConverseView::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(conversArray_.size());
}

// Fills a new or reused cell from its row. As a reused cell keeps the values of its last row, each
// part is set again on every pass, also where it is only cleared.
ui::TableViewCellPtr JQIMConverseView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMConverseCell>(table.dequeueReusableCellWithIdentifier(kConverseCell));
  if (!cell) {
    cell = std::make_shared<JQIMConverseCell>(kConverseCell);
    // The row's colour is its content view's, which the skin sets.
    addCssClass(std::shared_ptr<ui::View>(cell, cell->contentView()), ".IMCellBground");
  }
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(conversArray_.size())) return cell;
  JQIMConverseMessage& row = *conversArray_[static_cast<size_t>(ip.row)];
  cell->titleLabel()->setText(row.targetUserName().value_or(""));
  std::string preview = row.text().value_or("");
  // Only the text before the first '|' is a preview; the rest is not shown.
  if (const size_t bar = preview.find('|'); bar != std::string::npos) preview.resize(bar);
  if (isPriceAlertRow(row)) {
    // The price-alert row keeps its own picture (the kind step would replace it).
    kits::WebImage::cancelImageLoad(*cell->headView());
    cell->headView()->setImage(cg::Image::named("gupiaoyujing"));
    // The unread count for this row lives in the cache and is read each time the cell is filled;
    // the value set in reloadData is only a start.
    row.setMsgCount(JQIMCacheHelper::integerForKey("JQIMSDK_GUJIAYUJING_MSGCOUNT"));
  } else {
    // A first row that is handled elsewhere never shows a badge, whatever count it came with.
    if (ip.row == 0 && row.isNeedOtherManage()) row.setMsgCount(0);
    setPartnerHead(*cell, row);
  }
  // Media types replace the text with a label, so this follows the cut above.
  switch (row.type()) {
    case 1: preview = "[图片]"; break;
    case 3: preview = "[语音]"; break;
    case 4: preview = "[位置]"; break;
    case 2: preview = "[视频]"; break;
    case 11: preview = "[评价]"; break;
    case 5: preview = "[文件]"; break;
    default: break;
  }
  // A chat left with text in its input shows that text, marked, in place of the last message.
  const std::string draft = isPriceAlertRow(row) ? std::string() : JQIMHelper::draftOf(row.targetUser().value_or(""));
  // The mention mark is for kind 4 only; a remind flag on another kind is ignored.
  const bool remind = row.chatUserType() == 4 && row.isRemind();
  // Mark and draft can meet: the row then reads mention mark, draft mark, draft. With the mention
  // alone the mark is followed by the normal preview.
  if (remind || !draft.empty()) {
    // Each part of the attributed text names its font, so it is taken from the label to match the
    // plain rows.
    const cg::Font font = cell->subLabel()->font();
    cg::TextAttributes red, plain;
    red.font = plain.font = font;
    red.foregroundColor = cg::Color::red();
    cg::AttributedString text(remind ? "[有人@我]" : "", red);
    if (!draft.empty()) {
      // One line: the draft's line breaks read as spaces.
      std::string line = draft;
      // Each line break becomes one space, so "a" and "b" on two lines read "a b".
      std::replace(line.begin(), line.end(), '\n', ' ');
      text.append(kDraftMark, red);
      text.append(line, plain);
    } else {
      text.append(preview, plain);
    }
    cell->subLabel()->setAttributedText(text);
  } else {
    // Takes away the red marks a reused cell may still have from its last row.
    cell->subLabel()->setAttributedText(std::nullopt);
    cell->subLabel()->setText(preview);
  }
  // The price-alert row stands for no message: it has no time of its own to show (a record's
  // time reads as now when none was set).
  cell->time()->setText(row.isNeedOtherManage() && row.targetUser().value_or("") == kPriceAlert
                            ? std::string()
                            : JQIMDateHelper::formattedTime(row.time()).value_or(""));
  // Comes after the time text is set: this call asks for a new layout, which measures that text to
  // divide the line between title and time.
  cell->setMsgCount(row.msgCount());
  cell->setPinned(row.isToTop());
  cell->time()->setHidden(false);
  return cell;
}

// Shared with the search overlay, so a conversation has the same picture in both places.
void JQIMConverseView::setPartnerHead(JQIMConverseCell& cell, const JQIMConverseMessage& row) {
  // The partner's own picture when the row names one (over the person's placeholder), else
  // the kind's; a reused cell stops waiting for its previous row's picture either way.
  const std::string photo = row.photoUrl().value_or("");
  if (!photo.empty()) {
    kits::WebImage::setImageWithURL(
        cell.headView(), photo,
        JQIMSourceHelper::getImage(row.channel() == 2 ? "im_icon_sysmessage" : "im_icon_userDefault"));
  } else {
    kits::WebImage::cancelImageLoad(*cell.headView());
    cell.headView()->setImage(converseKindImage(row));
  }
}

// Needs both the flag and the name: another row can have the flag too, such as a first row that
// opens the phone sheet.
bool JQIMConverseView::isPriceAlertRow(const JQIMConverseMessage& row) {
  return row.isNeedOtherManage() && row.targetUser().value_or("") == kPriceAlert;
}

std::optional<bool> JQIMConverseView::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  // The first two places are fixed, as the price-alert row normally takes the second. In a list of
  // five, rows 2 to 4 can be deleted.
  if (ip.row < 2 || ip.row >= static_cast<int64_t>(conversArray_.size())) return false;
  const auto& row = conversArray_[static_cast<size_t>(ip.row)];
  return row && !isPriceAlertRow(*row);
}

void JQIMConverseView::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                          const ui::IndexPath& ip) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  // Asked again here because the table's row index must still be valid before it is used on the
  // array.
  if (!canEditRowAtIndexPath(table, ip).value_or(false)) return;
  // A copy of the shared pointer, so the row outlives its removal from the array.
  const auto row = conversArray_[static_cast<size_t>(ip.row)];
  JQIMManager::shareInstance()->removeConverse(row);
  conversArray_.erase(conversArray_.begin() + ip.row);
  // The array has to be one shorter before the table is told, since the table compares its row
  // count with what numberOfRowsInSection then answers.
  table.deleteRowsAtIndexPaths({ip}, ui::TableViewRowAnimation::Automatic);
  if (conversArray_.empty()) showNoMsg(true);
}

// Reports the tap first, for every valid row, and then decides by the kind of row where it leads.
void JQIMConverseView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(conversArray_.size())) return;
  const auto row = conversArray_[static_cast<size_t>(ip.row)];
  std::string title;
  // The name reported is the one on screen; if the table has no such cell for the row, it stays
  // empty.
  if (auto cell = std::dynamic_pointer_cast<JQIMConverseCell>(table.cellForRowAtIndexPath(ip)))
    title = cell->titleLabel()->text();
  BDIUtilities::shareInstance().sendBDIEvent("MEvent",
                                             {{"id", "button_click"}, {"param", ns::Dictionary{{"name", title}}}});
  // Comes before the check of the first row: in an otherwise empty list the alert row is itself
  // row 0 with the flag set, and would open the phone sheet.
  if (isPriceAlertRow(*row)) {
    row->setMsgCount(0);
    // The owner is not asked; whoever listens for this notification acts on the tap.
    ns::NotificationCenter::defaultCenter().postNotificationName("MESSAGE_ITEM_CLICK", ns::Value(),
                                                                 ns::Dictionary{{"msg", kPriceAlert}});
    return;
  }
  if (ip.row == 0 && row->isNeedOtherManage()) {
    OnShowPhoneList(std::nullopt);
    return;
  }
  // Only conversations need the owner, so the two special rows above work even when it is gone.
  auto owner = delegate_.lock();
  if (!owner) return;
  const int64_t kind = row->chatUserType();
  // Both kinds open through toGroup, and the room keeps its kind as its type so that the owner can
  // tell them apart.
  if (kind == 3 || kind == 4) {
    auto room = std::make_shared<JQIMRoom>();
    room->setRoomName(row->targetUserName().value_or(""));
    room->setRoomId(row->targetUser());
    room->setIsToTop(row->isToTop());
    room->setRoomType(kind);
    owner->toGroup(room);
    return;
  }
  owner->toChat(JQIMConversePartner(*row, kind), row);
}

// Offers to call a number. Without one, or with an empty one, the configured customer service
// number is used.
void JQIMConverseView::OnShowPhoneList(const std::optional<std::string>& phone) {
  std::string number = phone.value_or("");
  if (number.empty()) number = JQIMSDKConfig::shareInstance()->getConfigByKey("customerServiceTelephone").value_or("");
  auto sheet = ui::AlertController::alertControllerWithTitle("拨打电话", "", ui::AlertControllerStyle::ActionSheet);
  // The number is captured by value, because the action runs after this method has returned.
  sheet->addAction(ui::AlertAction::actionWithTitle(number, ui::AlertActionStyle::Default, [number](ui::AlertAction&) {
    // Only a number goes to the dialler.
    if (converseDialable(number)) ui::URLOpener::shared().openURL("tel:" + ns::percentEncode(number, "-"));
  }));
  sheet->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
  // If the screen is gone there is nothing to present on, and the sheet is dropped.
  if (auto holder = contentsController_.lock()) holder->presentViewController(sheet, true);
}

// Makes the chat partner from a row, for the list and the search overlay alike. The kind becomes
// the user type, so a group opened as a chat is still a partner of kind 4; a missing id or name
// becomes an empty text.
JQIMUserRef JQIMConversePartner(const JQIMConverseMessage& row, int64_t kind) {
  auto user = std::make_shared<JQIMUser>();
  user->setUserID(row.targetUser().value_or(""));
  user->setNickName(row.targetUserName().value_or(""));
  user->setIsToTop(row.isToTop());
  user->setUserType(kind);
  return user;
}
