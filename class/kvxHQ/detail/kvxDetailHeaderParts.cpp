// The A/H and transfer-market strips and the option-underlying strip that the
// detail header places.
#include <cmath>
#include <cstdio>

#include "KVXPriceData.h"
#include "kvxLogFile.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "KVXUIAHStockView.h"
#include "kvxDetailSupport.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxOptionBDStockView.h"
#include "kvxThemeColor.h"
#include "ui/Layer.h"

namespace {

ui::LabelPtr headerPartLabel(ui::View& parent, double size, cg::TextAlignment align) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(cg::Color::clear());
  l->setTextAlignment(align);
  l->setTextColor(kvxThemeTextColorLabel());
  l->setFont(kvxDetailFont(size));
  // Strip cells have fixed widths, so a long text shrinks to fit its cell.
  l->setAdjustsFontSizeToFitWidth(true);
  parent.addSubview(l);
  return l;
}


}  // namespace

// --- the A/H and transfer strips ---

namespace {

ui::ButtonPtr stripBackButton(ui::View& parent) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  parent.addSubview(b);
  return b;
}

// The labels lie on top of the strip's button. With interaction off, a tap on the text goes
// through to the button, which keeps the whole strip tappable.
ui::LabelPtr stripLabel(ui::View& parent, cg::TextAlignment align) {
  auto l = headerPartLabel(parent, 13, align);
  l->setUserInteractionEnabled(false);
  return l;
}

// Called from each strip's layoutSubviews, so the theme colours are read again at every layout and
// not only at creation.
void stripBackLook(ui::View& back) {
  back.setBackgroundColor(kvxThemeBackgroundColorAHView(-1));
  back.layer()->setBorderWidth(0.5);
  back.layer()->setBorderColor(kvxThemeHQGridColor());
}

// The line with the first occurrence of the value in the rise colour (and, with an indent,
// the paragraph indented by it); plain for an empty value.
void stripStyledLine(ui::Label& l, const std::string& line, const std::string& value, double indent) {
  // The plain text goes in first, so both early returns below still leave the complete line on the
  // label.
  l.setText(line);
  if (value.empty()) return;
  const ns::Range r = ns::rangeOfString(line, value);
  if (!r.found()) return;
  // The base attributes copy the label's own font, colour and alignment, so the rest of the line
  // looks as it did before. Only the found range is then recoloured: in "转让状态：X" with the value
  // "X", just the X changes.
  cg::TextAttributes whole;
  whole.font = l.font();
  whole.foregroundColor = l.textColor();
  cg::ParagraphStyle p;
  p.alignment = l.textAlignment();
  p.firstLineHeadIndent = indent;
  p.headIndent = indent;
  cg::AttributedString a(line, whole, p);
  cg::TextAttributes up;
  up.foregroundColor = kvxThemeHQUpColor();
  a.addAttributes(up, r.location, r.length);
  l.setAttributedText(a);
}

}  // namespace

void KVXUIAHStockView::initdata() {
  kvxHqBaseView::initdata();
  // A repeated call stops here, so the button, its handler and the labels are made only once.
  if (pBackView) return;
  pBackView = stripBackButton(*this);
  pBackView->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnClick(); }, ui::ControlEventTouchUpInside);
  pLabelType = stripLabel(*pBackView, cg::TextAlignment::Left);
  pLabelPrice = stripLabel(*pBackView, cg::TextAlignment::Center);
  pLabelRatio = stripLabel(*pBackView, cg::TextAlignment::Center);
  pLabelValue = stripLabel(*pBackView, cg::TextAlignment::Right);
}

void KVXUIAHStockView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  const cg::Rect b = bounds();
  pBackView->setFrame(b);
  stripBackLook(*pBackView);
  const cg::Rect in = kvxDetailInset(cg::Rect(0, 0, b.size.width, b.size.height), 8, 2);
  const double x = in.origin.x, y = in.origin.y, h = in.size.height;
  // One narrow column for the type, then four equal units with gaps of 2, the last two units
  // joined for the premium. With an inner width of 360, d is 40 and c is 78.5: price starts at 42,
  // ratio at 122.5, and the premium at 203 with a width of 157, ending exactly at 360.
  const double d = in.size.width / 9, c = (in.size.width - d - 6) / 4;
  pLabelType->setFrame(cg::Rect(x, y, d, h));
  pLabelPrice->setFrame(cg::Rect(x + d + 2, y, c, h));
  pLabelRatio->setFrame(cg::Rect(x + d + 2 + c + 2, y, c, h));
  pLabelValue->setFrame(cg::Rect(x + d + 2 + 2 * c + 4, y, 2 * c, h));
}

void KVXUIAHStockView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  // The quote dictionary is shared, so it may hold another security. In that case the strip keeps
  // its present texts and nsAHCode.
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get())) return;
  nsAHCode = kvxQuoteValueText(q, "Stock_AHCode");
  // Only the top four bits of the low 16 count: 0x1203 gives 0x1000 and the label "H股". The label
  // names the other half of the pair, and a family other than these two leaves it empty.
  const int32_t family = pStockInfo->stockType() & 0xF000;
  pLabelType->setText(family == 0x1000 ? "H股" : family == 0x2000 ? "A股" : "");
  // Price and ratio share the price's colour, with the balance colour standing in when the quote
  // gives none.
  const cg::Color c = kvxQuoteValueColor(q, "Stock_AHPrice").value_or(kvxThemeHQBalanceColor());
  pLabelPrice->setText(kvxQuoteValueText(q, "Stock_AHPrice"));
  pLabelPrice->setTextColor(c);
  pLabelRatio->setText(kvxQuoteValueText(q, "Stock_AHRatio"));
  pLabelRatio->setTextColor(c);
  pLabelValue->setText("溢价(A/H):" + kvxQuoteValueText(q, "Stock_AHValue"));
  if (auto v = kvxQuoteValueColor(q, "Stock_AHValue")) pLabelValue->setTextColor(*v);
}

void KVXUIAHStockView::OnBtnClick() {
  // nsAHCode is filled by updateContent, so a tap before the first matching quote does nothing. A
  // code made of blanks alone counts as empty too.
  const std::string code = kvxDetailWithoutBlanks(nsAHCode);
  if (code.empty()) return;
  auto twin = std::make_shared<kvxStockInfo>();
  twin->setStockCode(code);
  KVXUIBaseVCMsg::OnMsg(12051, ns::Value(std::static_pointer_cast<ns::Object>(twin)), ns::Value());
}

void kvxSBStockView::initdata() {
  kvxHqBaseView::initdata();
  if (pBackView) return;
  pBackView = stripBackButton(*this);
  pLabelTxt = stripLabel(*pBackView, cg::TextAlignment::Left);
  pLabelTxtEx = stripLabel(*pBackView, cg::TextAlignment::Right);
  for (auto* l : {pLabelTxt.get(), pLabelTxtEx.get()}) l->setText("");
}

void kvxSBStockView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  const cg::Rect b = bounds();
  // Leaves the labels where they were until the strip has a real size.
  if (b.isEmpty() || b.isNull()) return;
  pBackView->setFrame(b);
  stripBackLook(*pBackView);
  const cg::Rect in = kvxDetailInset(cg::Rect(0, 0, b.size.width, b.size.height), 6, 2);
  const double half = in.size.width / 2;
  pLabelTxt->setFrame(cg::Rect(in.origin.x, in.origin.y, half, in.size.height));
  pLabelTxtEx->setFrame(cg::Rect(in.origin.x + half, in.origin.y, half, in.size.height));
}

std::string kvxSBStockView::valueDateText(const std::string& yyyymmdd) {
  if (yyyymmdd.empty()) return "--";
  // Splits the number by place value: 20240315 gives 2024 from v / 10000, 3 from 315 / 100 and 15
  // from v % 100, printed as "2024-03-15".
  const int64_t v = ns::textIntegerValue(yyyymmdd);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(v / 10000), static_cast<int>(v % 10000 / 100),
                static_cast<int>(v % 100));
  return buf;
}

void kvxSBStockView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get())) return;
  // The title flags choose between two sets of fields: with bit 0x20000 the value date, put,
  // conversion and dividend rate are shown, otherwise the transfer status and type.
  const int64_t flags = GetStockTitleType(nullptr, pStockInfo->stockProp(), pStockInfo->stockType());
  if (flags & 0x20000) {
    const std::string date = valueDateText(kvxQuoteValueText(q, "SBStock_YXGBeginDate"));
    std::string rate = kvxQuoteValueText(q, "SBStock_YXGRate");
    if (rate.empty()) rate = "--";
    // Only the exact text "1" counts as yes. A missing field therefore reads as "不可回售", and the
    // conversion field below works the same way.
    const std::string put = kvxQuoteValueText(q, "SBStock_YXGCallable") == "1" ? "可回售" : "不可回售";
    const std::string conv = kvxQuoteValueText(q, "SBStock_YXGConvertible") == "1" ? "可转股" : "不可转股";
    stripStyledLine(*pLabelTxt, "起息日：" + date + "   " + put + " ", date, 0);
    stripStyledLine(*pLabelTxtEx, conv + "   票面股息率：" + rate, rate, 0);
    return;
  }
  const std::string status = kvxQuoteValueText(q, "SBStock_Status"), type = kvxQuoteValueText(q, "SBStock_Type");
  // The indent of 15 is applied only when the value is not empty and is found in the line, since
  // stripStyledLine returns early otherwise.
  stripStyledLine(*pLabelTxt, "转让状态：" + status, status, 15);
  stripStyledLine(*pLabelTxtEx, "转让类型：" + type, type, 15);
}

// --- kvxOptionBDStockView ---

namespace {

// A cell's text in a decoded list row ({"value": ...}) or in the shared display dictionary
// ({kvxValue: ...}).
std::string bdCellText(const ns::Dictionary& d, std::string_view key) {
  // A missing key, or a cell that is neither a dictionary nor text, gives an empty string, so
  // callers can join the results without checks.
  const ns::Value* v = d.find(key);
  if (!v) return {};
  if (const ns::Dictionary* cell = v->ifDictionary()) {
    const ns::Value* t = cell->find("value");
    if (!t) t = cell->find(kvxValueKey);
    return t ? t->stringValue() : std::string();
  }
  return v->isText() ? v->text() : std::string();
}

}  // namespace

void kvxOptionBDStockView::initdata() {
  kvxHqBaseView::initdata();
  bRequest = false;  // the host turns requesting on
  // Guards the channel registration below as well as the subviews. The request switch above is
  // outside the guard, so a repeated call still turns it off.
  if (pBackView) return;
  pBackView = stripBackButton(*this);
  pLabelTxt = stripLabel(*pBackView, cg::TextAlignment::Center);
  pLabelTxt->setText("标的物:");
  pLabelTxtEx = stripLabel(*pBackView, cg::TextAlignment::Left);
  pLabelTxtEx->setText("");
  registerOnQuoteChannel();
}

void kvxOptionBDStockView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  const cg::Rect b = bounds();
  pBackView->setFrame(b);
  stripBackLook(*pBackView);
  if (b.isEmpty() || b.isNull()) return;
  const cg::Rect in = kvxDetailInset(cg::Rect(0, 0, b.size.width, b.size.height), 6, 2);
  const double half = in.size.width / 2;
  pLabelTxt->setFrame(cg::Rect(in.origin.x, in.origin.y, half, in.size.height));
  pLabelTxtEx->setFrame(cg::Rect(in.origin.x + half, in.origin.y, half, in.size.height));
}

void kvxOptionBDStockView::setOptionContactCode(const std::string& code) {
  // The header passes the same contract on repeatedly. Comparing without regard to case keeps that
  // from sending a new request each time.
  if (code.empty() || ns::equalsIgnoreCase(code, nsOptionCode_)) return;
  nsOptionCode_ = code;
  requestUnderlying();
}

void kvxOptionBDStockView::requestUnderlying() {
  auto ch = kvxMoblieStockComm::getSharehqInstance();
  if (!ch) return;
  ns::Dictionary d;
  // The underlying lookup uses one fixed number, while quote requests draw theirs from
  // nextRequestNumber(). OnCommNotify accepts an answer by either.
  d.set("Reqno", kvxMakeReqno(kvxReceiverKey(), kUnderlyingReqno));
  d.set("StockCode", nsOptionCode_);
  ch->onSendDataAction("20413", d, false);
}

void kvxOptionBDStockView::requestQuote(bool show) {
  // There is nothing to ask for until takeUnderlyingRows has supplied an underlying, so early
  // calls end here.
  if (!pStockInfo || pStockInfo->stockCode().empty()) return;
  auto ch = kvxMoblieStockComm::getSharehqInstance();
  if (!ch) return;
  ns::Dictionary d;
  d.set("Reqno", kvxMakeReqno(kvxReceiverKey(), nextRequestNumber()));
  d.set("Grid", pStockInfo->stockCode());
  d.set("NewMarketNo", "1");
  d.set("maxcount", "1");
  d.set("StockIndex", "1");
  d.set("DeviceType", "0");
  d.set("Lead", "1");
  d.set("StartPos", "0");
  ch->onSendDataAction("60", d, show);
}

void kvxOptionBDStockView::onRequestData(bool) {
  if (bRequest) requestQuote(false);
}

void kvxOptionBDStockView::setPStockInfo(const kvxStockInfoPtr& underlying) {
  if (!underlying) return;
  // Stored before the request, because requestQuote reads the code from pStockInfo. A null
  // argument has already returned, so the last known underlying stays.
  pStockInfo = underlying;
  if (bRequest) requestQuote(false);
  // The delegate is the header that created this strip, and it hands the stock on to its own
  // delegate. This happens whether or not requesting is on.
  kvxDetailTellByName(kvxdelegate().get(), "kvxSetOptionBDStock:",
                      ns::Value(std::static_pointer_cast<ns::Object>(underlying)));
}

std::optional<uint64_t> kvxOptionBDStockView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  // Answers on the channel may belong to other receivers. Returning 0 leaves them alone, while 1
  // marks an answer as this strip's own, including one that carries an error.
  if (!answer->IsIphoneKey(kvxReceiverKey(), kUnderlyingReqno) &&
      !answer->IsIphoneKey(kvxReceiverKey(), requestNumber()))
    return 0;
  if (const int32_t error = answer->GetErrorNo(); error < 0) {
    ns::logIf(kvxLogBitErrorRecord,
              "标的物: 应答出错 " + std::to_string(answer->GetAction()) + " " + std::to_string(error));
    return 1;
  }
  if (answer->GetAction() == 20413) takeUnderlyingRows(*answer);
  else if (answer->GetAction() == 60) takeQuote(*answer);
  return 1;
}

void kvxOptionBDStockView::takeUnderlyingRows(kvxNewMSParse& answer) {
  const auto rows = answer.GetArrayByName("Grid");
  if (!rows) return;
  for (const auto& row : *rows) {
    // Column 1 holds the option code, column 4 the underlying's code and column 5 its name, so a
    // row needs at least five cells. Comparing with nsOptionCode_ drops a late answer for a
    // contract shown earlier.
    if (row.size() <= 4 || !ns::equalsIgnoreCase(row[1], nsOptionCode_)) continue;
    const std::string code = row[4];
    if (code.empty()) continue;
    auto underlying = std::make_shared<kvxStockInfo>();
    underlying->setStockCode(code);
    // The name is optional and is taken only when longer than one byte; the code alone is enough
    // to request the quote.
    if (row.size() > 5 && row[5].size() > 1) underlying->setStockName(row[5]);
    setPStockInfo(underlying);
  }
}

void kvxOptionBDStockView::takeQuote(const kvxNewMSParse& answer) {
  ns::Array stocks;
  std::vector<std::string> kinds;
  GetHQRecevData(answer, &stocks, &kinds);
  // The first stock decoded from the answer is preferred. If there is none, the shared display
  // dictionary is used, which is why bdCellText handles two cell shapes.
  const ns::Dictionary* first = stocks.empty() ? nullptr : stocks[0].ifDictionary();
  const ns::Dictionary& q = first ? *first : KVXPriceData::stockDic();
  if (q.empty() || !pStockInfo) return;
  const std::string code = kvxDetailWithoutBlanks(bdCellText(q, "Code"));
  // The shared dictionary may describe another security, and the underlying may have changed since
  // the request. Only a quote with the current underlying's code, compared without blanks or case,
  // reaches the labels.
  if (code.empty() || !ns::equalsIgnoreCase(code, kvxDetailWithoutBlanks(pStockInfo->stockCode()))) return;
  pLabelTxt->setText("标的物 : " + bdCellText(q, "Name"));
  pLabelTxt->setTextColor(kvxThemeHQBalanceColor());
  const std::string change = bdCellText(q, "Ratio");
  pLabelTxtEx->setText(bdCellText(q, "NewPrice") + "    " + change + "    " + bdCellText(q, "Range") + "    ");
  // "--" has to be tested first, as it also begins with a minus sign and would otherwise get the
  // fall colour. "--" gives the balance colour, "-0.35" the fall colour and "0.35" the rise
  // colour.
  pLabelTxtEx->setTextColor(change == "--"                ? kvxThemeHQBalanceColor()
                            : change.rfind("-", 0) == 0 ? kvxThemeHQDownColor()
                                                        : kvxThemeHQUpColor());
}
