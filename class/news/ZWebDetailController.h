#pragma once
// One page of news-module content (a news item, a topic, a notice, a report, an event page)
// as the news vendor's HTML page in the web engine, under a native header. The address comes
// from the page table by info type, below the two base addresses of the settings
// "ZRLNewsPageServerURL" (the page server) and "ZRLNewsSiteURL" (the web site). After a load
// the screen asks the page for its identity, its follow subject and its comment flag
// ("setInfoIdType();", "setAddBTN();", "hiddenComment();") and tells it the app's facts; the
// page's "morv://" links are cancelled and run as actions (open a stock or a detail through
// the host, follow a topic, go back ...). Pages whose kind draws a dark header of its own
// start at the top of the screen, and the native header fades in as they scroll.
//
// The screen never stands alone: the detail screen (ZHomeDetailsController) makes it with
// itself as the page delegate and the application's host (ZRLDelegate), places its view and
// forwards its follow button to AddZXDY. Neither delegate is owned.
//
// What goes to the page: every value in an app-to-page script is an escaped string literal;
// the user id and access token ("getIosUidToken") go only to pages of the two configured
// origins. What comes from it: a link's values are decoded and, where they go into another
// address (the time machine), encoded again as query components.
//
// Main thread. Script answers arrive later, in the order the page answers (an answer of the
// page shown before the last SetContent_ID is dropped); actions of the
// page's links run on the main queue after the navigation was cancelled. The pull-to-refresh
// header ends when the new page commits or after 5 seconds of the dispatch clock.
//
//   auto page = ZWebDetailController::shareVC_Delegate(detailScreen, host);
//   detailScreen->addChildViewController(page);
//   page->SetContent_ID("117", 39, false, "人工智能", "", 0);
//   detailScreen->view()->addSubview(page->view());
//   ... the follow button: page->AddZXDY();
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ZLoad.h"
#include "ZRLDelegate.h"
#include "searchModel.h"
#include "ui/Controls.h"
#include "ui/RefreshControl.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"
#include "web/WebView.h"

class ZWebDetailController;

// The detail screen that hosts a page.
class ZWebDetailVCDelegate {
 public:
  virtual ~ZWebDetailVCDelegate() = default;
  virtual void setAddButtonWith(const std::shared_ptr<searchModel>& model, ZWebDetailController& WebVC) = 0;
  virtual void setShareButtonWith(ZWebDetailController& WebVC) = 0;
  virtual void setCommentViewWith(ZWebDetailController& WebVC, bool IsComment) = 0;
  virtual void pushCommentVCWith(ZWebDetailController& WebVC) = 0;
  virtual void loginWith(ZWebDetailController& WebVC) = 0;
  virtual void Count() = 0;
};

class ZWebDetailController : public ui::ViewController, public web::WebViewDelegate, public ui::ScrollViewDelegate {
 public:
  std::string className() const override { return "ZWebDetailController"; }
  static std::shared_ptr<ZWebDetailController> shareVC_Delegate(std::weak_ptr<ZWebDetailVCDelegate> delegate,
                                                               std::weak_ptr<ZRLDelegate> zrlDelegate);

  // Shows the content: loads the page of the info type (or, without one, the given
  // address). During a pull-to-refresh only the follow subject is reset.
  void SetContent_ID(const std::string& ID, int32_t BannerType, bool IsHuiCe, const std::string& Title,
                     const std::string& URL, int32_t SubType);
  // The host's follow button.
  void AddZXDY();
  // The host's share button: asks the page, ignores the answer.
  void Share();
  // Asks the page again for its identity, follow subject and comment flag.
  void SetWebView();
  void evaluateJavaScript(const std::string& script);

  // The page table and the page address.
  static std::string GetBaseUrl_Type(int32_t type, int32_t subType);
  static std::string GetUrl_Type(int32_t type, const std::string& baseURL, const std::string& ID, bool IsHuiCe,
                                 int32_t subType);
  // The address of the time-machine page on the site, its values as query components.
  static std::string TimeMachineURL(const std::string& strategyId, const std::string& stockCode,
                                    const std::string& contentId, const std::string& offset);
  // A text as a script string literal in single quotes: ns::scriptStringLiteral
  // (foundation/ScriptLiteral.h).
  static std::string ScriptLiteral(const std::string& text);
  // Whether an address is on the page server's or the site's origin.
  static bool IsNewsOrigin(const std::string& url);

  // Hooks without behaviour here.
  void share_Title(const std::string& title, const std::string& content, const std::string& url,
                   const std::string& imageUrl, const std::string& newsID, const std::string& infoType,
                   const std::string& subType);
  void report() {}
  void eventList() {}
  void updateVersion() {}
  void HandleZiXuan(const std::shared_ptr<searchModel>&) {}
  // Follows or unfollows the model's topic through the subscription model; its isAdd flips
  // when the model agrees.
  void HandleDingYue(const std::shared_ptr<searchModel>& model);

  // Opening detail screens (pushed on this page's navigation controller).
  void NewsDetails_ID(const std::string& ID, int32_t type, const std::string& title);
  void homeDetails_ID(const std::string& ID, const std::string& type, const std::optional<std::string>& contentType,
                      const std::string& title);
  void DetailsWithModel(const std::shared_ptr<searchModel>& model);

  // Small operations without a caller in the module.
  void showMengView();
  void SettTitleAlpha(double alpha);
  static std::string addShareChannel(int32_t channel, const std::string& url);
  static bool SetUrlWithID_Type(int32_t type);

  // Layout for the info type, with the comment flag of the type or an explicit one.
  void SetUI_Comment_Type();
  void SetUI_Comment_IsComment(bool isComment);

  // Properties.
  int32_t bannerType() const { return bannerType_; }
  void setBannerType(int32_t v) { bannerType_ = v; }
  int32_t subType() const { return subType_; }
  void setSubType(int32_t v) { subType_ = v; }
  const std::string& ID() const { return ID_; }
  void setID(std::string v) { ID_ = std::move(v); }
  std::shared_ptr<ZWebDetailVCDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZWebDetailVCDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }
  void setZrlDelegate(std::weak_ptr<ZRLDelegate> d) { zrlDelegate_ = std::move(d); }

  // The fields (views owned by the view tree once built).
  const std::shared_ptr<ZLoad>& zload() const { return zload_; }
  const std::shared_ptr<searchModel>& addModel() const { return addModel_; }
  ui::ScrollView* scrollView() const { return scrollView_.get(); }
  bool IsRefresh() const { return IsRefresh_; }
  web::WebView* WebView() const { return WebView_.get(); }
  ui::View* naviView() const { return naviView_.get(); }
  ui::Label* titleLabel() const { return titleLabel_.get(); }
  const std::string& TitleStr() const { return TitleStr_; }
  bool IsHuiCe() const { return IsHuiCe_; }
  const std::string& Url() const { return Url_; }
  ui::View* mengView() const { return mengView_.get(); }
  ui::RefreshHeader* refreshHeader() const { return refreshHeader_.get(); }

  // Screen.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // The web view's delegate.
  bool shouldStartLoadWithRequest(web::WebView&, const web::URLRequest& r, web::NavigationType t) override;
  void webViewDidCommitLoad(web::WebView&) override;
  void webViewDidFinishLoad(web::WebView&) override;
  void didFailProvisionalLoadWithError(web::WebView&, const web::WebError& e) override;
  // A page the server answered with an error status is drawn, then its load fails: the same end.
  void didFailLoadWithError(web::WebView& view, const web::WebError& e) override { didFailProvisionalLoadWithError(view, e); }
  void runJavaScriptAlert(web::WebView&, const std::string& message) override;
  void runJavaScriptConfirm(web::WebView&, const std::string& message, std::function<void(bool)> answer) override;
  void runJavaScriptTextInputPanel(web::WebView&, const std::string& message, const std::string& defaultText,
                                   std::function<void(std::optional<std::string>)> answer) override;
  std::optional<std::shared_ptr<web::WebView>> createWebViewWithConfiguration(web::WebView&, const web::URLRequest& r,
                                                                             web::NavigationType t) override;
  // The page's scroll view.
  void scrollViewDidScroll(ui::ScrollView& s) override;

 private:
  void build();
  void refresh();
  void refreshDataDone();
  void showHeadlessText(bool loaded);
  void handleAddButtonAnswer(const std::string& text);
  void runAction(const std::string& action, const std::map<std::string, std::string>& values);
  void push(const ui::ViewControllerPtr& vc);
  std::shared_ptr<ZWebDetailController> self();

  std::shared_ptr<ZLoad> zload_;
  std::shared_ptr<searchModel> addModel_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  bool IsRefresh_ = false;
  std::shared_ptr<web::WebView> WebView_;
  std::shared_ptr<ui::View> naviView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::string TitleStr_;
  bool IsHuiCe_ = false;
  std::string Url_;
  std::shared_ptr<ui::View> mengView_;
  int32_t bannerType_ = 0;
  int32_t subType_ = 0;
  std::string ID_;
  std::weak_ptr<ZWebDetailVCDelegate> delegate_;
  std::weak_ptr<ZRLDelegate> zrlDelegate_;
  std::shared_ptr<ui::RefreshHeader> refreshHeader_;
  uint64_t refreshGeneration_ = 0;
  uint64_t contentGeneration_ = 0;  // one per content shown; script answers carry theirs
  bool built_ = false;
};
