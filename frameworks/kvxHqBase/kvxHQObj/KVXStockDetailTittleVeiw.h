#pragma once
// The security's title over a quote screen: its name on the first line and, on a smaller
// second line, its code followed by its status mark (margin, warning, delisting, ... from
// the status bits a quote view reports). updateContent refills the name from the shared
// display dictionary (KVXPriceData::stockDic) when that dictionary is of this security.
// The detail screens extend it with the price, change and the other marks.
//
// Main thread only.
//
//   auto title = std::make_shared<KVXStockDetailTittleVeiw>(cg::Rect(0, 0, 375, 64));
//   title->setPStockInfo(stock);
//   title->setStockDetailInfo(kind, bits);   // a quote view's title status
//   title->updateContent();                  // after KVXPriceData::setStockDic
#include <cstdint>
#include <memory>
#include <string>

#include "kvxStockInfo.h"
#include "ui/Controls.h"
#include "ui/View.h"

class KVXStockDetailTittleVeiw : public ui::View {
 public:
  explicit KVXStockDetailTittleVeiw(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "KVXStockDetailTittleVeiw"; }

  void setPStockInfo(const kvxStockInfoPtr& stock);
  const kvxStockInfoPtr& pStockInfo() const { return pStockInfo_; }
  void updateContent();
  void setStockDetailInfo(uint64_t kind, uint64_t status);
  // The mark of the status bits, first match: "融" (0x4, 0x8), "警" (0x10), "退" (0x20),
  // "询" (0x800), "做" (0x1000), "网" (0x400), "挂" (0x200); "" for none.
  static std::string statusMarkText(uint64_t status);
  void layoutSubviews() override;

  std::shared_ptr<ui::Label> lbName, lbCode, lbStatus;
  uint64_t nStockType = 0, nStatus = 0;

 private:
  kvxStockInfoPtr pStockInfo_;
};
