#pragma once
// The quote list row: the name with the code and the market marks under it, then one
// right-aligned label per further column, coloured by the rise or fall of the security. In a
// watch-list row the last column is a rounded coloured button that asks the table to switch
// the column. With the price-flash switch on, the row flashes when the same security comes
// back at another price.
//
// Rows carry no swipe buttons: the swipe calls other lists make are no-ops here.
// Main thread only.
//
//   auto row = std::make_shared<KVXUserStockTableViewCell>("cell", std::vector<std::string>{"Name", "NewPrice", "Ratio", "Range"},
//                                                          false, true, false);
//   row->bUserStock = true;
//   row->setCellContent(rowDictionary, "Range");
#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

// The receiver of the row's button.
class KVXUserStockTableViewCellDelegate {
 public:
  virtual ~KVXUserStockTableViewCellDelegate() = default;
  virtual void OnChange(ui::Control& sender) = 0;
};

// The text of a row dictionary's entry ({"value": text, "color": colour}); "" when missing.
std::string kvxRowValue(const ns::Dictionary& row, const std::string& key);
std::optional<cg::Color> kvxRowColour(const ns::Dictionary& row, const std::string& key);
// The rise/fall class of a change text: 0 flat ("", "-.-", "--", "0.00", about zero), -1 a
// leading "-", else 1.
int kvxChangeDirection(const std::string& change);
// The code a row shows under its name: none for an index, whose code ("1A0001", "2A01") is
// the quote server's own and no code a customer knows; the name names it.
std::string kvxShownStockCode(const std::string& code, int64_t kind);

// A rectangle outlined with a grey dashed line (dash 5 on, 2 off; 0.5 wide), inset from its
// left and right ends.
class kvxDashedOutlineView : public ui::View {
 public:
  explicit kvxDashedOutlineView(const cg::Rect& frame = cg::Rect(), double inset = 0);
  std::string className() const override { return "kvxDashedOutlineView"; }
  void drawRect(const cg::Rect& r) override;
  double fInset = 0;
};

// An empty watch list's "+添加自选股" button in its dashed outline, 43 high and 50 in from
// the host's sides, centred: made on the first call (a tap runs onTap), placed on each.
// The remove form takes both away. The host keeps the two views.
void kvxShowAddStockButton(ui::View& host, ui::ButtonPtr& button, std::shared_ptr<kvxDashedOutlineView>& outline,
                           std::function<void()> onTap);
void kvxRemoveAddStockButton(ui::ButtonPtr& button, std::shared_ptr<kvxDashedOutlineView>& outline);

class KVXUserStockTableViewCell : public ui::TableViewCell {
 public:
  static constexpr int64_t kAddButtonTag = 39302;

  // Keys "Name", "NewPrice", "Range"; code line on; no separator, no flag.
  explicit KVXUserStockTableViewCell(const std::string& reuseIdentifier);
  KVXUserStockTableViewCell(const std::string& reuseIdentifier, std::vector<std::string> colKeys, bool useSep,
                            bool haveCode, bool countryFlag);
  std::string className() const override { return "KVXUserStockTableViewCell"; }

  void setShowColKeys(const std::vector<std::string>& keys);
  void setNsSection(const std::string& name) {
    if (!name.empty()) nsSection = name;
  }
  void setNRowIndex(int64_t row);
  // The general fill of ranking and detail lists.
  void setContent(const ns::Dictionary& d);
  // The watch-list fill; without data the key text covers the row.
  virtual void setCellContent(const std::optional<ns::Dictionary>& d, const std::string& key);
  void CancelSelected();
  bool CancelQuickSellShow() const { return false; }
  // Swipe-row calls of other lists: rows have no utility buttons.
  void hideUtilityButtonsAnimated(bool) {}
  void HiddenQuickSell(bool) {}

  void layoutSubviews() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& e) override;

  std::vector<std::string> ayShowKeys;
  std::vector<std::pair<std::string, ui::LabelPtr>> ayLabels;  // column key → label; first "Name"
  ui::LabelPtr lbStockName, lbStockCode, pLabelInfo;
  ui::ButtonPtr btnStock;
  std::shared_ptr<ui::ImageView> imgView, imageViewEx, imgViewHGT, imgViewSGT, imgCountyrFlag, imgViewFlush;
  ui::ViewPtr pSepLineView;
  ns::Dictionary pDataDict;
  std::string nsSection = "Range";
  int64_t nRowIndex = 0;
  bool bUserStock = false, bHaveCode = true, bHaveCountryFlag = false, bUseSepLine = false;
  bool bShowRZBD = false, bShowFXJS = false, bShowTSZL = false, bIsHGT = false, bIsSGT = false, bIsHSGGT = false,
       bIsGGT = false;
  char cSBLevel = 0;
  std::string strStockCode;
  int64_t nPreviewValue = 0;
  bool bIsAnimation = false;
  // The image name of the last flash ("" when none ran).
  std::string lastFlashImage;
  std::weak_ptr<KVXUserStockTableViewCellDelegate> kvxDelegate;

 private:
  void initViews();
  ui::LabelPtr makeColumnLabel() const;
  void applyMarks(const ns::Dictionary& d);
  void flash(const ns::Dictionary& d);
  cg::Color stripeColour() const;
};
