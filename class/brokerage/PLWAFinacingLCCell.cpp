/*
 * Lays out one product row from the screen's width and fills it from a product dictionary. The
 * constructor places the yield column, the name and the id, then has childView hang a strip with
 * minimum purchase and risk under the id. A fill sends the raw fields through static rules for
 * texts and icon names. Those rules keep no state, so the home screen calls three of them for the
 * rows it publishes to other pages, and card and page show the same words.
 */
#include "PLWAFinacingLCCell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PLWALayout.h"
#include "PLWASettings.h"
#include "PLWATheme.h"
#include "PLWAUtils.h"
#include "graphics/Image.h"

// The home screen's heightForRowAtIndexPath spells out the same 93 and 110 for product rows;
// change both together, or the separator at the bottom no longer meets the row's edge.
double PLWAFinacingLCCell::rowHeight() { return PLWAScaledHeight(93, 110); }

PLWAFinacingLCCell::PLWAFinacingLCCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double W = PLWAScreenWidth(), h = rowHeight();
  // The yield column is as wide as the row is high. childView works out the same value again, so
  // the two must stay equal.
  const double left = PLWAScaledHeight(93, 110);
  const cg::Color sub = PLWAThemeColorOfType(PLWAColorTypeSubFontColor);
  incomValueLabel_ = PLWALabel::createPLWALabel(cg::Rect(0, PLWAScaledHeight(21, 25), left, PLWAScaledHeight(25, 30)),
                                                cg::Font::boldSystemFont(0.0667 * W), cg::TextAlignment::Center,
                                                PLWAThemeColorOfType(PLWAColorTypeHQUPColor));
  incomValueLabel_->setText("--");
  contentView()->addSubview(incomValueLabel_);

  incomLabel_ = PLWALabel::createPLWALabel(
      cg::Rect(0, incomValueLabel_->frame().maxY() + PLWAScaledHeight(8, 10), left, PLWAScaledHeight(17, 20)),
      cg::Font::systemFont(0.03467 * W), cg::TextAlignment::Right, sub);
  incomLabel_->setText("近3个月收益率");
  contentView()->addSubview(incomLabel_);

  const double icon = 0.1867 * W;
  stateImageView_ = std::make_shared<ui::ImageView>(cg::Rect(W - icon, 0, icon, icon));
  stateImageView_->setUserInteractionEnabled(true);
  contentView()->addSubview(stateImageView_);

  const double x = left + 0.0533 * W;
  // The name's width ends exactly where the icon begins, so a long name wraps before it can run
  // under the picture.
  productNameLabel_ = PLWALabel::createPLWALabel(cg::Rect(x, PLWAScaledHeight(8, 10), W - x - icon, PLWAScaledHeight(34, 40)),
                                                 cg::Font::systemFont(0.04 * W), cg::TextAlignment::Left,
                                                 PLWAThemeColorOfType(PLWAColorTypeMainFontColor));
  productNameLabel_->setAdjustsFontSizeToFitWidth(false);
  productNameLabel_->setNumberOfLines(2);
  productNameLabel_->setText("--");
  contentView()->addSubview(productNameLabel_);

  const cg::Rect name = productNameLabel_->frame();
  productCodeLabel_ = PLWALabel::createPLWALabel(cg::Rect(x, name.maxY(), name.size.width / 2, PLWAScaledHeight(12, 15)),
                                                 cg::Font::systemFont(0.03467 * W), cg::TextAlignment::Left, sub);
  productCodeLabel_->setText("--");
  contentView()->addSubview(productCodeLabel_);

  // Must come after productCodeLabel_ is made, since childView reads that label's frame. It is for
  // one call per cell: a second would add another strip over the first.
  childView();

  auto separator = std::make_shared<ui::View>(cg::Rect(0.04 * W, h - 0.5, W - 0.04 * W, 0.5));
  separator->setBackgroundColor(PLWAThemeColorOfType(PLWAColorTypeTableViewSpaceColor));
  contentView()->addSubview(separator);
}

void PLWAFinacingLCCell::childView() {
  const double W = PLWAScreenWidth();
  const double left = PLWAScaledHeight(93, 110);
  const cg::Color sub = PLWAThemeColorOfType(PLWAColorTypeSubFontColor);
  const cg::Rect code = productCodeLabel_->frame();
  auto strip = std::make_shared<ui::View>(
      cg::Rect(code.origin.x, code.maxY() + PLWAScaledHeight(6, 8), W - left - 0.1867 * W, PLWAScaledHeight(21, 25)));
  const double sh = strip->frame().size.height;
  // One point is kept back for the divider: a strip 201 wide gives two halves of 100, the second
  // starting at 101.
  const double half = (strip->frame().size.width - 1) / 2;
  minMoneyLabel_ = PLWALabel::createPLWALabel(cg::Rect(0, 0, half, sh), cg::Font::systemFont(0.03467 * W),
                                              cg::TextAlignment::Left, sub);
  strip->addSubview(minMoneyLabel_);
  auto divider = std::make_shared<ui::View>(cg::Rect(half, 0, 1, sh));
  divider->setBackgroundColor(sub.withAlpha(0.3));
  strip->addSubview(divider);
  riskLabel_ = PLWALabel::createPLWALabel(cg::Rect(half + 1, 0, half, sh), cg::Font::systemFont(0.03467 * W),
                                          cg::TextAlignment::Center, sub);
  strip->addSubview(riskLabel_);
  contentView()->addSubview(strip);
}

std::string PLWAFinacingLCCell::yieldText(const ns::Value& rate) {
  // Single precision throughout, as the figure is cut rather than rounded: 0.57 gives 57
  // exactly, 5.678 gives 567.
  const float r = rate.floatValue();
  // floor goes downwards, so a negative rate moves away from zero: -1.234 shows as -1.24%.
  const float cut = std::floor(r * 100.0f) / 100.0f;
  // The largest finite float has 39 digits before the point; with sign, decimals and percent sign
  // it still fits in 64 bytes.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f%s", static_cast<double>(cut), "%");
  return buf;
}

cg::AttributedString PLWAFinacingLCCell::yieldAttributedText(const std::string& text) {
  const double W = PLWAScreenWidth();
  cg::TextAttributes whole;
  whole.font = cg::Font::boldSystemFont(0.0667 * W);
  cg::AttributedString out(text, whole);
  // An empty text has no last character, and length() - 1 would then be no valid position. The
  // second font replaces the first on that character alone.
  if (out.length() > 0) {
    cg::TextAttributes last;
    last.font = cg::Font::systemFont(0.03467 * W);
    out.addAttributes(last, out.length() - 1, 1);
  }
  return out;
}

std::string PLWAFinacingLCCell::minMoneyText(const ns::Value& amount) {
  return PLWAUtils::doubleToMoney(amount.doubleValue(), 0) + "元起购";
}

// Kinds 1 and 2 share one set of states and kind 3 has its own. For the first two, the states not
// singled out show the open icon, and only if the product is featured.
std::string PLWAFinacingLCCell::stateImageName(int64_t kind, int64_t state, bool featured) {
  const char* open = featured ? "icon_klq.png" : "";
  switch (kind) {
    case 1:
    case 2:
      if (state < 0 || state > 8 || state == 3 || state == 4) return "icon_jjfs.png";
      if (state == 5) return "";
      // Must precede the general answer below: kind 2 in state 1 gets the icon even when not
      // featured, while kind 1 in state 1 gets it only when featured.
      if (kind == 2 && state == 1) return "icon_klq.png";
      return open;
    case 3:
      if (state == 1 || state == 2) return "icon_klq.png";
      if (state == 0) return "icon_jjfs.png";
      return "";
    default:
      return "";
  }
}

// The same level means different things by kind: level 2 is "中等风险" for kinds 1 and 2 but "低风险" for
// kind 3, whose table counts from 1. Kinds 1 and 2 give an unknown or missing level the lowest
// risk; kind 3 gives "--" outside 1 to 7.
std::string PLWAFinacingLCCell::riskText(int64_t kind, int64_t level) {
  if (kind == 1 || kind == 2) {
    switch (level) {
      case 1: return "中低风险";
      case 2: return "中等风险";
      case 3: return "中高风险";
      case 4: return "高风险";
      default: return "低风险";
    }
  }
  if (kind == 3) {
    static const char* const kLevels[] = {"无", "低风险", "中低风险", "中等风险", "中高风险", "高风险", "无"};
    if (level >= 1 && level <= 7) return kLevels[level - 1];
  }
  return "--";
}

// Read from the settings at each fill, so a changed list shows the next time a row is filled. Ids
// become text here because the row's id is compared as text.
std::vector<std::string> PLWAFinacingLCCell::featuredProductIds() {
  std::vector<std::string> ids;
  const ns::Value v = PLWASettings::value(kPLWAFeaturedProductIds);
  if (!v.isArray()) return ids;
  for (const auto& id : v.array())
    if (!id.isNull()) ids.push_back(id.description());
  return ids;
}

void PLWAFinacingLCCell::setCellDataWithData(const ns::Dictionary& data) {
  const std::string id = data.get("product_id").isNull() ? std::string() : data.get("product_id").description();
  productNameLabel_->setText(data.get("product_name").isNull() ? std::string() : data.get("product_name").description());
  productCodeLabel_->setText(id);
  incomValueLabel_->setAttributedText(yieldAttributedText(yieldText(data.get("month_growth_rate"))));
  minMoneyLabel_->setText(minMoneyText(data.get("min_participate")));
  const int64_t kind = data.get("product_type_home").integerValue();
  const auto featured = featuredProductIds();
  // A product without an id is never featured, even if the setting holds an empty entry.
  const bool isFeatured = !id.empty() && std::find(featured.begin(), featured.end(), id) != featured.end();
  stateImageName_ = stateImageName(kind, data.get("product_status").integerValue(), isFeatured);
  // An empty name must set a null image, or a reused row would keep the last product's icon.
  stateImageView_->setImage(stateImageName_.empty() ? nullptr : cg::Image::named(stateImageName_));
  riskLabel_->setText(riskText(kind, data.get("product_risktype").integerValue()));
}
