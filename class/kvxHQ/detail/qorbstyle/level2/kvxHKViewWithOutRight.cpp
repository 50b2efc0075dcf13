/*
 * Builds a text label and two arrow buttons once, then lays them out as one narrow column whenever
 * the bounds change. initWithFrame creates the view, stores the style and runs initViews, which
 * fills in the subviews that are still null. layoutSubviews derives all frames from the current
 * bounds, so nothing has to be placed at creation. A tap travels from the button through a weak
 * reference back to OnBtnBuy or OnBtnLogin, and the login one ends in a router message.
 */
#include "kvxHKViewWithOutRight.h"

#include <algorithm>

#include "graphics/Font.h"
#include "graphics/Text.h"
#include "kvxAppRoutes.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"

std::shared_ptr<kvxHKViewWithOutRight> kvxHKViewWithOutRight::initWithFrame(const cg::Rect& frame, int64_t style) {
  auto v = std::make_shared<kvxHKViewWithOutRight>(frame);
  v->nShowStyle = style;
  // Has to follow make_shared: link calls shared_from_this, which needs a shared_ptr that already
  // owns the view.
  v->initViews();
  return v;
}

void kvxHKViewWithOutRight::initViews() {
  if (!backImageView) {
    backImageView = std::make_shared<ui::ImageView>(cg::Rect());
    addSubview(backImageView);
  }
  if (!labelText) {
    labelText = std::make_shared<ui::Label>(cg::Rect());
    labelText->setFont(cg::Font("HelveticaNeue", 11));
    labelText->setAdjustsFontSizeToFitWidth(true);
    labelText->setNumberOfLines(0);
    labelText->setTextAlignment(cg::TextAlignment::Right);
    labelText->setBackgroundColor(cg::Color::clear());
    labelText->setTextColor(kvxThemeTextColorLabel());
    labelText->setText(kNoticeText);
    cg::ParagraphStyle para;
    para.alignment = cg::TextAlignment::Right;
    para.lineSpacing = 8;
    cg::TextAttributes whole;
    whole.font = cg::Font("HelveticaNeue", 11);
    whole.foregroundColor = kvxThemeTextColorLabel();
    labelText->setAttributedText(cg::AttributedString(kNoticeText, whole, para));
    labelText->sizeToFit();
    addSubview(labelText);
  }
  auto link = [this](const char* title, void (kvxHKViewWithOutRight::*action)()) {
    auto b = std::make_shared<ui::Button>();
    setKvxTitle(*b, title);
    setKvxTitleColor(*b, kvxThemeTextColorLabel());
    b->titleLabel()->setFont(cg::Font("HelveticaNeue", 11));
    // The view owns the button and the button owns this closure, so a strong pointer here would
    // form a cycle and keep the view alive. A tap after the view is gone finds a null lock and
    // does nothing.
    std::weak_ptr<ns::Object> weak = shared_from_this();
    b->addTarget(this, [weak, action](ui::Control&, const ui::Event*) {
      if (auto s = std::dynamic_pointer_cast<kvxHKViewWithOutRight>(weak.lock())) ((*s).*action)();
    }, ui::ControlEventTouchUpInside);
    addSubview(b);
    return b;
  };
  if (!btnBuy) btnBuy = link(kBuyText, &kvxHKViewWithOutRight::OnBtnBuy);
  if (!btnLogin) {
    btnLogin = link(kLoginText, &kvxHKViewWithOutRight::OnBtnLogin);
    btnLogin->titleLabel()->setTextAlignment(cg::TextAlignment::Left);
  }
}

void kvxHKViewWithOutRight::layoutSubviews() {
  ui::View::layoutSubviews();
  const cg::Rect b = bounds();
  if (backImageView) backImageView->setFrame(b);
  if (!labelText || !btnBuy || !btnLogin) return;
  // Margins of 50 at the sides and 2 above and below. A view 100 points wide or less has no room
  // left for them and uses its whole bounds.
  cg::Rect area(b.origin.x + 50, b.origin.y + 2, b.size.width - 100, b.size.height - 4);
  if (area.size.width <= 0 || area.size.height <= 0) area = b;
  const double c = std::min(area.size.width, 200.0);
  const double x = area.origin.x + (area.size.width - c) / 2;
  // Four line heights and two gaps of 2 fill the area: the label takes two lines, each button one.
  // A height of 44 gives h = 10, and the last button ends at 20 + 2 + 10 + 2 + 10 = 44.
  double h = (area.size.height - 4) / 4, y = area.origin.y;
  if (h > 20) {
    h = 20;
    y = (area.size.height - 84) / 2;  // centres the 84-point block
  }
  labelText->setFrame(cg::Rect(x, y, c, 2 * h));
  btnBuy->setFrame(cg::Rect(x, y + 2 * h + 2, c, h));
  btnLogin->setFrame(cg::Rect(x, y + 3 * h + 4, c, h));
  const auto arrow = imageKvxNamed("KVXArrow_RightSection.png");
  btnBuy->titleEdgeInsets = cg::EdgeInsets{0, -11, 0, 30};
  btnBuy->setImage(arrow, ui::ControlStateNormal);
  btnBuy->imageEdgeInsets = cg::EdgeInsets{1, 165, 0, 0};
  btnLogin->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
  btnLogin->titleEdgeInsets = cg::EdgeInsets{0, -7, 0, 30};
  btnLogin->setImage(arrow, ui::ControlStateNormal);
  btnLogin->imageEdgeInsets = cg::EdgeInsets{0, 120, 0, 0};
}

void kvxHKViewWithOutRight::OnBtnLogin() { kvxRouterOnMsg(3100, ns::Value("10090/?logintype=1"), ns::Value()); }
