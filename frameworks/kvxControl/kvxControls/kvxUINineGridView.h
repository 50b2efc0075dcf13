#pragma once
// The icon menu: a grid of cells (three by three by default), each an icon with a title that
// stands for one function (number and item text). More columns than fit scroll sideways
// under a page control. A tap hands the cell's data to the owner. Functions are hidden and
// shown again at run time by the "KVXNotifi_CheckTradeGrid" notification, whose rules are
// shared by every grid.
//
// Main thread only; the owner is held weakly. The hide rules are process-wide.
//
//   auto grid = kvxUINineGridView::initWithFrame(cg::Rect(0, 0, 375, 300));
//   grid->kvxdelegate = owner;  // a kvxNineGridViewDelegate: the tapped cell's data
//   grid->setAyCellData({"kvxBuy.png|买入|4001", "kvxSell.png|卖出|4002"});
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUserInfoDeal.h"  // KVXNotifi_CheckTradeGrid: the login state posts it
#include "foundation/NotificationCenter.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"

inline constexpr int64_t kvxNineCellTagBase = 0x110000;

class kvxNineCellData : public ns::Object {
 public:
  std::string className() const override { return "kvxNineCellData"; }
  // The defaults, as init gives them.
  static std::shared_ptr<kvxNineCellData> init();
  // Only the item text loaded, without the defaults.
  static std::shared_ptr<kvxNineCellData> initwithCellData(const std::string& text);
  // "image|title|function|...": ignored when empty or shorter than three fields.
  void setCellData(const std::string& text);
  std::string image, highimage, text, cmdparam;
  int64_t cmdid = 0;
};
using kvxNineCellDataPtr = std::shared_ptr<kvxNineCellData>;

class kvxUINineGridView;
class kvxNineGridViewDelegate {
 public:
  virtual ~kvxNineGridViewDelegate() = default;
  // grid is null when a cell reports to its grid.
  virtual void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) = 0;
};

class kvxNineCellView : public ui::View {
 public:
  explicit kvxNineCellView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxNineCellView"; }
  void setCellData(kvxNineCellDataPtr data);
  const kvxNineCellDataPtr& cellData() const { return cellData_; }
  void initsubframe(const cg::Rect& frame);
  void onClicked();
  void layoutSubviews() override;
  void setFrame(const cg::Rect& frame) override;

  std::weak_ptr<ns::Object> kvxdelegate;
  std::optional<cg::Color> clText;
  double fCellSize = 0;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::Label> label;

 private:
  void placeIcon();
  kvxNineCellDataPtr cellData_;
};

class kvxUINineGridView : public ui::View, public ui::ScrollViewDelegate, public kvxNineGridViewDelegate {
 public:
  explicit kvxUINineGridView(const cg::Rect& frame = cg::Rect());
  ~kvxUINineGridView() override;
  static std::shared_ptr<kvxUINineGridView> initWithFrame(const cg::Rect& frame);
  std::string className() const override { return "kvxUINineGridView"; }

  void setAyCellDataAll(const std::vector<std::string>& items);
  void setAyCellData(const std::vector<std::string>& items);
  void setColCount(int64_t n);
  void setRowCount(int64_t n);
  void setFrame(const cg::Rect& frame) override;
  void initsubframe(const cg::Rect& frame);
  void layoutSubviews() override;
  void OnCheckTradeGrid(const ns::Notification& n);
  // Tests: the process-wide hide rules emptied.
  static void resetForTests();
  static const ns::Array& hideRules();

  int64_t rowCount = 3, colCount = 3, nFixCol = 3;
  double fCellSize = 0;
  bool bIsMoreView = false;
  std::optional<cg::Color> clText, bgColor, clBorder;
  std::string nsBackImage;
  double fBorderWidth = 0;
  std::vector<kvxNineCellDataPtr> aycelldataAll, aycelldata;
  std::vector<std::shared_ptr<kvxNineCellView>> aycell;
  std::shared_ptr<ui::ScrollView> pScrollView;
  std::shared_ptr<ui::PageControl> pageControl;
  std::weak_ptr<ns::Object> kvxdelegate;

  void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) override;
  void scrollViewDidEndDragging(ui::ScrollView& s, bool decelerate) override;
  void scrollViewWillBeginDecelerating(ui::ScrollView& s) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override;

 private:
  void updatePage(ui::ScrollView& s);
  void applyBackground();
};
