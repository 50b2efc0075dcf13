#pragma once
// Sector tiles: a block of tiles, three a row, each with a sector's name, its change rate
// and optionally its leading stock and that stock's rate. A tap on a tile opens the ranking
// list screen with the sector's member stocks (router 1193046, {"Action": "20199"}).
//
// Two generations: KVXIndustryButton in the table row KVXIndustryCell (the home section
// table makes one for its sector section), and KVXIndustryButtonNew in KVXIndustryCellNew,
// a plain view with its own collapsible section header that hosts make by class name.
// Tiles are tagged 4660 + index; grid lines by kind plus the tile's position: row
// separators 78607, vertical lines 117910, top lines 157213, bottom lines 196516.
//
// Main thread only.
//
//   auto cell = std::make_shared<KVXIndustryCell>(ui::TableViewCellStyle::Default, "id", 6, false, true);
//   cell->setContentData(rows);    // row dictionaries {"Name": {"value": ...}, ...}
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXHSStockTableView.h"
#include "foundation/Value.h"
#include "graphics/Color.h"
#include "kvxStockInfo.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

inline constexpr int64_t kvxIndustryTileTag = 4660;
inline constexpr int64_t kvxIndustryRowLineTag = 78607, kvxIndustryVLineTag = 117910, kvxIndustryTopLineTag = 157213,
                         kvxIndustryBottomLineTag = 196516;

class KVXIndustryButton : public ui::Button {
 public:
  explicit KVXIndustryButton(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "KVXIndustryButton"; }
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  // nullptr shows "--".
  void setContent(const ns::Dictionary* content);
  kvxStockInfoPtr GetStockInfo() const { return pStockInfo; }

  std::shared_ptr<ui::Label> lbIndustry, lbRate, lbName, lbLeadRange, lbDetail;
  kvxStockInfoPtr pStockInfo;
  bool bHasTopStock = false;

 protected:
  void initViews();
  // The vertical unit and the label frames of the generation.
  virtual bool newGeneration() const { return false; }
};

class KVXIndustryButtonNew : public KVXIndustryButton {
 public:
  using KVXIndustryButton::KVXIndustryButton;
  std::string className() const override { return "KVXIndustryButtonNew"; }

 protected:
  bool newGeneration() const override { return true; }
};

class KVXIndustryCell : public ui::TableViewCell {
 public:
  KVXIndustryCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, int64_t totalCount = 6,
                  bool grid = false, bool hasTopStock = false);
  std::string className() const override { return "KVXIndustryCell"; }
  void layoutSubviews() override;
  void setContentData(const ns::Array* rows);
  void OnBtnClicked(KVXIndustryButton& tile);
  KVXIndustryButton* tile(int64_t index);
  // Settings the home section table gives by name before the first layout.
  void setNTotalCount(int64_t n);
  void setBUseGrid(bool on) { bUseGrid = on; }
  void setBHasTopStock(bool on);

  int64_t nTotalCount = 6;
  bool bUseGrid = true;
  bool bHasTopStock = false;
  int64_t nNumberOfRow = 3;
  int64_t nCornerType = 0;
  std::optional<cg::Color> clBackColor;

 private:
  void initViews();
  void placeLine(int64_t tag, const cg::Rect& frame);
};

class KVXIndustryCellNew : public ui::View, public KVXHSHeaderDelegate {
 public:
  explicit KVXIndustryCellNew(int64_t totalCount = 6, bool grid = false, bool hasTopStock = false);
  std::string className() const override { return "KVXIndustryCellNew"; }
  // Builds the tiles and the header once the view is shared.
  void initViews();
  void layoutSubviews() override;
  void setContent(const ns::Array* rows) { setContentData(rows); }
  void setContentData(const ns::Array* rows);
  void setGropName(const std::string& name, bool open, int64_t tag);
  void open(KVXHSHeaderView& header) override;
  void more(ui::Button& button) override;
  void OnBtnClicked(KVXIndustryButton& tile);
  KVXIndustryButton* tile(int64_t index);

  std::shared_ptr<KVXHSHeaderView> headerView;
  std::weak_ptr<KVXHSHeaderDelegate> kvxDelegate;
  int64_t nTotalCount = 6;
  bool bUseGrid = true;
  bool bHasTopStock = false;
  double fSectionHeight = 0, fRowHeight = 0, fCornerRadius = 0;
  int64_t nRowCount = 0;
  std::optional<cg::Color> clBackColor;

 private:
  void placeLine(int64_t tag, const cg::Rect& frame);
};

// The tile's unit height: (h - 5) / rows in the first generation, (h - 10) / rows + 2 in
// the second, rows = 3 with the leading-stock row, else 2.
int64_t kvxIndustryTileUnit(double height, bool hasTopStock, bool newGeneration);

// Registers "KVXIndustryCell" (the home section table's sector row) and "KVXIndustryCellNew".
void kvxRegisterIndustryCells();
