/*
 * Shows two index quotes side by side in a ticker, and supplies a one-line row of price figures
 * and a view that hosts a pager. In the ticker, onRequestData() asks for two fixed codes and
 * starts a cache read; live and cached answers meet in dealParse(), which reorders each row and
 * hands it to one of two cells found by tag. The request number and liveShownFor_ decide whether a
 * cached answer may still be shown. The cells build their labels lazily, at the first layout or
 * the first data, whichever comes first.
 */
#include "kvxScrollIndexView.h"

#include "foundation/Text.h"
#include "kvxHqAnswerCache.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"
#include "ui/Controls.h"

namespace {

constexpr const char* kScrollIndexFolder = "Library/Documents/ScrollIndex";

std::shared_ptr<ui::Label> scrollIndexLabel(double size, cg::TextAlignment align) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(cg::Color::clear());
  l->setTextAlignment(align);
  l->setFont(cg::Font("HelveticaNeue", size));
  l->setTextColor(kvxThemeHQBalanceColor());
  l->setText("--");
  return l;
}

// A row ends in "|", which leaves an empty last part: "a|b|" splits into three parts and returns
// two. Left in, it would raise the cell count that dealParse() uses to find colour bytes. Empty
// cells in the middle are kept, so columns do not shift.
std::vector<std::string> scrollIndexCells(const std::string& row) {
  auto parts = ns::componentsSeparatedByString(row, "|");
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

// 255 means black, and so does a position past the end; the length test has to come first, as it
// guards the read after it.
cg::Color scrollIndexColour(const ns::Data& colours, size_t at) {
  if (at >= colours.size() || colours[at] == 255) return cg::Color::black();
  return colorWithChar(static_cast<int8_t>(colours[at]));
}

double scrollInfoNumber(const ns::Dictionary& d, const char* key) {
  return ns::textDoubleValue(kvxStringForKey(d, key));
}

}  // namespace

// --- ticker half ------------------------------------------------------------------------

void kvxScrollCell::layoutSubviews() {
  // Runs on every layout pass: labels are made once, while background, name colour and frames are
  // set again so that they follow the theme and size. The data label's colour is left alone here,
  // as it carries the colour of the last quote. The name gets one third of the width and the
  // figures two thirds.
  ui::View::layoutSubviews();
  cg::Rect b = bounds();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  if (!nameLabel) {
    nameLabel = scrollIndexLabel(11, cg::TextAlignment::Left);
    nameLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(nameLabel);
  }
  if (!dataLabel) {
    dataLabel = scrollIndexLabel(11, cg::TextAlignment::Left);
    dataLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(dataLabel);
  }
  nameLabel->setTextColor(kvxThemeHQBalanceColor());
  nameLabel->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width / 3, b.size.height));
  dataLabel->setFrame(cg::Rect(b.origin.x + b.size.width / 3, b.origin.y, 2 * b.size.width / 3, b.size.height));
}

// Expects the order name, change, change ratio, price, code. The fifth cell must be there but is
// not shown, and the second argument is unused. Price, change and ratio share one label, for
// example "10.00  1.00  2%", so they share the price's colour as well.
void kvxScrollCell::setData(const KVXGridRow& cells, int32_t) {
  if (cells.size() <= 4) return;
  for (size_t i = 0; i < 4; ++i)
    if (!cells[i]) return;
  // Data can come before the first layout; without this the labels would still be null.
  if (!nameLabel) layoutSubviews();
  nameLabel->setText(cells[0]->text());
  dataLabel->setText(cells[3]->text() + "  " + cells[1]->text() + "  " + cells[2]->text());
  dataLabel->setTextColor(cells[3]->textColor());
}

// --- ticker -----------------------------------------------------------------------------

kvxScrollIndexView::~kvxScrollIndexView() = default;

void kvxScrollIndexView::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  registerOnQuoteChannel();
}

// Null until layoutSubviews() has made the cells.
kvxScrollCell* kvxScrollIndexView::cellAt(int32_t index) {
  return dynamic_cast<kvxScrollCell*>(viewWithTag(kFirstCellTag + index));
}

void kvxScrollIndexView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  cg::Rect b = bounds();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  // Leaves 6 points for the gaps: at a width of 320, half is 157 and the cells cover 2 to 159 and
  // 161 to 318.
  double half = (b.size.width - 6) / 2;
  for (int32_t i = 0; i < 2; ++i) {
    kvxScrollCell* cell = cellAt(i);
    if (!cell) {
      auto made = std::make_shared<kvxScrollCell>();
      made->setTag(kFirstCellTag + i);
      made->setBackgroundColor(kvxThemeBackgroundColorHQ());
      addSubview(made);
      cell = made.get();
    }
    cell->setFrame(cg::Rect(b.origin.x + 2 + i * (half + 2), b.origin.y, half, b.size.height));
  }
}

// Only the top four bits of the low 16 select the pair: 0x2001 and 0x2F00 both ask for HSI as the
// second code, 0x1001 for 2A01.
std::string kvxScrollIndexView::requestCodes() const {
  return (nMarketType & 0xF000) == 0x2000 ? "1A0001,HSI" : "1A0001,2A01";
}

// Does its own work only while bRequest is set, but the base class is called either way. Here
// "Grid" carries the wanted codes to the server; in the answer the same field holds the rows.
void kvxScrollIndexView::onRequestData(bool show) {
  if (bRequest) {
    ns::Dictionary d;
    setKvxObject(d, ns::Value("0"), "StartPos");
    setKvxObject(d, ns::Value("2"), "MaxCount");
    setKvxObject(d, ns::Value("9"), "AccountIndex");
    setKvxObject(d, ns::Value("0"), "Direction");
    setKvxObject(d, ns::Value("1"), "DeviceType");
    setKvxObject(d, ns::Value("1"), "Lead");
    setKvxObject(d, ns::Value("1"), "NewMarketNo");
    setKvxObject(d, ns::Value(requestCodes()), "Grid");
    setKvxObject(d, ns::Value(kvxMakeReqno(*this, nextRequestNumber())), "Reqno");
    if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20401", d, show);
    // Comes after nextRequestNumber(), since readParse() captures the number that its cached
    // answer must still match.
    readParse();
  }
  kvxHqBaseView::onRequestData(show);
}

// A null answer returns 0, while one that belongs to another view returns 1 and changes nothing.
// For its own answer, the request is marked as shown before parsing, so a late cached answer is
// dropped even if this one has no rows.
std::optional<uint64_t> kvxScrollIndexView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (!isOwnAnswer(answer)) return 1;
  liveShownFor_ = requestNumber();
  return static_cast<uint64_t>(dealParse(answer, false));
}

// Returns 0 only when the grid text has no non-empty line and 1 in all other cases. A cached
// answer that could not be read arrives here as null or with another action and leaves the cells
// as they are.
int32_t kvxScrollIndexView::dealParse(const std::shared_ptr<kvxNewMSParse>& answer, bool isRead) {
  if (!answer || answer->GetAction() != 20401) return 1;
  int32_t result = 1;
  auto rawGrid = answer->GetNSData("Grid");
  auto rawBin = answer->GetNSData("BinData");
  if (rawGrid && !rawGrid->empty() && rawBin && !rawBin->empty()) {
    std::string text = answer->GetByNameUnicode("Grid").value_or("");
    std::vector<std::string> lines;
    for (auto& l : ns::componentsSeparatedByString(text, "\r\n"))
      if (!l.empty()) lines.push_back(std::move(l));
    if (lines.empty()) {
      result = 0;
    } else {
      ns::Data colours = answer->GetNSDataBase64("BinData").value_or(ns::Data{});
      // A first line without "|" counts as no titles at all, which moves the start of the colour
      // bytes forward.
      size_t titles = lines[0].find('|') == std::string::npos ? 0 : scrollIndexCells(lines[0]).size();
      int32_t idx[5] = {answer->GetIntByName("StockNameIndex"), answer->GetIntByName("UpDownIndex"),
                        answer->GetIntByName("UpDownPIndex"), answer->GetIntByName("NewPriceIndex"),
                        answer->GetIntByName("StockCodeIndex")};
      bool indexMode = true;
      // A negative index rules out index mode for the whole answer; indexes that are too large can
      // be judged only against the length of each row, further down.
      for (int32_t k : idx)
        if (k < 0) indexMode = false;
      std::string kindText = answer->GetByName("NewMarketNo").value_or("");
      if (kindText.empty()) kindText = answer->GetByName("DeviceType").value_or("");
      std::vector<std::string> kinds = kindText.empty() ? std::vector<std::string>{} : ns::componentsSeparatedByString(kindText, "|");
      for (size_t i = 1; i < lines.size(); ++i) {
        auto cells = scrollIndexCells(lines[i]);
        if (cells.empty()) continue;
        size_t n = cells.size();
        // Skips two leading bytes, the titles' bytes and those of the rows before. With five
        // titles and five cells a row, the second data row starts at 2 + 5 + 5 = 12.
        size_t base = 2 + titles + (i - 1) * n;
        auto cellOf = [&](size_t c, std::string text) {
          return std::make_shared<KVXGridData>(std::move(text), scrollIndexColour(colours, base + c));
        };
        if (indexMode)
          for (int32_t k : idx)
            if (static_cast<size_t>(k) >= n) indexMode = false;
        KVXGridRow shown;
        if (indexMode) {
          size_t name = static_cast<size_t>(idx[0]);
          // Only the name goes through GetStringAfterSeperator(); its colour is still looked up by
          // its original column. In raw order, names are passed on unchanged.
          shown.push_back(cellOf(name, GetStringAfterSeperator(cells[name], ".")));
          for (int k = 1; k < 5; ++k) shown.push_back(cellOf(static_cast<size_t>(idx[k]), cells[static_cast<size_t>(idx[k])]));
        } else {
          for (size_t c = 0; c < n; ++c) shown.push_back(cellOf(c, cells[c]));
        }
        int32_t kind = i - 1 < kinds.size() ? ns::textIntValue(kinds[i - 1]) : 0;
        if (kvxScrollCell* cell = i <= 2 ? cellAt(static_cast<int32_t>(i - 1)) : nullptr) cell->setData(shown, kind);
      }
    }
  }
  // The start position never changes here, so one file is enough. Cached answers are not written
  // back.
  if (!isRead) kvxHqCacheWrite(answer, kvxHqCachePath(kScrollIndexFolder, 1));
  return result;
}

// The weak pointer lets the view go away while the read is pending. The result is used only if no
// newer request was made and the live answer to this one has not come in yet.
void kvxScrollIndexView::readParse() {
  std::weak_ptr<kvxScrollIndexView> weak = std::static_pointer_cast<kvxScrollIndexView>(selfPtr());
  uint16_t forRequest = requestNumber();
  kvxHqCacheRead(kvxHqCachePath(kScrollIndexFolder, 1), [weak, forRequest](std::shared_ptr<kvxNewMSParse> cached) {
    auto self = weak.lock();
    if (!self || self->requestNumber() != forRequest || self->liveShownFor_ == forRequest) return;
    self->dealParse(cached, true);
  });
}

// --- price figures row ------------------------------------------------------------------

void kvxScrollInfoCell::layoutSubviews() {
  ui::View::layoutSubviews();
  cg::Rect b = bounds();
  double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  // Takes the label by reference and fills it only when null, so later layout passes reuse the
  // same five labels and just set their frames.
  auto make = [&](std::shared_ptr<ui::Label>& l, double size, cg::TextAlignment align, bool shrink) {
    if (l) return;
    l = scrollIndexLabel(size, align);
    l->setAdjustsFontSizeToFitWidth(shrink);
    addSubview(l);
  };
  make(nameLabel, 15, cg::TextAlignment::Right, true);
  make(newpriceLabel, 15, cg::TextAlignment::Center, true);
  make(ratioLabel, 12, cg::TextAlignment::Center, false);
  make(rangeLabel, 12, cg::TextAlignment::Center, false);
  make(volumeLabel, 12, cg::TextAlignment::Center, false);
  // Name and price have fixed widths of 50 and 100; the other three share what is left, so a width
  // of 330 gives 60 each. The row has to be wider than 150 for them to have any room.
  double c = (w - 150) / 3;
  nameLabel->setFrame(cg::Rect(x, y, 50, h));
  newpriceLabel->setFrame(cg::Rect(x + 50, y, 100, h));
  ratioLabel->setFrame(cg::Rect(x + 150, y, c, h));
  rangeLabel->setFrame(cg::Rect(x + 150 + c, y, c, h));
  volumeLabel->setFrame(cg::Rect(x + 150 + 2 * c, y, c, h));
}

// An empty dictionary keeps the figures already shown. The labels are made here if no layout has
// run yet.
void kvxScrollInfoCell::SetData(const ns::Dictionary& data) {
  if (data.empty()) return;
  if (!nameLabel) layoutSubviews();
  // The texts are turned into numbers only to pick the colour; the labels show the original
  // strings. 10.00 before and 10.50 now gives the up colour, equal values the balance colour.
  // Price, change and range follow it, while the volume stays neutral.
  double before = scrollInfoNumber(data, "Stock_YesTodayPrice"), now = scrollInfoNumber(data, "Stock_NewPrice");
  cg::Color c = kvxThemeHQBalanceColor();
  if (before > now) c = kvxThemeHQDownColor();
  else if (before < now) c = kvxThemeHQUpColor();
  newpriceLabel->setText(kvxStringForKey(data, "Stock_NewPrice"));
  ratioLabel->setText(kvxStringForKey(data, "Stock_UpDown"));
  rangeLabel->setText(kvxStringForKey(data, "Stock_PriceRange"));
  for (auto* l : {&newpriceLabel, &ratioLabel, &rangeLabel}) (*l)->setTextColor(c);
  volumeLabel->setText(kvxStringForKey(data, "Stock_TradingVolume"));
  volumeLabel->setTextColor(kvxThemeHQBalanceColor());
}

// --- empty pager ------------------------------------------------------------------------

void kvxScrollIndexViewEx::setFrame(const cg::Rect& f) {
  // An empty or null frame is dropped before it reaches the base class, so the pager is not built
  // with a useless size.
  if (f.isEmpty() || f.isNull()) return;
  kvxHqBaseView::setFrame(f);
  // The pager is built once, at the first usable frame; later calls end here.
  if (pMutilScrollView) return;
  pMutilScrollView = kvxMutilScrollView::init();
  // selfPtr() needs the view to be owned by a shared pointer already, so this setup cannot move
  // into a constructor.
  pMutilScrollView->setKvxdelegate(std::dynamic_pointer_cast<kvxMutilScrollViewDelegate>(selfPtr()));
  pMutilScrollView->setBackgroundColor(cg::Color::clear());
  pMutilScrollView->bUseSysPageControl = true;
  pMutilScrollView->bounces = true;
  pMutilScrollView->setFrame(bounds());
  addSubview(pMutilScrollView);
  pAyViews = std::vector<std::shared_ptr<ui::View>>{};
}
