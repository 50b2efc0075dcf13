#include "KVXUIHQINView.h"

#include "kvxUIImagePrivate.h"
#include "kvxUIColorPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "KVXCSystermConfig.h"
#include "device/Device.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "ui/Window.h"

namespace {

bool hqinViewIsPhone() { return dev::facts().idiom != dev::InterfaceIdiom::Pad; }

cg::Color rowColor(int64_t row, int64_t gridType) {
  const bool even = row % 2 == 0;
  if (gridType != 0) return even ? kvxThemeJYReportCellColor() : kvxThemeJYReportCellColorEx();
  return even ? kvxThemeHQReportCellColor() : kvxThemeHQReportCellColorEx();
}
cg::Color lineColor(int64_t gridType) { return gridType == 1 ? kvxThemeJYGridColor() : kvxThemeHQReportSepColor(); }
cg::Color selectColor(int64_t gridType) {
  return gridType == 1 ? kvxJYTableSelectColor() : kvxThemeHQTableSelectColor();
}
cg::Color titleBackColor(int64_t gridType) {
  return gridType == 1 ? kvxThemeJYTitleBackColor() : kvxThemeHQTitleBackColor();
}

// Row backgrounds, filled and stroked, over the rows [first, last).
void drawRowBackgrounds(cg::Context& ctx, int64_t first, int64_t last, double rowH, double width, double lineW,
                        int64_t gridType) {
  ctx.setLineWidth(lineW);
  for (int64_t r = first; r < last; ++r) {
    cg::Color c = rowColor(r, gridType);
    cg::Rect rc(0, static_cast<double>(r - first) * rowH, width, rowH);
    ctx.setFillColor(c);
    ctx.setStrokeColor(c);
    ctx.fillRect(rc);
    ctx.strokeRect(rc);
  }
}

void drawHighlight(cg::Context& ctx, const cg::Rect& r, int64_t gridType) {
  if (auto img = imageKvxNamed("KVXReportContentSelect.png")) {
    ctx.drawImage(*img, cg::Rect(r.x(), r.y(), r.width(), r.height() - 1));
  } else {
    ctx.setFillColor(selectColor(gridType));
    ctx.fillRect(r);
  }
}

void drawSeparators(cg::Context& ctx, int64_t first, int64_t last, double rowH, double width, int64_t gridType) {
  ctx.setFillColor(lineColor(gridType));
  ctx.setLineWidth(0.5);
  for (int64_t k = first; k <= last; ++k)
    ctx.fillRect(cg::Rect(0, static_cast<double>(k - first) * rowH - 1, std::trunc(width), 0.5));
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool markSet(const std::string& prop, size_t pos) { return prop.size() >= pos && prop[pos - 1] == '1'; }

// Lets the scroll view hand a finger-down to the cell view by name.
[[maybe_unused]] const bool kTouchSelector =
    kvxRegisterSelector("KVXUIHQINCenterView", "doTouchShouldBegin:", [](ns::Object& self, const ns::Array& args) {
      ui::TouchSet touches;
      if (!args.empty())
        if (auto t = args[0].objectAs<ui::Touch>()) touches.push_back(t);
      static_cast<KVXUIHQINCenterView&>(self).doTouchShouldBegin(touches);
      return ns::Value();
    });

}  // namespace

// ---- centre ----

KVXUIHQINCenterView::KVXUIHQINCenterView() {
  setBackgroundColor(cg::Color::clear());
  setOpaque(false);
  cellWidth = hqinViewIsPhone() ? ui::Screen::mainScreen().bounds().size.width / 4 : 80;
  btnImage = imageKvxNamed("KVXReportSort.png");
}

int64_t KVXUIHQINCenterView::shownRowCount() const {
  if (cellHeight <= 0) return 0;
  return static_cast<int64_t>(std::ceil(bounds().size.height / cellHeight));
}

int64_t KVXUIHQINCenterView::rowAtPoint(cg::Point p) const {
  if (cellHeight <= 0) return -1;
  return static_cast<int64_t>(p.y / cellHeight) + firstRow;
}

cg::Font kvxGridCellFont(const std::string& text, const cg::Font& base, double width) {
  const double textW = cg::sizeWithFont(text, base).width;
  if (!(textW > width) || textW <= 0) return base;
  const double size = base.pointSize() * width / textW;
  cg::Font font(kvxDefaultFontName, size > 0 ? size : kvxDefaultFontSize);
  // Shrunk to the measured width exactly, the line may still break before its last
  // characters (a shareholder number lost its last digit): smaller until it is one line.
  for (int k = 0; k < 20 && font.pointSize() > 1 && cg::lineCount(text, font, width, cg::LineBreakMode::WordWrap) > 1;
       ++k)
    font = font.withSize(font.pointSize() * 0.95);
  return font;
}

void KVXUIHQINCenterView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  nDrawnCells = 0;
  if (!ctx || colCount < 1) return;
  if (cellHeight <= 0) cellHeight = 51;
  const double W = bounds().size.width;
  const int64_t last = std::min(rowCount, firstRow + shownRowCount());
  drawRowBackgrounds(*ctx, firstRow, last, cellHeight, W, 0.5, nGridType);

  const auto nRows = static_cast<int64_t>(ayGridData.size());
  if (curIndexRow >= 0 && curIndexRow < nRows && curIndexRow >= firstRow && curIndexRow < last) {
    double width = std::trunc(std::max(static_cast<double>(colCount) * cellWidth, W));
    drawHighlight(*ctx, cg::Rect(0, static_cast<double>(curIndexRow - firstRow) * cellHeight, width, cellHeight),
                  nGridType);
  }
  if (bGridLines) drawSeparators(*ctx, firstRow, last, cellHeight, static_cast<double>(colCount) * cellWidth, nGridType);

  const cg::Font base = pDrawFont.value_or(kvxThemeReportContentFont(false));
  const double pad = std::max(0.0, (cellHeight - base.lineHeight()) / 2);
  const int64_t drawnRows = std::min(nRows, last);
  for (int64_t r = firstRow; r < drawnRows; ++r) {
    const KVXGridRow& row = ayGridData[static_cast<size_t>(r)];
    const double rowY = static_cast<double>(r - firstRow) * cellHeight;
    for (int64_t c = 0; c < colCount && c < static_cast<int64_t>(row.size()); ++c) {
      const double x = static_cast<double>(c) * cellWidth;
      if (haveButton && btnImage && c == 2) {
        const bool lit = r == curIndexRow || (curIndexRow >= drawnRows && r == 0);
        ctx->drawImage(*btnImage, cg::Rect(x, rowY, cellWidth, cellHeight),
                       lit ? cg::BlendMode::HardLight : cg::BlendMode::Normal, 1);
      }
      const KVXGridDataPtr& cell = row[static_cast<size_t>(c)];
      if (!cell) continue;
      std::string text = cell->text();
      auto align = cg::TextAlignment::Right;
      if (c == 0 && bFirstColLeft) {
        text = " " + text;
        align = cg::TextAlignment::Left;
      }
      // A right-aligned text keeps a gap from the column before: shrunk to fit, it would
      // otherwise start where the neighbour's right-aligned text ends.
      const double lead = align == cg::TextAlignment::Right ? std::min(6.0, cellWidth / 8) : 0;
      cg::Rect box(x + lead, rowY + pad, std::max(0.0, cellWidth - 2 - lead), cellHeight - 2 * pad);
      const cg::Font font = kvxGridCellFont(text, base, box.width());
      if (font.pointSize() < base.pointSize())
        box.origin.y += (box.height() - box.height() * font.pointSize() / base.pointSize()) / 2;
      cg::drawText(*ctx, text, box, font, cell->textColor(), cg::LineBreakMode::WordWrap, align);
      ++nDrawnCells;
    }
  }
}

void KVXUIHQINCenterView::doTouchShouldBegin(const ui::TouchSet& touches) {
  if (cellHeight <= 0 || touches.empty()) return;
  curIndexRow = rowAtPoint(touches.front()->locationInView(this));
  setNeedsDisplay();
  if (delegate) delegate->kvxGridView_shouldSelectRowAtIndex(nullptr, curIndexRow);
}

void KVXUIHQINCenterView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty() || cellHeight <= 0) return;
  const auto& t = touches.front();
  cg::Point p = t->locationInView(this);
  p.y += static_cast<double>(firstRow) * cellHeight;  // list coordinates survive a window move
  const int64_t row = static_cast<int64_t>(p.y / cellHeight);
  if (row >= 0 && row < static_cast<int64_t>(ayGridData.size()))
    doSelectAtRow(row, t->tapCount >= 2 && std::fabs(p.y - preClickPoint_.y) < 5);
  preClickPoint_ = p;
}

void KVXUIHQINCenterView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
  if (nGridType == 1 || !hqinViewIsPhone()) return;
  curIndexRow = -1;
  setNeedsDisplay();
  if (delegate) delegate->kvxGridView_shouldSelectRowAtIndex(nullptr, curIndexRow);
}

void KVXUIHQINCenterView::doSelectAtRow(int64_t row, bool doubleTap) {
  preIndexRow_ = curIndexRow;
  curIndexRow = row;
  if (delegate) delegate->kvxGridView_didSelectRowAtIndex(nullptr, row, doubleTap ? 2 : 1, nullptr);
  if (hqinViewIsPhone() && nGridType == 0) curIndexRow = -1;
  if (curIndexRow != preIndexRow_) {
    setNeedsDisplay();
    if (delegate) delegate->kvxGridView_shouldSelectRowAtIndex(nullptr, curIndexRow);
  }
}

void KVXUIHQINCenterView::doSelectAtRow(int64_t row) {
  if (row == curIndexRow) return;
  curIndexRow = row;
  setNeedsDisplay();
}

// ---- left ----

KVXUIHQINLeftView::KVXUIHQINLeftView() { setOpaque(false); }

void KVXUIHQINLeftView::setFrame(const cg::Rect& f) {
  View::setFrame(f);
  if (colCount_ < 1) colCount_ = 1;
  cellWidth_ = f.size.width / static_cast<double>(colCount_);
}

void KVXUIHQINLeftView::setColCount(int64_t n) {
  colCount_ = n < 1 ? 1 : n;
  cellWidth_ = bounds().size.width / static_cast<double>(colCount_);
}

void KVXUIHQINLeftView::setHaveCode(bool b) {
  haveCode_ = b;
  reload();
}

void KVXUIHQINLeftView::reload() {
  setNeedsLayout();
  setNeedsDisplay();
}

int64_t KVXUIHQINLeftView::shownRowCount() const {
  if (cellHeight <= 0) return 0;
  return static_cast<int64_t>(std::ceil(bounds().size.height / cellHeight));
}

int64_t KVXUIHQINLeftView::rowAtPoint(cg::Point p) const {
  if (cellHeight <= 0) return -1;
  return static_cast<int64_t>(p.y / cellHeight) + firstRow;
}

template <class T>
T* KVXUIHQINLeftView::slotView(int64_t tag, const cg::Rect& frame) {
  for (const auto& v : ayUILabs_)
    if (v->tag() == tag)
      if (auto* t = dynamic_cast<T*>(v.get())) {
        t->setFrame(frame);
        return t;
      }
  auto v = std::make_shared<T>(frame);
  v->setTag(tag);
  if constexpr (std::is_same_v<T, ui::Label>) {
    v->setBackgroundColor(cg::Color::clear());
    v->setTextColor(cg::Color::white());
    v->setAdjustsFontSizeToFitWidth(true);
    v->baselineAdjustment = ui::BaselineAdjustment::AlignCenters;
  }
  ayUILabs_.push_back(v);
  addSubview(v);
  return v.get();
}

void KVXUIHQINLeftView::layoutSubviews() {
  CreateTextView();
  DrawGridData();
}

void KVXUIHQINLeftView::CreateTextView() {
  for (const auto& v : ayUILabs_) {
    v->setHidden(true);
    if (auto* l = dynamic_cast<ui::Label*>(v.get())) l->setText("");
  }
  const cg::Font nameFont = kvxThemeHQLeftFont(false);
  const cg::Font codeFont = kvxThemeReportCodeFont();
  const double nameH = nameFont.lineHeight(), codeH = codeFont.lineHeight();
  const int64_t stride = colCount_ + 2;
  const int64_t last = std::min(rowCount, firstRow + shownRowCount());
  for (int64_t r = firstRow; r < last; ++r) {
    const int64_t slot = r - firstRow;
    const double y = static_cast<double>(slot) * cellHeight;
    const int64_t base = kTagBase + slot * stride;
    if (haveIndex_) {
      auto* pos = slotView<ui::Label>(base, cg::Rect(0, y, 17, cellHeight));
      pos->setTextAlignment(cg::TextAlignment::Left);
      pos->setFont(nameFont);
    }
    const double x0 = haveIndex_ ? 19 : 4;
    const double w0 = cellWidth_ - (haveIndex_ ? 17 : 2) - 2;
    // The name over its code is centred as a pair; a name alone (no code column, as in
    // the trade lists) is centred by itself, level with the row's other cells.
    const double p = std::trunc((cellHeight - nameH - (haveCode_ ? codeH : 0)) / 2);
    auto* name = slotView<ui::Label>(base + 2, cg::Rect(x0, y + p, w0, nameH));
    name->setTextAlignment(cg::TextAlignment::Left);
    name->setFont(nameFont);
    auto* code = slotView<ui::Label>(base + 1, cg::Rect(x0, y + p + nameH, w0, codeH));
    code->setTextAlignment(cg::TextAlignment::Left);
    code->setFont(codeFont);
    for (int64_t m = 1; m <= 4; ++m) slotView<ui::ImageView>(base + m * 1000 + 1, cg::Rect(0, y, 12, 9));
    for (int64_t c = 1; c < colCount_; ++c) {
      auto* l = slotView<ui::Label>(base + 2 + c, cg::Rect(static_cast<double>(c) * cellWidth_, y, cellWidth_, cellHeight));
      l->setTextAlignment(cg::TextAlignment::Center);
      l->setFont(nameFont);
    }
  }
}

void KVXUIHQINLeftView::DrawGridData() {
  const int64_t stride = colCount_ + 2;
  const int64_t last = std::min({rowCount, static_cast<int64_t>(ayFixGridData.size()), firstRow + shownRowCount()});
  auto find = [&](int64_t tag) -> ui::View* {
    for (const auto& v : ayUILabs_)
      if (v->tag() == tag) return v.get();
    return nullptr;
  };
  bool marks = false;
  if (haveCode_)
    if (auto* cfg = KVXCSystermConfig::currentShareClass() ? KVXCSystermConfig::currentShareClass()->pDict() : nullptr)
      if (const ns::Value* v = cfg->find("MarketIcon")) marks = v->boolValue();
  for (int64_t r = firstRow; r < last; ++r) {
    const KVXGridRow& row = ayFixGridData[static_cast<size_t>(r)];
    if (row.empty()) continue;
    const int64_t slot = r - firstRow;
    const int64_t base = kTagBase + slot * stride;
    if (haveIndex_)
      if (auto* pos = dynamic_cast<ui::Label*>(find(base))) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%3lld", static_cast<long long>(r + indexStarPos));
        pos->setText(buf);
        pos->setHidden(false);
      }
    if (haveCode_)
      if (auto* code = dynamic_cast<ui::Label*>(find(base + 1))) {
        code->setText(row[0] ? row[0]->text() : "");
        code->setTextColor(row[0] ? row[0]->textColor() : kvxThemeHQFixTextColor());
        code->setHidden(false);
        if (marks) placeMarks(r, slot, code);
      }
    for (int64_t c = 0; c < colCount_; ++c) {
      const size_t idx = static_cast<size_t>(haveCode_ ? c + 1 : c);
      if (idx >= row.size() || !row[idx]) continue;
      auto* l = dynamic_cast<ui::Label*>(find(c == 0 ? base + 2 : base + 2 + c));
      if (!l) continue;
      l->setText(row[idx]->text());
      l->setTextColor(row[idx]->textColor());
      l->setHidden(false);
    }
  }
}

void KVXUIHQINLeftView::placeMarks(int64_t row, int64_t slot, ui::Label* code) {
  const std::string prop = row < static_cast<int64_t>(ayStockProp.size()) ? ayStockProp[static_cast<size_t>(row)] : "";
  const int64_t base = kTagBase + slot * (colCount_ + 2);
  auto mark = [&](int64_t m) {
    for (const auto& v : ayUILabs_)
      if (v->tag() == base + m * 1000 + 1) return static_cast<ui::ImageView*>(v.get());
    return static_cast<ui::ImageView*>(nullptr);
  };
  const double X = code->frame().x() + cg::sizeWithFont(code->text(), code->font()).width + 4;
  const double mid = code->frame().midY();
  auto place = [&](ui::ImageView* v, double x, double w, double h, const char* image) {
    if (!v) return;
    v->setFrame(cg::Rect(x, mid - h / 2, w, h));
    if (image) v->setImage(imageKvxNamed(image));
    v->setHidden(image == nullptr);
  };
  const char* first = nullptr;
  double w = 14;
  if (markSet(prop, 4)) {
    first = "KVXRZRQIcon@2x.png";
  } else if (markSet(prop, 6)) {
    first = "KVXFXJSIcon@2x.png";
  } else if (markSet(prop, 7)) {
    first = "KVXTSZLIcon@2x.png";
  } else if (prop.size() >= 10) {
    switch (prop[9]) {
      case 'B': first = "kvxSBLW.png"; break;
      case 'O': first = "kvxSBXQ.png"; break;
      case 'P': first = "kvxSBXZ.png"; break;
      case 'T': first = "kvxSBGP.png"; break;
      default: break;
    }
    if (first) w = 25;
  }
  place(mark(1), X, w, 14, first);
  place(mark(2), X + (first ? w + 2 : 0), 14, 14, nullptr);
  const auto px = dev::screenPixelSize();
  const auto pt = ui::Screen::mainScreen().bounds().size;
  const double u = (pt.width == 320 && pt.height == 480) || (px.width == 640 && px.height == 1136) ? 12 : 14;
  const double a = first ? w : 0;
  const char* third = markSet(prop, 14) ? "KVXTongIcon@2x.png" : markSet(prop, 8) ? "KVXHGTIcon@2x.png" : nullptr;
  place(mark(3), X + a + 2, u, u, third);
  if (!markSet(prop, 14))
    place(mark(4), X + a + 2 + (third ? u + 2 : 0), u, u, markSet(prop, 9) ? "KVXSGTIcon@2x.png" : nullptr);
  else
    place(mark(4), X, u, u, nullptr);
}

void KVXUIHQINLeftView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  if (cellHeight <= 0) cellHeight = 51;
  const double W = bounds().size.width;
  const int64_t last = std::min(rowCount, firstRow + shownRowCount());
  drawRowBackgrounds(*ctx, firstRow, last, cellHeight, W, 1, nGridType);
  if (curIndexRow >= 0 && curIndexRow < static_cast<int64_t>(ayFixGridData.size()) && curIndexRow >= firstRow &&
      curIndexRow < last) {
    ctx->setLineWidth(1);
    drawHighlight(*ctx, cg::Rect(0, static_cast<double>(curIndexRow - firstRow) * cellHeight, W, cellHeight), nGridType);
  }
  if (auto c = inScrollView.lock(); c && c->curIndexRow != curIndexRow && curIndexRow >= 0) c->curIndexRow = curIndexRow;
  if (bGridLines) drawSeparators(*ctx, firstRow, last, cellHeight, W, nGridType);
}

void KVXUIHQINLeftView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  const int64_t row = rowAtPoint(touches.front()->locationInView(this));
  if (row < 0 || row >= static_cast<int64_t>(ayFixGridData.size())) return;
  curIndexRow = row;
  if (auto c = inScrollView.lock()) c->doSelectAtRow(row);
  setNeedsDisplay();
}

void KVXUIHQINLeftView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  const int64_t row = rowAtPoint(touches.front()->locationInView(this));
  if (row < 0 || row >= static_cast<int64_t>(ayFixGridData.size())) return;
  doSelectAtRow(row, touches.front()->tapCount > 1);
}

void KVXUIHQINLeftView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
  if (nGridType == 1) return;
  // A drag that began here only clears the highlight: it is no tap to report.
  if (auto c = inScrollView.lock()) c->doSelectAtRow(-1);
  if (hqinViewIsPhone()) curIndexRow = -1;
  setNeedsDisplay();
}

void KVXUIHQINLeftView::doSelectAtRow(int64_t row, bool doubleTap) {
  preIndexRow_ = curIndexRow;
  curIndexRow = row;
  if (auto c = inScrollView.lock()) c->doSelectAtRow(row, doubleTap);
  if (hqinViewIsPhone() && nGridType == 0) curIndexRow = -1;
  setNeedsDisplay();
}

void KVXUIHQINLeftView::doSelectAtRow(int64_t row) {
  if (row == curIndexRow) return;
  curIndexRow = row;
  setNeedsDisplay();
}

// ---- top ----

KVXUIHQINTopView::KVXUIHQINTopView() { setOpaque(false); }

void KVXUIHQINTopView::reload() {
  setNeedsLayout();
  setNeedsDisplay();
}

void KVXUIHQINTopView::layoutSubviews() {
  CreateTextView();
  DrawString();
}

void KVXUIHQINTopView::CreateTextView() {
  for (const auto& l : ayUILabs_) {
    l->setHidden(true);
    l->setText("");
  }
  if (colCount < 1) return;
  const double H = bounds().size.height;
  const double titleH = H - cellHeight * static_cast<double>(rowCount);
  const cg::Font font = pDrawFont.value_or(kvxThemeReportTitleFont());
  for (int64_t r = 0; r <= rowCount; ++r) {
    const double y = r == 0 ? 0 : titleH + static_cast<double>(r - 1) * cellHeight;
    const double h = r == 0 ? titleH : (r == rowCount ? cellHeight - 2 : cellHeight);
    for (int64_t c = 0; c < colCount; ++c) {
      const int64_t tag = kTagBase + c + r * colCount;
      cg::Rect frame(static_cast<double>(c) * cellWidth, y, cellWidth - 5, h);
      ui::Label* label = nullptr;
      for (const auto& l : ayUILabs_)
        if (l->tag() == tag) label = l.get();
      if (!label) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setTag(tag);
        l->setBackgroundColor(cg::Color::clear());
        l->setTextColor(cg::Color::white());
        l->setTextAlignment(cg::TextAlignment::Center);
        l->setClipsToBounds(true);
        l->setAdjustsFontSizeToFitWidth(true);
        ayUILabs_.push_back(l);
        addSubview(l);
        label = l.get();
      }
      label->setFrame(frame);
      label->setFont(font);
    }
  }
}

void KVXUIHQINTopView::DrawString() {
  if (ayTitle.empty() || colCount < 1) return;
  auto labelAt = [&](int64_t r, int64_t c) -> ui::Label* {
    const int64_t tag = kTagBase + c + r * colCount;
    for (const auto& l : ayUILabs_)
      if (l->tag() == tag) return l.get();
    return nullptr;
  };
  const bool phone = dev::facts().idiom != dev::InterfaceIdiom::Pad;
  const cg::Color titleColor = nGridType == 1 ? kvxThemeTextColorLabel() : kvxThemeHQFixTextColor();
  std::string icon;
  if (auto cfg = KVXCSystermConfig::currentShareClass()) icon = cfg->nsOrderIconString();
  const KVXGridRow& titles = ayTitle[0];
  for (int64_t c = 0; c < colCount && c < static_cast<int64_t>(titles.size()); ++c) {
    ui::Label* label = labelAt(0, c);
    auto title = std::dynamic_pointer_cast<KVXGridDataTitle>(titles[static_cast<size_t>(c)]);
    if (!label || !titles[static_cast<size_t>(c)]) continue;
    const std::string& text = titles[static_cast<size_t>(c)]->text();
    const bool leftFirst = c == 0 && bLeftTop && phone;
    label->setText(text + "    ");
    label->setTextAlignment(leftFirst ? cg::TextAlignment::Left : cg::TextAlignment::Right);
    label->setTextColor(titleColor);
    label->setHidden(false);
    double markX = label->frame().size.width - 5;
    if (c == 0 && bLeftTop) {
      cg::Rect f = label->frame();
      label->setFrame(cg::Rect(f.x() + 3, f.y(), f.width() - 3, f.height()));
      markX = cg::sizeWithFont(text, label->font()).width - 3;
    }
    ui::Label* mark = nullptr;
    for (const auto& sv : label->subviews())
      if (sv->tag() == kMarkTagBase + c) mark = dynamic_cast<ui::Label*>(sv.get());
    if (!mark) {
      auto m = std::make_shared<ui::Label>();
      m->setTag(kMarkTagBase + c);
      m->setBackgroundColor(cg::Color::clear());
      m->setTextColor(colorWithKvxRGBStr("68,68,68"));
      m->setFont(label->font());
      label->addSubview(m);
      mark = m.get();
    }
    mark->setFrame(cg::Rect(markX, 0, 12, label->frame().size.height));
    if (!title || !title->enabled()) {
      mark->setText("");
      mark->setHidden(true);
    } else if (endsWith(text, "↓") || endsWith(text, "↑")) {
      mark->setHidden(true);
    } else {
      mark->setText(icon);
      mark->setHidden(false);
    }
  }
  if (rowCount >= static_cast<int64_t>(ayTitle.size())) return;
  for (int64_t r = 1; r <= rowCount; ++r) {
    const KVXGridRow& row = ayTitle[static_cast<size_t>(r)];
    for (int64_t c = 0; c < colCount && c < static_cast<int64_t>(row.size()); ++c) {
      size_t idx = static_cast<size_t>(c);
      if (haveCode && idx + 1 < row.size()) idx += 1;
      ui::Label* label = labelAt(r, c);
      if (!label || !row[idx]) continue;
      label->setText(row[idx]->text());
      label->setTextAlignment(c == 0 && bLeftTop ? cg::TextAlignment::Left : cg::TextAlignment::Right);
      label->setTextColor(row[idx]->textColor());
      label->setHidden(false);
    }
  }
}

void KVXUIHQINTopView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  const double W = bounds().size.width, H = bounds().size.height;
  const double band = H / static_cast<double>(rowCount + 1);
  ctx->setLineWidth(1);
  ctx->setFillColor(titleBackColor(nGridType));
  ctx->setStrokeColor(titleBackColor(nGridType));
  ctx->fillRect(cg::Rect(0, 0, W, band));
  ctx->strokeRect(cg::Rect(0, 0, W, band));
  ctx->setFillColor(cg::Color::black());
  for (int64_t r = 1; r <= rowCount; ++r) ctx->fillRect(cg::Rect(0, band * static_cast<double>(r), W, band));
  if (bGridLines || ns::Value(nsBlackBg).intValue() != 0) {
    ctx->setLineWidth(0.05);
    ctx->setFillColor(lineColor(nGridType));
    ctx->fillRect(cg::Rect(0, std::trunc(H - 1), std::trunc(W), 0.5));
  }
}

void KVXUIHQINTopView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  cg::Point p = touches.front()->locationInView(this);
  const double y = p.y + cellHeight * static_cast<double>(rowCount) - bounds().size.height;
  if (y > 0 && cellHeight > 0 && rowCount >= 1) {
    if (delegate) delegate->kvxGridView_didSelectRowAtIndex(nullptr, static_cast<int64_t>(y / cellHeight), 3, nullptr);
    return;
  }
  if (cellWidth > 0) clickedAt(static_cast<int64_t>(p.x / cellWidth));
}

void KVXUIHQINTopView::clickedAt(int64_t column) {
  if (ayTitle.empty() || column < 0 || column >= static_cast<int64_t>(ayTitle[0].size())) return;
  auto title = std::dynamic_pointer_cast<KVXGridDataTitle>(ayTitle[0][static_cast<size_t>(column)]);
  if (title && title->enabled() && delegate) delegate->kvxGridView_didClickTitle(nullptr, column, title);
}
