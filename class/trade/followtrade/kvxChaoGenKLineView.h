#pragma once
// The follow-trade order-record view: for one trader (a mobile number), one stock and a
// start date, the stock's daily K-line with the trader's orders marked on the bars, and
// below it the orders of one day. The K-line's bars arriving ask the trade channel for the
// order records of their date range (function 41335) and stop the K-line's own requests;
// the answer fills the markers and lists the start date; a touch on a bar lists that day.
// Hosted by kvxUIChaoGenKlineViewController ("委托记录"), which the page router opens by
// name for message 3226. Main queue only.
//
//   auto v = kvxHqBaseView::create<kvxChaoGenKLineView>(cg::Rect(0, 64, 375, 603));
//   v->nsBZPhone = "13900000000";
//   v->nsDate = "20170322";
//   v->setStockCode("600001", false);
//   window->addSubview(v);            // the first layout pass builds the parts
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIBaseViewController.h"
#include "kvxChaoGenTechView.h"
#include "kvxHqBaseView.h"
#include "kvxQuoteValues.h"

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

// The ruled grid of the day table: three cells a row, 30-point rows, at least seven ruled.
class kvxDateView : public ui::View {
 public:
  explicit kvxDateView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxDateView"; }
  void drawRect(const cg::Rect& rect) override;
  // The colour of a cell's text: "委买…" up, "委卖…" down, the rest the balance colour.
  static cg::Color CellColor(const std::string& cell);

  int64_t colCount = 3, rowCount = 0;
  std::vector<std::string> ayData;
};

// The day table: a title row (the date, "委托类型", "价格") over a vertically scrolling grid.
class kvxDataScrollView : public ui::View {
 public:
  explicit kvxDataScrollView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxDataScrollView"; }
  void drawRect(const cg::Rect& rect) override;
  void setAyData(std::vector<std::string> cells);
  void setNsDate(const std::string& date);
  void setColCount(int64_t n);
  void setRowCount(int64_t n);

  int64_t colCount = 3, rowCount = 5;
  std::vector<std::string> ayData;
  std::string nsDate;
  std::shared_ptr<ui::ScrollView> pScrollView;
  std::shared_ptr<kvxDateView> pDateView;
};

class kvxChaoGenKLineView : public kvxHqBaseView, public kvxHqBaseViewDelegate, public kvxChaoGenTechDelegate {
 public:
  static constexpr int64_t kTagTitle = 4096, kTagCheDan = 4097;
  explicit kvxChaoGenKLineView(const cg::Rect& frame = cg::Rect());
  ~kvxChaoGenKLineView() override;
  std::string className() const override { return "kvxChaoGenKLineView"; }
  // Registers on the trade channel.
  void initdata() override;
  // Builds each part once and lays them out.
  void drawRect(const cg::Rect& rect) override;
  void layoutSubviews() override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  // The K-line's bars arrived: the title, the records of their date range, and no more
  // K-line requests. Other senders are ignored.
  std::optional<bool> UpdateData(ui::View& view) override;
  // Order records of a date range (yyyymmdd each).
  void Request(const std::string& beginDate, const std::string& endDate);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void TouchBuySaleMap(const std::string& date) override;
  // Lists the orders of a date; an empty date changes nothing.
  void ShowDateMSG(const std::string& date);
  // The withdraw switch.
  void OnBtn(int64_t tag);
  kvxStockInfoPtr GetCurrentStock() const;
  // Leaves the trade channel (and the K-line the quote channel).
  void removeFromSuperview() override;

  // One answer row as an order record (more than three columns); nullptr otherwise.
  static std::shared_ptr<kvxShareData> RecordOfRow(const std::vector<std::string>& row);

  std::shared_ptr<kvxChaoGenTechView> pTechView;
  std::shared_ptr<kvxDataScrollView> pScrollView;
  std::shared_ptr<ui::Label> pTitle;
  std::shared_ptr<ui::Button> pCheDanButton;
  std::vector<std::shared_ptr<kvxShareData>> ayGridData;
  std::string nsDate, nsBZPhone;

 private:
  void layoutParts();
  bool registered_ = false;
};

// The screen "委托记录" of a follow-trade page link.
class kvxUIChaoGenKlineViewController : public KVXUIBaseViewController {
 public:
  ~kvxUIChaoGenKlineViewController() override;
  std::string className() const override { return "kvxUIChaoGenKlineViewController"; }
  static constexpr const char* kDefaultCode = "600600";
  static constexpr const char* kDefaultName = "青岛啤酒";
  static constexpr int32_t kDefaultKind = 17;
  void viewDidLoad() override;
  void LoadLayoutView() override;
  void viewWillAppear(bool animated) override;
  // Portrait only.
  unsigned supportedInterfaceOrientations() const override;

  std::string nsStockCode, nsBZPhone, nsDate;
  std::shared_ptr<kvxChaoGenKLineView> pKLineView;
};

class kvxChaoGenView;

// A plain, half-transparent screen meant to carry the share-after-order dialog.
class kvxUIChaoGenViewController : public ui::ViewController {
 public:
  std::string className() const override { return "kvxUIChaoGenViewController"; }
  void viewDidLoad() override;
  void LoadLayoutView();

  std::shared_ptr<kvxChaoGenView> pView;
};

// Registers the screens and their setters by name (idempotent).
void kvxRegisterFollowTradeChartScreens();
