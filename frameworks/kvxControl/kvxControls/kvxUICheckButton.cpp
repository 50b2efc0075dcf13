#include "kvxUICheckButton.h"

#include "kvxThemeColor.h"

namespace {
const char* kCheckImage = "kvxcheckbox.png";
}

kvxUICheckButton::kvxUICheckButton() : ui::Button(cg::Rect(), ui::ButtonType::Custom) {}

std::shared_ptr<kvxUICheckButton> kvxUICheckButton::initWithProperty(std::string_view property) {
  auto c = std::make_shared<kvxUICheckButton>();
  c->setProperty(property);
  return c;
}

void kvxUICheckButton::setProperty(std::string_view property) {
  checkleft = true;
  notitle.clear();
  yestitle.clear();
  messageinfo.clear();
  kvxcheckdate = false;
  tag_.reset();
  if (!checkbtn) {
    checkbtn = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
    checkbtn->addTarget(this, [this](ui::Control&, const ui::Event*) { checkboxButton(); },
                        ui::ControlEventTouchUpInside);
    addSubview(checkbtn);
    addTarget(this, [this](ui::Control&, const ui::Event*) { checkboxButton(); }, ui::ControlEventTouchUpInside);
    infolab = std::make_shared<ui::Label>();
    infolab->setBackgroundColor(cg::Color::clear());
    infolab->setTextColor(kvxThemeTextColorLabel());
    addSubview(infolab);
  }
  ns::Dictionary p = kvxReadProperty(property);
  std::optional<std::string> rect;
  bool checked = false;
  if (!p.empty()) {
    if (auto t = kvxPropNonEmpty(p, "tag")) tag_ = t;
    rect = kvxPropText(p, "rect");
    if (auto t = kvxPropText(p, "type")) checkleft = *t != "right";
    if (!kvxPropNonEmpty(p, "image")) {
      setCheckButtonImage(kvxNamedImage(kCheckImage), ui::ControlStateNormal);
      setCheckButtonImage(kvxNamedImage("kvxcheckbox-pressed.png"), ui::ControlStateHighlighted);
      setCheckButtonImage(kvxNamedImage("kvxcheckbox-checked.png"), ui::ControlStateSelected);
    }
    if (auto t = kvxPropText(p, "notitle")) notitle = *t;
    else notitle = kvxPropText(p, "title").value_or("");
    yestitle = kvxPropText(p, "yestitle").value_or(notitle);
    checked = kvxPropInt(p, "text") != 0;
    if (auto a = kvxPropText(p, "textalignment")) infolab->setTextAlignment(kvxAlignmentFromText(*a, false));
    infolab->setFont(kvxStandardFont(kvxPropDouble(p, "font")));
    if (p.contains("enabled")) setEnabled(kvxPropInt(p, "enabled") != 0);
    if (p.contains("checkdata")) kvxcheckdate = kvxPropInt(p, "checkdata") != 0;
    if (auto c = kvxPropNonEmpty(p, "textcolor")) infolab->setTextColor(kvxColorFromText(*c));
    messageinfo = kvxPropText(p, "messageinfo").value_or("");
  }
  setSelected(checked);
  infolab->setText(isSelected() ? yestitle : notitle);
  setFrame(kvxRectFromText(rect, kvxDefaultControlRect(30), kvxScreenWidth() - 20));
  setNeedsLayout();
}

void kvxUICheckButton::setCheckButtonImage(cg::ImagePtr img, unsigned state) {
  if (checkbtn) checkbtn->setImage(std::move(img), state);
}

void kvxUICheckButton::setCheckButtonState(bool s) {
  if (checkbtn) checkbtn->setSelected(s);
  ui::Button::setSelected(s);
}

void kvxUICheckButton::setSelected(bool s) {
  auto keep = weak_from_this().lock();
  if (checkbtn) {
    checkbtn->setSelected(s);
    ui::Button::setSelected(s);
  }
  if (infolab) infolab->setText(s ? yestitle : notitle);
  sendActionsForControlEvents(ui::ControlEventValueChanged);
  if (auto d = kvxDelegateAs<kvxUIBaseViewCheckDelegate>(delegate_)) d->kvxUIBaseView_checked(*this, s);
}

void kvxUICheckButton::checkboxButton() { setSelected(!isSelected()); }

std::optional<bool> kvxUICheckButton::onCheckdata() {
  if (kvxcheckdate && !isHidden() && !isSelected()) return false;
  return true;
}

bool kvxUICheckButton::becomeFirstResponder() {
  kvxPostKeyboardNotification(KVX_HideKeyBoard, *this);
  ui::Button::becomeFirstResponder();
  return true;
}

bool kvxUICheckButton::resignFirstResponder() {
  kvxPostKeyboardNotification(KVX_HideKeyBoard, *this);
  return ui::Button::resignFirstResponder();
}

void kvxUICheckButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  if (!checkbtn) return;
  cg::Size is{0, 0};
  if (auto img = kvxNamedImage(kCheckImage)) is = img->size();
  double W = bounds().size.width, H = bounds().size.height;
  if (checkleft) {
    checkbtn->setFrame(cg::Rect(0, (H - is.height) / 2, is.width, is.height));
    infolab->setFrame(cg::Rect(is.width + 3, 0, W - is.width - 3, H));
  } else {
    double lw = W - is.width - 3;
    infolab->setFrame(cg::Rect(0, 0, lw, H));
    checkbtn->setFrame(cg::Rect(lw, (H - is.height) / 2, W - lw, is.height));
  }
}
