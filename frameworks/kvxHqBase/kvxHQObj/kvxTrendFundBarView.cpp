/*
 * Asks for a security's fund flows, reads the answer into titles and rows, and shows one row as
 * three bars: money in, money out and net. An accepted answer replaces the view's lists and asks
 * for a redraw; drawRect then picks the row, computes the geometry, moves the bar subviews and
 * writes the texts. The bars are made at the first drawing that has a row and reused after that.
 * Sending and reading are free functions that keep their results with the caller, so they work on
 * any kvxHqBaseView.
 */
#include "kvxTrendFundBarView.h"

#include <cstdlib>

#include "foundation/Log.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxQuoteParse.h"
#include "kvxThemeColor.h"
#include "kvxTrendBarView.h"

// True does not mean that something was sent: a pane with bRequest off also gives true. False
// means there is no security to ask for.
bool kvxSendFundFlowRequest(kvxHqBaseView& view, bool show) {
  if (!view.bRequest) return true;
  if (!view.pStockInfo || view.pStockInfo->stockCode().empty()) return false;
  ns::Dictionary d;
  d.set("Reqno", kvxMakeReqno(view.kvxReceiverKey(), view.nextRequestNumber()));
  d.set("AccountIndex", "2");
  d.set("StockCode", view.pStockInfo->stockCode());
  d.set("NewMarketNo", std::to_string(view.pStockInfo->stockType()));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20130", d, show);
  return true;
}

// Reads the number at the start of the text and ignores what follows, so "12.5x" is 12.5; a text
// with no number in front, such as "--", is 0.
double kvxFundAmount(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? 0 : v;
}

// False means no answer or another pane's, with `lists` left as they were. An own answer of
// another function gives true with both lists emptied and `taken` false, so a caller needs `taken`
// to know whether flows arrived.
bool kvxTakeFundFlowAnswer(kvxHqBaseView& view, const std::shared_ptr<kvxNewMSParse>& answer, TNewPriceData& price,
                           kvxFundFlowAnswer& lists, bool* taken) {
  if (taken) *taken = false;
  if (!answer || !view.isOwnAnswer(answer)) return false;
  lists.titles.clear();
  lists.flows.clear();
  if (!answer->IsAction("20130")) return true;
  if (taken) *taken = true;
  // The kind is settled first because the "QuoteAdd" additions below are parsed by it.
  auto kind = answer->GetValueData("NewMarketNo");
  if (!kind || kind->empty()) kind = answer->GetValueData("stocktype");
  if (kind && !kind->empty() && view.pStockInfo) view.pStockInfo->setStockType(ns::textIntValue(*kind));
  if (auto wt = answer->GetByName("WTAccount"); wt && !wt->empty()) {
    kvxParsePriceData(&price, *wt);
    if (auto add = answer->GetByName("QuoteAdd"); add && !add->empty())
      kvxParseQuoteAddField(&price, *add, view.pStockInfo ? view.pStockInfo->stockType() : 0);
  }
  view.tellUpdateData();
  if (auto rows = answer->GetArrayByName("Grid")) {
    for (size_t r = 0; r < rows->size(); ++r) {
      const auto& row = (*rows)[r];
      if (r == 0) {
        lists.titles.assign(row.begin(), row.end());
        continue;
      }
      // Row 0 holds the titles, rows 2 and 3 are passed over, and a flow needs four cells. Of six
      // full rows, 1, 4 and 5 become flows.
      if (r == 2 || r == 3 || row.size() <= 3) continue;
      auto f = std::make_shared<kvxTrendFundFlows>();
      f->setNsKind(row[0]);
      f->setNsFundIn(row[1]);
      f->setNsFundOut(row[2]);
      f->setNsFundJE(row[3]);
      lists.flows.push_back(std::move(f));
    }
  }
  return true;
}

// Three equal slots between side margins, with the bars scaled to the larger of in and out. For
// 300 x 200 the base line H is 90, a slot J is 80, a bar B is 40 and the greatest height O is 60.
// With 200 in, 100 out and 100 net, the in bar is 60 high above the line, the out bar 30 below it
// and the net bar 30 above it, at x 50, 130 and 210.
kvxFundBarGeometry kvxFundBarLayout(const cg::Rect& rect, const kvxTrendFundFlows& shown) {
  kvxFundBarGeometry g;
  double w = rect.width(), h = rect.height();
  g.G = 0.1 * w;
  g.H = 0.5 * h - 10;
  g.J = (w - 2 * g.G) / 3;
  g.B = g.J > 40 ? 40 : g.J - 2;
  g.O = 0.5 * h - 40;
  double in = kvxFundAmount(shown.nsFundIn()), out = kvxFundAmount(shown.nsFundOut());
  double net = kvxFundAmount(shown.nsFundJE());
  g.netOut = in < out;
  double L = g.netOut ? out : in;
  // With nothing in or out there is no scale to divide by, so the heights are 0.
  auto height = [&](double amount) { return L == 0 ? 0.0 : g.O * amount / L; };
  double x = g.G + (g.J - g.B) / 2;
  double hIn = height(in), hOut = height(out), hNet = height(net);
  g.in = cg::Rect(x, g.H - hIn, g.B, hIn);
  g.out = cg::Rect(x + g.J, g.H, g.B, hOut);
  // A negative net flow gives a negative height: the bar hangs below the base line.
  g.net = cg::Rect(x + 2 * g.J, g.H - hNet, g.B, hNet).standardized();
  return g;
}

kvxTrendFundBarView::~kvxTrendFundBarView() = default;

void kvxTrendFundBarView::initdata() {
  kvxHqBaseView::initdata();
  ayTitle.clear();
  ayFundValues.clear();
  price_ = TNewPriceData{};
  registerOnQuoteChannel();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
}

// The base class is told of the request only when there was a security to ask for.
void kvxTrendFundBarView::onRequestData(bool show) {
  if (!kvxSendFundFlowRequest(*this, show)) return;
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxTrendFundBarView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  kvxFundFlowAnswer lists;
  bool taken = false;
  if (!kvxTakeFundFlowAnswer(*this, answer, price_, lists, &taken)) return 0;
  ayTitle = std::move(lists.titles);
  ayFundValues = std::move(lists.flows);
  if (taken) setNeedsDisplay();
  return 0;
}

// The row of kind 4 is preferred, wherever it stands; without one the last row serves, and null
// means there are no rows.
std::shared_ptr<kvxTrendFundFlows> kvxTrendFundBarView::shownFlows() const {
  for (const auto& f : ayFundValues)
    if (f->nKind() == 4) return f;
  return ayFundValues.empty() ? nullptr : ayFundValues.back();
}

void kvxTrendFundBarView::animateBars(const kvxFundBarGeometry& g, const kvxTrendFundFlows& shown) {
  bool netUp = kvxFundAmount(shown.nsFundJE()) >= 0;
  auto make = [&](std::shared_ptr<kvxTrendBarView>& bar, double x, int64_t direction) {
    // A bar that exists is kept, so its next move starts from where it stands.
    if (bar) return;
    bar = std::make_shared<kvxTrendBarView>();
    bar->setNDirection(direction);
    // A zero-height frame is ignored by the bar: it starts invisible at the base line.
    bar->setFrame(cg::Rect(x, g.H, g.B, 0));
    addSubview(bar);
  };
  make(zlInView, g.in.x(), 1);
  make(zlOutView, g.out.x(), 0);
  make(zlJEView, g.net.x(), netUp ? 1 : 0);
  ui::View::animate(0.5, [&] {
    zlInView->setFrame(g.in);
    zlOutView->setFrame(g.out);
    // Set before the frame, because the bar takes its colours when the frame is set. The net bar
    // can change direction between answers; the other two keep theirs.
    zlJEView->setNDirection(netUp ? 1 : 0);
    zlJEView->setFrame(g.net);
  });
}

void kvxTrendFundBarView::drawRect(const cg::Rect& rect) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  double w = rect.width(), h = rect.height(), y0 = rect.y();
  cg::Color back = kvxThemeBackgroundColorHQ();
  ctx->setFillColor(back);
  ctx->setStrokeColor(back);
  ctx->fillRect(rect);
  ctx->strokeRect(rect);
  // The same formulas as in kvxFundBarLayout, repeated because the base line is drawn even when
  // there is no row to lay out.
  double G = 0.1 * w, H = 0.5 * h - 10;
  ctx->setStrokeColor(kvxThemeHQGridColor());
  ctx->setLineWidth(1);
  ctx->beginPath();
  ctx->moveToPoint(G, H);
  ctx->addLineToPoint(w - G, H);
  ctx->strokePath();
  auto shown = shownFlows();
  if (!shown) return;
  kvxFundBarGeometry g = kvxFundBarLayout(rect, *shown);
  animateBars(g, *shown);

  cg::Font font("HelveticaNeue", 12);
  auto text = [&](const std::string& s, double x, double y, const cg::Color& c) {
    cg::drawText(*ctx, s, cg::Rect(x, y, w, 30), font, c, cg::LineBreakMode::TruncateTail);
  };
  double xIn = g.in.x(), xOut = g.out.x(), xNet = g.net.x();
  cg::Color balance = kvxThemeHQBalanceColor(), up = kvxThemeHQUpColor(), down = kvxThemeHQDownColor();
  text("主力流入", xIn, y0 + h - 30, balance);
  text("主力流出", xOut, y0 + h - 30, balance);
  text(g.netOut ? "主力净流出" : "主力净流入", xNet, y0 + h - 30, balance);
  // Amounts stand across the base line from their bars: the in bar rises, so its text is below the
  // line, and the out bar hangs, so its text is above.
  text(shown->nsFundIn() + "万", xIn, H + 10, up);
  text(shown->nsFundOut() + "万", xOut, H - 20, down);
  std::string net = shown->nsFundJE();
  bool netUp = kvxFundAmount(net) >= 0;
  // The minus sign is dropped, as side and colour already tell the direction: "-35.2" becomes
  // "35.2万" above the line in the down colour. A lone "-" is kept.
  if (net.size() > 1 && net[0] == '-') net.erase(0, 1);
  text(net + "万", xNet, netUp ? H + 10 : H - 20, netUp ? up : down);
}
