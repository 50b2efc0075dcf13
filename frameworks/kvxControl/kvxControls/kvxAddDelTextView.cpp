/*
 * Builds a text field with an optional picture button on either side from a property string, and
 * fits the three into the view's height. setProperty creates the children and ends in setFrame,
 * which runs layout. Text, focus and data checks pass through to the inner field, while button
 * presses go to the weakly held delegate. The field exists only once setProperty has run, so the
 * factories call it and the other methods allow for a missing field.
 */
#include "kvxAddDelTextView.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxThemeColor.h"
#include "kvxUIButton.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"

namespace {
// These keys describe the outer view's frame and border and are withheld from the inner field,
// which would otherwise receive them too. Keys such as tag are read here and passed on as well.
constexpr const char* kOwnKeys[] = {"rect", "cornerradius", "bordercolor", "borderwidth"};

bool ownKey(const std::string& key) {
  for (const char* k : kOwnKeys)
    if (key == k) return true;
  return false;
}
}  // namespace

kvxAddDelTextView::kvxAddDelTextView() : ui::View(cg::Rect()) {}

// The empty property creates the inner field and returns before any frame or button is set. This
// cannot move into the constructor, because makeButton needs shared_from_this, which works only
// once a shared_ptr owns the view.
std::shared_ptr<kvxAddDelTextView> kvxAddDelTextView::init() {
  auto v = std::make_shared<kvxAddDelTextView>();
  v->setProperty("");
  return v;
}

std::shared_ptr<kvxAddDelTextView> kvxAddDelTextView::initWithFrame(const cg::Rect& frame) {
  auto v = init();
  v->setFrame(frame);
  return v;
}

std::shared_ptr<kvxAddDelTextView> kvxAddDelTextView::initWithProperty(std::string_view property) {
  auto v = init();
  v->setProperty(property);
  return v;
}

// May be called repeatedly: the field and any existing buttons are reused, while keyboard type,
// decimal places and the unit flag fall back to their defaults first, even for an empty property.
void kvxAddDelTextView::setProperty(std::string_view property) {
  kvxKeyboardType = 0;
  kvxDotValue = 2;
  bShowLabelUnit = false;
  if (!textField) {
    textField = std::make_shared<kvxUITextField>();
    addSubview(textField);
    if (delegate_.lock()) textField->setKvxdelegate(delegate_);
  }
  if (property.empty()) return;
  ns::Dictionary props = kvxReadProperty(property);
  // The inner field reads what it knows of the rest.
  std::string inner;
  // Rebuilds a property string from the remaining pairs. With rect, tag=7 and borderwidth given,
  // the field receives "|tag=7".
  for (const auto& [key, value] : props) {
    if (ownKey(key)) continue;
    inner += "|" + key + "=" + value.stringValue();
  }
  textField->setProperty(inner);

  if (auto t = kvxPropText(props, "tag")) kvxtagcode_ = *t;
  if (props.contains("kvxdotvalue")) kvxDotValue = kvxPropInt(props, "kvxdotvalue");
  // Must be set before the buttons are made, since makeButton reads it to decide whether to add a
  // unit label.
  bShowLabelUnit = kvxPropInt(props, "showlabelunit") > 0;
  cg::Color labelColour = kvxThemeTextColorLabel();
  if (auto c = kvxPropNonEmpty(props, "labeltextcolor")) labelColour = kvxColorFromText(*c);

  // The picture's size is kept because layout derives the button's width from it. If no picture is
  // found, the button is still made and the stored size stays as it was.
  if (auto name = kvxPropText(props, "leftimage")) {
    if (auto img = kvxNamedImage(*name)) szImageLeft = img->size();
    if (!buttonLeft) buttonLeft = makeButton("showstouchwhenhighlighted=1|backimage=", "4641", *name, labelLeft, labelColour);
  }
  if (auto name = kvxPropText(props, "rightimage")) {
    if (auto img = kvxNamedImage(*name)) szImageRight = img->size();
    if (!buttonRight) buttonRight = makeButton("showstouchwhenhighlighted=1|", "4642", *name, labelRight, labelColour);
  }
  if (props.contains("cornerradius")) {
    // Masking clips the field and buttons to the rounded corners.
    layer()->setCornerRadius(kvxPropDouble(props, "cornerradius"));
    layer()->setMasksToBounds(true);
  }
  if (auto c = kvxPropNonEmpty(props, "bordercolor")) layer()->setBorderColor(kvxColorFromText(*c));
  if (props.contains("borderwidth")) layer()->setBorderWidth(kvxPropDouble(props, "borderwidth"));

  double ref = kvxScreenWidth() - 20;
  // Comes last so that layout finds the buttons and labels made above. Any non-empty property
  // therefore sets the frame anew, replacing one given earlier.
  setFrame(kvxRectFromText(kvxPropText(props, "rect"), kvxDefaultControlRect(30), ref));
}

// The label is passed by reference so that the one helper can fill either labelLeft or labelRight;
// an existing label is kept.
std::shared_ptr<kvxUIButton> kvxAddDelTextView::makeButton(const std::string& property, const std::string& tagcode,
                                                           const std::string& image,
                                                           std::shared_ptr<ui::Label>& label,
                                                           const cg::Color& labelColour) {
  auto b = kvxUIButton::initWithProperty(property);
  b->showsTouchWhenHighlighted = true;
  b->kvxSetBackgroundImage(kvxNamedImage(image));
  b->setKvxtagcode(tagcode);
  b->setKvxdelegate(std::static_pointer_cast<ns::Object>(shared_from_this()));
  addSubview(b);
  if (bShowLabelUnit && !label) {
    label = std::make_shared<ui::Label>();
    label->setBackgroundColor(cg::Color::clear());
    label->setTextColor(labelColour);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setFont(cg::Font("HelveticaNeue", 9));
    label->setTextAlignment(cg::TextAlignment::Center);
    // The label lies over the lower part of the button, so it must let touches through to it.
    label->setUserInteractionEnabled(false);
    b->addSubview(label);
  }
  return b;
}

void kvxAddDelTextView::setKvxdelegate(std::weak_ptr<ns::Object> d) {
  delegate_ = std::move(d);
  if (textField) textField->setKvxdelegate(delegate_);
}

std::string kvxAddDelTextView::getkvxUIBaseViewValue() { return GetText(); }
// Passing no placeholder leaves the current one in place, and no change notification is posted.
void kvxAddDelTextView::setkvxUIBaseViewValue(const std::string& value) { setText(value, std::nullopt, false); }
std::optional<bool> kvxAddDelTextView::onCheckdata() { return textField ? textField->onCheckdata() : std::nullopt; }
std::optional<std::string> kvxAddDelTextView::placeholder() const {
  return textField ? textField->placeholder() : std::nullopt;
}

void kvxAddDelTextView::OnButtonClick(kvxUIButton& button) {
  // Keeps this view alive during the callback, in case the delegate drops its last reference to
  // it.
  auto keep = shared_from_this();
  if (auto d = kvxDelegateAs<kvxAddDelTextViewDelegate>(delegate_))
    d->kvxAddDelTextView_onButtonClick(*this, button, &button == buttonLeft.get() ? 0 : 1);
}

bool kvxAddDelTextView::becomeFirstResponder() { return textField && textField->becomeFirstResponder(); }
bool kvxAddDelTextView::resignFirstResponder() {
  return textField ? textField->resignFirstResponder() : ui::View::resignFirstResponder();
}
bool kvxAddDelTextView::isFirstResponder() const {
  return textField ? textField->isFirstResponder() : ui::View::isFirstResponder();
}

void kvxAddDelTextView::setDotValue(int64_t places) {
  if (textField) textField->kvxdotvalue = places;
}

void kvxAddDelTextView::setEnabled(bool enabled) {
  if (textField) textField->setEnabled(enabled);
  if (buttonLeft) buttonLeft->setEnabled(enabled);
  if (buttonRight) buttonRight->setEnabled(enabled);
}

// Text equal to the current text is not written again and posts nothing, even with notify set. An
// absent placeholder leaves the old one, whereas an empty string replaces it.
void kvxAddDelTextView::setText(const std::string& text, const std::optional<std::string>& placeholder, bool notify) {
  if (!textField) return;
  if (textField->text() != text) {
    textField->setText(text);
    // The notification carries the inner field, not this view, as its object.
    if (notify)
      ns::NotificationCenter::defaultCenter().postNotificationName(
          ui::TextFieldTextDidChangeNotification, ns::Value(std::static_pointer_cast<ns::Object>(textField)));
  }
  if (placeholder) textField->setPlaceholder(*placeholder);
}

std::string kvxAddDelTextView::GetText() const { return textField ? textField->text() : std::string(); }

// An absent side keeps its stored unit, but its visible label is blanked.
void kvxAddDelTextView::setLabelText(const std::optional<std::string>& left, const std::optional<std::string>& right) {
  if (left) nsLeftUnit = *left;
  if (right) nsRightUnit = *right;
  if (labelLeft) labelLeft->setText(left.value_or(""));
  if (labelRight) labelRight->setText(right.value_or(""));
}

// A picture that is not found sets the stored size to zero. The sizes take effect in the next
// layout, which setFrame runs.
void kvxAddDelTextView::setImage(const std::string& left, const std::string& right) {
  auto l = kvxNamedImage(left);
  auto r = kvxNamedImage(right);
  szImageLeft = l ? l->size() : cg::Size();
  szImageRight = r ? r->size() : cg::Size();
  if (buttonLeft) buttonLeft->kvxSetBackgroundImage(l);
  if (buttonRight) buttonRight->kvxSetBackgroundImage(r);
}

cg::Size kvxAddDelTextView::GetLeftButtonSize() const { return buttonLeft ? buttonLeft->frame().size : cg::Size(); }

void kvxAddDelTextView::setFrame(const cg::Rect& f) {
  // The base class goes first because layout reads the new bounds.
  ui::View::setFrame(f);
  layout();
}

void kvxAddDelTextView::layout() {
  cg::Rect b = bounds();
  double x = b.origin.x, y = b.origin.y, W = b.size.width, H = b.size.height;
  // Scales a picture to the view's height in proportion: 20 by 30 at a height of 36 becomes 24 by
  // 36. The check for a positive height avoids dividing by zero and leaves a missing picture at
  // width 0.
  auto rescale = [H](cg::Size& s) {
    if (s.height > 0 && H != s.height) {
      s.width = H / s.height * s.width;
      s.height = H;
    }
  };
  double lw = 0, rw = 0;
  auto placeLabel = [H](ui::Label* label, const cg::Rect& button) {
    // Puts the unit in the lower third, raised by 2 points: at a height of 36 it starts at 22 and
    // is 12 high.
    if (label) label->setFrame(cg::Rect(0, 2 * H / 3 - 2, button.size.width, H / 3));
  };
  if (buttonLeft) {
    rescale(szImageLeft);
    lw = szImageLeft.width;
    buttonLeft->setFrame(cg::Rect(x, y, lw, H));
    placeLabel(labelLeft.get(), buttonLeft->frame());
  }
  if (buttonRight) {
    rescale(szImageRight);
    rw = szImageRight.width;
    buttonRight->setFrame(cg::Rect(W - rw, y, rw, H));
    placeLabel(labelRight.get(), buttonRight->frame());
  }
  // Leaves one point free on each side. With a width of 200 and two 24-point buttons, the field
  // starts at 25 and is 150 wide; without buttons it starts at 1 and is 198 wide.
  if (textField) textField->setFrame(cg::Rect(x + lw + 1, y, W - lw - rw - 2, H));
}
