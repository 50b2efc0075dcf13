#pragma once
// The handicap panel: a block of titled quote values ("今开:", "昨收:", "市盈(动):" ...) whose
// choice follows the kind of the security: a Hong Kong security (with the connect balances
// and the reference price), an index (with its rise, fall and flat counts in a row of their
// own) or an exchange stock (earnings titled by season, a suitability line, and four more
// rows for a Shenzhen pledged repo). Any other kind shows only the background.
//
// A quote view that sends no request: the detail screen makes it by class name as a segment
// view and passes it every new price record through UpdateData with the chart area as the
// source. Main thread only; the labels are its own subviews and live until the security or
// its kind changes.
//
//   auto panel = kvxHqBaseView::create<kvxHandicapView>(cg::Rect(0, 0, 375, 180));
//   panel->setPStockInfo(stock);
//   panel->UpdateData(*chartArea);     // or updateWithValues(displayDictionary, stock)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "ui/Controls.h"

class kvxHandicapView : public kvxHqBaseView {
 public:
  // Kind classes, tested in this order.
  enum class KindClass { HongKong, Index, ExchangeStock, Other };
  static KindClass classOf(int32_t kind);
  static bool isShenzhenRepo(const kvxStockInfo& stock);
  // The earnings row's title for the "kvxValue" of "Stock_Season".
  static std::string seasonTitle(const std::string& season);

  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxHandicapView"; }

  void initdata() override;
  // The source's latest price record converted for the panel's security (nothing when the
  // source holds none), then updateWithValues with the source's security.
  std::optional<bool> UpdateData(ui::View& source);
  // Rebuilds the entries from display values and lays out again. A dictionary of another
  // security (its "Stock_Code" differs) changes nothing; a given security is taken first.
  void updateWithValues(const std::optional<ns::Dictionary>& values, const kvxStockInfoPtr& sourceStock);
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void clearAllViews();
  void setFrame(const cg::Rect& frame) override;
  ui::LabelPtr CreateLabel(const cg::Rect& frame, const std::string& text, const cg::Font& font,
                           cg::TextAlignment alignment, int64_t tag);

  int32_t nCurrentType = 0;
  // Entries: the display entry with "kvxTitle" added.
  ns::Array ayContent;
  std::vector<ui::LabelPtr> ayViews, ayIndexView;
  int64_t nHSIndexStock = 0;
  ui::LabelPtr lbUpTitle, lbUpValue, lbDownTitle, lbDownValue, lbFlatTitle, lbFlatValue;
  ui::LabelPtr lbZYHGTitle;
  ui::LabelPtr lbTitle[4], lbValue[4];
  int64_t nZYHGSuitableType = 0;

 private:
  void layoutContent();
  ui::LabelPtr fixedLabel(ui::LabelPtr& slot, const cg::Rect& frame, const std::string& text, const cg::Font& font,
                          cg::TextAlignment alignment, int64_t tag);
};

void kvxRegisterHandicapView();
