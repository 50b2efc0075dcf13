#pragma once
// The level-2 order queue: the single order volumes waiting at the best ask and bid, three
// to a row, under a header per side (time, price, lots, order count); or, with
// bVerticalShow, one list of the ask queue, the four best-level rows and the bid queue,
// centred on the best levels once. Without the right the host may show the purchase prompt
// instead, whose tap asks the delegate for "OnLevel2Login:". Requests 20115 on the quote
// channel while its requests are on; only the answer to its latest request is taken, and
// the server's records are cut to their sizes (zero-filled when short). Main thread only.
//
//   auto q = kvxHqBaseView::create<kvxLevel2BuySellQueueView>();
//   q->setKvxdelegate(panel);             // answers "OnLevel2Login:" by selector
//   q->setBVerticalShow(false);
//   q->setFrame(cg::Rect(0, 0, 375, 300));
//   q->setStockInfo(stock, true);         // sends 20115
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kvxHqBaseView.h"
#include "kvxQuoteRecords.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

inline constexpr size_t kvxOrderQueueSize = 4202;
inline constexpr size_t kvxLevelOrderQueueSize = 2093;
inline constexpr int kvxOrderQueueMaxOrders = 50;

using kvxQueueRow = std::array<std::string, 3>;

class kvxBuySellQueueHeader : public ui::View {
 public:
  using ui::View::View;
  std::string className() const override { return "kvxBuySellQueueHeader"; }
  void setContext(const std::string& title, const std::string& nsTime, const std::string& price,
                  const std::string& nsAmount, const std::string& nsCount, const cg::Color& priceColor);
  void setFrame(const cg::Rect& frame) override;
  std::shared_ptr<ui::Label> lbTime, lbTitle, lbPrice, lbCount, lbAmount;
  std::shared_ptr<ui::View> sepLine;

 private:
  void build();
};

class kvxBuySellQueueCell : public ui::TableViewCell {
 public:
  kvxBuySellQueueCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "kvxBuySellQueueCell"; }
  void setContent(const kvxQueueRow& row, bool bIsBuy);
  void clearContent();
  void setFrame(const cg::Rect& frame) override;
  std::shared_ptr<ui::Label> lbFirst, lbSecond, lbThird, lbFirstRight, lbSecondRight, lbThirdRight;
  bool bVerticalShow = false;
  bool bShowBackGround = false;
  int64_t bShowColorChage = 0;
};

class kvxLevel2BuySellQueueView : public kvxHqBaseView,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxLevel2BuySellQueueView"; }
  void initdata() override;
  void setBVerticalShow(bool on) { bVerticalShow = on; }
  void setBShowEmptyView(bool on) { bShowEmptyView = on; }
  void setBScrollForbidden(bool on);
  void setFHeaderHeight(double h) { fHeaderHeight = h; }
  void setFCellHeight(double h) { fCellHeight = h; }
  void setFrame(const cg::Rect& frame) override;

  void onSetViewRequest(bool request) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void DealWithData();
  void OnLevel2Login();

  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override;
  void scrollViewDidScroll(ui::ScrollView&) override;

  // The records as received (zero without data).
  const uint8_t* orderQueue() const { return orderQueue_.data(); }
  const TNewPriceDataTen& priceDataTen() const { return priceDataTen_; }

  std::vector<kvxQueueRow> dataArrayBuy, dataArraySell;
  bool bVerticalShow = false, bShowEmptyView = false, bScrollForbidden = false;
  double fHeaderHeight = 0, fCellHeight = 0;
  bool bScrolled = false;
  int64_t nIndexKey = 0;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::View> sepLine, emptyView;
  std::shared_ptr<ui::Button> emptyTipButton;
  std::shared_ptr<kvxBuySellQueueHeader> headerLeft, headerRight;

 private:
  void creatEmptyLevel2RightView();
  double cellHeight() const { return fCellHeight > 0 ? fCellHeight : 30; }
  double headerHeight() const { return fHeaderHeight > 0 ? fHeaderHeight : 75; }
  void fillHeaders();
  TNewDetailHead detailHead_{};
  TNewPriceData priceData_{};
  TNewPriceDataTen priceDataTen_{};
  std::vector<uint8_t> orderQueue_ = std::vector<uint8_t>(kvxOrderQueueSize, 0);
  std::shared_ptr<ui::View> headerBox_;
  bool centring_ = false;
};
