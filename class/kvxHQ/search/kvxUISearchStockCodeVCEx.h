#pragma once
// The full-screen stock search: a title strip with the search field and a cancel button
// over the search list. The router opens it for the stock search (3302, 12057), the option
// contract search (12035) and a web page's request for a security (10063, with the page's
// script in "JsFuncName"). A pick goes back into the asking page as a script, or opens the
// security's quote screen (3300). A few service codes typed into the field open hidden
// functions. Main queue only.
//
//   auto vc = kvxMakeScreen("kvxUISearchStockCodeVCEx");
//   kvxSetScreenMsgType(vc, 12057);
//   nav->pushViewController(vc, true);
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxUISearchStockViewEx.h"
#include "kvxUITextField.h"

class kvxUISearchStockCodeVCEx : public KVXUIBaseViewController,
                                 public kvxHqBaseViewDelegate,
                                 public kvxSearchStockOwner,
                                 public kvxUIBaseViewTextDelegate {
 public:
  kvxUISearchStockCodeVCEx();
  ~kvxUISearchStockCodeVCEx() override;
  std::string className() const override { return "kvxUISearchStockCodeVCEx"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void LoadLayoutView() override;
  void OnReturnBack() override;

  void kvxUIBaseView_textchange(ui::View& field, const std::string& text) override;
  void kvxSearchStockBeginScroll() override;
  std::optional<bool> kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) override;
  void qrCode();
  // The scanner's answer reaches a screen as the script "qrCode(<text literal>)": this
  // screen has no page, so it reads the text back and opens it.
  std::optional<std::string> kvxStringByEvaluatingJavaScriptFromString(const std::string& script) override;
  // Opens a scanned text: web addresses (http, https) outside the app, without the page
  // bridge; anything else is only shown.
  static void OpenScannedText(const std::string& text);
  // The page's script of a pick: the placeholders replaced by the code and name as
  // string literals (a quoted placeholder loses its quotes).
  static std::string ScriptForPick(const std::string& script, const kvxStockInfo& stock);

  std::shared_ptr<kvxUISearchStockViewEx> pSearchStockView;
  std::string nsURL;
  ns::Value lParam;
  bool bHidenAddBtn = false;
  ui::ViewPtr pTitleBack;
  std::shared_ptr<ui::Label> pLabel;
  std::shared_ptr<kvxUITextField> pTextField;
  std::shared_ptr<ui::Button> pBtnSearch;

 private:
  void closeScreen(bool animated);
  bool observing_ = false;
};

// Registers the screen and the operations the router tells it by name (idempotent).
void kvxRegisterStockSearchScreens();
