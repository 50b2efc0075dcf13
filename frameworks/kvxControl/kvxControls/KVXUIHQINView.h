#pragma once
// The three views that fill a report grid's areas: the title row (KVXUIHQINTopView, used
// for the corner and for the header), the frozen columns (KVXUIHQINLeftView: name over code,
// list position, status marks) and the scrolling cells (KVXUIHQINCenterView). They report
// taps to their delegate, the report grid, passing nullptr as the grid.
//
// The left and centre views show a window of rows: firstRow is the list row at their top,
// and their frame covers only the rows on screen, so a list of any length makes and draws
// only the visible cells. Row indexes in every call are rows of the whole list.
//
// Main thread only. The delegate pointer is the owning grid, which outlives its areas.
//
//   auto cells = std::make_shared<KVXUIHQINCenterView>();
//   cells->delegate = grid.get();  // the owning grid (a kvxGridViewDelegate)
//   cells->colCount = 5;
//   cells->ayGridData = rows;
//   int64_t row = cells->rowAtPoint(cg::Point(10, 60));  // 1 at 51-point rows
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "kvxGridViewDelegate.h"
#include "ui/Controls.h"
#include "ui/View.h"

// The font a cell's text is drawn in: the base font, or, for a text wider than the cell, a
// smaller one in which the whole text stays on its one line.
cg::Font kvxGridCellFont(const std::string& text, const cg::Font& base, double width);

class KVXUIHQINCenterView : public ui::View {
 public:
  KVXUIHQINCenterView();
  std::string className() const override { return "KVXUIHQINCenterView"; }
  void drawRect(const cg::Rect& rect) override;
  void doTouchShouldBegin(const ui::TouchSet& touches);
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& e) override;
  void doSelectAtRow(int64_t row, bool doubleTap);
  // Highlight only.
  void doSelectAtRow(int64_t row);
  // The list row under a point of this view (-1 without a row height).
  int64_t rowAtPoint(cg::Point p) const;
  // The rows this view's frame covers.
  int64_t shownRowCount() const;

  int64_t preIndexRow() const { return preIndexRow_; }
  bool haveButton = false;
  bool bGridLines = false;
  bool bFirstColLeft = false;
  std::optional<cg::Font> pDrawFont;
  kvxGridViewDelegate* delegate = nullptr;
  double cellWidth = 0;
  double cellHeight = 51;
  int64_t colCount = 0, rowCount = 0;
  int64_t curIndexRow = -1;
  int64_t firstRow = 0;
  KVXGridRows ayGridData;
  cg::ImagePtr btnImage;
  std::string nsBackBg = "0";
  int64_t nGridType = 0;
  // Texts drawn by the last draw, for the grid's own bookkeeping and tests.
  int64_t nDrawnCells = 0;

 private:
  int64_t preIndexRow_ = -1;
  cg::Point preClickPoint_{-1e9, -1e9};
};

class KVXUIHQINLeftView : public ui::View {
 public:
  static constexpr int64_t kTagBase = 1077248;
  KVXUIHQINLeftView();
  std::string className() const override { return "KVXUIHQINLeftView"; }
  void setFrame(const cg::Rect& f) override;
  void layoutSubviews() override;
  void drawRect(const cg::Rect& rect) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& e) override;
  void doSelectAtRow(int64_t row, bool doubleTap);
  void doSelectAtRow(int64_t row);
  void setHaveCode(bool b);
  void setHaveIndex(bool b) { haveIndex_ = b; }
  void ChangeMaxRowCount(int64_t n) { rowCount = n <= 0 ? 20 : n; }
  void setColCount(int64_t n);
  // Labels and marks are made in the layout pass; a redraw asks for both.
  void reload();

  bool haveCode() const { return haveCode_; }
  bool haveIndex() const { return haveIndex_; }
  double cellWidth() const { return cellWidth_; }
  int64_t colCount() const { return colCount_; }
  size_t madeViewCount() const { return ayUILabs_.size(); }
  int64_t preIndexRow() const { return preIndexRow_; }
  int64_t rowAtPoint(cg::Point p) const;
  int64_t shownRowCount() const;

  bool bGridLines = false;
  KVXGridRows ayFixGridData;
  std::weak_ptr<KVXUIHQINCenterView> inScrollView;
  int64_t rowCount = 0;
  double cellHeight = 51;
  int64_t indexStarPos = 1;
  int64_t curIndexRow = -1;
  int64_t firstRow = 0;
  std::string nsBackBg = "0";
  int64_t nGridType = 0;
  std::vector<std::string> ayStockType, ayStockProp;

 private:
  void CreateTextView();
  void DrawGridData();
  void placeMarks(int64_t row, int64_t slot, ui::Label* code);
  template <class T>
  T* slotView(int64_t tag, const cg::Rect& frame);

  std::vector<std::shared_ptr<ui::View>> ayUILabs_;
  int64_t preIndexRow_ = -1;
  double cellWidth_ = 0;
  int64_t colCount_ = 1;
  bool haveIndex_ = false;
  bool haveCode_ = false;
};

class KVXUIHQINTopView : public ui::View {
 public:
  static constexpr int64_t kTagBase = 1069056;
  static constexpr int64_t kMarkTagBase = 5345280;
  KVXUIHQINTopView();
  std::string className() const override { return "KVXUIHQINTopView"; }
  void layoutSubviews() override;
  void drawRect(const cg::Rect& rect) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void clickedAt(int64_t column);
  void reload();

  bool bGridLines = false;
  bool bLeftTop = false;
  kvxGridViewDelegate* delegate = nullptr;
  double cellWidth = 0, cellHeight = 0;
  int64_t colCount = 0, rowCount = 0;
  KVXGridRows ayTitle;
  bool haveCode = false;
  std::string nsBlackBg = "0";
  int64_t nGridType = 0;
  std::optional<cg::Font> pDrawFont;

 private:
  void CreateTextView();
  void DrawString();
  std::vector<std::shared_ptr<ui::Label>> ayUILabs_;
};
