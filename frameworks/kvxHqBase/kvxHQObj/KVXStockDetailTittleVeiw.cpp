/*
 * Draws the title of a stock page: the name on top, and under it a centred row of small marks
 * followed by the code, or the expiry for options. Quote texts come from the dictionary shared
 * through KVXPriceData, while kind and code come from the stock set on the view. updateContent
 * fills the labels and ends in setStockDetailInfo, which picks the marks and lays out the row;
 * layoutSubviews places the labels and then calls it too. Scrolling replaces that row with the
 * price line, and bOffset suspends the row layout meanwhile.
 */
#include "KVXStockDetailTittleVeiw.h"

#include <cstdio>

#include "KVXPriceData.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxPrivate.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "ui/Window.h"

namespace {

// Removes the spaces inside the text as well as at its ends, so a padded code still equals the
// plain one.
std::string titleVeiwWithoutBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

}  // namespace

KVXStockDetailTittleVeiw::KVXStockDetailTittleVeiw(const cg::Rect& frame) : ui::View(frame) { initdata(); }

// May run more than once: a view that already exists is skipped, so nothing is created twice.
void KVXStockDetailTittleVeiw::initdata() {
  setBackgroundColor(kvxThemeBackgroundColorTitleTrend());
  auto make = [this](ui::LabelPtr& l, double size) {
    if (l) return;
    l = std::make_shared<ui::Label>();
    l->setFont(cg::Font("HelveticaNeue", size));
    l->setTextAlignment(cg::TextAlignment::Center);
    l->setAdjustsFontSizeToFitWidth(true);
    l->setBackgroundColor(cg::Color::clear());
    l->setTextColor(cg::Color::white());
    addSubview(l);
  };
  make(lbStock, 18);
  make(lbState, 13);
  make(lbData, 13);
  // The price line rests fully transparent under the band and becomes visible when the page is
  // scrolled. If it has already been moved up, its alpha is left alone.
  if (lbData->alpha() != 0 && !bOffset) lbData->setAlpha(0);
  for (auto* m : {&imgView, &imgViewHGT, &imgViewSGT, &imgViewAH, &imgViewVCM, &imgCAS, &imgViewQ}) {
    if (*m) continue;
    *m = std::make_shared<ui::ImageView>();
    (*m)->setHidden(true);
    addSubview(*m);
  }
  if (!btnInfo) {
    btnInfo = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnInfo->setBackgroundColor(cg::Color::clear());
    btnInfo->addTarget(this, [this](ui::Control&, const ui::Event*) { OnShowStockInfo(); }, ui::ControlEventTouchUpInside);
  }
  addSubview(btnInfo);  // kept in front
}

double KVXStockDetailTittleVeiw::statusBarHeight() const { return ui::Application::shared().statusBarFrame().size.height; }

void KVXStockDetailTittleVeiw::setPStockInfo(const kvxStockInfoPtr& stock) {
  // The same code and type count as the same stock even if the object differs; the earlier object
  // is then kept and nothing is redrawn. A null stock gets past this test and clears the
  // reference.
  if (pStockInfo_ && stock && ns::equalsIgnoreCase(pStockInfo_->stockCode(), stock->stockCode()) &&
      pStockInfo_->stockType() == stock->stockType())
    return;
  pStockInfo_ = stock;
  updateContent();
}

void KVXStockDetailTittleVeiw::updateContent() {
  const ns::Dictionary& d = KVXPriceData::stockDic();
  auto text = [&](const char* key) { return kvxQuoteValueText(d, key); };
  const std::string code = titleVeiwWithoutBlanks(text("Stock_Code"));
  const std::string own = pStockInfo_ ? titleVeiwWithoutBlanks(pStockInfo_->stockCode()) : std::string();
  // The shared dictionary may belong to another stock. In that case the labels keep their texts
  // until matching data arrives. A dictionary without a code passes, and its missing entries give
  // empty texts.
  if (d.find("Stock_Code") && !ns::equalsIgnoreCase(code, own)) return;
  const std::string name = ns::trimWhitespaceAndNewlines(text("Stock_Name"));
  const int64_t kind = pStockInfo_ ? pStockInfo_->stockType() : 0;
  if (isOptionKind(kind)) {
    lbStock->setText(name + "(" + code + ")");
    const int64_t v = ns::textIntegerValue(text("Option_XQDate"));
    char date[32];
    // Splits a yyyymmdd number: 20170322 / 10000 is 2017, 20170322 % 10000 / 100 is 3, and
    // 20170322 % 100 is 22, giving 2017-03-22.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", static_cast<int>(v / 10000), static_cast<int>(v % 10000 / 100),
                  static_cast<int>(v % 100));
    lbState->setText(std::string(date) + "到期 剩余" + text("Option_RemaindDate") + "天");
  } else {
    lbStock->setText(name);
    lbState->setText(code);
  }
  const std::string change = text("Stock_UpDown");
  lbData->setText(text("Stock_NewPrice") + "  " + change + "  " + text("Stock_PriceRange"));
  // Has to come before the sign test below, because a placeholder also starts with "-" and would
  // be coloured as a fall.
  if (ns::equalsIgnoreCase(change, "--") || ns::equalsIgnoreCase(change, "-")) {
    lbData->setTextColor(cg::Color::white());
  } else {
    auto theme = change.starts_with("-") ? kvxThemeHQTitleDownColor() : kvxThemeHQTitleUpColor();
    // Without a title colour in the theme, the entry's own colour is used; if that is missing too,
    // the label keeps the colour it had.
    if (!theme) theme = kvxQuoteValueColor(d, "Stock_UpDown");
    if (theme) lbData->setTextColor(*theme);
  }
  // Reset first, so that the type of the previous stock does not linger when the feature is off or
  // the entry is missing.
  nSuitableType = 0;
  if (kvxFuctionListObj::getShareInstance()->bShowSuitable()) {
    const ns::Value* s = kvxObjectForKey(d, "Stock_ZYHGSuitableType");
    std::string st = s && s->isDictionary() ? s->dictionary().get(kvxValueKey).stringValue() : std::string();
    if (!st.empty()) nSuitableType = ns::textIntegerValue(st);
  }
  // Runs last because the row is centred using the width of the text just put into lbState.
  setStockDetailInfo(static_cast<uint64_t>(kind), nStatus);
}

// One image view serves all of these bits, so the first match wins: 0x24 contains both 0x4 and
// 0x20 and gives kvxTitleRZRQ.png. Either bit of 0xC is enough for that mark.
std::string KVXStockDetailTittleVeiw::statusMarkImage(uint64_t s) {
  if (s & 0xC) return "kvxTitleRZRQ.png";
  if (s & 0x10) return "kvxTitleFXJS.png";
  if (s & 0x20) return "kvxTitleTSZL.png";
  if (s & 0x800) return "kvxTitleSBXQ.png";
  if (s & 0x1000) return "kvxTitleSBXZ.png";
  if (s & 0x400) return "kvxTitleSBLW.png";
  if (s & 0x200) return "kvxTitleSBGP.png";
  return "";
}

void KVXStockDetailTittleVeiw::setStockDetailInfo(uint64_t kind, uint64_t status) {
  nStockType = static_cast<int64_t>(kind);
  nStatus = status;
  // Kind and status are stored before this exit, so a later layout can apply them. While the row
  // is shifted, placing the marks again would undo the shift.
  if (bOffset) return;
  const int64_t own = pStockInfo_ ? pStockInfo_->stockType() : 0;
  const bool hk = isHKKind(own);
  auto choose = [](ui::ImageView& v, const std::string& image) {
    cg::ImagePtr img = image.empty() ? nullptr : imageKvxNamed(image);
    v.setImage(img);
    // Visibility follows the image name and not the loaded image. If loading yields nothing, the
    // view keeps its old size and still takes up room in the row.
    v.setHidden(image.empty());
    if (img) v.setFrame(cg::Rect(v.frame().origin, img->size()));
  };
  choose(*imgView, statusMarkImage(status));
  choose(*imgCAS, (status & 0x4000) && hk ? "kvxTitleHKCAS.png" : "");
  choose(*imgViewVCM, (status & 0x2000) && hk ? "kvxTitleHKVCM.png" : "");
  choose(*imgViewAH, status & 0x40 ? "kvxTitleAH.png" : "");
  // Two marks share this view; 0x80 takes precedence over 0x8000.
  choose(*imgViewHGT, status & 0x80 ? "kvxTitleHGT.png" : (status & 0x8000 ? "kvxTitleTong@2x.png" : ""));
  choose(*imgViewSGT, status & 0x100 ? "kvxTitleSGT.png" : "");
  choose(*imgViewQ, nSuitableType == 1 ? "kvxTitleQ.png" : "");
  // Must precede the width sum below, which counts the marks that are not hidden.
  if (!pStockInfo_ || own <= 0) imgView->setHidden(true);

  const cg::Rect F = frame();
  const double S = statusBarHeight();
  // Uses the height of lbStock, so layoutSubviews sets that label's frame before it calls this
  // method.
  const double rowY = F.origin.y + S + lbStock->frame().size.height + 5, rowH = (F.size.height - S) * 0.5 - 6;
  const double stateW = cg::sizeWithFont(lbState->text(), lbState->font()).width;
  ui::ImageView* order[] = {imgView.get(), imgViewHGT.get(), imgViewSGT.get(), imgViewAH.get(),
                            imgViewVCM.get(), imgCAS.get(), imgViewQ.get()};
  double marks = 0;
  for (auto* m : order)
    if (!m->isHidden()) marks += m->frame().size.width + 3;
  // Centres marks and text as one block. With a width of 320, a text of 60 and two marks of 15,
  // the marks take 2 * 18 = 36, so x starts at (320 - 60 - 36) / 2 = 112. The marks land at 112
  // and 130 and the text at 148.
  double x = (bounds().size.width - stateW - marks) * 0.5;
  for (auto* m : order) {
    if (m->isHidden()) continue;
    const cg::Size sz = m->frame().size;
    m->setFrame(cg::Rect(x, rowY + (rowH - sz.height) * 0.5, sz.width, sz.height));
    x += sz.width + 3;
  }
  const cg::Rect st = lbState->frame();
  lbState->setFrame(cg::Rect(x, st.origin.y, stateW, st.size.height));
}

void KVXStockDetailTittleVeiw::layoutSubviews() {
  ui::View::layoutSubviews();
  setBackgroundColor(kvxThemeBackgroundColorTitleTrend());
  const cg::Rect F = frame();
  const double S = statusBarHeight();
  // For a height of 64 at origin 0 and a status bar of 20, half is 22. The code line then starts
  // at 47 and the price line at 63, both 16 high.
  const double top = F.origin.y + S, half = (F.size.height - S) * 0.5, x = F.origin.x + 80, w = F.size.width - 160;
  btnInfo->setFrame(cg::Rect(x, top, w, half));
  lbStock->setFrame(cg::Rect(x, top + 6, w, half));
  const double sw = cg::sizeWithFont(lbState->text(), lbState->font()).width;
  lbState->setFrame(cg::Rect((w - sw - 3) * 0.5 + 3, top + half + 5, sw, half - 6));
  lbData->setFrame(cg::Rect(0, top + half + 5 + (half - 6), bounds().size.width, half - 6));
  setStockDetailInfo(static_cast<uint64_t>(nStockType), nStatus);
}

bool KVXStockDetailTittleVeiw::dataBelowBand() const {
  const cg::Rect d = lbData->frame();
  return d.origin.y + d.size.height / 2 > frame().size.height;
}

void KVXStockDetailTittleVeiw::shiftLines(int dir) {
  for (ui::View* v : {static_cast<ui::View*>(lbState.get()), static_cast<ui::View*>(lbData.get()),
                      static_cast<ui::View*>(imgView.get()), static_cast<ui::View*>(imgViewHGT.get()),
                      static_cast<ui::View*>(imgViewSGT.get()), static_cast<ui::View*>(imgViewAH.get()),
                      static_cast<ui::View*>(imgViewVCM.get()), static_cast<ui::View*>(imgCAS.get()),
                      static_cast<ui::View*>(imgViewQ.get())}) {
    cg::Rect f = v->frame();
    // Each view moves by its own height, so -1 and then 1 bring it back as long as its height has
    // not changed in between. The name and the button stay where they are.
    f.origin.y += dir * f.size.height;
    v->setFrame(f);
  }
}

void KVXStockDetailTittleVeiw::updateUserStockTitle(bool scrolled) {
  std::vector<ui::View*> row = {lbState.get(), imgView.get(), imgViewHGT.get(), imgViewSGT.get(),
                                imgViewAH.get(), imgViewVCM.get(), imgCAS.get(), imgViewQ.get()};
  if (scrolled) {
    // Repeated scroll events are harmless: once the line is up, a second shift is refused, and the
    // other branch guards the way back likewise.
    if (!dataBelowBand()) return;
    // Set before the animation starts, so that a refresh arriving meanwhile does not lay the row
    // out again.
    bOffset = true;
    ui::View::animate(0.3, [this] {
      shiftLines(-1);
      lbData->setAlpha(1);
    });
    // The row is captured by value because the vector is local to this method.
    ui::View::animate(0.2, [row] {
      for (auto* v : row) v->setAlpha(0);
    });
  } else {
    if (dataBelowBand()) return;
    bOffset = false;
    ui::View::animate(0.3, [this, row] {
      shiftLines(1);
      for (auto* v : row) v->setAlpha(1);
    });
    ui::View::animate(0.2, [this] { lbData->setAlpha(0); });
  }
}

void KVXStockDetailTittleVeiw::SetDefaultState() {
  setNeedsLayout();
  for (ui::View* v : {static_cast<ui::View*>(lbState.get()), static_cast<ui::View*>(imgView.get()),
                      static_cast<ui::View*>(imgViewHGT.get()), static_cast<ui::View*>(imgViewSGT.get()),
                      static_cast<ui::View*>(imgViewAH.get()), static_cast<ui::View*>(imgViewVCM.get()),
                      static_cast<ui::View*>(imgCAS.get()), static_cast<ui::View*>(imgViewQ.get())})
    v->setAlpha(1);
  lbData->setAlpha(0);
  bOffset = false;
  // Moves the lines back down only if they are still up; otherwise they would end one height too
  // low. The zero duration is there to make it a jump.
  if (!dataBelowBand()) ui::View::animate(0, [this] { shiftLines(1); });
}

std::string KVXStockDetailTittleVeiw::legendText() {
  static const std::pair<const char*, const char*> kLegend[] = {
      {"融", "融资融券标的股票"},       {"沪", "沪港通标的股票"},
      {"深", "深股通标的股票"},         {"通", "香港投资者可以购买的内地股票"},
      {"AH", "A股和港股同时上市的股票"}, {"警", "风险警示股票"},
      {"退", "即将退市股票"},           {"挂牌", "挂牌公司股票"},
      {"两网", "两网公司及退市公司股票"}, {"行权", "仅提供行权功能的期权"},
      {"限制", "持有人数存在200人限制的证券"}, {"VCM", "港股波动调节标的股票"},
      {"CAS", "港股收盘竞价标的股票"},  {"Q", "此品种为面向合格投资者的公司债券"},
  };
  std::string out;
  for (const auto& [mark, text] : kLegend) {
    const size_t chars = ns::utf16Length(mark);
    const std::string m(mark);
    // Wider marks get 5 spaces after the colon and narrower ones 7, to line up the explanations.
    // Length alone cannot decide: 挂牌 and AH both count 2 units, but the Latin pair takes less
    // room, and VCM and CAS are named outright.
    const bool wide = (chars == 2 && m != "AH") || m == "VCM" || m == "CAS";
    if (!out.empty()) out += "\r\n";
    out += std::string(21, ' ') + m + ":" + std::string(wide ? 5 : 7, ' ') + text;
  }
  return out;
}

void KVXStockDetailTittleVeiw::OnShowStockInfo() { kvxShowMessage(legendText()); }
