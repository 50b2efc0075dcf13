#pragma once
// The quote-field grid of the detail headers: cells of a title and its value (high, low,
// turnover, P/E ...), filled from the shared display dictionary. The fields follow the
// security's kind (stock, index, Hong Kong, futures, outer market, block index, option) unless
// the host gives its own list, which then stays in force for every later security.
//
// Only the first row shows while the host is collapsed; GetNeedHeight says how much the host
// must grow to show every row and the one attached strip (the A/H pair, the transfer-market
// quote or an option's underlying), which shows only while expanded.
//
// Main thread only; sends no request (the underlying strip excepted). Does not check whose
// quote the dictionary holds: the host calls updateContent only for its own security.
//
//   auto grid = kvxHqBaseView::create<KVXReportRateDetailView>();
//   grid->setNNumberOfRow(4);              // cells per row
//   grid->setNShowType(1);                 // title above value
//   grid->setKvxdelegate(header);          // "OnTap:", "kvxSetOptionBDStock:" by name
//   grid->setPStockInfo(stock);
//   grid->setFrame(cg::Rect(0, 60, 375, 40 + grid->GetNeedHeight()));
//   grid->updateContent();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"

class KVXUIAHStockView;
class kvxSBStockView;
class kvxOptionBDStockView;

class KVXReportRateDetailView : public kvxHqBaseView, public kvxHqBaseViewDelegate {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "KVXReportRateDetailView"; }
  void initdata() override;

  // One field: its title and display-dictionary key.
  struct Field {
    const char* name;
    const char* key;
  };
  // The kind's field list (the first kind test that holds wins); block-report mode takes the
  // breadth fields for every kind but Hong Kong.
  static std::vector<Field> FieldsForKind(int32_t kind, bool blockReport);

  // Cells per row; below 1 counts as 3.
  void setNNumberOfRow(int64_t n) { nNumberOfRow = n; }
  // 0 title beside value, 1 title above value.
  void setNShowType(uint64_t t) { nShowType = t; }
  void setBExpand(bool e) { bExpand = e; }
  void setBBlockReportHeader(bool b) { bBlockReportHeader = b; }
  // A nil security, or the same code (case ignored) and kind again, changes nothing.
  void setPStockInfo(const kvxStockInfoPtr& stock);
  // The host's list of {"keyname", "name"} entries; taken when the kind text changed (or is
  // empty) and the list is not empty.
  void setShowKeys(const ns::Array& keys, const std::string& stockType);
  // Display keys alone: each titled as the kind lists title it.
  void setShowKeys(const std::vector<std::string>& keys, const std::string& stockType);
  void updateContent();
  double GetNeedHeight() const;
  const std::vector<std::string>& GetDataArray() const { return ayData; }
  const std::vector<std::string>& showKeys() const { return ayKeys; }
  void onSetViewRequest(bool request) override;
  void layoutSubviews() override;
  void initViews();
  void OnTap();
  void kvxSetOptionBDStock(const kvxStockInfoPtr& underlying);
  void setOptionBDStock(const kvxStockInfoPtr& stock);

  // The cell of title i and its value; nullptr before the first layout pass.
  ui::ButtonPtr titleButton(size_t i) const { return i < titles_.size() ? titles_[i] : nullptr; }
  ui::ButtonPtr valueButton(size_t i) const { return i < values_.size() ? values_[i] : nullptr; }
  ui::ViewPtr separatorLine() const { return pSepLine_; }

  std::vector<std::string> ayData, ayKeys;
  ns::Array ayKeysExchange;
  std::string nsStockType;
  int64_t nNumberOfRow = 0;
  uint64_t nShowType = 0;
  bool bExpand = false, bBlockReportHeader = false, bIsAHStock = false;
  std::shared_ptr<KVXUIAHStockView> pAHView;
  std::shared_ptr<kvxSBStockView> pSBStockView;
  std::shared_ptr<kvxOptionBDStockView> pBDStockView;

 private:
  void removeCells();
  void fillByKind();
  void layoutStrips(double W, double H);
  std::vector<ui::ButtonPtr> titles_, values_;
  std::vector<ui::ViewPtr> lines_;
  ui::ViewPtr pBottomLine_, pSepLine_;
  bool hasStock_ = false;
};
