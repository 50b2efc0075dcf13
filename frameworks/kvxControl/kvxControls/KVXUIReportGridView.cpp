/*
 * Splits one page of rows and titles over four areas (corner, header, frozen left column,
 * scrolling cells) and keeps them in step. initdata() makes the area views, CreatePageData() cuts
 * the rows up, hands each area its share and resizes the content, and placeVisibleRows() then
 * frames only the rows on screen. Scrolling comes back through areasDidScroll(), and taps come
 * back through the delegate methods, which turn an area's row into a list row before telling the
 * owner. curIndexRow_ and ayData_ are the shared state behind selection and the previous/next
 * walk; curIndexRow_ counts every loaded row, frozen ones included, and is -1 when nothing is
 * selected.
 */
#include "KVXUIReportGridView.h"

#include <algorithm>
#include <cmath>

#include "device/Device.h"
#include "ui/Window.h"

namespace {

// Every idiom other than Pad counts as a phone here.
bool reportGridIsPhone() { return dev::facts().idiom != dev::InterfaceIdiom::Pad; }

}  // namespace

// initdata() is virtual and builds subviews, so it runs as a second step on the finished object;
// the constructor alone leaves the four areas null.
std::shared_ptr<KVXUIReportGridView> KVXUIReportGridView::initWithFrame(const cg::Rect& frame) {
  auto v = std::make_shared<KVXUIReportGridView>(frame);
  v->initdata();
  return v;
}

// The base goes first because createAreaViews() dereferences topleftview, topview, centerview and
// leftview.
void KVXUIReportGridView::initdata() {
  KVXUIBaseGridView::initdata();
  setBackgroundColor(cg::Color::clear());
  // List position of the first loaded row, counted from 1.
  indexStarPos = 1;
  curIndexRow_ = preIndexRow_ = -1;
  // Anything not above zero leaves the column count to setShowColNum().
  nMaxColNum = -1;
  createAreaViews();
}

// The wider of the content and the viewport, so that header and cells still fill the area when
// there are few columns: content of 240 in a viewport of 296 gives 296.
double KVXUIReportGridView::contentWidth() const {
  return std::max(szCenterViewSize_.width, centerview ? centerview->frame().size.width : 0.0);
}

// Can be called again at no cost: each view is made only if it is still null. initdata() makes
// them and every layout pass comes through here too.
void KVXUIReportGridView::createAreaViews() {
  const double W = contentWidth();
  if (!inLeftTopView_) {
    inLeftTopView_ = std::make_shared<KVXUIHQINTopView>();
    inLeftTopView_->setBackgroundColor(cg::Color::clear());
    inLeftTopView_->bLeftTop = true;
    inLeftTopView_->delegate = this;
    inLeftTopView_->setFrame(topleftview->bounds());
    topleftview->addSubview(inLeftTopView_);
  }
  if (!inTopView_) {
    inTopView_ = std::make_shared<KVXUIHQINTopView>();
    inTopView_->setBackgroundColor(cg::Color::clear());
    inTopView_->delegate = this;
    inTopView_->setFrame(cg::Rect(0, 0, W, nTopViewHeight));
    topview->addSubview(inTopView_);
  }
  if (!inCenterView_) {
    inCenterView_ = std::make_shared<KVXUIHQINCenterView>();
    inCenterView_->setBackgroundColor(cg::Color::clear());
    inCenterView_->delegate = this;
    inCenterView_->rowCount = rowCount;
    centerview->addSubview(inCenterView_);
  }
  if (!inLeftView_) {
    inLeftView_ = std::make_shared<KVXUIHQINLeftView>();
    inLeftView_->setBackgroundColor(cg::Color::clear());
    inLeftView_->rowCount = rowCount;
    // The left view gets the cell view instead of a delegate, so the cell view has to be created
    // before it.
    inLeftView_->inScrollView = inCenterView_;
    leftview->addSubview(inLeftView_);
  }
  // Forced, because the two body views have no frame for their rows yet.
  placeVisibleRows(true);
}

// The body views are only as tall as the rows on screen and are moved along the content. With
// 51-point rows, a viewport of 429 and an offset of 510, first is 10 and count is ceil(8.41) + 1 =
// 10, so the views sit at y 510 and are 510 high.
void KVXUIReportGridView::placeVisibleRows(bool force) {
  if (!centerview || !inCenterView_ || !inLeftView_) return;
  // The fallback keeps the divisions below defined while no row height is set.
  const double rowH = nDefaultCellHeight_ > 0 ? nDefaultCellHeight_ : 51;
  const double visibleH = centerview->frame().size.height;
  const double contentH = szCenterViewSize_.height;
  // An offset above the top would give a negative row; it is held at row 0.
  const auto first = std::max<int64_t>(0, static_cast<int64_t>(centerview->contentOffset().y / rowH));
  // The extra row covers the case where the top and the bottom row are both cut: at offset 560 the
  // viewport shows parts of rows 10 to 19, which is ten rows.
  const auto count = static_cast<int64_t>(std::ceil(visibleH / rowH)) + 1;
  // Offsets from 510 to 560 all start at row 10, so a small scroll costs nothing. Callers that
  // changed data or sizes must pass force, since first and count may be the same as before.
  if (!force && first == shownFirst_ && count == shownCount_) return;
  shownFirst_ = first;
  shownCount_ = count;
  const double y = static_cast<double>(first) * rowH;
  // Stops at the end of the content. With 24 rows (1224 high) and an offset of 795, first is 15, y
  // is 765 and the height is cut from 510 to 459. Content shorter than y gives 0, not a negative
  // height.
  const double h = std::max(0.0, std::min(static_cast<double>(count) * rowH, contentH - y));
  // Keeps a width of at least one column even with none frozen; the view is then hidden below.
  const double F = static_cast<double>(std::max<int64_t>(fixColCount_, 1));
  inCenterView_->firstRow = first;
  inCenterView_->setFrame(cg::Rect(0, y, contentWidth(), h));
  // The cells are painted in drawRect, so a redraw is enough, while the left view holds labels
  // that reload() has to refill.
  inCenterView_->setNeedsDisplay();
  inLeftView_->firstRow = first;
  inLeftView_->setFrame(cg::Rect(0, y, nLeftCellWidth * F, h));
  inLeftView_->setHidden(fixColCount_ < 1);
  inLeftView_->reload();
}

void KVXUIReportGridView::areasDidScroll() { placeVisibleRows(false); }

// The base lays out first, as the frames and sizes read below belong to it. The settings are then
// pushed into the areas before the rows are placed with them.
void KVXUIReportGridView::layoutSubviews() {
  KVXUIBaseGridView::layoutSubviews();
  createAreaViews();
  const double W = contentWidth();
  const double rowH = nDefaultCellHeight_;
  inLeftTopView_->setFrame(topleftview->frame());
  inLeftTopView_->nsBlackBg = nsBackBg_;
  inLeftTopView_->cellHeight = rowH;
  inLeftTopView_->rowCount = fixRowCount_;
  inLeftTopView_->cellWidth = nLeftCellWidth;
  inLeftTopView_->colCount = fixColCount_;
  inLeftTopView_->reload();
  // With no frozen column the header takes over the flag that the corner view otherwise carries.
  // It is worked out anew in each pass.
  inTopView_->bLeftTop = fixColCount_ < 1;
  inTopView_->cellWidth = nDefaultCellWidth;
  inTopView_->cellHeight = rowH;
  inTopView_->rowCount = fixRowCount_;
  inTopView_->colCount = colCount_;
  inTopView_->nsBlackBg = nsBackBg_;
  inTopView_->setFrame(cg::Rect(0, 0, W, nTopViewHeight));
  inTopView_->reload();
  inLeftView_->nsBackBg = nsBackBg_;
  inLeftView_->cellHeight = rowH;
  inLeftView_->setColCount(fixColCount_);
  inCenterView_->bFirstColLeft = fixColCount_ < 1;
  inCenterView_->nsBackBg = nsBackBg_;
  inCenterView_->cellWidth = nDefaultCellWidth;
  inCenterView_->cellHeight = rowH;
  // Forced: the row height or the width may have changed while the visible range did not.
  placeVisibleRows(true);
}

// Returns the base's answer on whether the size changed, and moves frames only if it did. The null
// checks allow a call before the areas exist.
bool KVXUIReportGridView::SetCenterViewSize(cg::Size s) {
  if (inLeftTopView_) {
    inLeftTopView_->rowCount = fixRowCount_;
    inLeftTopView_->cellHeight = nDefaultCellHeight_;
    inLeftTopView_->setHidden(fixColCount_ < 1);
  }
  if (inTopView_) {
    inTopView_->rowCount = fixRowCount_;
    inTopView_->cellHeight = nDefaultCellHeight_;
  }
  const bool changed = KVXUIBaseGridView::SetCenterViewSize(s);
  // createAreaViews() makes the corner before the header, so a header that exists means the corner
  // does too.
  if (changed && inTopView_) {
    const double W = contentWidth();
    const double F = static_cast<double>(std::max<int64_t>(fixColCount_, 1));
    inLeftTopView_->setFrame(cg::Rect(0, 0, nLeftCellWidth * F, nTopViewHeight));
    inTopView_->setFrame(cg::Rect(0, 0, W, nTopViewHeight));
    placeVisibleRows(true);
  }
  return changed;
}

// Titles name, last, change, code with haveCode and one frozen column give a corner of name and a
// header of last and change. A row gives a frozen part of code, name and a moving part of last,
// change. A null argument leaves the page already shown untouched.
void KVXUIReportGridView::CreatePageData(const KVXGridRows* rows, const KVXGridRow* titles, int64_t shift) {
  if (!rows || !titles) return;
  ayFixTitle.clear();
  ayFixData.clear();
  ayGridTitle.clear();
  ayGriddata.clear();

  const auto nTitles = static_cast<int64_t>(titles->size());
  // The code is the column of the last title. At -1 no index matches, so nothing is copied or
  // skipped.
  const int64_t k = haveCode && nTitles > 0 ? nTitles - 1 : -1;
  // Sends the first fixColCount_ cells to fixed and the rest to moving. The code cell is left out
  // of both and, for data rows, put at the front of fixed. A row shorter than the titles, or one
  // with a null code, simply gets no code.
  auto split = [&](const KVXGridRow& r, bool withCode, KVXGridRow& fixed, KVXGridRow& moving) {
    const auto n = static_cast<int64_t>(r.size());
    if (withCode && k >= 0 && k < n && r[static_cast<size_t>(k)]) {
      // The code is a copy: colouring it must not change the owner's row.
      auto code = std::make_shared<KVXGridData>(*r[static_cast<size_t>(k)]);
      code->setTextColor(cg::Color(0.5, 0.5, 0.5));
      fixed.push_back(code);
    }
    for (int64_t i = 0; i < n; ++i) {
      if (i == k) continue;
      (i < fixColCount_ ? fixed : moving).push_back(r[static_cast<size_t>(i)]);
    }
  };
  KVXGridRow fixTitles, gridTitles;
  // Passing false drops the code's title altogether, as the code shares the frozen column with the
  // name.
  split(*titles, false, fixTitles, gridTitles);
  ayFixTitle.push_back(std::move(fixTitles));
  ayGridTitle.push_back(std::move(gridTitles));

  // Whole rows are kept, frozen ones too, so curIndexRow_ can index them directly. The cells
  // themselves are shared with the owner's rows.
  ayData_ = *rows;
  for (size_t i = 0; i < rows->size(); ++i) {
    KVXGridRow fixed, moving;
    split((*rows)[i], true, fixed, moving);
    // Frozen data rows join the titles: six rows with fixRowCount_ 1 leave two entries in
    // ayFixTitle and five in ayFixData.
    if (static_cast<int64_t>(i) < fixRowCount_) {
      ayFixTitle.push_back(std::move(fixed));
      ayGridTitle.push_back(std::move(moving));
    } else {
      ayFixData.push_back(std::move(fixed));
      ayGriddata.push_back(std::move(moving));
    }
  }

  inLeftTopView_->ayTitle = ayFixTitle;
  inLeftTopView_->haveCode = haveCode;
  inTopView_->ayTitle = ayGridTitle;
  // Four titles less the code and one frozen column make 2. This has to come before the cell view
  // is filled, because it may change both colCount_ and nDefaultCellWidth.
  setShowColNum(nTitles - (haveCode ? 1 : 0) - fixColCount_);

  // At the last page, or with nReqPage 0, the height follows the rows, but never less than one row
  // more than a page, so a short list can still be dragged. Otherwise rowCount stays as it was.
  if (nPageCount <= nReqPage || nReqPage == 0)
    rowCount = std::max(static_cast<int64_t>(rows->size()), nPageRow_ + 1);

  inLeftView_->indexStarPos = indexStarPos;
  inLeftView_->ayFixGridData = ayFixData;
  inLeftView_->cellHeight = nDefaultCellHeight_;
  inLeftView_->rowCount = rowCount;
  inLeftView_->ayStockType = ayStockType;
  inLeftView_->ayStockProp = ayStockProp;
  inLeftView_->setHaveCode(haveCode);
  inCenterView_->haveButton = reportType;
  inCenterView_->ayGridData = ayGriddata;
  inCenterView_->cellHeight = nDefaultCellHeight_;
  inCenterView_->cellWidth = nDefaultCellWidth;
  inCenterView_->colCount = colCount_;
  inCenterView_->rowCount = rowCount;

  // After a shift the old index would point at another row, so on a phone the selection is dropped
  // in the grid and in both body views.
  if (shift != 0 && reportGridIsPhone()) {
    curIndexRow_ = -1;
    inLeftView_->doSelectAtRow(-1);
    inCenterView_->curIndexRow = -1;
  }
  SetCenterViewSize(cg::Size(nDefaultCellWidth * static_cast<double>(colCount_),
                             nDefaultCellHeight_ * static_cast<double>(rowCount)));
  redraw();
  // Comes last, so the offset is moved against the new content size. A shift of 8 takes it from
  // 900 to 900 - 8 * 51 = 492.
  if (shift != 0) dataupdataOffset(shift);
}

// Empties the areas but keeps rowCount and colCount_, so the blank grid has the same extent as
// before.
void KVXUIReportGridView::ClearGridData() {
  ayFixTitle.clear();
  ayFixData.clear();
  ayGridTitle.clear();
  ayGriddata.clear();
  inLeftTopView_->ayTitle = ayFixTitle;
  inLeftTopView_->colCount = fixColCount_;
  inLeftView_->ayFixGridData = ayFixData;
  inLeftView_->setColCount(fixColCount_);
  inLeftView_->rowCount = rowCount;
  inCenterView_->ayGridData = ayGriddata;
  inCenterView_->colCount = colCount_;
  inCenterView_->rowCount = rowCount;
  SetCenterViewSize(cg::Size(nDefaultCellWidth * static_cast<double>(colCount_),
                             nDefaultCellHeight_ * static_cast<double>(rowCount)));
  centerview->setContentOffset(cg::Point(0, 0));
  curIndexRow_ = -1;
  redraw();
}

// Counts below 1 become 3. On a phone one or two columns share three quarters of the screen: 375 *
// 0.75 / 2 = 140.625 each. With three or more the width is left alone.
void KVXUIReportGridView::setShowColNum(int64_t n) {
  if (n < 1) n = 3;
  if (reportGridIsPhone() && n == colCount_) return;
  colCount_ = n;
  if (reportGridIsPhone() && (colCount_ == 1 || colCount_ == 2)) {
    nDefaultCellWidth = ui::Screen::mainScreen().bounds().size.width * 0.75 / static_cast<double>(colCount_);
    inTopView_->cellWidth = nDefaultCellWidth;
  }
  // A positive limit replaces the count after the width is worked out: nMaxColNum 5 gives 4
  // columns.
  if (nMaxColNum > 0) colCount_ = nMaxColNum - 1;
  inTopView_->cellWidth = nDefaultCellWidth;
  inTopView_->colCount = colCount_;
  inCenterView_->colCount = colCount_;
  setNeedsLayout();
}

// Goes through the cell view's own selection, whereas setCurIndexRow() only stores the number.
void KVXUIReportGridView::setSelectRow(int64_t row) { inCenterView_->doSelectAtRow(row, false); }

// Nothing is repainted or reported to the owner here; call redraw() to show the new highlight.
void KVXUIReportGridView::setCurIndexRow(int64_t row) {
  curIndexRow_ = row;
  inLeftView_->curIndexRow = row;
  inCenterView_->curIndexRow = row;
}

// Like the three setters below, this writes straight into the areas, so it may be called only once
// initdata() has made them.
void KVXUIReportGridView::setNGridType(int64_t t) {
  nGridType_ = t;
  inLeftTopView_->nGridType = inTopView_->nGridType = inLeftView_->nGridType = inCenterView_->nGridType = t;
}

void KVXUIReportGridView::setBGridLines(bool b) {
  bGridLines_ = b;
  inLeftTopView_->bGridLines = inTopView_->bGridLines = inLeftView_->bGridLines = inCenterView_->bGridLines = b;
}

void KVXUIReportGridView::setBLeftTop(bool b) {
  bLeftTop_ = b;
  inLeftTopView_->bLeftTop = inTopView_->bLeftTop = b;
}

// The corner and header call this value nsBlackBg, the two body views nsBackBg.
void KVXUIReportGridView::setBackBg(const std::string& s) {
  nsBackBg_ = s;
  inLeftTopView_->nsBlackBg = inTopView_->nsBlackBg = s;
  inLeftView_->nsBackBg = inCenterView_->nsBackBg = s;
}

// The font is handed over before the reloads so that they already work with it.
void KVXUIReportGridView::redraw() {
  setNeedsDisplay();
  inLeftTopView_->pDrawFont = pDrawFont;
  inTopView_->pDrawFont = pDrawFont;
  inCenterView_->pDrawFont = pDrawFont;
  inLeftTopView_->reload();
  inTopView_->reload();
  inLeftView_->reload();
  inCenterView_->setNeedsDisplay();
}

// The three page requests answer -1 both when the owner is gone and when it returns no value, so a
// caller can't tell the two apart.
int64_t KVXUIReportGridView::OnPageRefresh() {
  auto d = delegate.lock();
  auto r = d ? d->kvxGridView_pageRefreshAtPage(this, nCurPage) : std::nullopt;
  return r.value_or(-1);
}

int64_t KVXUIReportGridView::OnPageBack() {
  auto d = delegate.lock();
  auto r = d ? d->kvxGridView_pageBackAtPage(this, nCurPage) : std::nullopt;
  return r.value_or(-1);
}

int64_t KVXUIReportGridView::OnPageNext() {
  auto d = delegate.lock();
  auto r = d ? d->kvxGridView_pageNextAtPage(this, nCurPage) : std::nullopt;
  return r.value_or(-1);
}

// Called by an area; passing the row to the left view makes both halves of the row light up
// together. True lets the selection go on.
bool KVXUIReportGridView::kvxGridView_shouldSelectRowAtIndex(KVXUIReportGridView*, int64_t row) {
  inLeftView_->doSelectAtRow(row);
  return true;
}

// Two kinds of row arrive here. A clicknum of 3 marks a frozen data row, whose number already
// counts from the top of the list, and it is reported as a single tap. Any other row counts from
// the first scrolling row, so fixRowCount_ is added: with one frozen row, cell row 0 becomes list
// row 1.
bool KVXUIReportGridView::kvxGridView_didSelectRowAtIndex(KVXUIReportGridView*, int64_t row, int64_t clicknum,
                                                         const KVXGridRow*) {
  if (clicknum == 3) {
    curIndexRow_ = row;
    clicknum = 1;
  } else {
    inLeftView_->doSelectAtRow(row);
    curIndexRow_ = row + fixRowCount_;
  }
  // The owner gets null for the data when the index lies past the loaded rows, which can happen
  // because rowCount may exceed them. The pointer leads into ayData_ and holds only until the next
  // page replaces it.
  if (auto d = delegate.lock()) {
    const KVXGridRow* data = nullptr;
    if (ayData_ && curIndexRow_ >= 0 && curIndexRow_ < static_cast<int64_t>(ayData_->size()))
      data = &(*ayData_)[static_cast<size_t>(curIndexRow_)];
    d->kvxGridView_didSelectRowAtIndex(this, curIndexRow_, clicknum, data);
  }
  return true;
}

bool KVXUIReportGridView::kvxGridView_didClickTitle(KVXUIReportGridView*, int64_t column,
                                                   const KVXGridDataTitlePtr& title) {
  if (auto d = delegate.lock()) return d->kvxGridView_didClickTitle(this, column, title);
  return false;
}

// Steps back and wraps: with three rows both -1 and 0 lead to 2. An empty list ends at -1 and
// gives nullopt. The views' highlight is not moved.
std::optional<KVXGridRow> KVXUIReportGridView::kvxGetPreStock() {
  if (!ayData_) return std::nullopt;
  const auto n = static_cast<int64_t>(ayData_->size());
  curIndexRow_ = curIndexRow_ <= 0 ? n - 1 : curIndexRow_ - 1;
  if (curIndexRow_ < 0 || curIndexRow_ >= n) return std::nullopt;
  return (*ayData_)[static_cast<size_t>(curIndexRow_)];
}

// Steps forward and wraps: with three rows 2 leads to 0, and so does -1. In an empty list the
// index becomes 0 and the range check gives nullopt.
std::optional<KVXGridRow> KVXUIReportGridView::kvxGetNextStock() {
  if (!ayData_) return std::nullopt;
  const auto n = static_cast<int64_t>(ayData_->size());
  curIndexRow_ = curIndexRow_ + 1 >= n ? 0 : curIndexRow_ + 1;
  if (curIndexRow_ < 0 || curIndexRow_ >= n) return std::nullopt;
  return (*ayData_)[static_cast<size_t>(curIndexRow_)];
}

// Unlike kvxGetCurrent(), this changes state: with nothing selected it selects the last row.
std::optional<KVXGridRow> KVXUIReportGridView::kvxGetCurStock() {
  if (!ayData_) return std::nullopt;
  const auto n = static_cast<int64_t>(ayData_->size());
  if (curIndexRow_ < 0) curIndexRow_ = n - 1;
  if (curIndexRow_ < 0 || curIndexRow_ >= n) return std::nullopt;
  return (*ayData_)[static_cast<size_t>(curIndexRow_)];
}

// Only reads, so having no selection gives nullopt.
std::optional<KVXGridRow> KVXUIReportGridView::kvxGetCurrent() {
  if (!ayData_ || curIndexRow_ < 0 || curIndexRow_ >= static_cast<int64_t>(ayData_->size())) return std::nullopt;
  return (*ayData_)[static_cast<size_t>(curIndexRow_)];
}
