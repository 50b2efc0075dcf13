#pragma once
// The function grids of the brokerage screens: rows of icon buttons (a PLWAButton of kind 1,
// the icon above the title), each tagged with its item's function number; a tap reports the
// first item with the tapped button's number to the selection block.
// PLWAFinacingSubFlatCell is the home screen's customisable grid (five items a line across
// the screen, from configuration items; the customise entry 99999 is an item like any
// other); PLWAFuncItemView lays out item dictionaries ("defImg", "title", "funcId") with the
// number per line and the sizes its caller gives.
//
// Promises: main queue only; a grid keeps its items and the block, and nothing else.
//
//   auto cell = std::make_shared<PLWAFinacingSubFlatCell>(ui::TableViewCellStyle::Default, "grid");
//   cell->setSelectedBlock([weak](const PLWAConfigItemDetailPtr& item) { ... });
//   cell->setItems(model->getSubItemsRespond());
//
//   auto grid = std::make_shared<PLWAFuncItemView>(frame, items);
//   grid->layoutWithRowCount(4, 80, 90, 38, 10);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PLWAConfigModels.h"
#include "foundation/Value.h"
#include "ui/TableView.h"

class PLWAButton;

class PLWAFinacingSubFlatCell : public ui::TableViewCell {
 public:
  using SelectedBlock = std::function<void(const PLWAConfigItemDetailPtr& item)>;
  using ui::TableViewCell::TableViewCell;
  std::string className() const override { return "PLWAFinacingSubFlatCell"; }

  // Lays the grid out again: item i at ((i mod 5) × W / 5, (i div 5) × (76, scaled 90)). The
  // button of a function number already shown stays (a tap under way lands on it).
  void setItems(const std::vector<PLWAConfigItemDetailPtr>& items);
  const std::vector<PLWAConfigItemDetailPtr>& items() const { return items_; }
  const SelectedBlock& selectedBlock() const { return selectedBlock_; }
  void setSelectedBlock(SelectedBlock b) { selectedBlock_ = std::move(b); }
  // The first item whose function number is the button's tag goes to the block.
  void selectItem(ui::Button& button);

 private:
  std::vector<PLWAConfigItemDetailPtr> items_;
  SelectedBlock selectedBlock_;
};

class PLWAFuncItemView : public ui::View {
 public:
  using SelectedBlock = std::function<void(const ns::Dictionary& item)>;
  PLWAFuncItemView(const cg::Rect& frame, ns::Array items) : ui::View(frame), theItems_(std::move(items)) {}
  std::string className() const override { return "PLWAFuncItemView"; }

  // One button per item: x (i mod c) × w, y (i div c) × h (all on the first line for c 0);
  // the icon is s × s, spaced from the title by 12, scaled 15 (the gap argument is kept
  // for callers but does not change it).
  void layoutWithRowCount(int64_t rowCount, double itemWidth, double itemHeight, double imageW_H,
                          double imageTitleInterval);
  const ns::Array& theItems() const { return theItems_; }
  void setTheItems(ns::Array items) { theItems_ = std::move(items); }
  const SelectedBlock& selectedBlock() const { return selectedBlock_; }
  void setSelectedBlock(SelectedBlock b) { selectedBlock_ = std::move(b); }
  void selectItem(ui::Button& button);

 private:
  ns::Array theItems_;
  SelectedBlock selectedBlock_;
};
