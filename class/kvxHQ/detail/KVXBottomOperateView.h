#pragma once
// The bar of quick actions at the foot of a detail page (buy, sell, ...), built from the
// shared configuration "kvxBottomOperateConfig". Each button carries its action number as
// its tag and reports taps to the delegate; a button shows its image, or its title while
// the image is not shipped.
//
// Item strings: "number|title|image|selected image|submenu flag|direction"; an item of
// fewer than two fields ends the bar. An item whose submenu flag is above 0 opens the pop-up
// list "submenu<number>" of the configuration; entry strings are "number|title|...".
// 77889 (as a button or an entry) switches every bar between ordinary and margin trading:
// the chart settings' menu type flips between 0 and 1 and "KVXBottomChangeShow" is posted.
// The fifth item is drawn as the "more" button "● ● ●". The watch-list item 10101 shows its
// selected image while the security is in the watch list; a change of membership rebuilds.
// Entries chosen from a list: 10010 opens the similar-K-line page, 10001 says the function
// is being upgraded, any other goes to the delegate, else to the router with the security.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxPopMenuListView.h"
#include "kvxStockInfo.h"
#include "ui/Controls.h"

class kvxBottomViewConfig : public ns::Object {
 public:
  std::string className() const override { return "kvxBottomViewConfig"; }
  static std::shared_ptr<kvxBottomViewConfig> getShareInstance();
  static void resetForTests();
  // Reads the file; the defaults when it is missing or empty.
  void load();
  double fFixButtonWidth = 0;
  std::vector<std::string> ayButtons, ayButtonsRZRQ;
  ns::Dictionary dictButtonWithMarket;
};

class kvxBottomOperateViewDelegate {
 public:
  virtual ~kvxBottomOperateViewDelegate() = default;
  virtual void OnBottomOperateButtonClick(ui::Button& button) = 0;
};

class KVXBottomOperateView : public ui::View, public kvxPopMenuListViewDelegate {
 public:
  static constexpr int64_t kTradeModeSwitch = 77889;
  static constexpr int64_t kWatchList = 10101;
  static constexpr int64_t kSimilarKLine = 10010;
  static constexpr int64_t kUpgrading = 10001;
  // The "more" button's title (the fifth item).
  static constexpr const char* kMoreTitle = "● ● ●";
  // The watch-list item's title for a listed security while its picture is not shipped.
  static constexpr const char* kWatchListRemoveTitle = "删自选";
  KVXBottomOperateView() : ui::View(cg::Rect()) {}
  ~KVXBottomOperateView() override;
  std::string className() const override { return "KVXBottomOperateView"; }
  static std::shared_ptr<KVXBottomOperateView> initWithFrame(const cg::Rect& frame);
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setAyButtonData(const std::vector<std::string>& items);
  void layoutSubviews() override;
  void OnButtonClick(ui::Button& button);
  // Reports the button to the delegate; the outside watch-list toggle flips its selection.
  void addOrDel(ui::Button& button);
  // Runs a list entry ("number|title|...").
  void runEntry(const std::string& entry);
  // The similar-K-line page of a security for a registered mobile number ("" without the
  // service's host setting).
  static std::string similarKLineAddress(const std::string& code, const std::string& name, const std::string& mobile);
  // The shown buttons' frames for a width: equal shares, or a fixed last button.
  static std::vector<cg::Rect> buttonFrames(double width, double height, size_t count, double fixedLast);
  void setKvxDelegate(std::weak_ptr<kvxBottomOperateViewDelegate> d) { kvxDelegate_ = std::move(d); }
  void setDictButtons(const ns::Dictionary& submenus) { dictButtons = submenus; }
  // The entries of the item's pop-up list as it shows them ({"kvxPopMenuTitle", "kvxValue"}):
  // entries of under two fields are skipped; 77889 only while margin trading is offered,
  // titled after the mode it switches to.
  std::vector<ns::Dictionary> submenuEntries(int64_t number) const;
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;
  // Margin mode is the chart settings' menu type 1.
  static bool isMarginMode();
  // Flips the mode, saves it and tells every bar.
  static void switchTradeMode();
  // Every bar's answer to "KVXBottomChangeShow": the list of the mode now set.
  void kvxChangeShow();

  double fFixButtonWidth = 0;
  kvxStockInfoPtr pStockInfo;
  std::vector<std::string> ayButtonData;
  std::vector<ui::ButtonPtr> ayButtonView;
  // Margin trading offered on this bar, and its value at the last rebuild.
  bool bRZRQStock = true, bPreRZRQFlag = true;
  // The security was in the watch list at the last rebuild.
  bool bAddUserStock = false;
  ui::ButtonPtr btnAddOrDel;
  int64_t nStockType = -1;
  ns::Dictionary dictButtons;
  std::vector<ns::Dictionary> ayPopMenuData;

 private:
  void rebuild();
  void sendToDelegate(int64_t number, ui::Button* tapped);
  bool inWatchList() const;
  std::weak_ptr<kvxBottomOperateViewDelegate> kvxDelegate_;
};
