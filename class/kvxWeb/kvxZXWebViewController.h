#pragma once
// The information tab ("资讯"): a strip of tabs, one per news column, over a paged area with
// one page view per column. The columns come from the site file "kvxzxitemfile.txt" (edited
// by a page the add button opens), else a built-in list of four. A column's page loads the
// first time it is shown; later visits ask it to go back to its start. Main queue only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXSegmentView.h"
#include "kvxWebViewController.h"
#include "ui/ScrollView.h"

inline constexpr const char* kvxZXItemFileName = "kvxzxitemfile.txt";
inline constexpr const char* kvxZXDefaultItems =
    "title=今日头条&&url=/zx/zx_jrtt.html|title=实时滚动&&url=/zx/zx_ssgd.html|"
    "title=自选股资讯&&url=/zx/zx_zxg.html|title=公司研究&&url=/zx/zx_gsyj.html";

class kvxZXWebViewController : public kvxWebViewController,
                               public kvxSegmentViewDelegate,
                               public ui::ScrollViewDelegate {
 public:
  std::string className() const override { return "kvxZXWebViewController"; }
  // The tab's title bar carries the logo with the unread badge, as 我的 does.
  kvxZXWebViewController() { nTitleType = 258; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Left for another tab, the columns give up their page views; the shown column makes its
  // pages again as they were when the tab comes back, another column when it is chosen.
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;

  // Reads the item file and rebuilds the items when they changed; true when rebuilt.
  bool ReadUserSettingData();
  void kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& sv) override;
  void kvxChangeWebView(int64_t index);
  // A column's page gets a pull that loads its list again (an article over it does not).
  void kvxWebView_addSubView(kvxHTTPWebView& view, web::WebView& page) override;
  void kvxWebViewDidFinishLoad_fail(kvxHTTPWebView& view, bool failed) override;
  // The note of the column shown, when its page failed (tests).
  std::shared_ptr<ui::Button> failedNoteShown() const;
  void OnAddClick();
  // The logo opens the message centre, as on 我的.
  void OnContactUS(ui::Button& button) override;
  void addSpeechImageView() {}
  void tapSpeechAnimalImageView() {}

  // The items of an item text: URL-decoded once, split at "|" (empty items skipped), each
  // item's "&&" pairs split at their first "=". nullopt when the text does not decode.
  static std::optional<std::vector<ns::Dictionary>> ParseItems(const std::string& text);
  // The item file's text (deciphered when page data is enciphered); "" when missing.
  static std::string ReadItemFile();

  struct PageRecord {
    std::shared_ptr<kvxWebView> web;
    ns::Dictionary data;
    // The column's pages given up while the tab is left, made again when it shows next.
    std::vector<kvxHTTPWebView::KeptPage> kept;
    // Over the page while its load failed: the words and a tap to load it again.
    std::shared_ptr<ui::Button> failedNote;
    uint64_t failures = 0;  // counts the failures, so a retry knows it is still due
  };
  // The words of a column whose page did not load, and the pause before it is asked again
  // by itself while the column is on screen (so it comes back with the server).
  static constexpr const char* kLoadFailedText = "页面加载失败，请检查网络后点击重试";
  static constexpr double kRetrySeconds = 5;

  std::shared_ptr<ui::ScrollView> scrollView, scrollContentView;
  std::shared_ptr<KVXSegSectionView> segView;
  std::shared_ptr<ui::Button> btnAdd;
  std::shared_ptr<ui::ImageView> shadowView;
  std::vector<ns::Dictionary> ayData;
  std::vector<PageRecord> ayWebView;
  double fItemWidth = 80, fItemHeight = 35, fAddWidth = 50;
  int64_t nCurrentIndex = 0;
  std::string nsContentOfFile;
  bool bNeedRefresh = false;

 private:
  void kvxZXShowPage(PageRecord& record);
  PageRecord* recordOf(const kvxHTTPWebView& view);
  void showFailed(PageRecord& record, bool failed);
  void retryPage(PageRecord& record);
  std::vector<std::string> kvxZXTitles() const;
};

void kvxRegisterZXWebViewController();
