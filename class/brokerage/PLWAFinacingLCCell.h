#pragma once
// One hot wealth product of the brokerage home screen: the yield of the last three months
// in large figures on the left ("近3个月收益率" under it), the product's name (two lines at
// most, cut off, not shrunk) and id, its minimum purchase and risk level, and a state icon
// in the top-right corner. It is filled from one product row of the information service
// ("product_name", "product_id", "month_growth_rate", "min_participate",
// "product_type_home" 1 to 3, "product_status", "product_risktype"); the row's tap is the
// home screen's. The featured products, whose open state shows "icon_klq.png", are the
// setting "PLWAFeaturedProductIds" (a list of product ids).
//
// Promises: main queue only; every fill sets all shown values and the icon anew, so a
// reused row keeps nothing of its previous product. Missing or non-numeric fields read as 0.
//
//   auto cell = table.dequeueAs<PLWAFinacingLCCell>("PLWAFinacingLCCell");
//   cell->setCellDataWithData(products[r - 1].dictionary());
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PLWALabel.h"
#include "foundation/Value.h"
#include "graphics/Text.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

inline constexpr const char* kPLWAFeaturedProductIds = "PLWAFeaturedProductIds";

class PLWAFinacingLCCell : public ui::TableViewCell {
 public:
  explicit PLWAFinacingLCCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              std::string reuseIdentifier = "PLWAFinacingLCCell");
  std::string className() const override { return "PLWAFinacingLCCell"; }
  static double rowHeight();

  void childView();
  void setCellDataWithData(const ns::Dictionary& data);

  // The rules of a fill, for the cell and its tests.
  // "5.67%": the rate cut (not rounded) to two decimals in single precision.
  static std::string yieldText(const ns::Value& rate);
  // The yield in the label's bold font with its last character ("%") smaller.
  static cg::AttributedString yieldAttributedText(const std::string& text);
  // "1.50万元起购".
  static std::string minMoneyText(const ns::Value& amount);
  // The icon's picture name ("" for none).
  static std::string stateImageName(int64_t kind, int64_t state, bool featured);
  static std::string riskText(int64_t kind, int64_t level);
  // The featured product ids of the setting.
  static std::vector<std::string> featuredProductIds();

  const std::shared_ptr<PLWALabel>& incomLabel() const { return incomLabel_; }
  const std::shared_ptr<PLWALabel>& incomValueLabel() const { return incomValueLabel_; }
  const std::shared_ptr<PLWALabel>& productNameLabel() const { return productNameLabel_; }
  const std::shared_ptr<PLWALabel>& productCodeLabel() const { return productCodeLabel_; }
  const std::shared_ptr<PLWALabel>& minMoneyLabel() const { return minMoneyLabel_; }
  const std::shared_ptr<PLWALabel>& riskLabel() const { return riskLabel_; }
  const std::shared_ptr<ui::ImageView>& stateImageView() const { return stateImageView_; }
  // The picture name the icon shows ("" for none).
  const std::string& stateImageName() const { return stateImageName_; }

 private:
  std::shared_ptr<PLWALabel> incomLabel_, incomValueLabel_, productNameLabel_, productCodeLabel_, minMoneyLabel_,
      riskLabel_;
  std::shared_ptr<ui::ImageView> stateImageView_;
  std::string stateImageName_;
};
