#pragma once
// The follow-trade K-line: the daily K-line of one stock with a trader's orders marked on the
// bars (buy, sell and withdraw markers, the latter switchable). It has one price pane only and
// no cycle, indicator or history buttons and no cursor tips; making one sets the zoom level
// shared by every K-line view back to 4. The records come from its owner
// (kvxChaoGenKLineView) in ayDataByTime; a touch that ends on a bar, or a drag over bars,
// tells the follow-trade delegate that bar's date; each lifted touch switches the cross-hair.
// Main queue only.
//
//   auto k = kvxHqBaseView::create<kvxChaoGenTechView>(cg::Rect(0, 35, 375, 200));
//   k->setKvxdelegate(owner);
//   k->setKvxChaoGenDelegate(owner);
//   k->setStockInfo(stock, true);
//   k->ayDataByTime.set("20170322", ns::Value(ns::Array{ns::Value(record)}));
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxTechView.h"

class kvxChaoGenTechDelegate {
 public:
  virtual ~kvxChaoGenTechDelegate() = default;
  // The touched bar's time as "%u" (yyyymmdd for day bars).
  virtual void TouchBuySaleMap(const std::string& date) = 0;
};

class kvxChaoGenTechView : public kvxTechView {
 public:
  explicit kvxChaoGenTechView(const cg::Rect& frame = cg::Rect()) : kvxTechView(frame) {}
  std::string className() const override { return "kvxChaoGenTechView"; }
  static constexpr int16_t kZoomLevel = 4;
  void initdata() override;
  // The security as the base takes it, then back to the price pane alone (the base gives a
  // share two panes).
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void drawRect(const cg::Rect& rect) override;

  void setKvxChaoGenDelegate(std::weak_ptr<kvxChaoGenTechDelegate> d) { chaoGenDelegate_ = std::move(d); }
  std::shared_ptr<kvxChaoGenTechDelegate> kvxChaoGenDelegate() const { return chaoGenDelegate_.lock(); }

  // Whether withdraw markers are drawn (yes at first).
  bool bCheDan() const;
  void bShowCheDan(bool show);
  // The bar time text: "%4d/%02d/%02d" for day, week and month bars, "%02d/%02d %02d:%02d"
  // for minute cycles.
  std::string getTimeString(uint32_t time) const;
  // The index of the bar under x in the drawn window, -1 off the bars.
  int64_t barIndexAtX(double x) const;

  ns::Value kvxTechObjAyValueTime(kvxTechObj& pane) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;

  // Date (yyyymmdd) → the list of that day's order records (kvxShareData).
  ns::Dictionary ayDataByTime;

 private:
  void tellBarAt(cg::Point p);
  std::weak_ptr<kvxChaoGenTechDelegate> chaoGenDelegate_;
  bool showCheDan_ = true;
};
