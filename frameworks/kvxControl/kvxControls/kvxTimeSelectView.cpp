/*
 * Builds and lays out the whole dialog in setFrame: the first call creates the subviews, and later
 * calls reuse them. Each call loads the stored minutes into the time label and the slider. From
 * then on OnSlider keeps the label in step, and OnBtnOK passes the label's text to the host, so
 * that text is the dialog's result.
 */
#include "kvxTimeSelectView.h"

#include <cmath>

#include "KVXCSystermConfig.h"
#include "kvxThemeColor.h"
#include "kvxUIBaseViewDelegate.h"

kvxTimeSelectView::kvxTimeSelectView(const cg::Rect& frame) : KVXUIBaseView(frame) {}

std::shared_ptr<kvxTimeSelectView> kvxTimeSelectView::initWithFrame(const cg::Rect& frame) {
  auto v = std::make_shared<kvxTimeSelectView>();
  v->setBackgroundColor(cg::Color::lightGray().withAlpha(0.5));
  // The frame is set on the finished object, because a virtual call from a base constructor could
  // not reach this class's setFrame, which creates the subviews.
  v->setFrame(frame);
  return v;
}

std::shared_ptr<kvxTimeSelectView> kvxTimeSelectView::initWithFrame(const cg::Rect& frame,
                                                                    std::shared_ptr<ui::View> host) {
  auto v = initWithFrame(frame);
  v->pDelegateView = std::move(host);
  return v;
}

void kvxTimeSelectView::setFrame(const cg::Rect& f) {
  KVXUIBaseView::setFrame(f);
  double W = bounds().size.width, H = bounds().size.height;
  // The panel is centred vertically with 20 points free at each side: a 375x667 view gives T =
  // 239.5 and P = 335.
  double T = (H - 188) / 2, P = W - 40;
  std::string v = kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey(kvxUserLoginTimeValue).value_or("");
  // A missing value and a stored empty one both become 30 minutes.
  if (v.empty()) v = "30";
  auto label = [&](std::shared_ptr<ui::Label>& l) {
    if (!l) {
      l = std::make_shared<ui::Label>();
      l->setBackgroundColor(cg::Color::clear());
      addSubview(l);
    }
    return l.get();
  };
  // The panel is added before its siblings so that it lies beneath them. They are not its
  // children, which is why their frames include T.
  if (!pBackView) {
    pBackView = std::make_shared<ui::View>();
    addSubview(pBackView);
  }
  pBackView->setFrame(cg::Rect(20, T, P, 188));
  pBackView->setBackgroundColor(cg::Color::white());
  pBackView->layer()->setBorderColor(cg::Color::gray());
  pBackView->layer()->setCornerRadius(2.5);

  ui::Label* t1 = label(lbTitle1);
  t1->setFrame(cg::Rect(20, T, P / 2 - 5, 45));
  t1->setText("保持在线");
  t1->setFont(kvxStandardFont(20));
  t1->setTextColor(kvxThemeTextColorLabel());
  t1->setTextAlignment(cg::TextAlignment::Right);

  ui::Label* tm = label(lbTime);
  // The three title pieces join without gaps: with P = 335 the first ends at 182.5, the minutes
  // run to 222.5 and the unit starts there.
  tm->setFrame(cg::Rect(P / 2 + 15, T, 40, 45));
  tm->setText(v);
  tm->setFont(kvxStandardFont(20));
  tm->setTextColor(kvxColorFromText("46,195,250"));
  tm->setTextAlignment(cg::TextAlignment::Center);

  ui::Label* t2 = label(lbTitle2);
  t2->setFrame(cg::Rect(P / 2 + 55, T, P / 2 - 5, 45));
  t2->setText("分钟");
  t2->setFont(kvxStandardFont(20));
  t2->setTextAlignment(cg::TextAlignment::Left);

  ui::Label* info = label(lbInfo);
  info->setFrame(cg::Rect(20, T + 45, P, 20));
  info->setText("退回后台或锁屏，重新回到软件，为您自动登录");
  info->setFont(kvxStandardFont(11));
  info->setTextColor(cg::Color::gray());
  info->setTextAlignment(cg::TextAlignment::Center);

  // The handler is registered only at creation; adding it on each setFrame would register it again
  // and again.
  if (!pSlider) {
    pSlider = std::make_shared<ui::Slider>();
    pSlider->setMinimumValue(10);
    pSlider->setMaximumValue(120);
    pSlider->minimumTrackTintColor = cg::Color::orange();
    pSlider->maximumTrackTintColor = cg::Color::lightGray();
    pSlider->addTarget(this, [this](ui::Control& s, const ui::Event*) { OnSlider(s); }, ui::ControlEventValueChanged);
    addSubview(pSlider);
  }
  pSlider->setFrame(cg::Rect(40, T + 65, P - 40, 70));
  pSlider->setValue(ns::textIntValue(v));

  // Both labels share one frame, and their alignment puts the limits at opposite ends.
  for (auto* l : {label(lbMin), label(lbMax)}) {
    l->setFrame(cg::Rect(40, T + 115, P - 40, 15));
    l->setFont(kvxStandardFont(12));
  }
  lbMin->setTextColor(cg::Color::black());
  lbMin->setTextAlignment(cg::TextAlignment::Left);
  lbMin->setText(std::to_string(static_cast<int>(pSlider->minimumValue())));
  lbMax->setTextAlignment(cg::TextAlignment::Right);
  lbMax->setText(std::to_string(static_cast<int>(pSlider->maximumValue())));

  if (!btnOK) {
    btnOK = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
    btnOK->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnOK(); }, ui::ControlEventTouchUpInside);
    addSubview(btnOK);
  }
  btnOK->setFrame(cg::Rect(P / 3 + 20, T + 140, P / 3, 38));
  btnOK->setBackgroundImage(cg::Image::withColor(kvxColorFromText("46,195,250")), ui::ControlStateNormal);
  btnOK->layer()->setCornerRadius(2.5);
  // Clipping makes the background picture follow the rounded corners.
  btnOK->setClipsToBounds(true);
  btnOK->setTitle(std::string("确定"), ui::ControlStateNormal);
  btnOK->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
}

void kvxTimeSelectView::OnSlider(ui::Control& sender) {
  if (&sender != pSlider.get()) return;
  // The cast drops the fraction, so 45.9 shows and is reported as "45".
  lbTime->setText(std::to_string(static_cast<int>(pSlider->value())));
}

void kvxTimeSelectView::OnBtnOK() {
  if (!pDelegateView) return;
  // The host may remove and release the dialog during the callback, so this reference keeps it
  // valid until the call returns.
  auto keep = shared_from_this();
  if (auto d = std::dynamic_pointer_cast<kvxTimeSelectDelegeta>(pDelegateView))
    d->kvxTimeSelectView_didClickOK(*this, lbTime->text());
}
