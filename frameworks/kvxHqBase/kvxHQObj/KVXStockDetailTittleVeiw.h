#pragma once
// The title bar of the single-security screens, as tall as the status bar plus 44 points.
// The first line is the security's name (an option's with its code); the second shows either
// the status row (status marks followed by the code, or an option's expiry text) or, while
// the host's list is scrolled past its header, the price line (price, change and ratio
// coloured by the change). A transparent button over the name opens the legend of the marks.
//
// A plain view: it sends no request and reads the shared display dictionary
// (KVXPriceData::stockDic) when its host calls updateContent; a dictionary of another
// security changes nothing. Main thread only; its slides run on the dispatch clock.
//
//   auto title = std::make_shared<KVXStockDetailTittleVeiw>(cg::Rect(0, 0, 375, 64));
//   title->setPStockInfo(stock);
//   title->updateContent();                  // after KVXPriceData::setStockDic
//   title->setStockDetailInfo(kind, bits);   // a quote view's title status
//   title->updateUserStockTitle(true);       // the list scrolled past 80 points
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

  // Builds the subviews that are still missing; safe to run again.
  void initdata();
  // Ignored for the same code (case ignored) and kind; else stores it and updateContent.
  void setPStockInfo(const kvxStockInfoPtr& stock);
  const kvxStockInfoPtr& pStockInfo() const { return pStockInfo_; }
  void updateContent();
  // Stores both and lays out the status row (not while the price line shows).
  void setStockDetailInfo(uint64_t kind, uint64_t status);
  // YES slides to the price line, NO back to the status row; each only from the other state.
  void updateUserStockTitle(bool scrolled);
  // Back to the status row at once.
  void SetDefaultState();
  void OnShowStockInfo();
  void layoutSubviews() override;

  // The legend's 14 lines joined by "\r\n".
  static std::string legendText();
  // The image of the exclusive status mark of the bits, first match; "" for none.
  static std::string statusMarkImage(uint64_t status);
  static bool isHKKind(int64_t kind) { return (kind >= 110 && kind <= 112) || (kind & 0xF000) == 0x2000; }
  static bool isOptionKind(int64_t kind) { return ((kind >> 8) & 0xFF) == 0x61; }

  ui::LabelPtr lbStock, lbState, lbData;
  ui::ButtonPtr btnInfo;
  ui::ImageViewPtr imgView, imgViewHGT, imgViewSGT, imgViewAH, imgViewVCM, imgCAS, imgViewQ;
  uint64_t nStatus = 0;
  int64_t nStockType = 0;
  int64_t nSuitableType = 0;
  bool bOffset = false;

 private:
  double statusBarHeight() const;
  // lbState, lbData and the marks moved by their own heights (up when dir < 0).
  void shiftLines(int dir);
  bool dataBelowBand() const;
  kvxStockInfoPtr pStockInfo_;
};
