#pragma once
// The one-line index ticker: two market indexes side by side (the Shanghai composite and
// the Shenzhen component, or the Hang Seng index on a Hong Kong market page), each as its
// name and its last value, change and change percent in the colour of the move. Function
// 20401; the last answer is kept in "Library/Documents/ScrollIndex/1.data" and shown at
// once on every request. It does not scroll: the content changes when an answer comes.
// Beside it, kvxScrollInfoCell (one row of a security's price figures) and
// kvxScrollIndexViewEx (an empty looping pager).
//
// Main thread only; cache files on a "filewrite" queue (kvxHqAnswerCache). A cached answer
// that arrives after the live one of the same request is dropped.
//
//   auto ticker = kvxHqBaseView::create<kvxScrollIndexView>(cg::Rect(0, 0, 320, 24));
//   ticker->nMarketType = 0x2001;     // "1A0001,HSI"
//   ticker->onSetViewRequest(true);
//   ticker->onRequestData(false);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "kvxMutilScrollView.h"

namespace ui {
class Label;
}

class kvxScrollCell : public ui::View {
 public:
  explicit kvxScrollCell(const cg::Rect& frame = cg::Rect()) : ui::View(frame) {}
  std::string className() const override { return "kvxScrollCell"; }
  void initdata() {}
  void layoutSubviews() override;
  // name, change, change percent, last value, code; four entries or fewer are ignored.
  void setData(const KVXGridRow& cells, int32_t kind);
  std::shared_ptr<ui::Label> nameLabel, dataLabel;
};

class kvxScrollIndexView : public kvxHqBaseView {
 public:
  explicit kvxScrollIndexView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~kvxScrollIndexView() override;
  std::string className() const override { return "kvxScrollIndexView"; }
  static constexpr int64_t kFirstCellTag = 8192;

  void initdata() override;
  void layoutSubviews() override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  int32_t dealParse(const std::shared_ptr<kvxNewMSParse>& answer, bool isRead);
  void readParse();
  // The codes of the request for the page's market kind.
  std::string requestCodes() const;

  kvxScrollCell* cellAt(int32_t index);

  int32_t nMarketType = 0;

 private:
  uint16_t liveShownFor_ = 0;
};

class kvxScrollInfoCell : public ui::View {
 public:
  explicit kvxScrollInfoCell(const cg::Rect& frame = cg::Rect()) : ui::View(frame) {}
  std::string className() const override { return "kvxScrollInfoCell"; }
  void layoutSubviews() override;
  // Display texts: "Stock_NewPrice", "Stock_YesTodayPrice", "Stock_UpDown",
  // "Stock_PriceRange", "Stock_TradingVolume". Empty is ignored.
  void SetData(const ns::Dictionary& data);
  std::shared_ptr<ui::Label> nameLabel, newpriceLabel, ratioLabel, rangeLabel, volumeLabel;
};

class kvxScrollIndexViewEx : public kvxHqBaseView, public kvxMutilScrollViewDelegate {
 public:
  explicit kvxScrollIndexViewEx(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  std::string className() const override { return "kvxScrollIndexViewEx"; }
  void setFrame(const cg::Rect& f) override;
  std::shared_ptr<kvxMutilScrollView> pMutilScrollView;
  std::optional<std::vector<std::shared_ptr<ui::View>>> pAyViews;
  int64_t nPageIndex = 0;
};
