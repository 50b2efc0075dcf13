/*
 * Fills and measures one table row for a notice. Getters build the views on first use, and
 * drawView adds them at construction. setLayout then works in a fixed order: it resets the places,
 * picks texts and picture by the notice's type, measures the two text labels, sets the content
 * height from them and centres the picture in it. heightForRow runs that same pass and reads the
 * height back, so measuring and showing follow one set of rules. A tap on the button goes to
 * dealNotify, which sends the cell itself up as an event.
 */
#include "JQIMNotifyCell.h"

#include "JQIMHelper.h"

#include <algorithm>

#include "chat/JQIMRouterEvent.h"
#include "JQIMSourceHelper.h"
#include "JQUIHelper.h"
#include "JQViewTheme.h"
#include "ui/Window.h"

namespace {

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

// Both hasReason and setLayout ask here, so a row gets its second line by exactly the rule
// hasReason reports. The text "null" is turned away because it would otherwise be shown to the
// user as a reason.
std::optional<std::string> reasonOf(const JQIMNotify& n) {
  if (!n.userInfo()) return std::nullopt;
  const ns::Value& v = n.userInfo()->get("reason");
  if (v.isNull()) return std::nullopt;
  std::string text = v.stringValue();
  if (text.empty() || text == "null") return std::nullopt;
  return text;
}

std::string userIdOf(const JQIMNotify& n) { return n.userInfo() ? n.userInfo()->get("userId").stringValue() : ""; }
// The person by name: the one his request gave, else the one he is known by here.
std::string userNameOf(const JQIMNotify& n) {
  const std::string nick = n.userInfo() ? n.userInfo()->get("nickName").stringValue() : std::string();
  return nick.empty() ? JQIMHelper::showNameOfUserId(userIdOf(n)) : nick;
}

}  // namespace

JQIMNotifyCell::JQIMNotifyCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : JQIMUITableViewCell(style, std::move(reuseIdentifier)) {
  drawView();
}

// Runs inside the constructor, where no shared pointer to the cell exists yet, so nothing called
// from here may use shared_from_this.
void JQIMNotifyCell::drawView() {
  contentView()->addSubview(headImage());
  contentView()->addSubview(desLabel());
  contentView()->addSubview(subLabel());
  contentView()->addSubview(agree());
  contentView()->addSubview(dealResultLabel());
}

const std::shared_ptr<ui::ImageView>& JQIMNotifyCell::headImage() {
  if (!headImage_) headImage_ = std::make_shared<ui::ImageView>(cg::Rect(10, 10, 40, 40));
  return headImage_;
}

const std::shared_ptr<ui::Label>& JQIMNotifyCell::desLabel() {
  if (!desLabel_) {
    // The places chain: this label starts from the picture's frame and subLabel starts from this
    // one's, so asking for a later view builds the earlier ones too. With the picture ending at
    // 50, the text starts at x 55.
    const cg::Rect head = headImage()->frame();
    desLabel_ = std::make_shared<ui::Label>(cg::Rect(head.maxX() + 5, head.minY(), screenWidth(), 20));
    desLabel_->setFont(cg::Font::systemFont(15.5));
    desLabel_->setBackgroundColor(cg::Color::clear());
    // No limit on lines: the texts for types 2 and 3 hold a line break, and a long title may wrap
    // further.
    desLabel_->setNumberOfLines(0);
    desLabel_->setLineBreakMode(cg::LineBreakMode::CharWrap);
    addCssClass(desLabel_, ".IMListSubTitle");
  }
  return desLabel_;
}

const std::shared_ptr<ui::Label>& JQIMNotifyCell::subLabel() {
  if (!subLabel_) {
    const cg::Rect des = desLabel()->frame();
    subLabel_ = std::make_shared<ui::Label>(cg::Rect(des.minX(), des.maxY(), des.width(), 0));
    subLabel_->setFont(cg::Font::systemFont(14));
    subLabel_->setBackgroundColor(cg::Color::clear());
    subLabel_->setNumberOfLines(0);
    subLabel_->setLineBreakMode(cg::LineBreakMode::CharWrap);
    addCssClass(subLabel_, ".IMListSubTitle");
  }
  return subLabel_;
}

const std::shared_ptr<ui::Button>& JQIMNotifyCell::agree() {
  if (!agree_) {
    agree_ = std::make_shared<ui::Button>(cg::Rect(screenWidth() - 75, 10, 65, 30));
    agree_->setBackgroundColor(JQUIHelper::colorWithHexString("#E86D6F"));
    agree_->layer()->setCornerRadius(5);
    agree_->titleLabel()->setFont(cg::Font::systemFont(14));
    agree_->setTitle("同意|拒绝", ui::ControlStateNormal);
    agree_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    agree_->setTitleColor(cg::Color::white(2.0 / 3.0), ui::ControlStateHighlighted);
    agree_->setHidden(true);
    // The closure keeps a plain pointer. The button is a member of this cell, so a shared pointer
    // held in the button would make the two own each other, and none can be had yet during
    // construction.
    agree_->addTarget(this, [this](ui::Control&, const ui::Event*) { dealNotify(); }, ui::ControlEventTouchUpInside);
  }
  return agree_;
}

const std::shared_ptr<ui::Label>& JQIMNotifyCell::dealResultLabel() {
  if (!dealResultLabel_) {
    dealResultLabel_ = std::make_shared<ui::Label>(cg::Rect(screenWidth() - 80, 10, 70, 40));
    dealResultLabel_->setFont(cg::Font::systemFont(14));
    dealResultLabel_->setTextColor(JQUIHelper::colorWithHexString("#888888"));
    dealResultLabel_->setTextAlignment(cg::TextAlignment::Center);
  }
  return dealResultLabel_;
}

bool JQIMNotifyCell::hasReason(const JQIMNotify& notify) { return reasonOf(notify).has_value(); }

// Safe to repeat on a reused cell, since what depends on the notice is set again each time. A null
// notice stops after the reset: the right-hand views are hidden and the old texts and content
// height stay.
void JQIMNotifyCell::setLayout(const JQIMNotifyRef& notify) {
  notify_ = notify;
  // Every layout starts from the places of a fresh cell: the last one centred the picture
  // and the first line in its own height, which would carry over into this one's.
  headImage()->setFrame(cg::Rect(10, 10, 40, 40));
  desLabel()->setFrame(cg::Rect(headImage()->frame().maxX() + 5, 10, desLabel()->frame().width(), 20));
  agree()->setHidden(true);
  dealResultLabel()->setHidden(true);
  if (!notify) return;
  const std::string title = notify->title().value_or("");
  const auto reason = reasonOf(*notify);
  // These are the texts for a plain notice. They are set before the switch because some types
  // below replace them, while types 0, 1, 11 and 12 keep them as they are.
  if (!reason) {
    subLabel()->setHidden(true);
    subLabel()->setText("");
    desLabel()->setText(title);
  } else {
    subLabel()->setHidden(false);
    subLabel()->setText(*reason);
    desLabel()->setText(title + " :");
  }
  // A reused cell drops the other kind's picture and style class.
  auto userHead = [this] {
    removeCss(headImage());
    headImage()->setImage(JQIMSourceHelper::getImage("im_icon_userDefault"));
  };
  // The old class has to go before the new one is added, as removeCss run last would take the
  // group class away again.
  auto groupHead = [this] {
    removeCss(headImage());
    headImage()->setImage(nullptr);
    addCssClass(headImage(), ".IMIconGroup");
  };
  // The type decides the picture, the texts and what stands on the right: 0, 1 and 4 show the
  // button, 11 and 12 an outcome, the others nothing. The button's visibility must be settled
  // here, because the text width below depends on it.
  switch (notify->type()) {
    case 0:
      userHead();
      agree()->setHidden(false);
      break;
    case 1:
      groupHead();
      agree()->setHidden(false);
      break;
    case 2:
      userHead();
      desLabel()->setText(userNameOf(*notify) + "\n已同意您的好友请求");
      break;
    case 3:
      userHead();
      desLabel()->setText(userNameOf(*notify) + "\n已拒绝您的好友请求");
      break;
    case 4:
    case 5:
    case 6:
      groupHead();
      // The first line goes back to the bare title, without the " :" added above, since the second
      // line now brings its own lead-in.
      desLabel()->setText(title);
      // The second line carries the reason as an attached message, whatever the rule said.
      subLabel()->setText(reason ? "附加消息 :" + *reason : std::string());
      subLabel()->setHidden(!reason);
      if (notify->type() == 4) agree()->setHidden(false);
      break;
    case 11:
    case 12:
      userHead();
      dealResultLabel()->setText(notify->type() == 11 ? "已同意" : "已拒绝");
      dealResultLabel()->setHidden(false);
      break;
    default:
      userHead();
      break;
  }
  const double headRight = headImage()->frame().maxX();
  // Width left for the text. On a screen 375 wide with the picture ending at 50, it is 375 - 50 -
  // 7 = 318 without the button and 375 - 50 - 65 - 20 = 240 with it. Text from x 55 then ends by
  // 295, clear of the button at 300.
  const double width =
      agree()->isHidden() ? screenWidth() - headRight - 7 : screenWidth() - headRight - agree()->frame().width() - 20;
  // Sizes a label to its text at the given corner. The height of 1e6 stands for no limit, the
  // width is capped at the room available, and an empty text gets height 0 so that it takes up no
  // space.
  auto fit = [width](ui::Label& l, double x, double y) {
    cg::Size s = l.text().empty() ? cg::Size(width, 0) : l.sizeThatFits(cg::Size(width, 1e6));
    l.setFrame(cg::Rect(x, y, std::min(width, s.width), s.height));
  };
  cg::Rect des = desLabel()->frame();
  fit(*desLabel(), des.minX(), des.minY());
  // Read again after fitting: the second line hangs 3 points below the first line's new bottom
  // edge, not its old one.
  des = desLabel()->frame();
  fit(*subLabel(), des.minX(), des.maxY() + 3);
  // The row ends 10 points below whatever reaches lowest. A hidden second line still has a frame 3
  // points under the first, so it counts as 0; with a first line ending at 60 the row is 70 high,
  // where its frame would have made it 73.
  double height = std::max({des.maxY(), headImage()->frame().maxY(), subLabel()->isHidden() ? 0.0 : subLabel()->frame().maxY()});
  height += 10;
  cg::Rect content = contentView()->frame();
  contentView()->setFrame(cg::Rect(content.minX(), content.minY(), content.width(), height));
  // A first line standing alone is centred. In a row 60 high, a text 20 high moves from y 10 to y
  // 20.
  if (subLabel()->isHidden()) {
    cg::Rect d = desLabel()->frame();
    desLabel()->setFrame(cg::Rect(d.minX(), (height - d.height()) / 2, d.width(), d.height()));
  }
  cg::Rect h = headImage()->frame();
  headImage()->setFrame(cg::Rect(h.minX(), (height - 40) / 2, h.width(), h.height()));
  cg::Rect b = agree()->frame();
  agree()->setFrame(cg::Rect(b.minX(), (height - 35) / 2, b.width(), b.height()));
}

double JQIMNotifyCell::heightForRow(const JQIMNotifyRef& notify) {
  // Lays out this very cell, so calling it on a visible one replaces the notice it shows.
  setLayout(notify);
  return contentView()->frame().height();
}

// Needs the cell to be owned by a shared pointer, because the event carries the cell as its value.
// Whoever answers can read the notice from the cell's notify().
void JQIMNotifyCell::dealNotify() {
  JQIMRouterEvent(*this, kJQIMNotifyCellDealNotify, ns::Value(std::static_pointer_cast<ns::Object>(shared_from_this())));
}
