#pragma once
// The ranking view of the quote home: a tag bar of markets over one full-size page per tag,
// of which one is visible. Tags and pages come from "reportsettings" of the quote tag setting
// ("name|message number|class[|page key[|tag width]]"; the four defaults without it); pages
// are made by class name and tagged number + 34952. An entry without a class is a link: its
// tag opens router message number and the bar returns to the previous tag. A tap on a tag, or
// a left/right swipe on a page (wrapping at the ends), switches pages with a 0.2 s slide;
// only the visible page requests. A web page loads its local page on first show and runs its
// go-back script on later shows, with the quote push cancelled while it shows.
//
// Main thread only. A theme change ("KVXNotifi_ChangeTheme") reloads the settings for the
// next layout; existing pages are kept.
//
//   auto v = kvxHqBaseView::create<kvxStockReportViewNew>();
//   v->setKvxdelegate(home);
//   v->setFrame(cg::Rect(0, 64, 375, 554));   // bar, pages, first page requesting
//   v->onSetViewRequest(false);               // the whole view silent
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXTagView.h"
#include "KVXUIBaseView.h"
#include "kvxHTTPWebView.h"
#include "kvxHqBaseView.h"

class kvxStockReportViewNew : public kvxHqBaseView,
                              public kvxTagViewDelegate,
                              public kvxHqBaseViewDelegate,
                              public kvxHTTPWebViewDelegate,
                              public KVXUIBaseViewDelegate {
 public:
  static constexpr int64_t kPageTagBase = 34952, kPlaceholderTagBase = 26232, kSepLineTag = 22409;
  explicit kvxStockReportViewNew(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~kvxStockReportViewNew() override;
  std::string className() const override { return "kvxStockReportViewNew"; }

  // The page entries of a setting; the four defaults when it has none.
  static std::vector<std::string> reportEntries(const ns::Dictionary& setting);
  void initdata() override;
  void OnChangeTheme();
  void setFrame(const cg::Rect& frame) override;
  void onSetViewRequest(bool request) override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) override;
  std::optional<bool> kvxOnSwipe(ui::GestureRecognizer& recogniser, ui::View& page) override;
  std::optional<bool> kvxOnSwipe_andView(ui::SwipeGestureRecognizer& recogniser, kvxHTTPWebView& page) override;
  void showWithAnimation(const std::shared_ptr<ui::View>& current, const std::shared_ptr<ui::View>& next,
                         int64_t direction, int64_t index);
  // The position of a page in ayTableViews, -1 for none.
  int64_t indexOfPage(const ui::View* page) const;

  bool bShowSepLine = false;
  bool bTagSelAll = true;
  std::shared_ptr<KVXTagView> tagView;
  std::vector<std::string> ayData;
  std::vector<std::shared_ptr<ui::View>> ayTableViews;
  double fTagHeight = 25;
  double fXMargin = 0, fYMargin = 0;
  std::string nsTagSelColor;
  std::string nsConfigFileName = "kvxQuoteTagSetting";

 private:
  void readSettings();
  void swipePage(unsigned direction, ui::View& page);
  // Shows a web page: the push cancelled, then the go-back script or the first load.
  void showWebPage(ui::View& page, const std::string& pagePath);
  void requestPage(ui::View& page);
  std::string pagePathOfEntry(size_t index) const;
  std::shared_ptr<kvxStockReportViewNew> selfReport();
  bool observing_ = false;
  bool bouncing_ = false;
};

// Registers "kvxStockReportViewNew" and the sector pages and lists it hosts by name.
void kvxRegisterStockReportView();
