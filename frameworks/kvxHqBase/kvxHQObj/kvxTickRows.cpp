/*
 * Turns a security into a function 44 request and its answer into coloured grid rows and labels.
 * kvxTickTakeAnswerHead settles the security's kind, the price record and the head;
 * kvxTickAnswerRows then decodes the ticks and formats them with those values, and
 * kvxTickLayoutLabels places the rows in two columns. The functions keep no state of their own:
 * what lasts between answers is passed in by the pane, and a new kind is written into the security
 * it shares with other views.
 */
#include "kvxTickRows.h"

#include <algorithm>
#include <memory>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "kvxBase64.h"
#include "kvxHqBaseView.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxQuoteParse.h"
#include "kvxQuoteFormat.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIImagePrivate.h"
#include "kvxZJAccountInfo.h"
#include "ui/Controls.h"
#include "ui/Window.h"

namespace {

// A Grid that is not a whole number of records is refused as a whole: 33 bytes hold three ticks,
// 34 are malformed.
constexpr size_t kTickRowsRecordSize = 11;

cg::Color tickRowsTimeColour() { return kvxThemeIsWhite() ? cg::Color::darkGray() : kvxThemeHQBalanceColor(); }

}  // namespace

// Wider than the test in kvxTickHKBlocked, which looks at the kind alone. HSI under another kind
// gets the account fields here but is not blocked there.
bool kvxTickIsHKSecurity(const kvxStockInfo& stock) {
  const std::string& code = stock.stockCode();
  return kvxIsHKKind(stock.stockType()) || (!code.empty() && (code[0] == 'H' || code[0] == 'h'));
}

// Either the quote right or a '1' in the record's first flag lets the quote through. A Hong Kong
// kind with rights 0 and flag '0' is blocked.
bool kvxTickHKBlocked(int32_t kind, const TNewPriceData& price) {
  if (!kvxIsHKKind(kind)) return false;
  if (kvxHKQuoteRights() > 0) return false;
  return price.cFlags[0] != '1';
}

// Adds nothing for other markets or when nobody is logged in. With needLogVolume the account must
// also have a positive nLogVolume.
void kvxTickAddHKFields(ns::Dictionary& request, const kvxStockInfo& stock, bool needLogVolume) {
  if (!kvxTickIsHKSecurity(stock)) return;
  auto account = kvxCurrentLoginAccount();
  if (!account) return;
  if (needLogVolume && account->nLogVolume() <= 0) return;
  kvxAddHKAccountFields(request);
}

ns::Dictionary kvxTickRequestFields(const kvxStockInfo& stock, int64_t start, int64_t maxCount, const kvxTickStyle& style) {
  ns::Dictionary d;
  d.set("StockCode", stock.stockCode());
  d.set("StartPos", std::to_string(start));
  d.set("MaxCount", std::to_string(maxCount));
  d.set("Level", kvxUseLevel2Quote(&stock) ? "2" : "1");
  d.set("AccountIndex", "2");
  kvxTickAddHKFields(d, stock, style.hkFieldsNeedLogVolume);
  d.set("NewMarketNo", std::to_string(stock.stockType()));
  return d;
}

bool kvxTickSendRequest(kvxHqBaseView& pane, int64_t start, int64_t maxCount, const kvxTickStyle& style, bool show) {
  if (!pane.pStockInfo || pane.pStockInfo->stockCode().empty()) return false;
  ns::Dictionary d = kvxTickRequestFields(*pane.pStockInfo, start, maxCount, style);
  // The number is drawn after the check for a security, so a call that sends nothing does not use
  // one up.
  d.set("Reqno", kvxMakeReqno(pane, pane.nextRequestNumber()));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("44", d, show);
  return true;
}

int32_t kvxTickTakeKind(const kvxNewMSParse& answer, kvxStockInfo& stock) {
  // Only a kind the answer carries replaces the shared security's: zeroing it first would
  // leave every view of that security with kind 0 after an answer without one.
  std::string kind = answer.GetByName("NewMarketNo").value_or("");
  // The older field counts only when NewMarketNo is absent or empty. With neither, the security
  // keeps the kind it had, and that is what the caller gets.
  if (kind.empty()) kind = answer.GetByName("stocktype").value_or("");
  if (!kind.empty()) stock.setStockType(ns::textIntValue(kind));
  return stock.stockType();
}

// An empty result tells the caller to go on with the ticks; a value ends the handling and is what
// OnCommNotify returns. It is 0 for an answer that is not the pane's own or carries an error, and
// 1 for a null answer, another action, a missing security or a blocked quote.
std::optional<uint64_t> kvxTickTakeAnswerHead(kvxHqBaseView& pane, const std::shared_ptr<kvxNewMSParse>& answer,
                                              int64_t action, TNewPriceData& price, TNewDetailHead& head,
                                              std::string_view who, bool recordOnly) {
  if (!answer || answer->GetAction() != action) return 1;
  if (!pane.isOwnAnswer(answer) || answer->GetErrorNo() < 0) return 0;
  kvxStockInfoPtr stock = pane.pStockInfo;
  if (!stock) return 1;
  // Comes before the parsing below, because both QuoteAdd and the Hong Kong check depend on the
  // kind this answer brings.
  int32_t stockKind = kvxTickTakeKind(*answer, *stock);

  std::string wt = answer->GetByName("WTAccount").value_or("");
  if (!wt.empty() && !kvxParsePriceData(&price, wt))
    ns::logIf(kvxLogBitError, std::string(who) + ": 行情记录有误 " + stock->stockCode());
  // With recordOnly, an answer without a price record skips QuoteAdd, the rights check and the
  // update, and goes straight to the head.
  if (!wt.empty() || !recordOnly) {
    std::string add = answer->GetByName("QuoteAdd").value_or("");
    if (!add.empty()) kvxParseQuoteAddField(&price, add, stockKind);
    // Looks at a flag in the price record, so it has to follow the parsing. A blocked pane is
    // emptied before its owner is told, and the ticks are not read.
    if (kvxTickHKBlocked(stockKind, price)) {
      pane.onClearData();
      pane.tellUpdateData();
      return 1;
    }
    pane.tellUpdateData();
  }
  kvxParseDetailHeadField(&head, answer->GetByName("BinData").value_or(""));
  return std::nullopt;
}

// Keeps two cases apart: no Grid gives an empty list, a malformed one gives no list at all and a
// log line.
std::optional<std::vector<kvxDetailValuePtr>> kvxTickDecodeAnswer(const kvxNewMSParse& answer, const kvxTickStyle& style,
                                                                 std::string_view who) {
  std::string text = answer.GetByName("Grid").value_or("");
  if (text.empty()) return std::vector<kvxDetailValuePtr>{};
  auto grid = kvxdataFromBase64String(std::string_view(text));
  if (!grid || grid->empty() || grid->size() % kTickRowsRecordSize != 0) {
    ns::logLine(std::string(who) + ": malformed tick records (" +
                (grid ? std::to_string(grid->size()) + " bytes" : std::string("not base64")) + ")");
    return std::nullopt;
  }
  std::optional<ns::Data> seconds;
  if (style.seconds) seconds = answer.GetNSDataBase64("Level2Bin");
  return kvxDecodeDetailRecords(*grid, seconds ? &*seconds : nullptr, style.seconds);
}

KVXGridRows kvxTickRowsOf(const std::vector<kvxDetailValuePtr>& ticks, const TNewDetailHead& head,
                          const TNewPriceData& price, int32_t kind, const kvxTickStyle& style) {
  KVXGridRows rows;
  rows.reserve(ticks.size());
  cg::Color timeColour = tickRowsTimeColour();
  int64_t reference = head.lPreClosePrice;
  int64_t lot = 100;
  bool magnitude = false;
  if (style.lotsOfRecord) {
    // A repo counts single units. Otherwise the record's hand size is used, with 100 in place of
    // anything below 1: a size of 0 gives 100, a size of 500 stays 500.
    lot = kvxIsRepoKind(kind) ? 1 : price.lHandSize < 1 ? 100 : price.lHandSize;
  } else {
    magnitude = kvxIsShareCountKind(kind) || kvxIsHKKind(kind);
  }
  for (size_t i = 0; i < ticks.size(); ++i) {
    if (!ticks[i]) continue;
    const kvxDetailValue& v = *ticks[i];
    auto time = std::make_shared<KVXGridData>(v.nstime, timeColour);
    // Compared with the tick before, not with the last time shown. Three ticks of one minute get
    // "1", "0", "0", so the time appears once; a missing tick in between makes it appear again.
    bool repeats = i > 0 && ticks[i - 1] && ticks[i - 1]->nstime == v.nstime;
    time->setTextRev(repeats ? "0" : "1");

    // Takes the low 32 bits as a signed number. A stored 0xFFFFFFFF becomes -1 and is coloured as
    // a fall, where the unsigned value would look like a huge rise.
    int64_t p = static_cast<int32_t>(static_cast<uint32_t>(v.ulNewPrice));
    cg::Color pColour = p > reference ? kvxThemeHQUpColor() : p < reference ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
    auto priceCell = std::make_shared<KVXGridData>(kvxFormatPrice(p, head.cDecimals, 1000), pColour);

    std::string number = magnitude ? kvxFormatSignedVolume(v.nHand) : kvxFormatPrice(v.nHand, 0, lot);
    std::string mark;
    cg::Color vColour;
    int8_t change;
    if (v.nFlag == 1) {
      mark = "↑";
      vColour = kvxThemeHQUpColor();
      change = 1;
    } else if (v.nFlag == 2) {
      mark = "↓";
      vColour = kvxThemeHQDownColor();
      change = 2;
    } else {
      mark = style.neutralMark;
      vColour = style.lotsOfRecord ? kvxThemeHQBalanceColor() : kvxThemeHQAxisTextColor();
      change = 3;
    }
    // In the lotsOfRecord style the mark is left out of the text. The direction still travels in
    // cChanged, from which the layout picks its arrow.
    auto volume = std::make_shared<KVXGridData>(style.lotsOfRecord ? number : number + mark, vColour);
    volume->setCChanged(change);
    rows.push_back(KVXGridRow{time, priceCell, volume});
  }
  return rows;
}

cg::Font kvxTickPaneFont() {
  cg::Size s = ui::Screen::mainScreen().bounds().size;
  bool large = (s.width == 375 && s.height == 667) || (s.width == 414 && s.height == 736);
  return cg::Font("HelveticaNeue", large ? 12 : 10);
}

// Twenty rows in a height of 150 show the first 10, five to a column; in a height of 200 all 20
// are shown, ten to a column. Six rows in the low pane fill the left column and put one on the
// right.
kvxTickColumns kvxTickColumnsFor(size_t rows, double h) {
  kvxTickColumns c;
  if (rows > 10 && h <= 180) {
    c.shown = 10;
    c.perColumn = 5;
  } else {
    c.shown = rows;
    c.perColumn = h > 180 ? rows / 2 : 5;
  }
  // A single row of a tall pane would make no column at all.
  if (c.perColumn == 0) c.perColumn = 5;
  return c;
}

// The old ticks go first, so a malformed answer leaves none, and the empty rows tell the caller
// that there is nothing new to show.
KVXGridRows kvxTickAnswerRows(const kvxNewMSParse& answer, const TNewDetailHead& head, const TNewPriceData& price,
                              int32_t kind, const kvxTickStyle& style, std::vector<kvxDetailValuePtr>& ticks,
                              std::string_view who) {
  ticks.clear();
  if (auto decoded = kvxTickDecodeAnswer(answer, style, who)) ticks = std::move(*decoded);
  return kvxTickRowsOf(ticks, head, price, kind, style);
}

void kvxTickLayoutLabels(ui::View& into, const KVXGridRows& rows, bool shrinkRight) {
  // Works on a copy of the list, since removing a view changes the parent's own.
  std::vector<ui::ViewPtr> old = into.subviews();
  for (auto& v : old) v->removeFromSuperview();
  double W = into.bounds().size.width, H = into.bounds().size.height;
  auto divider = std::make_shared<ui::View>(cg::Rect(W / 2, 10, 1, std::max(0.0, H - 20)));
  divider->setBackgroundColor(kvxThemeBorderColorGrid());
  into.addSubview(divider);
  if (rows.empty()) return;

  kvxTickColumns cols = kvxTickColumnsFor(rows.size(), H);
  cg::Font font = kvxTickPaneFont();
  // The column rule yields at least 5, so this cannot divide by zero. A height of 160 with 5 rows
  // gives 30 each: row 1 starts at 33, and row 5 is back at 3 in the right column.
  double rh = (H - 10) / static_cast<double>(cols.perColumn);
  auto label = [&](const cg::Rect& r, const std::string& text, const cg::Color& colour, cg::TextAlignment align,
                   bool shrink) {
    auto l = std::make_shared<ui::Label>(r);
    l->setFont(font);
    l->setText(text);
    l->setTextColor(colour);
    l->setTextAlignment(align);
    l->setBackgroundColor(cg::Color::clear());
    l->setAdjustsFontSizeToFitWidth(shrink);
    into.addSubview(l);
    return l;
  };
  for (size_t i = 0; i < cols.shown && i < rows.size(); ++i) {
    const KVXGridRow& row = rows[i];
    // An incomplete row leaves a gap, because positions follow the index and the rows below do not
    // move up.
    if (row.size() < 3 || !row[0] || !row[1] || !row[2]) continue;
    bool left = i < cols.perColumn;
    double y = rh * static_cast<double>(left ? i : i - cols.perColumn) + 3;
    double L = left ? 0 : W / 2;
    bool shrink = left || shrinkRight;
    auto time = label(cg::Rect(left ? 15 : W / 2 + 20, y, W / 6, rh), row[0]->text(), kvxThemeHQBalanceColor(),
                      cg::TextAlignment::Left, true);  // with seconds it would be cut short
    time->setHidden(row[0]->textRev() == "0");
    label(cg::Rect(L + W / 6 + 5, y, W / 6, rh), row[1]->text(), row[1]->textColor(), cg::TextAlignment::Center, shrink);
    // The text ends at W / 2 - 13 within its half and the arrow starts at W / 2 - 10, which leaves
    // three points between them.
    label(cg::Rect(L + W / 3, y, std::max(0.0, W / 6 - 13), rh), row[2]->text(), row[2]->textColor(),
          cg::TextAlignment::Right, shrink);
    const char* image = row[2]->cChanged() == 1 ? "arrow_red" : row[2]->cChanged() == 2 ? "arrow_green" : "arrow_banlance";
    auto arrow = std::make_shared<ui::ImageView>(cg::Rect(left ? W / 2 - 10 : W - 10, y + (rh - 5) / 2, 5, 5));
    arrow->setImage(imageKvxNamed(image));
    arrow->setContentMode(ui::ContentMode::ScaleAspectFit);
    into.addSubview(arrow);
  }
}

// Does nothing on a phone or outside a drawing pass, when there is no current context.
void kvxTickPaneTabletDraw(const cg::Rect& rect) {
  if (!kvxIsTablet()) return;
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->setFillColor(kvxThemeBackgroundColorHQ());
  ctx->fillRect(rect);
  ctx->setStrokeColor(kvxThemeHQHideGridColor());
  ctx->strokeRect(rect);
}
