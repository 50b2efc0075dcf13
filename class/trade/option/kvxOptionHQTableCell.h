#pragma once
// The rows of the T-shaped option board and its column-title row. A row is a call half on
// the left, the strike column in the middle and a put half on the right; each half is a
// horizontal scroll view whose whole content one drawing view paints in a single pass
// (background, grid lines, text; no view per cell). The call half shows its columns in
// mirrored order, so both halves start at the strike and grow outwards. Scrolling one half
// moves the other by the mirror amount and tells the row's delegate (the board or the
// title row), which moves every other visible row and the title row without echo.
//
// Main thread only. Delegates are not retained.
//
//   auto row = std::make_shared<kvxOptionHQTableCell>("OptioncellIdentifier");
//   row->setKvxDelegate(board);                 // kvxOptionScrollDelegate + kvxOptionGridDelegate
//   row->setScrollOffset(board->ptLeftOffset, 0);
//   row->setScrollOffset(board->ptRightOffset, 1);
//   row->setCellDataLeft({callCells});
//   row->setCellDataCenter({strikeCell});
//   row->setCellDataRight({putCells});
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "graphics/Color.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/View.h"

class kvxOptionHQTableCell;

// Told of scrolls; every operation optional (nullopt: not implemented). Half type 0 is the
// call half, 1 the put half.
class kvxOptionScrollDelegate {
 public:
  virtual ~kvxOptionScrollDelegate() = default;
  virtual std::optional<bool> kvxSetScrollOffset(cg::Point /*offset*/, int64_t /*type*/) { return std::nullopt; }
  virtual std::optional<bool> kvxScrollViewWillBeginDragging(ui::ScrollView& /*view*/) { return std::nullopt; }
  virtual std::optional<bool> kvxScrollViewDidScroll(ui::ScrollView& /*view*/) { return std::nullopt; }
  // A half of the source row (nullptr: none) moved to the offset.
  virtual std::optional<bool> kvxDidScrollCell(cg::Point /*offset*/, int64_t /*type*/, kvxOptionHQTableCell* /*source*/) {
    return std::nullopt;
  }
};

// Told of taps on a half: the drawing view, the row number, the click count and the half's
// first row as it is drawn (mirrored for the call half). nullopt: not implemented.
class kvxOptionGridDelegate {
 public:
  virtual ~kvxOptionGridDelegate() = default;
  virtual std::optional<bool> kvxGridView_didSelectRowAtIndex(ui::View* /*sender*/, int64_t /*row*/,
                                                              int64_t /*clicknum*/, const KVXGridRow* /*gridData*/) {
    return std::nullopt;
  }
};

// The drawing view of one part: its rows of cells drawn in one pass.
class kvxOptionHQView : public ui::View {
 public:
  explicit kvxOptionHQView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxOptionHQView"; }

  void setContentData(const KVXGridRows& rows);
  void drawRect(const cg::Rect& r) override;
  void DrawBackground(const cg::Rect& r);
  void DrawGridLine(const cg::Rect& r);
  void DrawString(const cg::Rect& r);
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void doSelectAtRow(int64_t row, bool doubleTap);

  int64_t nType = 0;  // 0 strike, 1 call, 2 put
  double fCellWidth = 80, fCellHeight = 44;
  KVXGridRows ayContentData;
  std::weak_ptr<kvxOptionGridDelegate> kvxDelegate;
  int64_t nSection = 0, nRow = 0;
  // Drawing passes run so far (one per display of the view).
  int64_t nDrawCount = 0;

 private:
  double rowHeight() const;
};

// One scrolling part: a horizontal scroll view over its drawing view.
class kvxOptionHQContentView : public ui::ScrollView {
 public:
  explicit kvxOptionHQContentView(int64_t type, const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxOptionHQContentView"; }

  void setFrame(const cg::Rect& f) override;
  // The call half (kind 1) keeps every row in reverse column order.
  void setContentData(const KVXGridRows& rows);
  void setNSection(int64_t section);
  void setNRow(int64_t row);

  double fCellWidth = 80;
  int64_t nSection = 0, nRow = 0, nType = 0;
  KVXGridRows ayContentData;
  std::weak_ptr<kvxOptionGridDelegate> kvxDelegate;
  std::optional<cg::Color> clBackground;
  std::shared_ptr<kvxOptionHQView> pHqView;
  double fCellHeight = 44;
  int64_t nScrollLeft = -1;
  cg::Point ptLeftOffset, ptRightOffset;
};

class kvxOptionHQTableCell : public ui::TableViewCell,
                             public ui::ScrollViewDelegate,
                             public kvxOptionScrollDelegate,
                             public kvxOptionGridDelegate {
 public:
  explicit kvxOptionHQTableCell(const std::string& reuseIdentifier);
  kvxOptionHQTableCell(const std::string& reuseIdentifier, const KVXGridRows& left, const KVXGridRows& right,
                       const KVXGridRows& center, cg::Point leftOffset, cg::Point rightOffset);
  ~kvxOptionHQTableCell() override;
  std::string className() const override { return "kvxOptionHQTableCell"; }

  void setNSection(int64_t section);
  void setNRow(int64_t row) { nRow = row; }
  void setCellDataLeft(const KVXGridRows& rows);
  void setCellDataCenter(const KVXGridRows& rows);
  void setCellDataRight(const KVXGridRows& rows);
  // Moves the half of the type (0 call, 1 put) to the point without telling anyone.
  void setScrollOffset(cg::Point p, int64_t type);
  void layoutSubviews() override;

  void scrollViewWillBeginDragging(ui::ScrollView& v) override;
  void scrollViewDidScroll(ui::ScrollView& v) override;
  std::optional<bool> kvxGridView_didSelectRowAtIndex(ui::View* sender, int64_t row, int64_t clicknum,
                                                      const KVXGridRow* gridData) override;

  void setKvxDelegate(const std::shared_ptr<ns::Object>& d);

  std::weak_ptr<kvxOptionScrollDelegate> kvxDelegate;
  std::weak_ptr<kvxOptionGridDelegate> kvxGridDelegate;
  int64_t nSection = 0, nRow = 0;
  std::optional<cg::Color> clBackground;
  std::shared_ptr<kvxOptionHQContentView> kvxLeftView, kvxCenterView, kvxRightView;
  int64_t nScrollLeft = -1;
  double fCellWidth = 0;
  KVXGridRows ayContentDataLeft, ayContentDataCenter, ayContentDataRight;
  cg::Point ptLeftOffset, ptRightOffset;

 private:
  void makeParts();
  void observeParts();
  std::vector<std::pair<std::weak_ptr<ui::ScrollView>, int64_t>> observers_;
};

// The column-title row: a table of one row that does not scroll vertically.
class kvxOptionListHeader : public ui::View,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public kvxOptionScrollDelegate {
 public:
  explicit kvxOptionListHeader(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxOptionListHeader"; }

  void setFrame(const cg::Rect& f) override;
  // 0 the centre titles, 1 the call titles, 2 the put titles; other types store nothing.
  void setHeaderData(const KVXGridRows& rows, int64_t type);
  void reloadData();
  // The title row, when the table has made it.
  kvxOptionHQTableCell* headerRow() const;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 1; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 0.0; }
  std::optional<bool> kvxDidScrollCell(cg::Point offset, int64_t type, kvxOptionHQTableCell* source) override;

  std::weak_ptr<kvxOptionScrollDelegate> kvxDelegate;
  double fCellWidth = 0;
  KVXGridRows ayTitleRight, ayTitleLeft, ayTitleCenter;
  std::shared_ptr<ui::TableView> kvxTableView;
  cg::Point ptLeftOffset, ptRightOffset;
};
