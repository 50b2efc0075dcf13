/*
 * Turns a chat message into a table cell holding one bubble view. A single ordered table maps the
 * message's type, channel and kind to a bubble class, and the reuse identifier, row height and
 * bubble all come from that mapping, so they agree with each other. The table view must be passed
 * to registerOn before dequeue is used on it. A cell builds its bubble from the first message it
 * gets and afterwards only hands it new messages, which is why reuse is kept separate for each
 * bubble class. Layout then adjusts the cell for selection mode and for a showing delete button.
 */
#include "JQIMChatViewCell.h"

#include <functional>
#include <vector>

#include "JQIMAudioMsgView.h"
#include "JQIMFileMsgView.h"
#include "JQIMImageMsgView.h"
#include "JQIMLocationMsgView.h"
#include "JQIMQXTxtMsgView.h"
#include "JQIMRouterEvent.h"
#include "JQIMScoreMsgView.h"
#include "JQIMSrvDtwMsgView.h"
#include "JQIMSrvRichMsgView.h"
#include "JQIMTxtMsgView.h"
#include "JQIMVideoMsgView.h"
#include "foundation/Value.h"
#include "ui/Window.h"

namespace {

// Compared with msgType(), which is a separate field from the type() code that the other
// conditions test.
constexpr int64_t kShortMessageKind = 14;

// One row of the selection table: which messages, the bubble class, how it is made and how
// high it is.
struct BubbleRow {
  // Doubles as the cell's reuse identifier, so it must be unique within the table.
  const char* name;
  std::function<bool(const JQIMMessage&)> takes;
  std::function<std::shared_ptr<JQIMBaseMsgView>(const cg::Rect&, const JQIMMessageRef&)> make;
  // The bubble's height alone; heightForRow adds the margin.
  std::function<double(const JQIMMessage&)> height;
  // The creation frame: y 10 and the cell's height, or the short card's own height, or y 0.
  enum class Frame { CellHeight, OwnHeight, TopCellHeight } frame = Frame::CellHeight;
};

// Takes both the factory and the height from the same T, so a row cannot measure one class and
// create another.
template <class T>
BubbleRow bubbleRow(const char* name, std::function<bool(const JQIMMessage&)> takes,
                    BubbleRow::Frame frame = BubbleRow::Frame::CellHeight) {
  return BubbleRow{name, std::move(takes),
                   [](const cg::Rect& f, const JQIMMessageRef& m) -> std::shared_ptr<JQIMBaseMsgView> {
                     return JQIMBaseMsgView::create<T>(f, m);
                   },
                   [](const JQIMMessage& m) { return T::heightForRow(m); }, frame};
}

bool isType(const JQIMMessage& m, int64_t type) { return m.type() == type; }
bool isShort(const JQIMMessage& m) { return m.msgType() == kShortMessageKind; }

// Type code x channel x kind → bubble class; codes 9, 10, 12, 13 and any other have no row.
const std::vector<BubbleRow>& selectionTable() {
  using F = BubbleRow::Frame;
  // The first matching row wins, so narrower conditions must stand above wider ones. Type 0 on
  // channel 2 gives JQIMQXTxtMsgView, and on another channel it falls through to JQIMTxtMsgView.
  // Likewise type 8 with msgType 14 is taken by JQIMQxSMSMsgView before the plain type 8 row is
  // reached.
  static const std::vector<BubbleRow> table = {
      bubbleRow<JQIMQXTxtMsgView>("JQIMQXTxtMsgView", [](const JQIMMessage& m) { return isType(m, 0) && m.channel() == 2; }),
      bubbleRow<JQIMTxtMsgView>("JQIMTxtMsgView", [](const JQIMMessage& m) { return isType(m, 0); }),
      bubbleRow<JQIMImageMsgView>("JQIMImageMsgView", [](const JQIMMessage& m) { return isType(m, 1); }),
      bubbleRow<JQIMVideoMsgView>("JQIMVideoMsgView", [](const JQIMMessage& m) { return isType(m, 2); }),
      bubbleRow<JQIMAudioMsgView>("JQIMAudioMsgView", [](const JQIMMessage& m) { return isType(m, 3); }),
      bubbleRow<JQIMLocationMsgView>("JQIMLocationMsgView", [](const JQIMMessage& m) { return isType(m, 4); }),
      bubbleRow<JQIMFileMsgView>("JQIMFileMsgView", [](const JQIMMessage& m) { return isType(m, 5); }),
      bubbleRow<JQIMQxSMSMsgView>("JQIMQxSMSMsgView",
                                  [](const JQIMMessage& m) { return (isType(m, 6) || isType(m, 8)) && isShort(m); },
                                  F::OwnHeight),
      bubbleRow<JQIMSrvRichMsgView>("JQIMSrvRichMsgView", [](const JQIMMessage& m) { return isType(m, 6); }),
      bubbleRow<JQIMSrvTmplMsgView>("JQIMSrvTmplMsgView", [](const JQIMMessage& m) { return isType(m, 7); }),
      bubbleRow<JQIMSrvDtwMsgView>("JQIMSrvDtwMsgView", [](const JQIMMessage& m) { return isType(m, 8); }),
      bubbleRow<JQIMScoreMsgView>("JQIMScoreMsgView", [](const JQIMMessage& m) { return isType(m, 11); }, F::TopCellHeight),
  };
  return table;
}

// The pointer leads into the static table and stays valid; it is null for a type without a row,
// such as 9.
const BubbleRow* rowFor(const JQIMMessage& m) {
  for (const auto& row : selectionTable())
    if (row.takes(m)) return &row;
  return nullptr;
}

}  // namespace

std::string JQIMChatViewCell::bubbleClassFor(const JQIMMessage& msg) {
  const BubbleRow* row = rowFor(msg);
  return row ? row->name : std::string();
}

double JQIMChatViewCell::msgHeight(const JQIMMessage& msg) {
  const BubbleRow* row = rowFor(msg);
  return row ? row->height(msg) : 0;
}

// Adds 20 points around the bubble: a bubble of 80 gives a row of 100, and a type without a bubble
// still gives 20. The call also changes the message, replacing its stored size with width 0 and
// this height.
double JQIMChatViewCell::heightForRow(JQIMMessage& msg) {
  const double h = msgHeight(msg) + 20;
  msg.setSize(cg::Size(0, h));
  return h;
}

void JQIMChatViewCell::registerOn(ui::TableView& table) {
  auto make = [](const std::string& reuse) { return std::make_shared<JQIMChatViewCell>(reuse); };
  for (const auto& row : selectionTable()) table.registerClass(row.name, make);
  // Messages without a bubble class are dequeued under this identifier, which keeps their cells
  // apart from those that hold a bubble.
  table.registerClass(kEmptyRow, make);
}

std::shared_ptr<JQIMChatViewCell> JQIMChatViewCell::dequeue(ui::TableView& table, const ui::IndexPath& ip,
                                                            const JQIMMessageRef& msg) {
  if (!msg) return nullptr;
  const std::string kind = bubbleClassFor(*msg);
  // A cell of another class makes the cast null, and the caller then receives null.
  auto cell = std::dynamic_pointer_cast<JQIMChatViewCell>(table.dequeueReusableCellWithIdentifier(kind.empty() ? kEmptyRow : kind, ip));
  if (cell) cell->setMessage(msg);
  return cell;
}

std::shared_ptr<JQIMChatViewCell> JQIMChatViewCell::initWithStyle(ui::TableViewCellStyle style,
                                                                  const std::string& reuseIdentifier,
                                                                  const JQIMMessageRef& msg) {
  auto cell = std::make_shared<JQIMChatViewCell>(reuseIdentifier, style);
  cell->drawView(msg);
  return cell;
}

JQIMChatViewCell::JQIMChatViewCell(const std::string& reuseIdentifier, ui::TableViewCellStyle style)
    : ui::TableViewCell(style, reuseIdentifier) {
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  setBackgroundColor(cg::Color::clear());
}

// Narrower than the JQIMQxSMSMsgView row of the table: a type 6 message with the short kind gets
// that bubble but does not count here.
bool JQIMChatViewCell::isSingleShortMessage() const { return msg_ && msg_->type() == 8 && isShort(*msg_); }

void JQIMChatViewCell::drawView(const JQIMMessageRef& msg) {
  if (built_ || !msg) return;
  // Set before the table lookup, so a cell first given a type without a row counts as built and
  // stays without a bubble.
  built_ = true;
  msgType_ = msg->type();
  msg_ = msg;
  const BubbleRow* row = rowFor(*msg);
  if (!row) return;
  const double W = ui::Screen::mainScreen().bounds().width();
  const double cellHeight = bounds().height();
  cg::Rect frame(0, 10, W, cellHeight);
  // Uses the height without the margin: a card of 120 in a row of 140 spans y 10 to 130, leaving
  // 10 points above and below.
  if (row->frame == BubbleRow::Frame::OwnHeight) frame = cg::Rect(0, 10, W, msgHeight(*msg));
  if (row->frame == BubbleRow::Frame::TopCellHeight) frame = cg::Rect(0, 0, W, cellHeight);
  msgView_ = row->make(frame, msg);
  contentView()->addSubview(msgView_);
  if (isSingleShortMessage()) {
    msgView_->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // Captures a plain pointer because the cell owns the bubble and the bubble its recognizer; a
    // shared pointer to the cell would close an ownership cycle.
    tap->addTarget([this](ui::GestureRecognizer&) { toDetail(); });
    msgView_->addGestureRecognizer(tap);
    setBackgroundColor(cg::Color::white());
  }
}

void JQIMChatViewCell::setMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  if (!built_) {
    // The first message builds the bubble, which shows it.
    drawView(msg);
    setNeedsLayout();
    return;
  }
  // A cell may be refilled while the table is animating; without this the size change could be
  // animated too.
  ui::View::performWithoutAnimation([&] {
    // The bubble takes the message first because the content height below is read from its frame.
    if (msgView_) msgView_->setMessage(msg);
    msg_ = msg;
    if (msgView_) {
      ui::View* content = contentView();
      const cg::Rect c = content->frame();
      content->setFrame(cg::Rect(c.minX(), c.minY(), c.width(), msgView_->frame().height()));
    }
  });
  setNeedsLayout();
}

// Created unchecked on first use and dropped by layoutSubviews when selection mode ends, so the
// next selection starts unchecked.
const std::shared_ptr<ui::ImageView>& JQIMChatViewCell::seleteImage() {
  if (!seleteImage_) seleteImage_ = std::make_shared<ui::ImageView>(cg::Image::named("icon_uncheck"));
  return seleteImage_;
}

void JQIMChatViewCell::choseSeletedImageState(bool checked) {
  // This bubble draws its own check mark, so the cell's image is left alone.
  if (isSingleShortMessage()) {
    if (auto sms = std::dynamic_pointer_cast<JQIMQxSMSMsgView>(msgView_)) sms->choseSeletedImageState(checked);
    return;
  }
  seleteImage()->setImage(cg::Image::named(checked ? "icon_checked" : "icon_uncheck"));
}

void JQIMChatViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Runs after the base layout, so that pass does not overwrite the button frames, and before the
  // channel check, so it applies to every channel.
  fitDeleteButton();
  if (!msg_ || msg_->channel() != 2 || !msgView_) return;
  if (isSingleShortMessage()) {
    if (auto sms = std::dynamic_pointer_cast<JQIMQxSMSMsgView>(msgView_)) sms->setIsShowSeleted(isShowSeleted_);
    msgView_->setUserInteractionEnabled(!isShowSeleted_);
    return;
  }
  const cg::Rect b = msgView_->frame();
  if (isShowSeleted_) {
    auto& box = seleteImage();
    // Centred vertically: a bubble 62 high puts the box at y 20. The box ends at x 32, so the
    // bubble moves to x 42 with its width unchanged.
    box->setFrame(cg::Rect(10, (b.height() - 22) / 2, 22, 22));
    // Layout runs repeatedly, so the box is added only when it is not already there.
    if (box->superviewPtr() != contentView()) contentView()->addSubview(box);
    msgView_->setFrame(cg::Rect(box->frame().maxX() + 10, 0, b.width(), b.height()));
    // A tap selects the row rather than reaching the bubble.
    msgView_->setUserInteractionEnabled(false);
  } else {
    if (seleteImage_) {
      seleteImage_->removeFromSuperview();
      seleteImage_.reset();
    }
    msgView_->setFrame(cg::Rect(0, 0, b.width(), b.height()));
    msgView_->setUserInteractionEnabled(true);
  }
}

// Recognises the button container by structure: a direct subview other than the content view that
// has a button among its own children. In a cell 100 high, a short type 8 message gets buttons at
// y 10 with height 80, while type 0 keeps their y and takes height 80. Other types keep their
// button frames.
void JQIMChatViewCell::fitDeleteButton() {
  // The platform's delete confirmation: the view beside the content holding the buttons.
  if (!isShowingActions() || !msg_) return;
  const double h = bounds().height();
  for (const auto& v : subviews()) {
    if (v.get() == contentView()) continue;
    bool holdsButtons = false;
    for (const auto& b : v->subviews())
      if (dynamic_cast<ui::Button*>(b.get())) holdsButtons = true;
    if (!holdsButtons) continue;
    v->setBackgroundColor(cg::Color::clear());
    for (const auto& b : v->subviews()) {
      if (!dynamic_cast<ui::Button*>(b.get())) continue;
      const cg::Rect f = b->frame();
      if (msg_->type() == 8 && isShort(*msg_)) {
        b->setFrame(cg::Rect(f.minX(), 10, f.width(), h - 20));
      } else if (msg_->type() == 0) {
        b->setFrame(cg::Rect(f.minX(), f.minY(), f.width(), h - 20));
      }
    }
  }
}

void JQIMChatViewCell::toDetail() {
  auto msg = msgView_ ? msgView_->message() : nullptr;
  if (!msg) return;
  // Sent for every tap that finds a message; the second event follows only for a rich message
  // whose first item exists, and carries that item alone.
  JQIMRouterEvent(*this, "JQIMMsgClickEvent", ns::Value(msg));
  const auto* rich = dynamic_cast<const JQIMSrvRichMessage*>(msg.get());
  auto items = rich ? rich->items() : nullptr;
  if (items && !items->empty() && items->front()) JQIMRouterEvent(*this, "JQIMSrvTemplOnclick", ns::Value(items->front()));
}
