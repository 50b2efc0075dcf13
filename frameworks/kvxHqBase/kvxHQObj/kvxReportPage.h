#pragma once
// A small ranking page: a few securities of a server-side list side by side (two by
// default), each a tile with name, code, price, change and change ratio. Function 20401
// with a start position and a count; a horizontal swipe moves to the next or previous
// group (wrapping at either end, with a 0.5 s push transition), a tap gives the tile's
// security to the host. The cached page of a start position is shown first and every live
// answer is kept in "Library/Documents/ReportPage/<start>.data".
//
// Main thread only; cache files are read and written on a "filewrite" queue
// (kvxHqAnswerCache). A cached answer that arrives after the live one of the same request
// is dropped, so an old page never covers a newer one.
//
//   auto page = kvxHqBaseView::create<kvxReportPage>(cg::Rect(0, 0, 320, 60));
//   page->setKvxdelegate(screen);    // kvxhqView_setStockCode
//   page->onSetViewRequest(true);
//   page->onRequestData(true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "kvxHqBaseView.h"

namespace ui {
class Label;
}

class kvxReportPageCell : public ui::View {
 public:
  explicit kvxReportPageCell(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxReportPageCell"; }
  void layoutSubviews() override;
  // name, change, ratio, price, code (at least five cells; fewer change nothing).
  void setData(const KVXGridRow& cells, uint32_t kind);
  std::string getStockCode() const;
  std::string getStockName() const;
  uint32_t getStockType() const { return nStockType; }

  std::shared_ptr<ui::Label> nameLabel, codeLabel, priceLabel, ratioLabel, rangeLabel;
  uint32_t nStockType = 0;
};

class kvxReportPage : public kvxHqBaseView {
 public:
  explicit kvxReportPage(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~kvxReportPage() override;
  std::string className() const override { return "kvxReportPage"; }
  static constexpr int64_t kCellTag = 0x100000;

  void initdata() override;
  void layoutSubviews() override;
  void setCellCount(int32_t count);
  int32_t cellCount() const { return cellCount_ < 1 ? 2 : cellCount_; }

  void onRequestData(bool show) override;
  void onClearData() override {}
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  int32_t dealParse(const std::shared_ptr<kvxNewMSParse>& answer, bool isRead);
  void readParse();
  std::string getTrendPath() const;
  // The group after a swipe of horizontal travel d: 1 next, 0 previous.
  int32_t checkData(double d);

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;

  kvxReportPageCell* cellAt(int32_t index);

  int32_t curindex = 0;
  int32_t countindex = 0;
  cg::Point beginPoint;

 private:
  int32_t cellCount_ = 2;
  // The request whose live answer was shown (a later cached one is dropped).
  uint16_t liveShownFor_ = 0;
};
