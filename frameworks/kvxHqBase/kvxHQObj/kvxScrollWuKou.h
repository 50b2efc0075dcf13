#pragma once
// The order book of one security: the ask levels from the farthest down to the best, a
// thin bar of the bid total against the ask total, then the bid levels from the best down.
// Five levels, ten with the level-2 quote; Hong Kong securities as many as the trade
// account's quote level allows (clamped to the ten levels the records hold), in at least
// five rows a side. It sends no requests: the price panel hands it the records and the unit
// before each redraw. A tap asks the owner to switch ("OnSwitch"). Main thread only.
//
//   auto book = std::make_shared<kvxScrollWuKou>(cg::Rect(0, 0, 160, 300));
//   book->initData();
//   book->setPStockInfo(stock);
//   book->setNAmount(price.lHandSize);
//   book->setPriceData(&price, sizeof price);
//   book->setPriceDataEx(&ex, sizeof ex);
//   book->setNeedsDisplay();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "kvxQuoteRecords.h"
#include "kvxStockInfo.h"
#include "ui/Gesture.h"
#include "ui/View.h"

class kvxScrollWuKou : public ui::View, public ui::GestureRecognizerDelegate {
 public:
  explicit kvxScrollWuKou(const cg::Rect& frame = cg::Rect());
  ~kvxScrollWuKou() override;
  std::string className() const override { return "kvxScrollWuKou"; }

  void initData();
  void setPriceData(const void* data, int32_t len);
  void setPriceDataEx(const void* data, int32_t len);
  const TNewPriceData& priceData() const { return price_; }

  void drawRect(const cg::Rect& rect) override;
  void onDrawPrice(cg::Context& ctx, const cg::Rect& rect);
  void tapped(ui::GestureRecognizer& recogniser);

  // One row of the book as drawn.
  struct Row {
    std::string label;
    int64_t price = -1;   // -1: a blank row
    int64_t volume = -1;
    double y = 0;
    std::string priceText, volumeText;
    cg::Color priceColor;
  };
  // What a draw of the rectangle lays out (tests read it).
  struct Book {
    int levels = 0;
    int rowsPerSide = 0;
    double rowHeight = 0;
    std::vector<Row> rows;  // top to bottom: asks, then bids
    cg::Rect bar;           // the empty rectangle when the best ask is not drawn
    float bidTotal = 0, askTotal = 0;
  };
  Book layoutBook(const cg::Rect& rect);
  bool isHKVariant() const;

  const kvxStockInfoPtr& pStockInfo() const { return pStockInfo_; }
  void setPStockInfo(kvxStockInfoPtr s) { pStockInfo_ = std::move(s); }
  int32_t nAmount() const { return nAmount_; }
  void setNAmount(int32_t n) { nAmount_ = n; }
  std::shared_ptr<ns::Object> kvxDelegate() const { return kvxDelegate_.lock(); }
  void setKvxDelegate(std::weak_ptr<ns::Object> d) { kvxDelegate_ = std::move(d); }

 private:
  void drawBuySellAmount(cg::Context& ctx, const cg::Rect& bar, float bid, float ask);
  TNewPriceData price_{};
  TNewPriceDataEx priceEx_{};
  std::shared_ptr<ui::TapGestureRecognizer> tgr_;
  int32_t nAmount_ = 0;
  kvxStockInfoPtr pStockInfo_;
  std::weak_ptr<ns::Object> kvxDelegate_;
};
