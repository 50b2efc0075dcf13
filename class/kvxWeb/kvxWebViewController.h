#pragma once
// The framework web page screen: a screen under a title bar that shows its web view
// (kvxWebView, a browser with its stack of pages) with a bottom tool bar chosen by the page
// kind, loads an address or HTML text into it, keeps the title bar in step with the page,
// closes itself when the page history is exhausted and takes the photo and scanner results
// that pages ask for. The hybrid page screens derive from it. Reached by class name
// ("kvxWebViewController") with the operations the router tells web screens. Main queue only.
//
// Promises: a photo is written only inside the site folder (a page path with ".." or an
// absolute one writes nothing and runs no preview script); texts pasted into page scripts
// are JSON string literals.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseViewController.h"
#include "foundation/Value.h"
#include "graphics/Image.h"
#include "kvxCameraView.h"
#include "kvxWebView.h"

class kvxWebViewController : public KVXUIBaseViewController,
                             public kvxHTTPWebViewDelegate,
                             public kvxCameraResultDelegate {
 public:
  // The tool bar 1 and a title type of the idiom (4097 on tablets, 257 on phones).
  kvxWebViewController();
  ~kvxWebViewController() override;
  std::string className() const override { return "kvxWebViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // A tab's own page screen out of sight (left for another tab, or made with the tab bar
  // before its tab shows) holds no page views, and so keeps no web engine's process alive;
  // shown, it makes its pages again as they were (each at its address and scroll offset) or
  // loads its address. True while it holds none for that reason.
  bool pagesReleased() const { return pagesReleased_; }
  void LoadLayoutView() override;
  // The bottom buttons of the page kind (nothing without a tool bar or for kind 8).
  void CreateToolBar();
  // Its items, "title|message", for a page kind on a tablet or a phone; empty for kind 8.
  static std::vector<std::string> ToolBarItems(int64_t webType, bool pad);

  // Loads the address (recorded in nsURL, "http://" added; loaded once the page view exists).
  void setWebURL(const std::string& url);
  void setLocalWebURL(const std::string& url);
  // Shows the text as the page (kind 4), inside the theme's template with the title.
  void LoadHtmlData(const std::string& html);
  void setTitle(const std::string& title) override;
  // The text, followed by the trade user of the page's "kvxlogintype" when it has one.
  std::string getTitleText(const std::string& text);
  // A fresh, empty page view in place of the current one.
  void CleanWebURL();
  // The web view, made once as the screen makes it (delegate this screen, tag ViewTag).
  const std::shared_ptr<kvxWebView>& CreateWebView();
  bool IsHaveWebView() const { return pWebView && pWebView->IsHaveWebView(); }
  std::optional<std::string> kvxStringByEvaluatingJavaScriptFromString(const std::string& script) override;

  void OnToolbarMenuClick(ui::Button& button) override;
  bool respondsToOnContactUS() const override { return true; }
  void OnContactUS(ui::Button& button) override;
  void OnSetButton(ui::Button& button) override;
  void OnFunction(ui::Button& button);
  void OnReturnBack() override;
  void onBack();

  // The page view's owner.
  std::optional<uint64_t> kvxWebViewIsRoot(kvxHTTPWebView& view) override;
  void kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) override;
  void kvxWebViewDidFinishLoad_fail(kvxHTTPWebView& view, bool failed) override;
  std::optional<bool> DealToolClick(kvxHTTPWebView& view) override;
  std::optional<bool> DoSendFXCP(int64_t score) override;
  std::optional<bool> setRiskSign(const std::string& params) override;

  // The photo screen finished for the page: its page-relative store path, its return URL and
  // the picture. The photo is stored and the page's "getImgPriview" runs with the return
  // URL's "type" (after the photo screen is dismissed, when one is given).
  void photoFinished(const std::string& storePath, const std::string& returnURL,
                     const std::shared_ptr<cg::Image>& picture, const ui::ViewControllerPtr& photoScreen = nullptr);
  void kvxCameraViewController_didFinishWithInfo(const std::shared_ptr<ui::ViewController>& photoScreen,
                                                 const std::string& storePath, const std::string& returnURL,
                                                 const std::shared_ptr<cg::Image>& picture) override {
    photoFinished(storePath, returnURL, picture, photoScreen);
  }
  // Stores the picture 640 wide at strParam; whether a file was written.
  bool OnEditImage(const std::shared_ptr<cg::Image>& picture, const std::string& kind);
  // The picture drawn at that size, as JPEG of quality 0.5.
  static std::vector<uint8_t> DealImage(const cg::Image& picture, cg::Size size);
  // The scanner read a text ("first|second"): the page's "kvxqrcodescanresult" gets it.
  void jqChatDelegateResult(const std::string& scanText, const ui::ViewControllerPtr& scanner = nullptr);

  // Tests and runs without the web engine: page views made from now on are headless.
  static void setHeadlessPages(bool headless);
  static bool headlessPages();

  std::shared_ptr<kvxWebView> pWebView;
  int32_t nTitleType = 257;
  int64_t nHasToolbar = 1, nWebType = 0, ViewTag = 0;
  bool bQianShu = false;
  std::string nsURL;
  ns::Dictionary dictWebParams;
  std::string strParam, backURL, webTitle;

 protected:
  // The title bar's back button for kind 8: shown only while the page can go back.
  void updateKind8BackButton();
  // A script this screen formed, run as it is in the top page.
  void runPageScript(const std::string& script);
  // The tool-bar entries laid out: on the tool bar on pads, as the trade bottom bar on phones,
  // each press reaching OnToolbarMenuClick.
  void layToolBarItems(const std::vector<std::string>& items, bool pad);

  // Whether this screen is the page a tab shows first, and that tab is not the one shown.
  bool isLeftTabPage() const;
  // Whether it is out of sight and not on its way: a left tab's page, or a navigation's first
  // page made before any container, presenter or window holds the navigation.
  bool outOfSight();

 private:
  // Its address (or text) into the web view.
  void loadOwnPage();
  bool pagesReleased_ = false;
  std::vector<kvxHTTPWebView::KeptPage> keptPages_;
};

// Registers "kvxWebViewController", the information, brokerage and hub page screens
// (kvxWebInfoContentViewController.h) and the operations the router tells web screens.
void kvxRegisterWebViewController();
// The same operations on a subclass registered under another name.
void kvxRegisterWebScreenSelectors(const std::string& className);
