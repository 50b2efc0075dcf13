/*
 * Builds a panel of label and field rows over a translucent black backdrop and writes the edited
 * text back into arrayData on OK. Setting a frame makes the panel, and a changed size runs
 * reloadAllComponents, which calls CreateView only when there are rows and a live delegate. Rows,
 * heading and buttons are found again by tag and reused, so a reload hides what is there and shows
 * what the data needs. Set arrayData and the delegate before the frame, or reload afterwards.
 */
#include "kvxUIEditValueView.h"

#include <algorithm>

#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUITextField.h"
#include "ui/Layer.h"
#include "ui/ScrollView.h"

kvxUIEditValueView::kvxUIEditValueView() {
  setBackgroundColor(cg::Color::black().withAlpha(0.3));
}

void kvxUIEditValueView::setFrame(const cg::Rect& frame) {
  // Read before the base call changes it. A frame that only moves the editor does not rebuild the
  // rows.
  cg::Size before = this->frame().size;
  ui::View::setFrame(frame);
  if (!backView_) {
    backView_ = std::make_shared<ui::View>();
    backView_->setOpaque(true);
    backView_->setBackgroundColor(kvxThemeBackgroundColor());
    backView_->layer()->setBorderWidth(1);
    backView_->layer()->setBorderColor(kvxThemeBorderColorGrid());
    addSubview(backView_);
  }
  if (before != frame.size) reloadAllComponents();
}

void kvxUIEditValueView::reloadAllComponents() {
  for (const auto& v : subviews()) v->setHidden(true);
  if (!arrayData.empty() && delegate()) CreateView();
}

// Searches direct children only, the rows before the panel, and returns the first match. Both
// containers must exist already. Row tags are a base plus the index, so labels (from 10000) and
// fields (from 20000) stay apart up to 10000 rows.
std::shared_ptr<ui::View> kvxUIEditValueView::viewWithTagIn(int64_t tag) {
  for (const auto& v : scroll_->subviews())
    if (v->tag() == tag) return v;
  for (const auto& v : backView_->subviews())
    if (v->tag() == tag) return v;
  return nullptr;
}

void kvxUIEditValueView::CreateView() {
  if (!backView_) return;
  if (!scroll_) {
    scroll_ = std::make_shared<ui::ScrollView>();
    scroll_->setBackgroundColor(cg::Color::clear());
    backView_->addSubview(scroll_);
  }
  backView_->setHidden(false);
  scroll_->setHidden(false);
  scroll_->setContentOffset(cg::Point(0, 0));
  // Rows left over from a longer arrayData stay hidden; the loop below shows the first r again.
  for (const auto& v : scroll_->subviews()) v->setHidden(true);

  double W = bounds().size.width, H = bounds().size.height;
  size_t r = arrayData.size();
  bool heading = titleTip && !titleTip->empty();
  double t = heading ? 30 : 0;
  double b = 2 * W / 3;
  // 32 per row, plus the heading, plus 30 for the buttons. With 3 rows, a heading and bounds of
  // 300 x 480, m is 96 + 30 + 30 = 156 and b is 200, so the panel sits at (50, 162) with a scroll
  // area 96 high.
  double m = 32.0 * static_cast<double>(r) + t + 30;
  if (m < H) {
    backView_->setFrame(cg::Rect(W / 6, (H - m) / 2, b, m));
    scroll_->setFrame(cg::Rect(0, t, b, m - 30 - t));
    scroll_->setScrollEnabled(false);
  } else {
    // Too many rows for the height: the panel fills it and the rows scroll.
    m = H;
    backView_->setFrame(cg::Rect(W / 6, 0, b, m));
    scroll_->setFrame(cg::Rect(0, t, b, std::max(0.0, m - 30 - t)));
    scroll_->setContentSize(cg::Size(b, 32.0 * static_cast<double>(r) + t));
    scroll_->setScrollEnabled(true);
  }

  auto title = std::dynamic_pointer_cast<ui::Label>(viewWithTagIn(kTitleTag));
  if (!title) {
    title = std::make_shared<ui::Label>();
    title->setTag(kTitleTag);
    title->setBackgroundColor(kvxThemeBackgroundColorTagView());
    title->setTextAlignment(cg::TextAlignment::Center);
    title->setTextColor(kvxThemeTextColorLabel());
    backView_->addSubview(title);
  }
  title->setFrame(cg::Rect(0, 0, b, 30));
  title->setText(heading ? *titleTip : std::string());
  title->setHidden(!heading);

  // The editor must be owned by a shared_ptr here. The button handlers hold it weakly, since the
  // editor owns its panel and a strong pointer would keep it alive for good.
  std::weak_ptr<kvxUIEditValueView> weak = std::static_pointer_cast<kvxUIEditValueView>(shared_from_this());
  for (size_t i = 0; i < r; ++i) {
    double di = static_cast<double>(i);
    int64_t n = static_cast<int64_t>(i);
    auto label = std::dynamic_pointer_cast<ui::Label>(viewWithTagIn(kLabelTag + n));
    if (!label) {
      label = std::make_shared<ui::Label>();
      label->setTag(kLabelTag + n);
      label->setFont(cg::Font("HelveticaNeue", 13));
      label->setBackgroundColor(cg::Color::clear());
      label->setTextColor(kvxThemeTextColorLabel());
      scroll_->addSubview(label);
    }
    label->setFrame(cg::Rect(5, 30 * di + 4, b / 2 - 5, 20));
    label->setText(arrayData[i].get("title").stringValue());
    label->setHidden(false);

    auto field = std::dynamic_pointer_cast<kvxUITextField>(viewWithTagIn(kFieldTag + n));
    if (!field) {
      field = kvxUITextField::initWithProperty("tag=" + std::to_string(kFieldTag + n) + "|keyboardtype=number");
      field->setTag(kFieldTag + n);
      field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(
          std::static_pointer_cast<kvxUIEditValueView>(shared_from_this())));
      scroll_->addSubview(field);
    }
    field->setFrame(cg::Rect(b / 2 + 3, 30 * di + 4, b / 2 - 8, 20));
    // A reload puts the stored value back, so typing not yet confirmed with OK is lost.
    field->setText(arrayData[i].get("value").stringValue());
    field->setEnabled(true);
    field->setHidden(false);

    auto line = viewWithTagIn(kSeparatorTag + n);
    if (!line) {
      line = std::make_shared<ui::View>();
      line->setTag(kSeparatorTag + n);
      line->setBackgroundColor(kvxThemeBorderColorGrid());
      scroll_->addSubview(line);
    }
    line->setFrame(cg::Rect(5, 30 * (di + 1), b - 10, 1));
    line->setHidden(false);
  }

  // Leaves gaps of 5: for b = 200 each button is 92.5 wide, at 5 and at 102.5.
  double u = (b - 15) / 2;
  auto button = [&](int64_t tag, const char* image, const char* text, double x) {
    auto btn = std::dynamic_pointer_cast<ui::Button>(viewWithTagIn(tag));
    if (!btn) {
      btn = std::make_shared<ui::Button>();
      btn->setTag(tag);
      btn->setBackgroundImage(imageKvxNamed(image), ui::ControlStateNormal);
      btn->setTitle(std::string(text), ui::ControlStateNormal);
      if (tag == kCancelTag) btn->setTitleColor(cg::Color::darkGray(), ui::ControlStateNormal);
      btn->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
        if (auto v = weak.lock()) v->onButtonPressed(dynamic_cast<ui::Button*>(&c));
      }, ui::ControlEventTouchUpInside);
      backView_->addSubview(btn);
    }
    btn->setFrame(cg::Rect(x, m - 35, u, 30));
    btn->setHidden(false);
  };
  button(kOKTag, "KVXButtonBackSmall.png", "确定", 5);
  button(kCancelTag, "kvxDialogCancel.png", "取消", b - 5 - u);
}

void kvxUIEditValueView::onHideKeyBoard() {
  if (!scroll_) return;
  for (const auto& v : scroll_->subviews())
    if (auto f = std::dynamic_pointer_cast<ui::TextField>(v)) f->resignFirstResponder();
}

// Null or any button other than OK hides the editor and leaves arrayData alone. OK does not hide
// it: that is left to the delegate, which gets arrayData by reference and can change it.
void kvxUIEditValueView::onButtonPressed(ui::Button* button) {
  onHideKeyBoard();
  if (!button || button->tag() != kOKTag) {
    setHidden(true);
    return;
  }
  for (size_t i = 0; i < arrayData.size(); ++i) {
    auto field = std::dynamic_pointer_cast<ui::TextField>(viewWithTagIn(kFieldTag + static_cast<int64_t>(i)));
    // The text is stored as typed, with no number check; a row whose field is missing or hidden
    // keeps its old value.
    if (field && !field->isHidden()) arrayData[i].set("value", field->text());
  }
  if (auto d = delegate()) d->kvxEditView_didEditValue(*this, arrayData);
}

void kvxUIEditValueView::setHidden(bool hidden) {
  ui::View::setHidden(hidden);
  if (hidden) onHideKeyBoard();
}

void kvxUIEditValueView::textFieldDidBeginEditing(ui::TextField& field) {
  if (auto d = delegate()) d->kvxEditView_shouldBeginEdit(*this, field);
}

// The delegate is told, but its answer is ignored, so it cannot keep the focus in the field.
bool kvxUIEditValueView::textFieldShouldEndEditing(ui::TextField& field) {
  if (auto d = delegate()) d->kvxEditView_shouldEndEdit(*this, field);
  return true;
}
