#pragma once
// The broker queue of a Hong Kong security (function 20183, level 2): for each of the ten
// ask and ten bid levels its name, price, the number of brokers queueing and their names in
// three columns. Prices come from the answer's ten-level record ("Level2Bin"), brokers from
// its text ("Grid", rows "key:{a,b|c}"). After the first answer for a new security the table
// shows "卖1" at the top; later answers keep the user's scroll. Main thread only.
//
//   auto queue = kvxHqBaseView::create<kvxHKQueueViee>(cg::Rect(0, 0, 375, 400));
//   queue->onSetViewRequest(true);
//   queue->setStockInfo(hkStock, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

// The broker texts of one list ("{a,b|c}"): the second part of each entry when present and
// non-empty, else the first; empty entries skipped.
std::vector<std::string> kvxHKBrokerTexts(std::string_view list);

class kvxHKQueueCell : public ui::TableViewCell {
 public:
  kvxHKQueueCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "kvxHKQueueCell"; }
  void setContentData(const ns::Dictionary& row);
  void layoutSubviews() override;
  std::shared_ptr<ui::Label> lbName, lbPrice, lbAmount;
  std::vector<std::shared_ptr<ui::Label>> ayViews;
  std::shared_ptr<ui::View> lineView;
  int nCols = 3;

 private:
  ns::Dictionary pDictData_;
};

// A label grid of texts in n columns.
class kvxHKDataCellView : public ui::Label {
 public:
  std::string className() const override { return "kvxHKDataCellView"; }
  void SetDataContent(const std::vector<std::string>& texts, int cols);
  void setFrame(const cg::Rect& f) override;
  int nCols = 1;
  std::vector<std::string> ayData;
  std::vector<std::shared_ptr<ui::Label>> ayViews;
};

// Holder of an order-queue record for the level-2 screens; draws nothing.
class kvxHKQueueVieeIn : public ui::View {
 public:
  static constexpr size_t kSize = 4202;
  explicit kvxHKQueueVieeIn(const cg::Rect& frame = cg::Rect()) : ui::View(frame), data_(kSize, 0) {}
  std::string className() const override { return "kvxHKQueueVieeIn"; }
  void onClearData() { std::fill(data_.begin(), data_.end(), 0); }
  void setQueueData(const ns::Data& d);
  const ns::Data& queueData() const { return data_; }

 private:
  ns::Data data_;
};

class kvxHKQueueViee : public kvxHqBaseView, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit kvxHKQueueViee(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxHKQueueViee"; }

  void initdata() override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void onClearData() override;
  ns::Dictionary* GetIndexWithNum(int64_t key);
  void SetPriceWithData(const ns::Data* ten, int64_t key, ns::Dictionary& row);
  void initsubframe();
  void setFrame(const cg::Rect& f) override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(pAyData.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 35; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override;

  // The row height of a number of brokers: 38 for each line of three.
  static double rowHeightFor(size_t brokers);

  std::vector<ns::Dictionary> pAyData;
  const std::shared_ptr<ui::TableView>& pTableView() const { return pTableView_; }
  double fTotalHeight = 0;
  bool bFirst = false;

 private:
  std::shared_ptr<ui::TableView> pTableView_;
};
