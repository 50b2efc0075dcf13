#pragma once
// The quote-list header row: a table row of a few securities (as a rule the market's
// indexes) as tiles (name, latest price, change and change rate coloured by direction),
// either a grid of three columns or one strip paged by three. A tile tap opens the detail
// screen (router message 12051) with the row's securities to page through.
//
//   auto row = std::make_shared<KVXHQHeaderView>("cell", 7, false, true, 0, 0);
//   row->setContent(rows);     // dictionaries {"Name": {"value"}, "Code": {...}, ...}
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "kvxStockInfo.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"

// The message that opens a security's detail screen with a list to page through.
inline constexpr int64_t kvxHQOpenStockMessage = 12051;

class KVXHQHeaderButton : public ui::Button {
 public:
  explicit KVXHQHeaderButton(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "KVXHQHeaderButton"; }
  void setFrame(const cg::Rect& frame) override;
  // nullptr or an empty dictionary shows "--" everywhere.
  void setContent(const ns::Dictionary* content);
  kvxStockInfoPtr GetStockInfo() const { return pStockInfo; }

  std::shared_ptr<ui::Label> lbIndustry, lbRate, lbDetail, lbArrow;
  kvxStockInfoPtr pStockInfo;
  std::shared_ptr<ui::View> pLineView;
  bool bUseBackColor = false;
  bool bShowArrow = false;
  // The colour of the last content (direction colour; grey when unchanged with back colours).
  cg::Color clDirection;

 private:
  void initViews();
};

class KVXHQHeaderView : public ui::TableViewCell, public ui::ScrollViewDelegate {
 public:
  KVXHQHeaderView(const std::string& reuseIdentifier, int64_t totalCol, bool useBackColor, bool showArrow,
                  int64_t showType, double cornerRadius);
  explicit KVXHQHeaderView(const std::string& reuseIdentifier, int64_t totalCol = 3)
      : KVXHQHeaderView(reuseIdentifier, totalCol, false, true, 0, 0) {}
  std::string className() const override { return "KVXHQHeaderView"; }

  void setContent(const ns::Array* content);
  void OnBtnClick(KVXHQHeaderButton& tile);
  static ns::Array getSendStockArray(const ns::Array& content);
  void setPageControlShow();
  void layoutSubviews() override;
  void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(ui::ScrollView&) override;

  KVXHQHeaderButton* tileWithTag(int64_t tag) const;

  int64_t nTotalCount = 3;
  int64_t nShowType = 0;
  bool bUseBackColor = false;
  bool bShowArrow = true;
  double fCornerRadius = 0;
  // Corners rounded with the theme's corner size (the mask of SetCorner); 0 none.
  int64_t nCornerType = 0;
  std::optional<cg::Color> clBackground;
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::PageControl> pageControl;
  ns::Array sendStockArray;

 private:
  void initViews();
  std::vector<std::shared_ptr<KVXHQHeaderButton>> tiles_;
  std::vector<std::shared_ptr<ui::View>> separators_;
  bool built_ = false;
};
