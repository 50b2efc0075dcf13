#pragma once
// The price panel of one security: asks for its price record (function 43), keeps the
// record, its ten-level companion and (for fund headers) a K-line head, and draws by the
// security's kind either the order book (kvxScrollWuKou, in a scroll host) or a grid of
// quote fields. Shanghai, Shenzhen and Hong Kong securities on the phone get two switch
// buttons, "盘口" (grid) and "五档" (book), and a tap on the panel toggles between them;
// the tablet style (2) stacks book and grid under a strip of the last price.
//
// Main thread only. It registers on the shared quote channel at set-up and unregisters when
// it goes away. Requests are off until the host turns them on; a host may instead hand it
// records with setPriceData/setPriceDataEx and redraw. Drawing reads only the buffers; a
// malformed answer leaves zero fields, which show as "--".
//
//   auto panel = kvxHqBaseView::create<kvxPriceView>(cg::Rect(0, 0, 140, 300));
//   host->addSubview(panel);
//   panel->setStockInfo(stock, true);   // requests 43 and redraws on the answer
//   ...
//   panel->setPriceData(&record, sizeof record);   // or: the host's own records
//   panel->setNeedsDisplay();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "kvxHqBaseView.h"
#include "kvxQuoteRecords.h"

class kvxUISwitch;
class kvxScrollWuKou;
class kvxDetailView;
namespace ui {
class ScrollView;
class Button;
}  // namespace ui

// What the panel draws for a kind, in the order the kinds are tested (first match wins).
enum class kvxPriceDrawing {
  None,
  Index,          // buttons hidden; index grid
  Stock,          // switchable order book and stock grid
  HongKong,       // switchable order book and Hong Kong grid
  BlockIndex,     // buttons hidden; stock grid (block indexes among the futures kinds)
  Futures,        // buttons hidden; futures grid (domestic and most outer-market kinds)
  OuterIndex,     // buttons hidden; outer-market index grid
  Forex,          // buttons hidden; forex grid
};
kvxPriceDrawing kvxPriceDrawingForKind(int32_t kind);

// One row of a field grid as drawn.
struct kvxPriceGridRow {
  std::string label, value;
  cg::Color color;
  double y = 0;
};
struct kvxPriceGrid {
  std::vector<kvxPriceGridRow> rows;  // one per label (the futures grid's last one empty)
  double rowHeight = 0;
  double labelX = 0;
  double right = 0;                   // values end 1 point left of this
  cg::Font font;
};

class kvxPriceView : public kvxHqBaseView {
 public:
  explicit kvxPriceView(const cg::Rect& frame = cg::Rect());
  ~kvxPriceView() override;
  std::string className() const override { return "kvxPriceView"; }

  // Replaces the base set-up: buffers zeroed, style, the two buttons, the scroll host with
  // the order book, registration on the quote channel. Requests stay off.
  void initdata() override;
  void removeFromSuperview() override;

  void onClickPrice(ui::Button* sender);
  // The tap's switch between grid and book (not in styles 0, 2, 4; a delegate answering
  // true takes it over).
  void OnSwitch();
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;

  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  virtual void setPStockInfo(const kvxStockInfoPtr& stock);
  void onSetViewRequest(bool request) override;
  void setBHoriShow(bool on);
  bool bHoriShow() const { return bHoriShow_; }
  void onClearData() override;

  // Zero the buffer and copy at most its size (593, 108, 50 bytes).
  virtual void setPriceData(const void* data, int32_t len);
  void setPriceDataEx(const void* data, int32_t len);
  void setTechHeadData(const void* data, int32_t len);
  const TNewPriceData& getPriceData() const { return TrendpriceData; }
  const TNewPriceDataEx& getPriceDataEx() const { return TrendpriceDataEx; }
  const TNewKLineHead& techData() const { return techData_; }

  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  void drawRect(const cg::Rect& rect) override;
  void onDrawPrice(cg::Context& ctx, const cg::Rect& rect);

  // The grids, laid out for a rectangle (tests read them) and drawn into PriceDrawRect.
  kvxPriceGrid layoutStockPrice(const cg::Rect& r) const;
  kvxPriceGrid layoutIndexPrice(const cg::Rect& r) const;
  kvxPriceGrid layoutHKPrice(const cg::Rect& r) const;
  kvxPriceGrid layoutQHPrice(const cg::Rect& r) const;
  kvxPriceGrid layoutWHPrice(const cg::Rect& r) const;
  kvxPriceGrid layoutWPPrice(const cg::Rect& r) const;
  void onDrawStockPrice(cg::Context& ctx);
  void onDrawIndexPrice(cg::Context& ctx);
  void onDrawHKPrice(cg::Context& ctx);
  void onDrawQHPrice(cg::Context& ctx);
  void onDrawWHPrice(cg::Context& ctx);
  void onDrawWPPrice(cg::Context& ctx);
  void onDrawStockWuKou(cg::Context& ctx);
  void onDrawNewPrice(cg::Context& ctx);
  // The tablet strip's change ratio text.
  std::string newPriceRatioText() const;

  int64_t kvxPriceStyle() const { return kvxPriceStyle_; }
  void setKvxPriceStyle(int64_t s) { kvxPriceStyle_ = s; }
  int32_t nAmount() const { return nAmount_; }
  void setNAmount(int32_t n) { nAmount_ = n; }
  const std::shared_ptr<ui::ScrollView>& pScrollView() const { return pScrollView_; }
  const std::shared_ptr<kvxScrollWuKou>& pScrollViewIn() const { return pScrollViewIn_; }
  const std::shared_ptr<kvxDetailView>& pDetailView() const { return pDetailView_; }
  const std::shared_ptr<kvxUISwitch>& btnPrice() const { return btnPrice_; }
  const std::shared_ptr<kvxUISwitch>& btnWuKou() const { return btnWuKou_; }
  bool bFirstLayout() const { return bFirstLayout_; }

  bool bPrice = false;
  cg::Rect PriceDrawRect, WuKouDrawRect, NewPriceDrawRect;

 protected:
  TNewPriceData TrendpriceData{};
  TNewPriceDataEx TrendpriceDataEx{};
  TNewKLineHead techData_{};
  int32_t kindCode() const { return pStockInfo ? pStockInfo->stockType() : 0; }

 private:
  void drawGrid(cg::Context& ctx, const kvxPriceGrid& grid);
  void setButtonsHidden(bool hidden);
  void showBookOrGrid();
  void fillAndOutline(cg::Context& ctx, const cg::Rect& r);

  std::shared_ptr<kvxUISwitch> btnPrice_, btnWuKou_;
  std::shared_ptr<ui::ScrollView> pScrollView_;
  std::shared_ptr<kvxScrollWuKou> pScrollViewIn_;
  std::shared_ptr<kvxDetailView> pDetailView_;
  int64_t kvxPriceStyle_ = 1;
  bool bFirstLayout_ = true;
  bool bHostShown_ = false;
  bool bHoriShow_ = false;
  int32_t nAmount_ = 0;
};
