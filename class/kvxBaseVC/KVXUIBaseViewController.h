#pragma once
// The base of every framework screen controller: the container view with the theme
// background, the title bar, the bottom tool bars, the shared layout size, the message
// number, security and page options, the message box, the theme switch, the tool bar
// buttons it handles itself, and the common way back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "KVXUIToolBarView.h"
#include "foundation/Value.h"
#include "kvxLinkDownStrip.h"
#include "kvxToolbarMoreView.h"
#include "kvxUIBarButtonItem.h"
#include "ui/Alert.h"
#include "ui/Bars.h"
#include "ui/ViewController.h"

// Page ids of the tab pages.
inline constexpr int32_t kvxPageHome = 0x10001, kvxPageQuote = 0x10002, kvxPageDiscover = 0x10003,
                         kvxPageTrade = 0x10004, kvxPagePopover = 0x10007;

// The layout size all screens lay out with, in whole points.
struct kvxLayoutSize {
  int64_t width = 0, height = 0;
};
kvxLayoutSize kvxGetLayoutSize();

class KVXUIBaseViewController : public ui::ViewController,
                                public KVXUIBaseViewDelegate,
                                public KVXUIBaseTitleViewDelegate,
                                public KVXUIToolBarViewDelegate,
                                public kvxToolbarMenuTarget,
                                public kvxNineGridViewDelegate,
                                public ui::ActionSheetDelegate,
                                public ui::PopoverControllerDelegate {
 public:
  KVXUIBaseViewController();
  ~KVXUIBaseViewController() override;
  std::string className() const override { return "KVXUIBaseViewController"; }

  // Scanner screens: the application installs the maker (the screen calls the result with
  // the text it read). Without one, the scan button does nothing.
  using ScannerFactory = std::function<ui::ViewControllerPtr(std::function<void(const std::string&)> result)>;
  static void setScannerFactory(ScannerFactory factory);
  // The user-defaults switch between the two themes; the application applies it
  // (InitThemeColor:force:). Without a hook the theme index is set directly.
  static void setThemeApplier(std::function<void(int32_t theme)> apply);

  // --- life cycle ---
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // With shouldFixAnimation set, the push animation of the superview's layer starts at the
  // layer's current height instead of its recorded one.
  void viewWillLayoutSubviews() override;
  virtual void LoadLayoutView() {}
  void LoadLayoutViewEx();
  void CreateToolBar();
  // Tablet: both landscape orientations; phone: portrait either way up.
  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override { return false; }
  // The older per-orientation question: tablet landscape, phone portrait only.
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const;
  // Writes the shared layout size for the new orientation, sizes the view to it and lays
  // the screen out again.
  void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;

  // Hooks subclasses fill: the status bar frame is about to change, a first-use help
  // picture, tool bars shown or hidden.
  virtual void OnStatusBarChange() {}
  virtual void ShowHelperImageView() {}
  virtual void SetToolbarHiddens(bool /*hidden*/) {}
  // Every direct subview of the screen's view that holds the keyboard gives it up.
  void OnCloseKeybord();

  // --- title ---
  void setTitle(const std::string& title) override;
  void onSetKvxTitleView(const std::optional<std::string>& title, int32_t type);
  void onSetKvxTitleViewFrame();

  // --- message number and options ---
  int64_t nMsgType() const { return nMsgType_; }
  void setNMsgType(int64_t type);
  const ns::Dictionary& dictOption() const { return dictOption_; }
  void setDictOption(const ns::Dictionary& options);
  const ns::ObjectRef& pStockInfo() const { return pStockInfo_; }
  void setPStockInfo(ns::ObjectRef info) { pStockInfo_ = std::move(info); }
  const std::string& nsTitle() const { return nsTitle_; }
  int64_t nWebTitleType() const { return nWebTitleType_; }
  void setNWebTitleType(int64_t t) { nWebTitleType_ = t; }

  // --- tool bars ---
  bool toolBarItemForContainService();
  void OnToolbarMenuClick(ui::Button& button) override;
  void OnMore();
  void onSetToolBarBtn(const std::vector<std::string>& entries, bool bDetail);
  std::vector<ui::ViewPtr> GetAyToolBar() override;
  void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) override;

  // --- theme ---
  void OnChangeTheme();
  void reloadTheme();
  static void ChangeSubView(ui::View& view);
  void exchangeTheme();

  // --- dialogs ---
  std::shared_ptr<KVXUIMessageBox> showMessageBox(const std::string& text, int32_t boxType, int64_t tag = 0,
                                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate = {},
                                                  const std::optional<std::string>& title = std::nullopt,
                                                  const std::optional<std::string>& ok = std::nullopt,
                                                  const std::optional<std::string>& cancel = std::nullopt);

  // An action sheet "拨打电话" with the number (the configured service number when empty).
  void OnShowPhoneList(const std::string& number);
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
  // Opens "tel:" with the number percent-escaped.
  void OnMakePhoneCall(const std::string& number);
  // The text-message composer finished: 0 cancelled, 1 sent, 2 failed.
  void messageComposeViewControllerDidFinishWithResult(int64_t result);
  // Picked images: subclasses that present a picker take them.
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(const ns::Dictionary& /*info*/) {}
  // Settings key of the service number the phone list falls back to.
  static constexpr const char* kServicePhoneKey = "ServicePhone";

  // --- the way back ---
  bool respondsToOnReturnBack() const override { return true; }
  void OnReturnBack() override;
  void OnBtnClose() override;
  // Tablet: a tap into the title bar's search field opens the stock search.
  void OnIpadSearchStock(ui::SearchBar& field) override;

  // --- tablet pop-over ---
  // Closes a shown pop-over at once, then presents the screen (show kind 0x10007) with the
  // rectangle's size from its origin in the container view.
  void PopViewController(const ui::ViewControllerPtr& vc, const cg::Rect& rect);
  void PopViewControllerWithoutArrow(const ui::ViewControllerPtr& vc, const cg::Rect& rect);
  void PopViewControllerDismiss();
  // The screen shown in the pop-over, or nullptr.
  ui::ViewControllerPtr PopViewController() const {
    return popoverVC_ ? popoverVC_->contentViewController() : nullptr;
  }
  const std::shared_ptr<ui::PopoverController>& popoverController() const { return popoverVC_; }
  bool popoverControllerShouldDismissPopover(ui::PopoverController&) override { return true; }
  // A pop-over closed by a touch outside it is let go.
  void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;
  const cg::Rect& popoverAnchor() const { return popoverAnchor_; }

  // Web screens run the script in their page; others answer nullopt (not implemented).
  virtual std::optional<std::string> kvxStringByEvaluatingJavaScriptFromString(const std::string& /*script*/) {
    return std::nullopt;
  }

  // --- fields ---
  // A screen of live data from a channel (1 quotes) lays the link-down strip under its
  // title (kvxLinkDownStrip): shown while that channel cannot be reached.
  void showLinkDownStrip(int64_t sessionBit);
  // The strip came or went (and once when it is laid): a screen whose top figures it would
  // cover makes room for it.
  virtual void linkDownChanged(bool /*down*/) {}
  const std::shared_ptr<kvxLinkDownStrip>& linkDownStrip() const { return linkDownStrip_; }
  const std::shared_ptr<kvxBaseViewUIView>& kvxBaseView() const { return kvxBaseView_; }
  const std::shared_ptr<KVXUIBaseTitleView>& kvxTitleView() const { return kvxTitleView_; }
  const std::shared_ptr<ui::Toolbar>& toolBar() const { return toolBar_; }
  const cg::Rect& kvxFrame() const { return kvxFrame_; }
  const cg::Rect& kvxBounds() const { return kvxBounds_; }
  std::weak_ptr<ui::ViewController> pParentVC;
  // Fields for subclasses: whether the title bar's left icon is hidden, the title type they
  // ask for, a request counter and a delegate of their own.
  bool bHiddenLeftIcon = false;
  uint32_t kvxTitleType = 0;
  int64_t nkvxReqno = 0;
  std::weak_ptr<ns::Object> kvxDelegate;
  bool shouldFixAnimation = false;

 protected:
  std::shared_ptr<KVXUIBaseViewController> selfPtr();
  void refreshShowKind();
  void refreshWorkingRects();
  void onQRCode();

 private:
  std::shared_ptr<kvxBaseViewUIView> kvxBaseView_;
  std::shared_ptr<KVXUIBaseTitleView> kvxTitleView_;
  std::shared_ptr<ui::Toolbar> toolBar_;
  int64_t nMsgType_ = 0;
  ns::ObjectRef pStockInfo_;
  ns::Dictionary dictOption_;
  std::string nsTitle_;
  int64_t nWebTitleType_ = 0;
  cg::Rect kvxFrame_, kvxBounds_;
  std::shared_ptr<kvxLinkDownStrip> linkDownStrip_;
  void placeLinkDownStrip();
  ui::ViewControllerPtr scanner_;
  void presentPopover(const ui::ViewControllerPtr& vc, const cg::Rect& rect, unsigned arrows);
  std::shared_ptr<ui::PopoverController> popoverVC_;
  cg::Rect popoverAnchor_;
};
