/*
 * Turns a row of titles and a row of values into stored texts and colours, then paints them in one
 * of two layouts chosen by kvxBlockType. An update resets the fields, fills those whose title it
 * recognises and asks for a redraw. Drawing and taps read only these stored fields, so they show
 * and hand out the state of the last update.
 */
#include "kvxBlockIndexInfo.h"

#include <cmath>
#include <string_view>

#include "KVXGridData.h"
#include "graphics/Context.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"

namespace {

// Gives null when the row is no array, is too short or holds another class of object, so callers
// must test it. The pointer is borrowed from the row and is valid only while the row keeps the
// cell.
const KVXGridData* blockInfoCell(const ns::Value& row, size_t i) {
  if (!row.isArray() || i >= row.array().size()) return nullptr;
  return dynamic_cast<const KVXGridData*>(row.array()[i].object().get());
}

bool blockInfoStarts(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void blockInfoText(cg::Context& ctx, const std::string& text, const cg::Rect& r, const cg::Font& font, const cg::Color& c) {
  cg::drawText(ctx, text, r, font, c, cg::LineBreakMode::WordWrap, cg::TextAlignment::Center);
}

}  // namespace

kvxBlockIndexInfo::kvxBlockIndexInfo(const cg::Rect& frame) : kvxPriceView(frame) {}

kvxBlockIndexInfo::~kvxBlockIndexInfo() = default;

void kvxBlockIndexInfo::initdata() {
  kvxPriceView::initdata();
  intdata();
}

// nStockType is left alone here, so a rejected update keeps the earlier kind.
void kvxBlockIndexInfo::intdata() {
  for (auto* s : {&nsNewPrice, &nsRatio, &nsRange, &nsChangeValue, &nsOpenPrice, &nsMaxPrice, &nsMinPrice,
                  &nsClosePrice, &nsStockCode, &nsUpStocks, &nsDownStocks, &nsDrawStocks, &nsFundflowTitle,
                  &nsFundflowValue})
    *s = "--";
  nsStockName.clear();
  cg::Color balance = kvxThemeHQBalanceColor();
  clNewPriceColor = clOpenColor = clMaxColor = clMinColor = clFundValue = balance;
}

void kvxBlockIndexInfo::kvxBlockIndexInfo_updateInfo(ui::View*, const ns::Array& info) {
  hasArrayValue = true;
  pArrayValue.clear();
  intdata();
  // More than two items are needed because the kind is read from info[2]. Equal lengths let one
  // index pair a title with its value.
  bool usable = info.size() > 2 && info[0].isArray() && info[1].isArray() && !info[0].array().empty() &&
                info[0].array().size() == info[1].array().size();
  if (usable) {
    size_t n = info[0].array().size();
    for (size_t i = 0; i < n; ++i) {
      const KVXGridData* title = blockInfoCell(info[0], i);
      const KVXGridData* cell = blockInfoCell(info[1], i);
      // A column without a title is skipped whole, even as the last one, where the code would be
      // taken.
      if (!title || title->text().empty()) continue;
      const std::string& t = title->text();
      std::string text = cell ? cell->text() : std::string();
      // An empty cell leaves the "--" of the reset standing, while its colour is still taken over.
      auto take = [&](std::string& into) {
        if (!text.empty()) into = text;
      };
      auto colour = [&](cg::Color& into) {
        if (cell) into = cell->textColor();
      };
      // The first matching prefix wins. "涨跌幅" starts with "涨跌" and so fills nsRatio with the
      // change; only a title starting with "幅度" fills nsRange.
      if (blockInfoStarts(t, "最新")) {
        take(nsNewPrice);
        colour(clNewPriceColor);
      } else if (blockInfoStarts(t, "涨跌")) {
        take(nsRatio);
      } else if (blockInfoStarts(t, "幅度")) {
        take(nsRange);
      } else if (blockInfoStarts(t, "换手")) {
        take(nsChangeValue);
      } else if (blockInfoStarts(t, "开盘")) {
        take(nsOpenPrice);
        colour(clOpenColor);
      } else if (blockInfoStarts(t, "最高")) {
        take(nsMaxPrice);
        colour(clMaxColor);
      } else if (blockInfoStarts(t, "最低")) {
        take(nsMinPrice);
        colour(clMinColor);
      } else if (blockInfoStarts(t, "昨收")) {
        take(nsClosePrice);
      } else if (blockInfoStarts(t, "名称")) {
        if (!text.empty()) nsStockName = GetStringAfterSeperator(text, ".");
      } else if (blockInfoStarts(t, "净流入") || blockInfoStarts(t, "增仓")) {
        // The whole title is kept, so a unit in it, as in "净流入(万)", is shown too.
        nsFundflowTitle = t;
        take(nsFundflowValue);
        colour(clFundValue);
      }
      // The code is found by position, not by title: the last column holds it, whatever the chain
      // above did with that column.
      if (i == n - 1) take(nsStockCode);
    }
    nStockType = ns::textIntValue(info[2].stringValue());
    // Counts that are not in the array keep their "--"; one that is there replaces it even when
    // its text is empty.
    if (info.size() > 3) nsUpStocks = info[3].stringValue();
    if (info.size() > 4) nsDownStocks = info[4].stringValue();
    if (info.size() > 5) nsDrawStocks = info[5].stringValue();
  }
  setNeedsDisplay();
}

void kvxBlockIndexInfo::drawRect(const cg::Rect& rect) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->setFillColor(kvxThemeBackgroundColorHQ());
  ctx->fillRect(rect);
  if (kvxBlockType == 6) drawFundflows(*ctx, rect);
  else drawDataNormal(*ctx, rect);
}

namespace {

// The left part both layouts share: price over change and ratio.
void blockInfoDrawPrice(cg::Context& ctx, const kvxBlockIndexInfo& v, double H, double L, const cg::Font& big,
                        const cg::Font& small) {
  // Placed from the view's origin, not from the drawn rectangle. With a frame 320 by 90, H is 70
  // and L is 120: the price takes the top 46.67 points, the change line runs from 56.67 to 80, and
  // both are 130 wide.
  blockInfoText(ctx, v.nsNewPrice, cg::Rect(0, 0, L + 10, 2 * H / 3), big, v.clNewPriceColor);
  blockInfoText(ctx, v.nsRatio + "    " + v.nsRange, cg::Rect(0, 2 * H / 3 + 10, L + 10, H / 3), small,
                v.clNewPriceColor);
}

// Two strokes because each line can have its own colour. With L = 120 they stand at x 125 and 126.
void blockInfoLines(cg::Context& ctx, double L, double height, const cg::Color& first, const cg::Color& second) {
  ctx.setLineWidth(1);
  ctx.setStrokeColor(first);
  ctx.beginPath();
  ctx.moveToPoint(L + 5, 0);
  ctx.addLineToPoint(L + 5, height);
  ctx.strokePath();
  ctx.setStrokeColor(second);
  ctx.beginPath();
  ctx.moveToPoint(L + 6, 0);
  ctx.addLineToPoint(L + 6, height);
  ctx.strokePath();
}

}  // namespace

void kvxBlockIndexInfo::drawDataNormal(cg::Context& ctx, const cg::Rect& rect) {
  double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
  double H = h - 20, L = 0.4 * (w - 20);
  cg::Font big("HelveticaNeue-Bold", 30), small("HelveticaNeue", 13);
  double lh = small.lineHeight();
  blockInfoDrawPrice(ctx, *this, H, L, big, small);
  blockInfoLines(ctx, L, bounds().size.height, kvxThemeHQGridColor(), kvxThemeHQGridColor());

  double x1 = x + 10 + L + 10, y1 = y + 10;
  // The width left for one value once both columns have their 15 point caption box, cut to a whole
  // number. For w = 320: 180 - 30 = 150, halved to 75. The columns then start at x 140 and 230,
  // and the second ends at 320.
  double u = static_cast<double>((static_cast<int64_t>(0.6 * (w - 20)) - 30) / 2);
  cg::Color balance = kvxThemeHQBalanceColor();
  struct Field {
    const char* caption;
    // Refers to the header's own string, so a Field must not outlive this call.
    const std::string& value;
    cg::Color colour;
    double fx, fy;
  };
  const Field fields[] = {
      {"换", nsChangeValue, balance, x1, y1},
      {"开", nsOpenPrice, clOpenColor, x1, y1 + H / 2},
      {"高", nsMaxPrice, clMaxColor, x1 + 15 + u, y1},
      {"低", nsMinPrice, clMinColor, x1 + 15 + u, y1 + H / 2},
  };
  for (const auto& f : fields) {
    cg::Rect box(f.fx, f.fy, 15, lh);
    ctx.setFillColor(kvxThemeHQGridColor());
    ctx.fillRect(box);
    blockInfoText(ctx, f.caption, box, small, balance);
    blockInfoText(ctx, f.value, cg::Rect(f.fx + 15, f.fy, u, H / 2), small, f.colour);
  }
}

void kvxBlockIndexInfo::drawFundflows(cg::Context& ctx, const cg::Rect& rect) {
  double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
  double H = h - 20, L = 0.4 * (w - 20);
  cg::Font big("HelveticaNeue-Bold", 30), small("HelveticaNeue", 13);
  double lh = small.lineHeight();
  blockInfoDrawPrice(ctx, *this, H, L, big, small);
  blockInfoLines(ctx, L, bounds().size.height, colorWithKvxRGBStr("31,31,31"), colorWithKvxRGBStr("38,38,38"));

  // For w = 320 this is 180: the title box takes a third, from x 140 to 200, and the figure the
  // other 120 points.
  double v = std::floor(0.6 * (w - 20));
  double bx = x + 10 + L + 10;
  cg::Rect box(bx, y + 10 + (H - lh) / 2, v / 3, lh);
  ctx.setFillColor(colorWithKvxRGBStr("48,48,48"));
  ctx.fillRect(box);
  blockInfoText(ctx, nsFundflowTitle, cg::Rect(bx, box.origin.y, v / 3, H), small, cg::Color::white());
  blockInfoText(ctx, nsFundflowValue, cg::Rect(bx + v / 3, y + 10, 2 * v / 3, H), big, clFundValue);
}

void kvxBlockIndexInfo::touchesEnded(const ui::TouchSet&, const ui::Event&) {
  auto host = kvxdelegate();
  if (!host) return;
  // A new object for each tap, so a later update of the header does not change what the host was
  // given.
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(nsStockCode);
  stock->setStockName(nsStockName);
  stock->setStockType(nStockType);
  host->kvxhqView_setStockCode(nullptr, stock);
}
