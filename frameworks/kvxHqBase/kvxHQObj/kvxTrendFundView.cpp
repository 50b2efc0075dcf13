/*
 * Turns the answer of a money-flow request into a pie and a table that share the same category
 * rows. The first non-empty frame builds the pie, its centre disc, the labels and the table; later
 * frames reposition them. Requests go out through the helper shared with the bars, and
 * OnCommNotify replaces the lists, hands them to the table and queues a pie reload. The pie's data
 * source methods compute count, value and text from ayPieValues on every call, so the lists have
 * to be in place before that reload runs.
 */
#include "kvxTrendFundView.h"

#include <cmath>

#include "device/Device.h"
#include "dispatch/Queue.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxNewMSParse.h"
#include "kvxThemeColor.h"
#include "kvxTrendFundBarView.h"
#include "kvxUIColorPrivate.h"
#include "ui/Controls.h"

namespace {

// The colours there are keys for: one category of main force, one of retail.
constexpr size_t kFundViewCategories = 2;

// Compares exact point sizes, so a rotated or slightly different screen takes the other layout.
// layoutParts asks again on each call, and its fixed offsets for disc and table hang on the
// answer.
bool fundViewTallPhone() {
  auto s = dev::facts().screenSize;
  return (s.width == 375 && s.height == 667) || (s.width == 414 && s.height == 736);
}

std::shared_ptr<ui::Label> fundViewLabel(const std::string& text, double size, const cg::Color& colour) {
  auto l = std::make_shared<ui::Label>(cg::Rect());
  l->setText(text);
  l->setFont(cg::Font("HelveticaNeue", size));
  l->setTextColor(colour);
  l->setTextAlignment(cg::TextAlignment::Center);
  l->setBackgroundColor(cg::Color::clear());
  return l;
}

}  // namespace

// The order of ayRGB is the slice order of the ring: the pie takes entry i for slice i, and
// OnCommNotify reorders the entries for the table.
void kvxTrendFundView::initdata() {
  kvxHqBaseView::initdata();
  ayTitle.clear();
  ayFundValues.clear();
  ayPieValues.clear();
  price_ = TNewPriceData{};
  registerOnQuoteChannel();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  ayRGB = {kvxHQFundFlowZLInColor(-1), kvxHQFundFlowSHInColor(-1), kvxHQFundFlowSHOutColor(-1),
           kvxHQFundFlowZLOutColor(-1)};
}

// An empty frame is dropped before the base class sees it, so the view keeps its last frame and no
// part is built with zero size.
void kvxTrendFundView::setFrame(const cg::Rect& frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  kvxHqBaseView::setFrame(frame);
  layoutParts(bounds());
}

// Creates each part once and repositions it on later calls. The order matters: the disc is placed
// from the pie's centre and radius, and the labels from the disc.
void kvxTrendFundView::layoutParts(const cg::Rect& b) {
  double x = b.x(), y = b.y(), w = b.width(), h = b.height();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  cg::Rect pieFrame(x + w / 4, y + 50, w / 2, 2 * h / 3);
  if (!pPieViewChart) {
    pPieViewChart = std::make_shared<kvxPieView>(pieFrame);
    // shared_from_this needs an owning shared_ptr, so the first non-empty frame may only be set on
    // a view that was made as one.
    auto self = std::dynamic_pointer_cast<kvxTrendFundView>(shared_from_this());
    pPieViewChart->kvxDataSource = self;
    pPieViewChart->kvxDelegate = self;
    pPieViewChart->bShowInfo = true;
    pPieViewChart->fStartPieAngle = M_PI;
    pPieViewChart->fAnimationSpeed = 0.5;
    pPieViewChart->labelFont = cg::Font("HelveticaNeue", 12);
    pPieViewChart->fLabelRadius = w / 4 + 10;
    pPieViewChart->setBShowPercentage(true);
    pPieViewChart->setPieBackgroudColor(cg::Color::white(0.95, 1));
    pPieViewChart->setFPieCener(cg::Point(pieFrame.width() / 2, pieFrame.height() / 2));
    pPieViewChart->setFPieRadius(70);
    pPieViewChart->labelShadowColor = cg::Color::black();
    addSubview(pPieViewChart);
  } else {
    pPieViewChart->setFrame(pieFrame);
  }
  cg::Point c = pPieViewChart->fPieCener();
  double r = pPieViewChart->fPieRadius();
  if (!pCenterView) {
    pCenterView = std::make_shared<ui::View>(cg::Rect());
    pPieViewChart->addSubview(pCenterView);
  }
  pCenterView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  bool tall = fundViewTallPhone();
  if (tall) {
    double d = dev::facts().screenSize.width == 414 ? 28 : 18;
    pCenterView->setFrame(cg::Rect((c.x - 45) / 2 + d, (c.y - 45) / 2 + d, 100, 100));
    pCenterView->layer()->setCornerRadius(50);
  } else {
    // With the radius of 70 set above the side is 90, which is why a corner radius of 45 gives a
    // full circle. A change of the pie radius has to change the corner too.
    double s = 2 * r - 50;
    pCenterView->setFrame(cg::Rect((w / 2 - s) / 2, (2 * h / 3 - s) / 2, s, s));
    pCenterView->layer()->setCornerRadius(45);
    // Overrides the origin given by setFrame just above; of that frame only the size remains.
    pCenterView->setCenter(cg::Point(c.x - 3, c.y));
  }
  // Disc and labels are all subviews of the pie, so this frame can be used for the labels without
  // converting coordinates.
  cg::Rect disc = pCenterView->frame();
  if (!pLabelName) {
    pLabelName = fundViewLabel("今日资金", 16, kvxThemeHQBalanceColor());
    pLabelName->setFrame(cg::Rect(disc.x(), disc.y(), disc.width(), 30));
    pPieViewChart->addSubview(pLabelName);
  }
  pLabelName->setTextColor(kvxThemeHQBalanceColor());
  if (tall) {
    // Centres the 30-point label in the disc and lifts it by 6: for the 100-point disc its top
    // lies 35 - 6 = 29 below the disc's top. The second label then starts at 29 + 30 - 8 = 51.
    pLabelName->setFrame(cg::Rect(disc.x(), disc.y() + (disc.height() - 30) / 2 - 6, disc.width(), 30));
  } else {
    pLabelName->setCenter(cg::Point(c.x, c.y - 6));
  }
  if (!pLabelNameEn) {
    pLabelNameEn = fundViewLabel("Capital Flows", 12, cg::Color::lightGray());
    pLabelNameEn->setFrame(cg::Rect(disc.x(), disc.y(), disc.width(), 30));
    pPieViewChart->addSubview(pLabelNameEn);
  }
  if (tall) {
    cg::Rect t = pLabelName->frame();
    pLabelNameEn->setFrame(cg::Rect(disc.x(), t.y() + t.height() - 8, disc.width(), 30));
  } else {
    pLabelNameEn->setCenter(cg::Point(c.x, c.y + 8));
  }
  // The top is a fixed distance from y whatever the height; only the table's height follows h, for
  // example 420 / 3 - 4 = 136.
  cg::Rect table(2, y + (tall ? 265 : 242), w - 4, h / 3 - 4);
  if (!pTrendFundDataView) {
    pTrendFundDataView = std::make_shared<kvxTrendFundDataView>();
    addSubview(pTrendFundDataView);
  }
  pTrendFundDataView->setFrame(table);
}

void kvxTrendFundView::onRequestData(bool show) {
  // The base class runs only after the helper returned true, so a view without a security stops
  // here.
  if (!kvxSendFundFlowRequest(*this, show)) return;
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxTrendFundView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  kvxFundFlowAnswer lists;
  bool taken = false;
  // An answer that belongs to another view or request leaves here before any list is touched. One
  // of this view's own with another function number goes on with empty lists and so clears the old
  // categories.
  if (!kvxTakeFundFlowAnswer(*this, answer, price_, lists, &taken)) return 0;
  ayTitle = std::move(lists.titles);
  ayFundValues = std::move(lists.flows);
  // Copies pointers, so the rows are shared with ayFundValues. The minimum keeps the end iterator
  // valid when fewer than two categories came.
  ayPieValues.assign(ayFundValues.begin(), ayFundValues.begin() + std::min(ayFundValues.size(), kFundViewCategories));
  // The table shows this view's lists: an answer without categories empties it too.
  if (pTrendFundDataView) {
    pTrendFundDataView->ayTitle = ayTitle;
    pTrendFundDataView->ayData = ayPieValues;
  }
  if (!taken || ayPieValues.empty()) return 0;
  // The block runs after this method has returned, when the view may be gone; the weak pointer
  // neither prolongs the pie's life nor lets the block touch a dead one.
  std::weak_ptr<kvxPieView> pie = pPieViewChart;
  gcd::async(gcd::mainQueue(), [pie] {
    if (auto p = pie.lock()) p->reloadData();
  });
  if (auto t = pTrendFundDataView) {
    t->nRowCount = static_cast<int64_t>(ayPieValues.size());
    t->nColCount = 4;
    // From ring order to table order, inflow then outflow per row: entries 0 and 3 for the first
    // category, 1 and 2 for the second. The indexing is unchecked and relies on initdata having
    // filled ayRGB.
    t->ayColor = {ayRGB[0], ayRGB[3], ayRGB[1], ayRGB[2]};
    t->setNeedsDisplay();
  }
  return 0;
}

int64_t kvxTrendFundView::numberOfSlicesInPieView(kvxPieView*) { return 2 * static_cast<int64_t>(ayPieValues.size()); }

// Inflows run forwards and outflows backwards, so the two slices of the first category meet where
// the ring closes. With two categories, index 2 maps to row 4 - 1 - 2 = 1 and index 3 to row 0.
// kvxPieChart_textForSliceAtIndex must use the same mapping, or captions and values part ways.
double kvxTrendFundView::kvxPieView_valueForSliceAtIndex(kvxPieView*, int64_t i) {
  int64_t n = static_cast<int64_t>(ayPieValues.size());
  if (i < 0 || i >= 2 * n) return 0;
  return i < n ? kvxFundAmount(ayPieValues[i]->nsFundIn()) : kvxFundAmount(ayPieValues[2 * n - 1 - i]->nsFundOut());
}

std::optional<cg::Color> kvxTrendFundView::kvxPieView_colorForSliceAtIndex(kvxPieView*, int64_t i) {
  if (i < 0 || i >= static_cast<int64_t>(ayRGB.size())) return std::nullopt;
  return colorWithKvxRGBStr(ayRGB[i]);
}

std::optional<std::string> kvxTrendFundView::kvxPieChart_textForSliceAtIndex(kvxPieView*, int64_t i) {
  int64_t n = static_cast<int64_t>(ayPieValues.size());
  if (i < 0 || i >= 2 * n) return std::nullopt;
  return i < n ? ayPieValues[i]->nsKind() + "流入" : ayPieValues[2 * n - 1 - i]->nsKind() + "流出";
}

// --- the table -------------------------------------------------------------------------------

int64_t kvxTrendFundDataView::columnWidth(double width) const {
  // The first column is 60 wide and each column gives up one point; the rest is shared by the
  // others and cut to whole points: (364 - 60 - 4) / 3 = 100. One column or none would make the
  // divisor zero or negative, hence the early 0.
  if (nColCount <= 1) return 0;
  return static_cast<int64_t>((width - 60 - nColCount) / (nColCount - 1));
}

void kvxTrendFundDataView::drawRect(const cg::Rect& rect) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->setAlpha(1);
  ctx->setFillColor(kvxThemeBackgroundColorHQ());
  ctx->fillRect(rect);
  DrawData(*ctx, rect);
}

void kvxTrendFundDataView::DrawData(cg::Context& ctx, const cg::Rect& rect) {
  cg::Font font("HelveticaNeue", dev::facts().idiom == dev::InterfaceIdiom::Pad ? 12 : 14);
  double t = cg::sizeWithFont("测试", font).height;
  ctx.setStrokeColor(kvxThemeHQGridColor());
  ctx.setLineWidth(1);
  ctx.beginPath();
  ctx.moveToPoint(rect.x(), rect.y());
  ctx.addLineToPoint(rect.maxX(), rect.y());
  ctx.strokePath();
  double c = static_cast<double>(columnWidth(rect.width()));
  cg::Color balance = kvxThemeHQBalanceColor(), up = kvxThemeHQUpColor(), down = kvxThemeHQDownColor();
  auto text = [&](const std::string& s, const cg::Rect& r, const cg::Color& colour) {
    cg::drawText(ctx, s, r, font, colour, cg::LineBreakMode::CharWrap, cg::TextAlignment::Center);
  };
  // Centres a line of text in a 30-point row; the same offset serves the header and the data rows,
  // which follow 30 points apart.
  double y1 = (30 - t) / 2;
  for (int64_t i = 0; i < nColCount; ++i) {
    std::string title = i < static_cast<int64_t>(ayTitle.size()) ? ayTitle[i] : std::string();
    text(title, i == 0 ? cg::Rect(0, y1, 60, 28) : cg::Rect(60 + (i - 1) * c, y1, c, 28), balance);
  }
  // Draws one 10-point colour key. A colour list shorter than the rows need falls back to the
  // balance colour instead of reading past its end.
  auto key = [&](size_t at, double x, double y) {
    cg::Color colour = at < ayColor.size() ? colorWithKvxRGBStr(ayColor[at]) : balance;
    ctx.setFillColor(colour);
    ctx.setStrokeColor(colour);
    ctx.fillRect(cg::Rect(x, y, 10, 10));
    ctx.strokeRect(cg::Rect(x, y, 10, 10));
  };
  for (size_t k = 0; k < ayData.size(); ++k) {
    const auto& f = *ayData[k];
    double yk = y1 + 30 * static_cast<double>(k + 1);
    text(f.nsKind(), cg::Rect(0, yk, 60, 28), balance);
    // With c = 100 the inflow key stands at 60 and its amount at 70, the outflow key at 160 and
    // its amount at 170, and the net at 260. Amounts beside a key are 10 narrower to make room for
    // it.
    key(2 * k, 60, yk + 4);
    text(f.nsFundIn(), cg::Rect(70, yk, c - 10, 28), up);
    key(2 * k + 1, c + 60, yk + 4);
    text(f.nsFundOut(), cg::Rect(c + 70, yk, c - 10, 28), down);
    // The sign is read from the text, not from a number, so "0" and an empty net both count as up.
    bool minus = !f.nsFundJE().empty() && f.nsFundJE()[0] == '-';
    text(f.nsFundJE(), cg::Rect(2 * c + 60, yk, c, 28), minus ? down : up);
  }
}
