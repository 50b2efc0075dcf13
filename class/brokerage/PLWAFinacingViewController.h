#pragma once
// The brokerage home tab ("首页"), the screen the tab builder makes by name for the first
// page: one table whose sections are the home configuration's items in file order, each
// kind a section: 10 the banner carousel, 11 the main functions, 12 the morning-meeting
// audio, 13 the customisable grid (the user's items and "定制"), 14 the subscribed news,
// 15 the stock radar, 16 the hot wealth products (three at most), 17 the activity strip.
// The data comes from the home loader (PLWAFinacingHomeViewModel), the radar quotes from
// the radar quote model; taps open pages through the configuration manager's link filter,
// router messages, the news module's screens (by name for its root) or brokerage screens.
// The status strip and the header stay clear over the banner and fade in as the table
// scrolls (alpha y ÷ the banner height). While the radar has rows the quotes are asked for
// every 3 seconds, strictly between 08:58:00 and 15:05:00 local time; every 60 such ticks
// the news and the radar are loaded again. The header's left button carries the icon
// badge number, kept up on every appearance and on "REFRESH_MESSAGE_NUMBER".
//
// Promises: main queue only; the loaders' blocks, the banner's and the timer hold the
// screen weakly; the timer runs only while the screen is shown. A tap whose row has no
// entry, and a product of another kind than 1, 2 or 3, open nothing.
//
//   PLWAFinacingViewController::registerByName();      // once, by the app
//   auto home = kvxMakeScreen("PLWAFinacingViewController");
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MyNewsCell.h"
#include "PLWABannerView.h"
#include "PLWABaseViewController.h"
#include "PLWAFinacingCells.h"
#include "PLWAFinacingHomeViewModel.h"
#include "PLWAGGLDDetailViewModel.h"
#include "PLWASettings.h"
#include "ZNewsModel.h"
#include "ZRLDelegate.h"
#include "dispatch/Timer.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/RefreshControl.h"

class PLWAFinacingViewController : public PLWABaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public MyNewsCellDelegate,
                                   public ZRLDelegate {
 public:
  // The section kinds of the home configuration.
  enum Kind : int64_t {
    kBanner = 10,
    kMainFunctions = 11,
    kMorningMeeting = 12,
    kCustomGrid = 13,
    kMyNews = 14,
    kStockRadar = 15,
    kProducts = 16,
    kActivity = 17,
  };
  static constexpr double kRefreshSeconds = 3.0;
  static constexpr double kReloadSeconds = 180.0;
  static constexpr const char* kRefreshMessageNumber = "REFRESH_MESSAGE_NUMBER";
  // What a home without its servers tells until one answers.
  static constexpr const char* kNoServerText = "网络连接失败，点击或下拉重试";
  static constexpr const char* kProductListLink =
      "http://action:8805/?fullscreen=1&&secondtype=9&&pull_up_action=oGetData&&pull_up_more=1&&url=";
  static constexpr const char* kAudioLink = "http://action:10061/?fullscreen=1&&secondtype=9&&url=/plwa/discover/audio.html?";
  // The activity row's page (the campaign the row names), through the same page screen.
  static constexpr const char* kActivityLink = "http://action:10061/?fullscreen=1&&secondtype=9&&url=/plwa/discover/activity.html";

  PLWAFinacingViewController() = default;
  ~PLWAFinacingViewController() override;
  std::string className() const override { return "PLWAFinacingViewController"; }
  // The screen by name, with "setTitlename:".
  static void registerByName();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override {}

  // --- building ---
  void createHomeViewModel();
  void createTheUI();
  void createTableView();
  void registCell();
  void reloadBannerWithInfo(const ns::Array& rows);
  // The badge on the header's left button, made on first use.
  const std::shared_ptr<ui::Button>& redDotBut();
  const std::shared_ptr<ui::Button>& noServerStrip() const { return noServerStrip_; }
  void addMassageBut();

  // --- table ---
  int64_t numberOfSectionsInTableView(ui::TableView& table) override;
  int64_t numberOfRowsInSection(ui::TableView& table, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView& table, int64_t section) override;
  std::optional<double> heightForFooterInSection(ui::TableView& table, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // --- navigation ---
  void clickedHeaderWithButton(ui::Button& button) override;
  // {"stockData": [{"Code", "Name", "StockType"}], "index"} with the paging list, or one
  // stock {"Code", "Name", "StockType"}: router 12051.
  void goToHQDetailWithStkInfo(const ns::Dictionary& info);
  void DetailsWeb_Type(int32_t type, const std::shared_ptr<ZNewsModel>& model);
  // The section kind of a table section (0 outside the configuration).
  int64_t kindOfSection(int64_t section) const;
  // The product page address of a product row; "" for a kind other than 1, 2 or 3.
  static std::string productPageURL(const ns::Dictionary& product);
  // Page value names of the rows the product and audio pages show (JSON arrays).
  static constexpr const char* kPageProducts = "PLWA_RXLC_PRODUCTS";
  static constexpr const char* kPageMorningMeeting = "PLWA_MORNING_MEETING";
  // The audio page link of a morning-meeting entry.
  static std::string audioLink(const ns::Dictionary& entry);
  // The product list link (router 8805).
  static std::string productListLink();
  // "Code", "Name" and "StockType" of a news item's stock ("000001.SZ" → 000001 and SZ).
  static ns::Dictionary stockInfoOfWindCode(const std::string& name, const std::string& windCode);

  // --- the news module ---
  void MyNewsCellDelegate_StockClick(MyNewsCell& cell, int64_t index) override;
  void MyNewsCellDelegate_TopicClick(MyNewsCell& cell) override;
  ns::Dictionary ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) override;

  // --- refresh ---
  void startRefreshTimer(bool start);
  void refreshHQ_Info();

  // --- others ---
  bool checkSectionExist() const;
  void GetMessage(const ns::Value&) {}
  int64_t reloadCount() const { return reloadCount_; }
  void setReloadCount(int64_t n) { reloadCount_ = n; }

  const PLWAFinacingHomeViewModelPtr& homeViewModel() const { return homeViewModel_; }
  const std::shared_ptr<ui::TableView>& myTableView() const { return myTableView_; }
  const std::shared_ptr<PLWABannerView>& bannerView() const { return bannerView_; }
  const std::shared_ptr<PLWAFinacingVoiceCell>& voiceCell() const { return voiceCell_; }
  const PLWAGGLDDetailViewModelPtr& myViewModel() const { return myViewModel_; }
  const ns::Array& myStockDataArray() const { return myStockDataArray_; }
  const std::vector<std::string>& ggldCodeArray() const { return ggldCodeArray_; }
  bool isRefreshTimerRunning() const { return refreshTimer_.isValid(); }
  double newsRefreshTimes() const { return newsRefreshTimes_; }
  void setNewsRefreshTimes(double t) { newsRefreshTimes_ = t; }

 private:
  std::shared_ptr<PLWAFinacingViewController> selfPtr() {
    return std::static_pointer_cast<PLWAFinacingViewController>(shared_from_this());
  }
  void viewModelChanged(int64_t code);
  void reloadAll();
  void showNoServer(bool show);
  void publishForPages(const char* key, const std::optional<ns::Array>& rows, bool products);
  std::optional<int64_t> newsRow(MyNewsCell& cell) const;
  void pushOnOwnNav(const ui::ViewControllerPtr& vc);

  PLWAFinacingHomeViewModelPtr homeViewModel_;
  std::shared_ptr<ui::TableView> myTableView_;
  std::shared_ptr<PLWABannerView> bannerView_;
  std::shared_ptr<PLWAFinacingVoiceCell> voiceCell_;
  int64_t reloadCount_ = 0;
  std::shared_ptr<ui::Button> redDotBut_;
  PLWAGGLDDetailViewModelPtr myViewModel_;
  ns::Array myStockDataArray_;
  std::vector<std::string> ggldCodeArray_;
  gcd::TimerSource refreshTimer_;
  // The pull on the table asks every part of the home again.
  std::shared_ptr<ui::RefreshHeader> pullHeader_;
  // "网络连接失败…" under the header while a request finds no server.
  std::shared_ptr<ui::Button> noServerStrip_;
  double newsRefreshTimes_ = 0;
};
