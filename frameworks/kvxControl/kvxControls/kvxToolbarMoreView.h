#pragma once
// The more panel a screen opens over itself: the tool bar's further functions as a grid
// of cells, sliding in at the bottom (or below the title bar); a tap outside the content
// or on a cell hides it, and hiding posts "KVXNotifi_HiddenMoreView".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIBaseView.h"
#include "ui/Controls.h"

// One cell of the panel: "image|text|function number", the whole string as parameter.
struct kvxToolbarMoreCell {
  std::string image, text, cmdparam;
  int64_t cmdid = 0;
  static kvxToolbarMoreCell fromString(const std::string& entry);
};

class kvxToolbarMoreViewDelegate {
 public:
  virtual ~kvxToolbarMoreViewDelegate() = default;
  // The grid (the panel's grid view) and the chosen cell.
  virtual void kvxNineGridView(ui::View& grid, const kvxToolbarMoreCell& cell) = 0;
};

class kvxToolbarMoreView : public KVXUIBaseView {
 public:
  static constexpr int64_t kTag = 30840;
  explicit kvxToolbarMoreView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxToolbarMoreView"; }

  void SetAyGridCell(const std::vector<std::string>& entries);
  const std::vector<std::string>& ayGridCell() const { return entries_; }
  void layoutSubviews() override;
  // Slides the content out, removes the panel and posts "KVXNotifi_HiddenMoreView".
  void hideMoreBar();
  void RemoveView();
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  // A cell was chosen: the panel hides, then the delegate hears of it.
  void clickCell(const kvxToolbarMoreCell& cell);

  void setMoreDelegate(std::weak_ptr<kvxToolbarMoreViewDelegate> d) { moreDelegate_ = std::move(d); }
  int64_t nPosition = 0, nColCount = 0, nRowCount = 0;
  double fCellHeight = 0, fMenuWidth = 0;
  cg::Size szOffset;
  std::optional<cg::Color> bgColor;
  std::string nsTitle;
  const std::shared_ptr<ui::View>& gridView() const { return grid_; }

 private:
  std::vector<std::string> entries_;
  std::weak_ptr<kvxToolbarMoreViewDelegate> moreDelegate_;
  std::shared_ptr<ui::View> grid_;
  std::shared_ptr<ui::Label> titleLabel_;
  bool removed_ = false;
};
