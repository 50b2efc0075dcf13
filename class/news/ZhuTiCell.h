#pragma once
// The list row of an investment topic (reuse identifier "ZhuTiCell", row height s(128)): a
// white card with a circle of the topic's five-day rise (red "de4332" from 0 up, green
// "46a32d" below), its name, its change of rank, its win rate, its two leading stocks with
// their rises and a follow button; in the hot-topic ranking the first three rows carry a
// rank badge. The cell only draws and reports taps: a tap on a stock label or on the follow
// button goes to the delegate, nothing without one. Lengths and font sizes are design
// lengths of a 375-point screen through ZFontSize::autoScaleW; pictures come from
// "ZRLImageBundle". Main thread.
//
//   auto cell = table.dequeueAs<ZhuTiCell>("ZhuTiCell");
//   cell->SetCellWithModel(topic, /*IsRMZT=*/true);
//   cell->setDelegate(listScreen);  // a ZhuTiCell_Delegate
#include <memory>
#include <string>

#include "ZNewsModel.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class ZhuTiCell;

// The model of the row `cell` shows in `table`, from the list the table shows; nullptr when
// the cell is not a row of it.
std::shared_ptr<ZNewsModel> ZhuTiCellModel(const ui::TableView* table, const ZhuTiCell& cell,
                                           const ZNewsModelArray& list);
// The stock entry a host gets for a topic's first or second stock.
ns::Dictionary ZhuTiCellStockEntry(const ZNewsModel& topic, bool second);

class ZhuTiCell_Delegate {
 public:
  virtual ~ZhuTiCell_Delegate() = default;
  virtual void stock1Click(ZhuTiCell&) {}
  virtual void stock2Click(ZhuTiCell&) {}
  virtual void addClick(ZhuTiCell&) {}
};

class ZhuTiCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZhuTiCell";
  ZhuTiCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "ZhuTiCell"; }
  // The row height hosts give the cell.
  static double rowHeight();

  // IsRMZT: the hot-topic ranking (badges for orders 1 to 3), not the subscribed list.
  void SetCellWithModel(const std::shared_ptr<ZNewsModel>& model, bool IsRMZT);

  std::shared_ptr<ZhuTiCell_Delegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZhuTiCell_Delegate> d) { delegate_ = std::move(d); }

  // The views (owned by the cell's tree).
  ui::ImageView* headImage() const { return headImage_.get(); }
  ui::View* circleView() const { return circleView_.get(); }
  ui::Label* wuriLabel() const { return wuriLabel_.get(); }
  ui::Label* wuriCaption() const { return wuriCaption_.get(); }
  ui::Label* titleLabel() const { return titleLabel_.get(); }
  ui::Label* riseLabel() const { return riseLabel_.get(); }
  ui::Label* winRateLabel() const { return winRateLabel_.get(); }
  ui::View* stockView() const { return stockView_.get(); }
  ui::Label* stockLabel1() const { return stockLabel1_.get(); }
  ui::Label* stockLabel2() const { return stockLabel2_.get(); }
  ui::Button* addBTN() const { return addBTN_.get(); }

 private:
  void build();

  std::shared_ptr<ui::ImageView> headImage_;
  std::shared_ptr<ui::View> circleView_;
  std::shared_ptr<ui::Label> wuriLabel_;
  std::shared_ptr<ui::Label> wuriCaption_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> riseLabel_;
  std::shared_ptr<ui::Label> winRateLabel_;
  std::shared_ptr<ui::View> stockView_;
  std::shared_ptr<ui::Label> stockLabel1_, stockLabel2_;
  std::shared_ptr<ui::Button> addBTN_;
  std::weak_ptr<ZhuTiCell_Delegate> delegate_;
};
