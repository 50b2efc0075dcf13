#include "kvxUIDatePicker.h"

#include <cmath>

#include "dispatch/Clock.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/Window.h"

kvxUIDatePicker::kvxUIDatePicker() : ui::View(cg::Rect()) {}

kvxUIDatePicker::~kvxUIDatePicker() { kvxdelegate.reset(); }

void kvxUIDatePicker::panelDefaults() {
  kvxdelegate.reset();
  setBackgroundColor(cg::Color::fromHSB(1, 1, 0, 0.3));
  bShowBtn = false;
  setShowBtn(false);
}

std::shared_ptr<kvxUIDatePicker> kvxUIDatePicker::initWithFrame(const cg::Rect& frame) {
  auto p = std::make_shared<kvxUIDatePicker>();
  p->panelDefaults();
  p->setFrame(frame);
  return p;
}

std::shared_ptr<kvxUIDatePicker> kvxUIDatePicker::init() {
  auto p = std::make_shared<kvxUIDatePicker>();
  p->panelDefaults();
  if (!p->kvxDatePicker) {
    auto w = std::make_shared<ui::DatePicker>();
    w->datePickerMode = ui::DatePickerMode::Date;
    w->locale = "zh_Hans_CN";
    w->timeZone = "Asia/Shanghai";
    w->setMinimumDate(0.0);
    w->setMaximumDate(gcd::now());
    w->setAlpha(1);
    w->addTarget(p.get(), [raw = p.get()](ui::Control&, const ui::Event*) { raw->shouldDatePickerChanged(); },
                 ui::ControlEventValueChanged);
    p->kvxDatePicker = w;
    p->addSubview(w);
  }
  auto make = [&](const char* title, std::function<void()> action) {
    auto b = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
    b->setBackgroundImage(kvxNamedImage("KVXButtonBackSmall.png"), ui::ControlStateNormal);
    for (unsigned st : {ui::ControlStateNormal, ui::ControlStateHighlighted}) {
      b->setTitle(std::string(title), st);
      b->setTitleColor(cg::Color::black(), st);
    }
    b->addTarget(p.get(), [action](ui::Control&, const ui::Event*) { action(); }, ui::ControlEventTouchUpInside);
    p->addSubview(b);
    return b;
  };
  kvxUIDatePicker* raw = p.get();
  if (!p->sure_) p->sure_ = make("确 定", [raw] { raw->shouldDatePickerChanged(); });
  if (!p->cancel_) p->cancel_ = make("返 回", [raw] { raw->shouldCancel(); });
  p->setShowBtn(false);
  return p;
}

void kvxUIDatePicker::setFrame(const cg::Rect& f) {
  ui::View::setFrame(f);
  addSubControl();
}

void kvxUIDatePicker::addSubControl() {
  if (kvxDatePicker)
    kvxDatePicker->setFrame(cg::Rect(0, 0, ui::Screen::mainScreen().bounds().size.width, frame().size.height));
  setShowBtn(bShowBtn);
}

void kvxUIDatePicker::setShowBtn(bool show) {
  bShowBtn = show;
  if (sure_) sure_->setHidden(!show);
  if (cancel_) cancel_->setHidden(!show);
  if (!show || !sure_ || !cancel_) return;
  if (kvxDatePicker) {
    cg::Rect b = bounds();
    kvxDatePicker->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width, b.size.height - 40));
  }
  cg::Rect P = kvxDatePicker ? kvxDatePicker->frame() : bounds();
  double g = (P.size.width - 160) / 3;
  double y = P.origin.y + P.size.height + 5;
  double sx = std::floor(P.origin.x + g);
  sure_->setFrame(cg::Rect(sx, y, 80, 30));
  cancel_->setFrame(cg::Rect(std::floor(sx + 80 + g), y, 80, 30));
}

void kvxUIDatePicker::setCurDate(std::optional<double> date) {
  if (kvxDatePicker) kvxDatePicker->setDate(date.value_or(gcd::now()), false);
}

void kvxUIDatePicker::shouldDatePickerChanged() {
  auto d = std::dynamic_pointer_cast<kvxUIDatePickerDelegate>(kvxdelegate);
  if (d && kvxDatePicker) d->kvxUIDatePicker_selectDate(*this, kvxDatePicker->date());
}

void kvxUIDatePicker::shouldCancel() { setHidden(true); }
