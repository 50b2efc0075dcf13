/*
 * Draws one row of a T-shaped option board: a call half on the left, an 80-point strike column and
 * a put half on the right, plus the title row above the board. A row keeps the grid data and
 * scroll offsets it is given, and its layout pass pushes them into three scrolling parts, which
 * hand them on to a drawing view. Dragging one half moves the other to the mirrored offset and
 * reports both offsets to the scroll delegate, so that other rows can follow. Taps travel the
 * other way, from the drawing view through the row to the grid delegate.
 */
#include "kvxOptionHQTableCell.h"

#include <algorithm>

#include "graphics/Context.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "kvxThemeColor.h"
#include "kvxUIViewPrivate.h"

namespace {

// Frames without area are ignored by the layout code below, which leaves the last good geometry in
// place until a real size arrives.
bool optionRowRectUsable(const cg::Rect& r) { return r.size.width > 0 && r.size.height > 0; }

cg::Font optionCellFont() { return cg::Font("HelveticaNeue", 13); }

}  // namespace

// --- drawing view -----------------------------------------------------------------------

kvxOptionHQView::kvxOptionHQView(const cg::Rect& frame) : ui::View(frame) {}

void kvxOptionHQView::setContentData(const KVXGridRows& rows) {
  ayContentData = rows;
  setNeedsDisplay();
}

// Without data the view counts as one row, which avoids a division by zero and lets the background
// still fill the full height.
double kvxOptionHQView::rowHeight() const {
  double n = static_cast<double>(std::max<size_t>(ayContentData.size(), 1));
  return bounds().size.height / n;
}

// The order matters: the background fills the whole view, so it would hide the grid lines and
// texts if it came later.
void kvxOptionHQView::drawRect(const cg::Rect& r) {
  ++nDrawCount;
  DrawBackground(r);
  DrawGridLine(r);
  DrawString(r);
}

void kvxOptionHQView::DrawBackground(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  double h = rowHeight(), w = bounds().size.width;
  size_t n = std::max<size_t>(ayContentData.size(), 1);
  ctx->setLineWidth(0.5);
  for (size_t i = 0; i < n; ++i) {
    // A view of one row takes its stripe from the board row number, so rows alternate.
    bool odd = n == 1 ? (nRow % 2) != 0 : (i % 2) != 0;
    // Type 0, the strike column, has one colour throughout; the two halves alternate between two
    // colours.
    cg::Color c = nType == 0 ? kvxThemeHQReportCellColorOption()
                             : (odd ? kvxThemeHQReportCellColorEx() : kvxThemeHQReportCellColor());
    ctx->setFillColor(c);
    ctx->setStrokeColor(c);
    cg::Rect row(0, static_cast<double>(i) * h, w, h);
    ctx->fillRect(row);
    ctx->strokeRect(row);
  }
}

// Lines sit one point above each row boundary. With one row of 44 points they are at -1 and 43, so
// the bottom line falls inside this view, where the next row's background does not cover it. The
// first row's cell count sets the line width for the whole grid.
void kvxOptionHQView::DrawGridLine(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx || nType == 0 || ayContentData.empty()) return;
  double h = rowHeight();
  double width = fCellWidth * static_cast<double>(ayContentData[0].size());
  ctx->setFillColor(kvxThemeHQGridColor());
  ctx->fillRect(cg::Rect(0, -1, width, 0.5));
  for (size_t k = 1; k <= ayContentData.size(); ++k)
    ctx->fillRect(cg::Rect(0, -1 + static_cast<double>(k) * h, width, 0.5));
}

void kvxOptionHQView::DrawString(const cg::Rect&) {
  if (!cg::currentContext()) return;
  cg::Font font = optionCellFont();
  double h = rowHeight();
  // Centres one line of text vertically. With a row of 44 points and a line height of 16 the
  // margin is 14, which leaves a text box 16 high. In a row lower than the text the margin stays 0
  // and the box keeps the row height.
  double m = std::max((h - font.lineHeight()) / 2, 0.0);
  for (size_t i = 0; i < ayContentData.size(); ++i) {
    const KVXGridRow& row = ayContentData[i];
    double top = static_cast<double>(i) * h;
    for (size_t j = 0; j < row.size(); ++j) {
      const KVXGridDataPtr& cell = row[j];
      if (!cell || cell->text().empty()) continue;
      cg::Rect r(static_cast<double>(j) * fCellWidth, top + m, fCellWidth - 2, h - 2 * m);
      kvxDrawStringInRect(cell->text(), r, font, cg::LineBreakMode::CharWrap, cg::TextAlignment::Center,
                          cell->textColor());
    }
  }
}

// The end of a touch reports the board row in nRow, wherever in the view the finger was.
void kvxOptionHQView::touchesEnded(const ui::TouchSet& touches, const ui::Event& e) {
  ui::View::touchesEnded(touches, e);
  doSelectAtRow(nRow, false);
}

void kvxOptionHQView::doSelectAtRow(int64_t row, bool) {
  auto d = kvxDelegate.lock();
  if (!d) return;
  // Static, so the delegate gets a valid pointer to an empty row when there is no data. Otherwise
  // the pointer leads into ayContentData and holds until the next setContentData, so a delegate
  // that needs the cells later must copy them.
  static const KVXGridRow kNoCells;
  d->kvxGridView_didSelectRowAtIndex(this, row, 1, ayContentData.empty() ? &kNoCells : &ayContentData[0]);
}

// --- scrolling part ---------------------------------------------------------------------

kvxOptionHQContentView::kvxOptionHQContentView(int64_t type, const cg::Rect& frame)
    : ui::ScrollView(frame), nType(type) {
  delaysContentTouches = true;
  canCancelContentTouches = true;
}

// Rows come in reading order from the strike outwards. The call half (type 1) reverses its own
// copy, so cells 1, 2, 3 are drawn as 3, 2, 1 and the first one lies next to the strike; a tap
// there also reports the cells reversed. Setting the same frame again recomputes the content width
// and passes the data to the drawing view.
void kvxOptionHQContentView::setContentData(const KVXGridRows& rows) {
  ayContentData = rows;
  if (nType == 1)
    for (auto& row : ayContentData) std::reverse(row.begin(), row.end());
  setFrame(frame());
}

void kvxOptionHQContentView::setNSection(int64_t section) {
  nSection = section;
  if (pHqView) pHqView->nSection = section;
}

void kvxOptionHQContentView::setNRow(int64_t row) {
  nRow = row;
  if (pHqView) pHqView->nRow = row;
}

// The content is as wide as its columns but at least as wide as the frame: six columns of 73.75 in
// a half of 147.5 give 442.5, so the offset runs from 0 to 295. fCellWidth must be set before this
// call, because the content width comes from it.
void kvxOptionHQContentView::setFrame(const cg::Rect& f) {
  if (!optionRowRectUsable(f)) return;
  ui::ScrollView::setFrame(f);
  double w = f.size.width;
  if (!ayContentData.empty()) w = std::max(w, fCellWidth * static_cast<double>(ayContentData[0].size()));
  double h = bounds().size.height;
  setContentSize(cg::Size(w, h));
  if (!pHqView) {
    pHqView = std::make_shared<kvxOptionHQView>();
    pHqView->nSection = nSection;
    pHqView->nType = nType;
    pHqView->setBackgroundColor(cg::Color::clear());
    addSubview(pHqView);
  }
  // Copied on each pass, because the row wires the part's delegate later than the part is made.
  pHqView->kvxDelegate = kvxDelegate;
  pHqView->setFrame(cg::Rect(0, 0, w, h));
  pHqView->nRow = nRow;
  pHqView->fCellHeight = h;
  pHqView->fCellWidth = fCellWidth;
  pHqView->setContentData(ayContentData);
}

// --- row ----------------------------------------------------------------------------------

kvxOptionHQTableCell::kvxOptionHQTableCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
  makeParts();
}

kvxOptionHQTableCell::kvxOptionHQTableCell(const std::string& reuseIdentifier, const KVXGridRows& left,
                                           const KVXGridRows& right, const KVXGridRows& center, cg::Point leftOffset,
                                           cg::Point rightOffset)
    : kvxOptionHQTableCell(reuseIdentifier) {
  ayContentDataLeft = left;
  ayContentDataRight = right;
  ayContentDataCenter = center;
  ptLeftOffset = leftOffset;
  ptRightOffset = rightOffset;
}

kvxOptionHQTableCell::~kvxOptionHQTableCell() {
  for (auto& [part, token] : observers_)
    if (auto p = part.lock()) p->removeContentOffsetObserver(token);
  ayContentDataLeft.clear();
  ayContentDataCenter.clear();
  ayContentDataRight.clear();
}

void kvxOptionHQTableCell::makeParts() {
  // -1 means that no half is the scroll source and that no left offset has been given yet.
  nScrollLeft = -1;
  ptLeftOffset.x = -1;
  auto make = [this](int64_t kind, const cg::Color& background) {
    auto part = std::make_shared<kvxOptionHQContentView>(kind);
    part->nSection = nSection;
    part->directionalLockEnabled = true;
    part->showsHorizontalScrollIndicator = false;
    part->showsVerticalScrollIndicator = false;
    part->setBackgroundColor(background);
    contentView()->addSubview(part);
    return part;
  };
  kvxLeftView = make(1, kvxThemeHQReportCellColor());
  kvxCenterView = make(0, kvxThemeHQReportCellColorOption());
  kvxRightView = make(2, kvxThemeHQReportCellColor());
}

// The parts' scroll delegate and grid delegate are this row, which is owned by a shared
// pointer only after construction: they are wired on first use.
void kvxOptionHQTableCell::observeParts() {
  if (!observers_.empty()) return;
  auto self = std::dynamic_pointer_cast<kvxOptionHQTableCell>(weak_from_this().lock());
  if (!self) return;
  // The row owns the parts and the parts own these callbacks, so a shared pointer captured here
  // would form a cycle and keep the row alive.
  std::weak_ptr<kvxOptionHQTableCell> weak = self;
  for (auto& part : {kvxLeftView, kvxCenterView, kvxRightView}) {
    part->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    // The strike column gets no grid delegate, so taps on it end in its drawing view.
    if (part != kvxCenterView) part->kvxDelegate = std::static_pointer_cast<kvxOptionGridDelegate>(self);
    int64_t kind = part->nType;
    int64_t token = part->addContentOffsetObserver([weak, kind](ui::ScrollView&, cg::Point, cg::Point) {
      if (auto row = weak.lock()) row->nScrollLeft = kind == 1 ? 0 : kind == 2 ? 1 : -1;
    });
    observers_.emplace_back(part, token);
  }
}

// One object may serve both roles; a role it does not implement becomes empty, and null clears
// both. The row does not own the object, so the caller must keep it alive.
void kvxOptionHQTableCell::setKvxDelegate(const std::shared_ptr<ns::Object>& d) {
  kvxDelegate = std::dynamic_pointer_cast<kvxOptionScrollDelegate>(d);
  kvxGridDelegate = std::dynamic_pointer_cast<kvxOptionGridDelegate>(d);
}

void kvxOptionHQTableCell::setNSection(int64_t section) {
  nSection = section;
  kvxLeftView->setNSection(section);
  kvxRightView->setNSection(section);
}

// The three data setters just store the grid and ask for a layout, since column widths and offsets
// can be worked out only from the row's bounds.
void kvxOptionHQTableCell::setCellDataLeft(const KVXGridRows& rows) {
  ayContentDataLeft = rows;
  setNeedsLayout();
}

void kvxOptionHQTableCell::setCellDataCenter(const KVXGridRows& rows) {
  ayContentDataCenter = rows;
  setNeedsLayout();
}

void kvxOptionHQTableCell::setCellDataRight(const KVXGridRows& rows) {
  ayContentDataRight = rows;
  setNeedsLayout();
}

// Here type 0 is the left half and 1 the right, unlike the part types, where 0 is the strike
// column. The offset is also stored, so the next layout starts from it.
void kvxOptionHQTableCell::setScrollOffset(cg::Point p, int64_t type) {
  if (type != 0 && type != 1) return;
  observeParts();
  nScrollLeft = -1;
  if (type == 0) {
    ptLeftOffset = p;
    kvxLeftView->setContentOffset(p, false);
  } else {
    ptRightOffset = p;
    kvxRightView->setContentOffset(p, false);
  }
}

void kvxOptionHQTableCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  cg::Rect b = bounds();
  if (!optionRowRectUsable(b)) return;
  observeParts();
  // Moves made by the layout name no scroll source, so they are not passed on.
  int64_t source = nScrollLeft;
  // The part's observer writes the scroll source while the offset changes, so the source is
  // cleared again after the move.
  auto quietMove = [this](kvxOptionHQContentView& part, cg::Point p) {
    nScrollLeft = -1;
    part.setContentOffset(p, false);
    nScrollLeft = -1;
  };
  nScrollLeft = -1;
  contentView()->setFrame(b);
  double s = (b.size.width - 80) / 2;
  // By default two columns fit in a half: a row 375 wide has halves of 147.5 and cells of 73.75. A
  // width set by the caller wins, and a derived one is kept for later layouts.
  if (fCellWidth <= 0) fCellWidth = s / 2;

  kvxLeftView->fCellWidth = fCellWidth;
  kvxLeftView->setFrame(cg::Rect(b.origin.x, b.origin.y, s, b.size.height));
  kvxLeftView->setNRow(nRow);
  kvxLeftView->setContentData(ayContentDataLeft);
  // Read after setContentData, which has just updated the content size. With content 442.5 and a
  // half of 147.5, a right offset of 0 puts the left one at 295, and a right offset of 295 or more
  // puts it at 0. In between, the stored left offset stands.
  double callContent = kvxLeftView->contentSize().width;
  double callWidth = kvxLeftView->frame().size.width;
  // The call half mirrors the put half: both start at the strike.
  if (ptRightOffset.x <= 0)
    ptLeftOffset.x = callContent - ptRightOffset.x - callWidth;
  else if (ptRightOffset.x >= callContent - callWidth)
    ptLeftOffset.x = 0;
  // The left offset can still be negative here when the put half is partly scrolled and no call
  // offset was given; the call half then starts at its strike end.
  if (ptLeftOffset.x >= 0)
    quietMove(*kvxLeftView, ptLeftOffset);
  else
    quietMove(*kvxLeftView, cg::Point(callContent - s, 0));

  kvxCenterView->fCellWidth = 80;
  kvxCenterView->setFrame(cg::Rect(s, b.origin.y, 80, b.size.height));
  kvxCenterView->setNRow(nRow);
  kvxCenterView->setContentData(ayContentDataCenter);

  kvxRightView->fCellWidth = fCellWidth;
  kvxRightView->setFrame(cg::Rect(s + 80, b.origin.y, s, b.size.height));
  kvxRightView->setNRow(nRow);
  kvxRightView->setContentData(ayContentDataRight);
  if (ptRightOffset.x > 0) quietMove(*kvxRightView, ptRightOffset);
  // Restores the source, so a drag under way goes on after a layout in the middle of it.
  nScrollLeft = source;
}

void kvxOptionHQTableCell::scrollViewWillBeginDragging(ui::ScrollView& v) {
  nScrollLeft = &v == kvxLeftView.get() ? 0 : &v == kvxRightView.get() ? 1 : -1;
}

void kvxOptionHQTableCell::scrollViewDidScroll(ui::ScrollView& v) {
  // Kept in a local because moving the other half runs its observer, which overwrites nScrollLeft
  // with that half.
  int64_t source = nScrollLeft;
  cg::Point p = v.contentOffset();
  cg::Point mirror;
  if (source == 0 && &v == kvxLeftView.get()) {
    // Mirrors the offset around the strike: with content 442.5 and a half of 147.5, 100 on the
    // left becomes 195 on the right. This lines up when both halves have the same number of
    // columns.
    mirror = cg::Point(kvxLeftView->contentSize().width - kvxLeftView->frame().size.width - p.x, p.y);
    ptLeftOffset = p;
    ptRightOffset = mirror;
    kvxRightView->setContentOffset(mirror, false);
  } else if (source == 1 && &v == kvxRightView.get()) {
    mirror = cg::Point(kvxRightView->contentSize().width - p.x - kvxLeftView->frame().size.width, p.y);
    ptRightOffset = p;
    ptLeftOffset = mirror;
    kvxLeftView->setContentOffset(mirror, false);
  } else {
    return;
  }
  nScrollLeft = source;
  if (auto d = kvxDelegate.lock()) {
    // The delegate hears of both halves, first the dragged one and then its mirror under the other
    // type. Passing this row lets the receiver leave out the row that has already moved.
    d->kvxDidScrollCell(cg::Point(p.x, 0), source, this);
    d->kvxDidScrollCell(mirror, source == 0 ? 1 : 0, this);
  }
}

std::optional<bool> kvxOptionHQTableCell::kvxGridView_didSelectRowAtIndex(ui::View* sender, int64_t row,
                                                                          int64_t clicknum, const KVXGridRow* gridData) {
  auto d = kvxGridDelegate.lock();
  if (!d) return std::nullopt;
  return d->kvxGridView_didSelectRowAtIndex(sender, row, clicknum, gridData);
}

// --- title row ------------------------------------------------------------------------------

kvxOptionListHeader::kvxOptionListHeader(const cg::Rect& frame) : ui::View(frame) {}

void kvxOptionListHeader::setFrame(const cg::Rect& f) {
  if (!optionRowRectUsable(f)) return;
  ui::View::setFrame(f);
  // The table needs this view as its delegate and data source, which takes a shared pointer. The
  // table is therefore built by the first setFrame after one owns the view; the frame given to the
  // constructor does not build it.
  if (weak_from_this().expired()) return;
  if (!kvxTableView) {
    kvxTableView = std::make_shared<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
    kvxTableView->setScrollEnabled(false);
    kvxTableView->directionalLockEnabled = true;
    kvxTableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    kvxTableView->setBackgroundColor(kvxThemeBackgroundColorHQ());
    addSubview(kvxTableView);
    if (auto self = std::dynamic_pointer_cast<kvxOptionListHeader>(weak_from_this().lock())) {
      kvxTableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
      kvxTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    }
  }
  kvxTableView->setFrame(bounds());
}

// The types follow the parts: 0 strike, 1 left, 2 right. The titles are just stored here, so
// reloadData must follow to show them in an existing table.
void kvxOptionListHeader::setHeaderData(const KVXGridRows& rows, int64_t type) {
  if (type == 0) ayTitleCenter = rows;
  else if (type == 1) ayTitleLeft = rows;
  else if (type == 2) ayTitleRight = rows;
}

void kvxOptionListHeader::reloadData() {
  if (kvxTableView) kvxTableView->reloadData();
}

kvxOptionHQTableCell* kvxOptionListHeader::headerRow() const {
  if (!kvxTableView) return nullptr;
  // A borrowed pointer that the table's cell stays behind; fetch it anew for each use. It is null
  // while the table has no such row.
  return dynamic_cast<kvxOptionHQTableCell*>(kvxTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).get());
}

std::optional<double> kvxOptionListHeader::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return bounds().size.height;
}

ui::TableViewCellPtr kvxOptionListHeader::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  std::string id = "OptionCell" + std::to_string(ip.section) + std::to_string(ip.row);
  auto cell = std::dynamic_pointer_cast<kvxOptionHQTableCell>(t.dequeueReusableCellWithIdentifier(id));
  if (!cell) {
    cell = std::make_shared<kvxOptionHQTableCell>(id);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(kvxThemeBackgroundColorHQ());
  }
  // The title row answers no taps, so taps on titles do nothing.
  cell->kvxDelegate = std::dynamic_pointer_cast<kvxOptionScrollDelegate>(weak_from_this().lock());
  cell->kvxGridDelegate.reset();
  // Negative offsets, such as from pulling past the edge, start the title row at 0.
  if (ptLeftOffset.x < 0) ptLeftOffset.x = 0;
  if (ptRightOffset.x < 0) ptRightOffset.x = 0;
  cell->setScrollOffset(ptLeftOffset, 0);
  cell->setScrollOffset(ptRightOffset, 1);
  cell->fCellWidth = fCellWidth;
  cell->setCellDataLeft(ayTitleLeft);
  cell->setCellDataCenter(ayTitleCenter);
  cell->setCellDataRight(ayTitleRight);
  return cell;
}

// Keeps titles and board in step. A call with a source is passed on to the delegate with a null
// source; a call with null moves the title row and stops here, so the two do not send the same
// move back and forth. The stored offsets let a newly built title row start at the current
// position.
std::optional<bool> kvxOptionListHeader::kvxDidScrollCell(cg::Point offset, int64_t type, kvxOptionHQTableCell* source) {
  kvxOptionHQTableCell* row = headerRow();
  if (row && row != source) row->setScrollOffset(offset, type);
  if (type == 0) ptLeftOffset = offset;
  else if (type == 1) ptRightOffset = offset;
  if (source)
    if (auto d = kvxDelegate.lock()) d->kvxDidScrollCell(offset, type, nullptr);
  return true;
}
