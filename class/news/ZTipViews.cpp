/*
 * Builds the views a list shows instead of rows, and picks which one applies. Small helpers give
 * the views the same scaled lengths, fonts, white backing and centred labels. ZListTipView returns
 * a fresh view on each call, while ZTableFailure keeps its view in the caller's pointer, which
 * also serves as the record of whether the failure header is up.
 */
#include "ZTipViews.h"

#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "graphics/Font.h"
#include "ui/Window.h"

namespace {

double ztS(double n) { return ZFontSize::shareZFontSize()->autoScaleW(n); }
cg::Font ztFont(float size) { return cg::Font::systemFont(ZFontSize::shareZFontSize()->getFontSize(size)); }
double ztScreenWidth() { return ui::Screen::mainScreen().bounds().width(); }

std::shared_ptr<ui::View> ztWhiteContent(const cg::Rect& frame) {
  auto v = std::make_shared<ui::View>(frame);
  v->setBackgroundColor(cg::Color::white());
  return v;
}

std::shared_ptr<ui::Label> ztLabel(const cg::Rect& frame, const std::string& text, float fontSize,
                                   const cg::Color& color) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setTextAlignment(cg::TextAlignment::Center);
  l->setFont(ztFont(fontSize));
  l->setTextColor(color);
  l->setText(text);
  return l;
}

}  // namespace

InfoNewsLoadingTipView::InfoNewsLoadingTipView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(cg::Color::white());
  // The caller's frame is reused for children, which are placed in this view's own coordinates, so
  // they cover the view exactly when the frame starts at 0,0.
  addSubview(ztWhiteContent(frame));
  auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  indicator->setFrame(frame);
  indicator->color = ColorWithHexString("3b3a3e");
  indicator->startAnimating();
  addSubview(indicator);
}

RequestOverTimeView::RequestOverTimeView(const cg::Rect& frame) : ui::View(frame) {
  addSubview(ztWhiteContent(frame));
  addSubview(ztLabel(cg::Rect(0, ztS(100), ztScreenWidth(), ztS(20)), "加载失败,请稍后再尝试刷新", 15,
                     ColorWithHexString("#66667a")));
}

TipNoDatasView::TipNoDatasView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(cg::Color::white());
  addSubview(ztWhiteContent(frame));
  const double w = ztS(160), h = ztS(105);
  // Centred on the screen's width, not the frame's: on a 375-point screen at scale 1 the picture
  // starts at (375 - 160) / 2 = 107.5.
  auto image = std::make_shared<ui::ImageView>(cg::Rect((ztScreenWidth() - w) / 2, ztS(100), w, h));
  addSubview(image);
  imgV_ = image;
  auto text = ztLabel(cg::Rect(0, image->frame().maxY() + ztS(15), ztScreenWidth(), ztS(20)), "", 15,
                      ColorWithHexString("#f4ce46"));
  addSubview(text);
  textL_ = text;
}

RequestOverTimeTipView::RequestOverTimeTipView(const cg::Rect& frame) : ui::View(frame) {
  addSubview(ztLabel(cg::Rect(0, 0, frame.width(), ztS(16)), "加载失败,请稍后刷新试试吧", 16,
                     ColorWithHexString("#66667a")));
}

KLoadingTipView::KLoadingTipView(const cg::Rect& frame) : ui::View(frame) {
  auto box = std::make_shared<ui::View>(cg::Rect(0, 0, ztS(130), ztS(36)));
  box->layer()->setBorderWidth(1);
  box->layer()->setBorderColor(ColorWithHexString("#f4ce46"));
  auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
  indicator->setFrame(cg::Rect(ztS(10), ztS(10), ztS(15), ztS(15)));
  indicator->startAnimating();
  box->addSubview(indicator);
  // At scale 1 the text starts at 10 + 15 + 10 = 35 and ends at 125, inside the 130-wide box.
  auto text = std::make_shared<ui::Label>(cg::Rect(indicator->frame().maxX() + ztS(10), ztS(10), ztS(90), ztS(15)));
  text->setTextColor(cg::Color::white());
  text->setFont(ztFont(15));
  text->setText("数据加载中...");
  box->addSubview(text);
  addSubview(box);
}

void KLoadingTipView::removeTipView() { removeFromSuperview(); }

std::shared_ptr<ui::View> ZListTipView(bool lastRequestFailed, bool answeredWithoutRows, const cg::Rect& frame) {
  // Failure is tested first, so it wins when both flags are set.
  if (lastRequestFailed) return std::make_shared<RequestOverTimeView>(frame);
  if (answeredWithoutRows) {
    auto v = std::make_shared<TipNoDatasView>(frame);
    if (auto image = v->imgV()) image->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "noBangData"));
    if (auto text = v->textL()) text->setText("暂无数据");
    return v;
  }
  return std::make_shared<InfoNewsLoadingTipView>(frame);
}

void ZTableFailure(ui::TableView& table, std::shared_ptr<ui::View>& shown, bool on) {
  // Acts only on a change of state, so repeated calls with the same flag neither rebuild the
  // header nor make the table lay it out again. The caller must pass the same pointer each time.
  if (on == (shown != nullptr)) return;
  if (on) {
    shown = std::make_shared<RequestOverTimeView>(cg::Rect(0, 0, table.bounds().width(), table.bounds().height()));
    table.setTableHeaderView(shown);
  } else {
    shown.reset();
    table.setTableHeaderView(nullptr);
  }
}
