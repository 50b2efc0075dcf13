#pragma once
// One synergy branch (ZRLSynergyBusinessModel, an element of "queryXtShop"'s "list" mapped by
// property name) and its row (ZRLSynergyBusinessCell): the name block (the display name, or
// the name without one, with the trader as a red outlined tag) over half the content width,
// the times together ("%@次"), the first stock in blue and, with two stocks or more, a fold
// arrow that opens a grey panel of all the stocks, four to a line.
//
// The model computes its row height on the first ask and keeps it, with the panel's frame;
// setCellHeight(0) makes the next ask compute again (the arrow does that). The cell's taps
// go to its delegate, which is not owned: the name, the first stock, the arrow, a stock of
// the panel (the label's tag is the stock's index). Main thread (it measures text).
//
//   double h = model->cellHeight();
//   cell->setDelegate(self);
//   cell->setSynergyModel(model);
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZRLRecordMapper.h"
#include "graphics/Geometry.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/TableView.h"

class ZRLSynergyBusinessModel : public ns::Object {
 public:
  std::string className() const override { return "ZRLSynergyBusinessModel"; }
  static const ZRLRecordTable<ZRLSynergyBusinessModel>& recordTable();

#define ZRLSBM_TEXT(name, setter)                                       \
 public:                                                                \
  const std::optional<std::string>& name() const { return name##_; }    \
  void setter(std::optional<std::string> v) { name##_ = std::move(v); } \
                                                                        \
 private:                                                               \
  std::optional<std::string> name##_;
  ZRLSBM_TEXT(name, setName)
  ZRLSBM_TEXT(showName, setShowName)
  ZRLSBM_TEXT(times, setTimes)
  ZRLSBM_TEXT(leader, setLeader)
#undef ZRLSBM_TEXT

 public:
  const std::optional<ns::Array>& stock() const { return stock_; }
  void setStock(std::optional<ns::Array> v) { stock_ = std::move(v); }
  size_t stockCount() const { return stock_ ? stock_->size() : 0; }
  // The "name" and "winCode" texts of stock i ("" for what is not there).
  std::string stockName(size_t i) const;
  std::string stockWinCode(size_t i) const;
  bool isUnFold() const { return unFold_; }
  void setUnFold(bool v) { unFold_ = v; }
  // The text of the name block: showName, or name without one ("(null)" and "<null>" are
  // none).
  std::string shownName() const;
  // The height of the name block's text (B).
  double nameHeight() const;

  double cellHeight();
  void setCellHeight(double v) { cellHeight_ = v; }
  const cg::Rect& stocksTF() const { return stocksTF_; }

 private:
  std::optional<ns::Array> stock_;
  bool unFold_ = false;
  double cellHeight_ = 0;
  cg::Rect stocksTF_;
};

// The panel's label frames for `count` stocks, from (s(15), s(9)), four to a line.
std::vector<cg::Rect> ZRLSynergyStockFlow(size_t count);

class ZRLSynergyBusinessCell;
class ZRLSynergyBusinessCellDelegate {
 public:
  virtual ~ZRLSynergyBusinessCellDelegate() = default;
  virtual void SynergyBusinessCellSynergyLDidClickWithView(ZRLSynergyBusinessCell& cell) = 0;
  virtual void SynergyBusinessCellStockDidClickWithView(ZRLSynergyBusinessCell& cell) = 0;
  virtual void SynergyBusinessCellDownFoldDidClickWithView(ZRLSynergyBusinessCell& cell) = 0;
  virtual void SynergyBusinessCellSingelStockDidClickWithView(ZRLSynergyBusinessCell& cell, ui::Label& label) = 0;
};

class ZRLSynergyBusinessCell : public ui::TableViewCell {
 public:
  ZRLSynergyBusinessCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "ZRLSynergyBusinessCell"; }

  const std::shared_ptr<ZRLSynergyBusinessModel>& synergyModel() const { return model_; }
  void setSynergyModel(std::shared_ptr<ZRLSynergyBusinessModel> model);
  std::shared_ptr<ZRLSynergyBusinessCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZRLSynergyBusinessCellDelegate> d) { delegate_ = std::move(d); }

  void synergyClick(ui::GestureRecognizer& g);
  void stocksLClick(ui::GestureRecognizer& g);
  void downImgVClick(ui::GestureRecognizer& g);
  void oneStocksLClick(ui::GestureRecognizer& g);

  ui::View* contentV() const { return contentV_.get(); }
  ui::View* synergyView() const { return synergyView_.get(); }
  ui::Label* timesL() const { return timesL_.get(); }
  ui::Label* stocksL() const { return stocksL_.get(); }
  ui::ImageView* downImgV() const { return downImgV_.get(); }
  ui::View* stocksContentV() const { return stocksContentV_.get(); }

 private:
  void setupViews();
  std::shared_ptr<ZRLSynergyBusinessModel> model_;
  std::weak_ptr<ZRLSynergyBusinessCellDelegate> delegate_;
  std::shared_ptr<ui::View> contentV_, synergyView_, stocksContentV_;
  std::shared_ptr<ui::Label> timesL_, stocksL_;
  std::shared_ptr<ui::ImageView> downImgV_;
};
