/*
 * Lays out the bar's label and button, builds the menu, and turns a choice into a named call on
 * the host. A tap runs OnBtnOverlay, which saves the entries in ayPopData and shows them; the menu
 * answers with an index that selectEntry looks up in that same array. A pick from the search comes
 * in through kvxhqView_setStockCode instead. Both routes call tellHost first and then record the
 * choice in pStockInfoOverlay, which decides whether the next menu offers to cancel. UpDateContent
 * runs apart from this, pulling the chart's current minute into the label and saving the industry
 * block that the menu later lists.
 */
#include "kvxTrendOverlayView.h"

#include <cmath>
#include <cstdlib>

#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxTrendView.h"

namespace {

// A function-local static is built on first use, so the hook can be installed from another file's
// static initialiser without depending on initialisation order. Until then it is an empty
// function, which tests false.
kvxSearchOverlayHook& overlaySearchHook() {
  static kvxSearchOverlayHook hook;
  return hook;
}

cg::Font overlayButtonFont() { return cg::Font("HelveticaNeue", 11); }

// Both conditions count: "1a0001" with an index kind leads, but the same code with a kind that is
// no index does not.
bool overlayIndexLeads(int32_t kind, const std::string& code) {
  return kvxIsIndexKind(kind) && (ns::equalsIgnoreCase(code, "1A0001") || ns::equalsIgnoreCase(code, "2A01"));
}

// A missing key gives "", so callers test for empty text and need no separate null check.
std::string overlayText(const ns::Dictionary& d, const char* key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

// Colours one occurrence of the part (nothing for an empty part or one not in the text).
void overlayColour(cg::AttributedString& text, const std::string& part, const cg::Color& c) {
  if (part.empty()) return;
  ns::Range r = ns::rangeOfString(text.string(), part);
  if (!r.found()) return;
  cg::TextAttributes a;
  a.foregroundColor = c;
  text.addAttributes(a, r.location, r.length);
}

}  // namespace

void kvxSetSearchOverlayHook(kvxSearchOverlayHook hook) { overlaySearchHook() = std::move(hook); }

bool kvxShowSearchOverlayStockView(const std::shared_ptr<ui::View>& view, int64_t marketType,
                                   const cg::AffineTransform& transform) {
  if (!overlaySearchHook()) return false;
  overlaySearchHook()(view, marketType, transform);
  return true;
}

// While the base constructor runs, a virtual call cannot reach this class's override, so setFrame
// is called again here to create the label and the button.
kvxTrendOverlayView::kvxTrendOverlayView(const cg::Rect& frame) : ui::View(frame) { setFrame(frame); }

kvxTrendOverlayView::~kvxTrendOverlayView() {
  ayPopData.clear();
  pStockInfoOverlay.reset();
  kvxDelegate.reset();
}

// The children are created at the first frame with a real size; later calls just move them. At
// width 375 with title width b, the label ends at 352 - b and the button spans 362 - b to 375,
// leaving a gap of 10.
void kvxTrendOverlayView::setFrame(const cg::Rect& frame) {
  ui::View::setFrame(frame);
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  const double W = frame.size.width, H = frame.size.height;
  const double b = cg::sizeWithFont(" 叠加 ", overlayButtonFont()).width;
  if (!lbInfo) {
    lbInfo = std::make_shared<ui::Label>();
    lbInfo->setText("均价");
    lbInfo->setTextColor(kvxThemeTextColorLabel());
    lbInfo->setTextAlignment(cg::TextAlignment::Left);
    lbInfo->setAdjustsFontSizeToFitWidth(true);
    lbInfo->setFont(cg::Font("HelveticaNeue", 13));
    lbInfo->setBackgroundColor(cg::Color::clear());
    addSubview(lbInfo);
  }
  lbInfo->setFrame(cg::Rect(0, 2, std::max(0.0, W - 10 - (b + 8 + 5)), std::max(0.0, H - 4)));
  if (!btnOverlay) {
    btnOverlay = std::make_shared<ui::Button>();
    btnOverlay->setTitle(std::string(" 叠加 "), ui::ControlStateNormal);
    btnOverlay->titleLabel()->setFont(overlayButtonFont());
    btnOverlay->setTitleColor(kvxThemeTextColorForSectionSel(), ui::ControlStateNormal);
    btnOverlay->layer()->setBorderWidth(0.5);
    btnOverlay->layer()->setBorderColor(kvxThemeHQGridColor());
    btnOverlay->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnOverlay(); }, ui::ControlEventTouchUpInside);
    addSubview(btnOverlay);
  }
  btnOverlay->setFrame(cg::Rect(W - 5 - b - 8, 0, b + 8 + 5, std::max(0.0, H - 2)));
}

// The "kvxValue" text doubles as a command: "0" cancels, "1" opens the search, and other values
// are security codes. Row numbers shift with the state: row 1 is 2A01 without an overlay but
// 1A0001 once the cancel row is in front.
ns::Array kvxTrendOverlayView::overlayEntries() const {
  ns::Array out;
  auto add = [&out](const std::string& title, const std::string& value) {
    out.push_back(ns::Value(ns::Dictionary{{kvxPopMenuTitle, title}, {"kvxValue", value}}));
  };
  // Cancelling empties the code but keeps the object, so the pointer alone does not tell whether
  // an overlay is set.
  if (pStockInfoOverlay && !pStockInfoOverlay->stockCode().empty()) add("取消叠加", "0");
  add("上证指数", "1A0001");
  add("深证成指", "2A01");
  add("创业板指", "399006");
  if (!nsBlockCode.empty()) add(nsBlockName, nsBlockCode);
  if (!bIsHori) add("其他>>", "1");
  return out;
}

void kvxTrendOverlayView::OnBtnOverlay() {
  // The menu reports just a row number, so the list is frozen here; rebuilding it at selection
  // time could map the row to a different entry.
  ayPopData = overlayEntries();
  cg::Rect f = btnOverlay->frame();
  cg::Point origin = btnOverlay->convertPointToView(cg::Point(0, 0), nullptr);
  cg::Rect anchor(origin.x, origin.y, f.size.width, f.size.height);
  cg::AffineTransform t = bIsHori ? cg::AffineTransform::rotation(M_PI / 2) : cg::AffineTransform();
  lastMenu = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(
      anchor, std::static_pointer_cast<ns::Object>(shared_from_this()), ayPopData, -1, 120, 44, 15, 39049, 2,
      bIsHori ? 5 : 7, t);
}

void kvxTrendOverlayView::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView&, int64_t index, const ns::Value&) {
  selectEntry(index);
}

// The host is held weakly, and nothing is sent once it is gone. A null stock goes out as an empty
// value, which tells the host to drop its overlay.
void kvxTrendOverlayView::tellHost(const kvxStockInfoPtr& stock) {
  if (auto host = kvxDelegate.lock())
    kvxperformSelector(host.get(), ns::Value("setStockInfoOverlay:"),
                       stock ? ns::Value(std::static_pointer_cast<ns::Object>(stock)) : ns::Value());
}

void kvxTrendOverlayView::selectEntry(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(ayPopData.size())) return;
  const ns::Dictionary* entry = ayPopData[static_cast<size_t>(index)].ifDictionary();
  if (!entry) return;
  std::string value = overlayText(*entry, "kvxValue"), title = overlayText(*entry, kvxPopMenuTitle);
  if (!pStockInfoOverlay) pStockInfoOverlay = std::make_shared<kvxStockInfo>();
  if (value == "0") {
    tellHost(nullptr);
    pStockInfoOverlay->setStockCode("");
    pStockInfoOverlay->setStockName("");
  } else if (value == "1") {
    // Nothing is recorded here. The overlay changes when the search delivers its pick to
    // kvxhqView_setStockCode.
    kvxShowSearchOverlayStockView(std::static_pointer_cast<ui::View>(shared_from_this()), 0,
                                  bIsHori ? cg::AffineTransform::rotation(M_PI / 2) : cg::AffineTransform());
  } else {
    // The host gets an object of its own, so when it later changes the name or kind, the bar's
    // record in pStockInfoOverlay stays as it was.
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(value);
    s->setStockName(title);  // kind 0: the server finds the code
    tellHost(s);
    pStockInfoOverlay->setStockCode(value);
    pStockInfoOverlay->setStockName(title);
  }
}

std::optional<bool> kvxTrendOverlayView::kvxhqView_setStockCode(ui::View*, const kvxStockInfoPtr& stock) {
  if (!stock || stock->stockCode().empty()) return true;
  auto copy = std::make_shared<kvxStockInfo>();
  copy->setStockCode(stock->stockCode());
  copy->setStockName(stock->stockName());
  copy->setStockType(stock->stockType());
  tellHost(copy);
  setOverlayStockInfo(copy);
  return true;
}

// Updates the bar's own record without telling the host; callers that want the chart to change
// must also call tellHost. A null stock or an empty code clears the record.
void kvxTrendOverlayView::setOverlayStockInfo(const kvxStockInfoPtr& stock) {
  if (!pStockInfoOverlay) pStockInfoOverlay = std::make_shared<kvxStockInfo>();
  if (stock && !stock->stockCode().empty()) {
    pStockInfoOverlay->setStockCode(stock->stockCode());
    pStockInfoOverlay->setStockName(stock->stockName());
    pStockInfoOverlay->setStockType(stock->stockType());
  } else {
    pStockInfoOverlay->setStockCode("");
    pStockInfoOverlay->setStockName("");
    pStockInfoOverlay->setStockType(0);
  }
}

void kvxTrendOverlayView::UpDateContent(ui::View& view) {
  auto* chart = dynamic_cast<kvxTrendView*>(&view);
  if (!chart || !chart->pStockInfo) return;
  // Never laid out with a size (a host giving the bar no room): no line to fill.
  if (!lbInfo) return;
  // A bar without a security of its own accepts the chart of any security.
  if (pStockInfo && !pStockInfo->stockCode().empty() &&
      !ns::equalsIgnoreCase(chart->pStockInfo->stockCode(), pStockInfo->stockCode()))
    return;
  auto values = chart->GetCurrentTendData();
  if (!values) return;  // the line keeps its last text
  const ns::Dictionary& D = *values;
  // Overwritten even with "", so the block of an earlier security leaves the menu when the new
  // data has none.
  nsBlockCode = overlayText(D, "Stock_IndustryCode");
  nsBlockName = overlayText(D, "Stock_IndustryName");
  const int32_t kind = chart->pStockInfo->stockType();
  const std::string& code = chart->pStockInfo->stockCode();
  std::string word, value, volume;
  if (kvxIsIndexKind(kind)) {
    bool leads = overlayIndexLeads(kind, code);
    word = leads ? "领先" : "最新";
    value = overlayText(D, leads ? "Stock_AveragePrice" : "Stock_NewPrice");
  } else {
    word = "均价";
    value = overlayText(D, "Stock_AveragePrice");
    volume = "现手 " + overlayText(D, "Stock_NowVolume");
  }
  const std::string name = overlayText(D, "Stock_NameAdd"), price = overlayText(D, "Stock_PriceAdd");
  const std::string v = word + " " + value;
  const std::string o = !name.empty() && !price.empty() ? name + " " + price : "";
  // With an overlay the volume gives way to its name and price, as in "均价 10.05   深证成指 2.98";
  // without one the line reads "均价 10.05   现手 5 ".
  std::string line = !name.empty() ? v + "   " + o : v + "   " + volume + " " + o;
  if (!name.empty()) volume.clear();
  cg::AttributedString text(line);
  // Whole parts are coloured first and the words inside them afterwards; in the reverse order the
  // wider range would paint over the words.
  overlayColour(text, v, cg::Color(255 / 255.0, 180 / 255.0, 21 / 255.0));
  const std::string closeAdd = overlayText(D, "Stock_ClosePriceAdd");
  cg::Color oc = kvxThemeHQUpColor();
  // Compares the formatted texts as numbers: a close of "3.00" against a price of "2.98" gives the
  // down colour. Identical texts then override both directions with the balance colour.
  if (std::strtod(closeAdd.c_str(), nullptr) > std::strtod(price.c_str(), nullptr)) oc = kvxThemeHQDownColor();
  if (ns::equalsIgnoreCase(closeAdd, price)) oc = kvxThemeHQBalanceColor();
  overlayColour(text, o, oc);
  overlayColour(text, volume, cg::Color::orange());
  if (!volume.empty()) overlayColour(text, "现手", kvxThemeHQBalanceColor());
  overlayColour(text, word, kvxThemeHQBalanceColor());
  overlayColour(text, name, kvxThemeHQBalanceColor());
  lbInfo->setText(line);
  lbInfo->setAttributedText(text);
}
