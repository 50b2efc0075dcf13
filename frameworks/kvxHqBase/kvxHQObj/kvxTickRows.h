#pragma once
// What the compact tick panes of the detail screen and its side panels share: the
// function-44 request, the opening of an answer (kind, price record, head) that the tick and
// price-volume panes read alike, the decoding of an answer's "Grid" (11-byte ticks) with the
// seconds of "Level2Bin", the display rows (time, price, volume cells) and the two-column
// label layout. Each pane differs only in the options below.
//
// No state; main thread (the layout makes views). Malformed answer fields give no ticks
// and one log line, never a crash.
//
//   kvxTickStyle style;                        // the side panel's ticks
//   style.seconds = true;
//   kvxTickSendRequest(view, 0, 20, style, true);
//   ...                                        // in OnCommNotify:
//   if (auto stop = kvxTickTakeAnswerHead(view, answer, 44, price, head, "ticks", true)) return *stop;
//   rows = kvxTickAnswerRows(*answer, head, price, view.pStockInfo->stockType(), style, ticks, "ticks");
//   kvxTickLayoutLabels(view, rows, /*shrinkRight=*/true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KVXGridData.h"
#include "foundation/Value.h"
#include "graphics/Font.h"
#include "kvxDetailView.h"
#include "kvxQuoteRecords.h"
#include "kvxStockInfo.h"
#include "ui/View.h"

class kvxHqBaseView;
class kvxNewMSParse;

struct kvxTickStyle {
  // Times take the seconds of "Level2Bin" when its length matches the ticks.
  bool seconds = false;
  // The Hong Kong account fields go only with a logged-in account whose nLogVolume is above
  // 0; otherwise whenever the current login has an account record.
  bool hkFieldsNeedLogVolume = false;
  // Volumes in lots of the price record's lot size (1 for the repo kinds), no marks, the
  // neutral colour the balance colour; otherwise hundreds (US and Hong Kong kinds in
  // magnitude units) followed by a direction mark, neutral in the axis-text colour.
  bool lotsOfRecord = false;
  // The mark of a tick without direction.
  std::string neutralMark = "-";
};

// The receiver of a tick pane's new display rows (separate from the quote view's owner).
class DetailDelegate {
 public:
  virtual ~DetailDelegate() = default;
  virtual void updateDetailArray(const KVXGridRows& rows) = 0;
};

// Hong Kong by kind (110..112, family 0x2000) or by a code beginning with "H" or "h".
bool kvxTickIsHKSecurity(const kvxStockInfo& stock);
// A Hong Kong kind whose viewer has no Hong Kong quote right and whose price record does
// not mark it ('1' at byte 238) as shown without one.
bool kvxTickHKBlocked(int32_t kind, const TNewPriceData& price);
// The Hong Kong account fields of the current ordinary login, those that are set.
void kvxTickAddHKFields(ns::Dictionary& request, const kvxStockInfo& stock, bool needLogVolume);
// "StockCode", "StartPos", "MaxCount", "Level", "AccountIndex" "2", the Hong Kong fields,
// "NewMarketNo"; the caller adds "Reqno".
ns::Dictionary kvxTickRequestFields(const kvxStockInfo& stock, int64_t start, int64_t maxCount, const kvxTickStyle& style);
// Sends those fields with the pane's next "Reqno" as function 44 on the quote channel;
// false (nothing sent) when the pane has no security code.
bool kvxTickSendRequest(kvxHqBaseView& pane, int64_t start, int64_t maxCount, const kvxTickStyle& style, bool show);

// The security's kind from an answer's "NewMarketNo" (else "stocktype"); an answer without
// one leaves it. Returns the kind the security has then.
int32_t kvxTickTakeKind(const kvxNewMSParse& answer, kvxStockInfo& stock);
// The opening the answers of the tick and price-volume panes (functions 44 and 35) share.
// Returns what the pane's OnCommNotify answers now, or nullopt to go on to its rows:
// another function 1; not the pane's latest request, or an error 0; no security 1. Else it
// sets the security's kind from "NewMarketNo" (else "stocktype"; an answer without one
// leaves it), reads the price record "WTAccount" (one that does not parse logs a line naming
// `who`) and its "QuoteAdd" additions, reports UpdateData and reads the head "BinData". A
// Hong Kong security without the quote right empties the pane (onClearData, UpdateData) and
// stops at 1. recordOnly: the additions, the right and the report only with a price record.
std::optional<uint64_t> kvxTickTakeAnswerHead(kvxHqBaseView& pane, const std::shared_ptr<kvxNewMSParse>& answer,
                                              int64_t action, TNewPriceData& price, TNewDetailHead& head,
                                              std::string_view who, bool recordOnly);

// The ticks of "Grid": empty when it is missing or empty; nullopt (after one log line
// naming `who`) when it is not base64 or not a whole number of 11-byte records.
std::optional<std::vector<kvxDetailValuePtr>> kvxTickDecodeAnswer(const kvxNewMSParse& answer, const kvxTickStyle& style,
                                                                 std::string_view who);
// One row a tick: time (textRev "1" unless it repeats the tick before), price against the
// head's previous close, volume with its change mark (1 up, 2 down, 3 otherwise).
KVXGridRows kvxTickRowsOf(const std::vector<kvxDetailValuePtr>& ticks, const TNewDetailHead& head,
                          const TNewPriceData& price, int32_t kind, const kvxTickStyle& style);
// Both: `ticks` replaced by the answer's (emptied when they do not decode), and their rows.
KVXGridRows kvxTickAnswerRows(const kvxNewMSParse& answer, const TNewDetailHead& head, const TNewPriceData& price,
                              int32_t kind, const kvxTickStyle& style, std::vector<kvxDetailValuePtr>& ticks,
                              std::string_view who);

// "HelveticaNeue" 12 on the 375 x 667 and 414 x 736 screens, else 10.
cg::Font kvxTickPaneFont();
// The rows shown and the rows a column for a pane of height h.
struct kvxTickColumns {
  size_t shown = 0;
  size_t perColumn = 5;
};
kvxTickColumns kvxTickColumnsFor(size_t rows, double h);
// Removes every subview, adds the centre divider and the labels and arrows of the rows in
// two columns. shrinkRight: the right column's price and volume shrink to fit as well.
void kvxTickLayoutLabels(ui::View& into, const KVXGridRows& rows, bool shrinkRight);
// On a tablet, the pane's fill and outline (drawRect); nothing on a phone.
void kvxTickPaneTabletDraw(const cg::Rect& rect);
