/*
 * Runs the brokerage home screen: one table whose sections come, in order and kind, from the
 * configuration held by the home view model. Requests go out through that model, which reports
 * each change by a code to viewModelChanged; that method updates the carousel, the radar's stock
 * codes or the published rows and then reloads the table. A second view model fetches quotes for
 * the radar's codes and redraws only the radar sections. The radar's answer also starts the timer
 * that keeps quotes fresh, and leaving the screen stops it. Taps look up the section's kind again
 * and open a link, a news detail, a stock or a product page.
 */
#include "PLWAFinacingViewController.h"

#include <algorithm>
#include <cmath>

#include "KVXUIBaseVCMsg.h"
#include "PLWAAppConfigManager.h"
#include "PLWAFinacingItemsEditViewController.h"
#include "PLWAFinacingLCCell.h"
#include "PLWAFuncGrid.h"
#include "PLWAGGLDDetailViewController.h"
#include "PLWAFinacingGGLDCell.h"
#include "PLWALayout.h"
#include "PLWASettings.h"
#include "PLWATheme.h"
#include "PLWAUtils.h"
#include "ZHomeDetailsController.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "kvxHTTPData.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxWebViewController.h"
#include "ui/Bars.h"
#include "ui/Window.h"

namespace {

// The address escaped as the platform's legacy escaping does: what may stand in an address
// stays (the fragment mark "#" too), the rest (spaces, "%", non-ASCII) becomes %XX.
std::string plwaEscapedAddress(std::string_view address) {
  // Give it plain text only: "a b" becomes "a%20b", but an address that already holds "%20" comes
  // out with "%2520".
  return ns::percentEncode(address, "-._~!$&'()*+,;=:@/?#");
}

// A missing or null field becomes an empty text, so a link built from it reads "id=" and not
// "id=null".
std::string plwaText(const ns::Dictionary& d, const char* key) {
  const ns::Value& v = d.get(key);
  return v.isNull() ? std::string() : v.description();
}

// The news root of the news module, by name: its class operation "shareVC", else a plain
// new one; nullptr while no module registered it.
ui::ViewControllerPtr plwaNewsRoot() {
  ui::ViewControllerPtr vc;
  // Whatever leaves vc null here, be it no such operation or an answer that is no view controller,
  // falls through to plain creation below.
  if (auto made = kvxperformClassSelector("ZRLNews", "shareVC")) vc = made->objectAs<ui::ViewController>();
  if (!vc) vc = kvxCreateObjectAs<ui::ViewController>("ZRLNews");
  if (vc) vc->hidesBottomBarWhenPushed = true;
  return vc;
}

}  // namespace

// Lets other code create this screen and set its title by name, without its header. It has to run
// before the first such lookup.
void PLWAFinacingViewController::registerByName() {
  kvxRegisterClass("PLWAFinacingViewController", "PLWABaseViewController",
                   [] { return std::make_shared<PLWAFinacingViewController>(); });
  // The cast is unchecked and holds because the operation is registered under this very class. An
  // empty argument list sets an empty title.
  kvxRegisterSelector("PLWAFinacingViewController", "setTitlename:", [](ns::Object& self, const ns::Array& a) {
    static_cast<PLWAFinacingViewController&>(self).setTitlename(a.empty() ? std::string() : a[0].description());
    return ns::Value();
  });
}

PLWAFinacingViewController::~PLWAFinacingViewController() {
  // The observer added in viewDidLoad captures a bare this, unlike the weak pointers used
  // elsewhere. Without this removal a later notification would call a destroyed object.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// --- loading -------------------------------------------------------------------------------

void PLWAFinacingViewController::viewDidLoad() {
  PLWABaseViewController::viewDidLoad();
  setTitlename("首页");
  ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification&) { addMassageBut(); },
                                                      kRefreshMessageNumber);
  // The view model must exist before the requests below and before createTheUI, which reads its
  // banner rows. The table does not exist yet at this point, so viewModelChanged tests
  // myTableView_ and pullHeader_ before using them.
  createHomeViewModel();
  homeViewModel_->homeConfigLoad();
  homeViewModel_->requestFinacingNewsData();
  homeViewModel_->requestMyInfo();
  homeViewModel_->requestRXLCData();
  // Weak, since the controller owns the view model and the view model keeps the block; a strong
  // pointer would hold both in memory for good.
  std::weak_ptr<PLWAFinacingViewController> weak = selfPtr();
  myViewModel_ = PLWAGGLDDetailViewModel::initWithDataBlock([weak](const ns::Array& quotes) {
    auto self = weak.lock();
    if (!self) return;
    // The quotes show in the radar's rows alone, refreshed every few seconds: the same again
    // change nothing, and new ones are laid into those rows, not into every row of the screen.
    if (quotes == self->myStockDataArray_) return;
    // Stored before the table is checked, so quotes that come early are there when the radar rows
    // are first built.
    self->myStockDataArray_ = quotes;
    if (!self->myTableView_) return;
    // Sections are found by kind, since the configuration decides where the radar stands and
    // whether it is there at all.
    std::set<int64_t> radar;
    for (int64_t s = 0, n = self->myTableView_->numberOfSections(); s < n; ++s)
      if (self->kindOfSection(s) == kStockRadar) radar.insert(s);
    if (!radar.empty()) self->myTableView_->reloadSections(radar);
  });
  createTheUI();
}

void PLWAFinacingViewController::createHomeViewModel() {
  std::weak_ptr<PLWAFinacingViewController> weak = selfPtr();
  // Weak for the same reason as the quotes' block: this controller owns the model that holds it.
  homeViewModel_ = PLWAFinacingHomeViewModel::initWithBlock([weak](int64_t code) {
    if (auto self = weak.lock()) self->viewModelChanged(code);
  });
}

void PLWAFinacingViewController::createTheUI() {
  const double W = PLWAScreenWidth(), H = PLWAScreenHeight();
  // The status strip and the header's background start clear, so the banner shows through at the
  // top; scrollViewDidScroll fades them in.
  statusView()->setAlpha(0);
  navBarView()->backgroundView()->setAlpha(0);
  navBarView()->setBackgroundColor(cg::Color::clear());
  // The content starts at the very top and ends above the tab bar, which is 83 high on screens of
  // 812 points and 49 on others: 812 gives 729, 667 gives 618.
  contentView()->setFrame(cg::Rect(0, 0, W, H - (H == 812 ? 83 : 49)));
  // The content now reaches under the header, so it must lie behind it, or the table would cover
  // the header's buttons.
  view()->sendSubviewToBack(contentView().get());
  navBarView()->rightButton()->setFrame(cg::Rect(W - 44, 0, 44, 44));
  navBarView()->leftButton()->setImage(PLWAThemeImageOfType(PLWAImageTypeMsg), ui::ControlStateNormal);
  createTableView();
}

void PLWAFinacingViewController::createTableView() {
  // Builds the carousel first, as the banner row only takes over the view it finds in bannerView_.
  reloadBannerWithInfo(homeViewModel_->bannerData());
  const double W = PLWAScreenWidth();
  // At the top of the screen, under the clear strip and header: where the platform's
  // automatic inset of the content area would have put the table at y -20 (-44 at 812).
  myTableView_ = std::make_shared<ui::TableView>(cg::Rect(0, 0, W, contentView()->frame().size.height));
  myTableView_->setBackgroundColor(PLWAThemeColorOfType(PLWAColorTypeBgColor));
  myTableView_->showsVerticalScrollIndicator = false;
  myTableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  myTableView_->setTableFooterView(std::make_shared<ui::View>(cg::Rect()));
  // Registration must precede the first reload: cellForRowAtIndexPath dequeues by these names and
  // uses most of the results without a null check.
  registCell();
  myTableView_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(selfPtr()));
  myTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(selfPtr()));
  contentView()->addSubview(myTableView_);
  // The refresh header hangs on the table, which this controller owns, so its block may hold the
  // controller only weakly.
  std::weak_ptr<PLWAFinacingViewController> weak = selfPtr();
  pullHeader_ = ui::RefreshHeader::attach(*myTableView_, [weak] {
    if (auto self = weak.lock()) self->reloadAll();
  });
  // With no estimates the table takes its content height from the height methods below, so the
  // offset that drives the header's fade rests on real heights.
  myTableView_->estimatedRowHeight = 0;
  myTableView_->estimatedSectionHeaderHeight = 0;
  myTableView_->estimatedSectionFooterHeight = 0;
  myTableView_->reloadData();
}

// "bannerCell" and "otherCell" are left out on purpose of this list's users: cellForRowAtIndexPath
// creates those two itself when none can be reused.
void PLWAFinacingViewController::registCell() {
  myTableView_->registerClass<PLWAFinacingMainFlatCell>("PLWAFinacingMainFlatCell");
  myTableView_->registerClass<PLWAFinacingSubFlatCell>("PLWAFinacingSubFlatCell");
  myTableView_->registerClass<PLWAFinacingHeaderCell>("PLWAFinacingHeaderCell");
  myTableView_->registerClass<MyNewsCell>("MyNewsCell");
  myTableView_->registerClass<PLWAFinacingGGLDCell>("PLWAFinacingGGLDCell");
  myTableView_->registerClass<PLWAFinacingActivityCell>("PLWAFinacingActivityCell");
  myTableView_->registerClass<PLWAFinacingLCCell>("PLWAFinacingLCCell");
  // The morning meeting row is one cell kept for the screen's whole life, not a reused one, so
  // reloading the table does not disturb its rolling title.
  if (!voiceCell_)
    voiceCell_ = std::make_shared<PLWAFinacingVoiceCell>(ui::TableViewCellStyle::Subtitle, "PLWAFinacingVoiceCell");
}

void PLWAFinacingViewController::viewWillAppear(bool animated) {
  PLWABaseViewController::viewWillAppear(animated);
  if (auto* tab = tabBarController()) tab->tabBar()->setHidden(false);
  // News and radar are asked for at every appearance; banner, morning meeting and products only
  // while their first request has not finished.
  homeViewModel_->requestMyInfo();
  // This answer also restarts the timer that viewWillDisappear stopped. Without the request,
  // quotes would stand still after coming back from another screen.
  homeViewModel_->requestGGLDDataWithPage(0, 2);
  if (!homeViewModel_->isBannerRequestFinish()) homeViewModel_->requestBannerData();
  if (!homeViewModel_->isNewsRequestFinish()) homeViewModel_->requestFinacingNewsData();
  if (!homeViewModel_->isRXLCRequestFinish()) homeViewModel_->requestRXLCData();
  // The badge number may have changed while another screen was in front.
  addMassageBut();
  myTableView_->reloadData();
}

void PLWAFinacingViewController::viewWillDisappear(bool animated) {
  PLWABaseViewController::viewWillDisappear(animated);
  // No quotes are fetched on a timer while the screen is away; the radar's answer after the next
  // appearance starts it again.
  startRefreshTimer(false);
}

// A strip under the header while the home's servers cannot be reached: a toast would be
// gone before a user looks; a tap on the strip asks again, as a pull does.
void PLWAFinacingViewController::showNoServer(bool show) {
  if (!show) {
    if (noServerStrip_) noServerStrip_->setHidden(true);
    return;
  }
  // Made on first need and from then on only hidden or shown, so its target is added once.
  if (!noServerStrip_) {
    const double W = PLWAScreenWidth();
    noServerStrip_ = std::make_shared<ui::Button>(cg::Rect(0, navBarView()->frame().maxY(), W, 32));
    noServerStrip_->setBackgroundColor(cg::Color(0.98, 0.93, 0.86, 1));
    noServerStrip_->setTitle(kNoServerText, ui::ControlStateNormal);
    noServerStrip_->setTitleColor(cg::Color(0.84, 0.25, 0.07, 1), ui::ControlStateNormal);
    noServerStrip_->titleLabel()->setFont(cg::Font::systemFont(13));
    std::weak_ptr<PLWAFinacingViewController> weak = selfPtr();
    noServerStrip_->addTarget(
        this,
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->reloadAll();
        },
        ui::ControlEventTouchUpInside);
    view()->addSubview(noServerStrip_);
  }
  noServerStrip_->setHidden(false);
  // Subviews may have been added or reordered since the strip was made, so it is raised each time
  // it is shown.
  view()->bringSubviewToFront(noServerStrip_.get());
}

// Unlike viewWillAppear, this asks for everything whether or not it was loaded before, since the
// user wants new data. The configuration itself is not read again.
void PLWAFinacingViewController::reloadAll() {
  homeViewModel_->requestMyInfo();
  homeViewModel_->requestGGLDDataWithPage(0, 2);
  homeViewModel_->requestBannerData();
  homeViewModel_->requestFinacingNewsData();
  homeViewModel_->requestRXLCData();
}

void PLWAFinacingViewController::viewModelChanged(int64_t code) {
  // The first report of any kind ends the pull, a failure too, even while other requests of the
  // same pull are still running.
  if (pullHeader_ && pullHeader_->isRefreshing()) pullHeader_->endRefreshing();
  // Returns before the reload, so the rows go on showing what was last received, under the strip.
  if (code == PLWAFinacingChangeUnreachable) {
    showNoServer(true);
    return;
  }
  // Any other code means that a server answered, so the strip goes.
  showNoServer(false);
  if (code == PLWAFinacingChangeBanner) reloadBannerWithInfo(homeViewModel_->bannerRespond().value_or(ns::Array()));
  if (code == PLWAFinacingChangeStockRadar) {
    // The codes are rebuilt from scratch in the order of the rows, each once: rows with A, B, A
    // give A, B. Rows without a code are passed over.
    ggldCodeArray_.clear();
    ggldCodeArray_.reserve(2);
    for (const auto& row : homeViewModel_->ggldRespond().value_or(ns::Array())) {
      // This name hides the method's parameter inside the loop only; the comparisons after the
      // loop see the change code again.
      const ns::Value& code = row["stockcode"];
      if (code.isNull()) continue;
      const std::string text = code.description();
      if (std::find(ggldCodeArray_.begin(), ggldCodeArray_.end(), text) == ggldCodeArray_.end())
        ggldCodeArray_.push_back(text);
    }
    myViewModel_->requestStockCodeWithCodes(ggldCodeArray_);
    // Does nothing if the timer already runs, so repeated radar answers are harmless here.
    startRefreshTimer(true);
  }
  if (code == PLWAFinacingChangeProducts) publishForPages(kPageProducts, homeViewModel_->rxlcRespond(), true);
  if (code == PLWAFinacingChangeMorningMeeting)
    publishForPages(kPageMorningMeeting, homeViewModel_->newsRespond(), false);
  if (myTableView_) myTableView_->reloadData();
}

// The product and audio pages show the rows the cards were built from, not a table of
// their own: they read them back from the page value store by these names.
void PLWAFinacingViewController::publishForPages(const char* key, const std::optional<ns::Array>& rows, bool products) {
  ns::Array out;
  for (const auto& row : rows.value_or(ns::Array())) {
    // Entries that are not dictionaries are dropped, so a published position can differ from the
    // table's row.
    if (!row.isDictionary()) continue;
    // A copy, so the fields added below reach the pages but not the view model's own rows.
    ns::Dictionary d = row.dictionary();
    if (products) {
      // The page shows the card's own texts of the terms.
      const ns::Dictionary& p = row.dictionary();
      const int64_t kind = p.get("product_type_home").integerValue();
      d.set("page_url", ns::Value(productPageURL(p)));
      d.set("card_yield", ns::Value(PLWAFinacingLCCell::yieldText(p.get("month_growth_rate"))));
      d.set("card_min", ns::Value(PLWAFinacingLCCell::minMoneyText(p.get("min_participate"))));
      d.set("card_risk", ns::Value(PLWAFinacingLCCell::riskText(kind, p.get("product_risktype").integerValue())));
    }
    out.push_back(ns::Value(std::move(d)));
  }
  // Missing rows are published as an empty list, which replaces the earlier one; a page then shows
  // nothing rather than old products.
  kvxHTTPData::getShareInstance()->setlocalValue(key, ns::toJson(ns::Value(std::move(out))).text);
}

void PLWAFinacingViewController::reloadBannerWithInfo(const ns::Array& rows) {
  std::weak_ptr<PLWAFinacingViewController> weak = selfPtr();
  // The replaced carousel leaves its row, which stops its advance.
  if (bannerView_) bannerView_->removeFromSuperview();
  // The new carousel is not yet in any row; the banner cell takes it in at the next reload, when
  // it sees that the view has another parent.
  bannerView_ = PLWABannerView::initWithFrame(cg::Rect(0, 0, PLWAScreenWidth(), PLWAScaledHeight(136, 160)), rows,
                                              [weak](int64_t, const std::string& link) {
                                                // The link opens only while this screen still
                                                // exists; the carousel may outlive it for a moment.
                                                if (weak.lock()) PLWAAppConfigManager::callKvxMethodWithURLString(link);
                                              });
}

const std::shared_ptr<ui::Button>& PLWAFinacingViewController::redDotBut() {
  if (!redDotBut_) {
    redDotBut_ = std::make_shared<ui::Button>(cg::Rect(18, 6, 22, 15));
    redDotBut_->setBackgroundColor(cg::Color::red());
    redDotBut_->layer()->setCornerRadius(9);
    redDotBut_->titleLabel()->setFont(cg::Font::systemFont(12));
    redDotBut_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    // The dot lies on the header's left button, and with its own touches off, a tap on it still
    // reaches that button.
    redDotBut_->setUserInteractionEnabled(false);
  }
  return redDotBut_;
}

void PLWAFinacingViewController::addMassageBut() {
  const int64_t badge = ui::Application::shared().applicationIconBadgeNumber();
  // At zero the dot is hidden if it was ever made, and it is not created just to be hidden.
  if (badge != 0) {
    auto& dot = redDotBut();
    // This runs at every appearance and every notification; the parent check keeps the dot from
    // being added again each time.
    if (dot->superview().get() != navBarView()->leftButton().get()) navBarView()->leftButton()->addSubview(dot);
    dot->setHidden(false);
    dot->setTitle(std::to_string(badge), ui::ControlStateNormal);
  } else if (redDotBut_) {
    redDotBut_->setHidden(true);
  }
}

// --- the table -----------------------------------------------------------------------------

int64_t PLWAFinacingViewController::kindOfSection(int64_t section) const {
  // A section beyond the list and a null entry both give 0. Callers that get a real kind can index
  // the list directly.
  const auto& items = homeViewModel_->getItemInfo();
  if (section < 0 || section >= static_cast<int64_t>(items.size()) || !items[static_cast<size_t>(section)]) return 0;
  return items[static_cast<size_t>(section)]->itemType().integerValue();
}

int64_t PLWAFinacingViewController::numberOfSectionsInTableView(ui::TableView&) {
  // Guards against a table that asks before viewDidLoad has created the model.
  return homeViewModel_ ? homeViewModel_->getNumberSection() : 0;
}

int64_t PLWAFinacingViewController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  return homeViewModel_->getCellNumberWithSection(section);
}

ui::TableViewCellPtr PLWAFinacingViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  const int64_t kind = kindOfSection(ip.section);
  const int64_t r = ip.row;
  std::weak_ptr<PLWAFinacingViewController> weak = selfPtr();
  // Row 0 of a titled section is its heading, so row r shows entry r - 1: row 3 reads index 2. Row
  // 0 and rows past the end give null, and the cell is then returned unfilled.
  auto entryOf = [r](const std::optional<ns::Array>& list) -> const ns::Value* {
    if (!list || r < 1 || r - 1 >= static_cast<int64_t>(list->size())) return nullptr;
    return &(*list)[static_cast<size_t>(r - 1)];
  };
  auto header = [&](const char* title) {
    auto cell = std::dynamic_pointer_cast<PLWAFinacingHeaderCell>(table.dequeueReusableCellWithIdentifier("PLWAFinacingHeaderCell", ip));
    cell->titleLb()->setText(title);
    cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  };
  switch (kind) {
    case kBanner: {
      // This name is not registered, so the lookup can come back empty and the cell is made here.
      auto cell = table.dequeueReusableCellWithIdentifier("bannerCell");
      if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "bannerCell");
      cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
      // Moves the carousel only when it sits elsewhere, after a new one was built or when the
      // table hands out a different cell.
      if (bannerView_ && bannerView_->superview().get() != cell->contentView()) cell->contentView()->addSubview(bannerView_);
      return cell;
    }
    case kMainFunctions: {
      auto cell = std::dynamic_pointer_cast<PLWAFinacingMainFlatCell>(
          table.dequeueReusableCellWithIdentifier("PLWAFinacingMainFlatCell", ip));
      // No range check is needed: kindOfSection has just found a valid entry at this index.
      const auto& info = homeViewModel_->getItemInfo()[static_cast<size_t>(ip.section)];
      cell->setItems(info->items());
      cell->setSelectedBlock([](const PLWAConfigItemDetailPtr& item) {
        PLWAAppConfigManager::goToLinkTypeWithConfigItem(item);
      });
      cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
      return cell;
    }
    case kMorningMeeting: {
      voiceCell_->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
      const auto& news = homeViewModel_->newsRespond();
      std::string title;
      // Only the first entry's title is shown, the same entry that a tap on the row opens.
      if (news && !news->empty() && (*news)[0].isDictionary()) title = plwaText((*news)[0].dictionary(), "title");
      // The same text again would restart the rolling.
      if (title != voiceCell_->titleLb()->text()) voiceCell_->titleLb()->setText(title);
      return voiceCell_;
    }
    case kCustomGrid: {
      auto cell = std::dynamic_pointer_cast<PLWAFinacingSubFlatCell>(
          table.dequeueReusableCellWithIdentifier("PLWAFinacingSubFlatCell", ip));
      cell->setItems(homeViewModel_->getSubItemsRespond());
      cell->setSelectedBlock([weak](const PLWAConfigItemDetailPtr& item) {
        if (!item) return;
        // The item with this id opens the grid's editor; the others follow the link of their
        // configuration.
        if (item->funcId().integerValue() == 99999) {
          if (auto nav = kvxCurrentNavController())
            nav->pushViewController(std::make_shared<PLWAFinacingItemsEditViewController>(), true);
          return;
        }
        PLWAAppConfigManager::goToLinkTypeWithConfigItem(item);
      });
      cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
      return cell;
    }
    case kMyNews: {
      if (r == 0) return header("我的资讯");
      auto cell = std::dynamic_pointer_cast<MyNewsCell>(table.dequeueReusableCellWithIdentifier("MyNewsCell", ip));
      const auto& list = homeViewModel_->InfomationRespond();
      // Row 0 has returned above, so r - 1 cannot be negative here and only the upper end needs a
      // test.
      if (list && r - 1 < static_cast<int64_t>(list->size())) {
        cell->setDelegate(std::static_pointer_cast<MyNewsCellDelegate>(selfPtr()));
        cell->SetCellWithModel((*list)[static_cast<size_t>(r - 1)]);
      }
      return cell;
    }
    case kStockRadar: {
      if (r == 0) return header("个股雷达");
      auto cell = std::dynamic_pointer_cast<PLWAFinacingGGLDCell>(
          table.dequeueReusableCellWithIdentifier("PLWAFinacingGGLDCell", ip));
      if (const ns::Value* entry = entryOf(homeViewModel_->ggldRespond()); entry && entry->isDictionary())
        cell->setGGLCValueWithInfoData(entry->dictionary(), myStockDataArray_);
      return cell;
    }
    case kProducts: {
      if (r == 0) return header("热销理财");
      auto cell =
          std::dynamic_pointer_cast<PLWAFinacingLCCell>(table.dequeueReusableCellWithIdentifier("PLWAFinacingLCCell", ip));
      if (const ns::Value* entry = entryOf(homeViewModel_->rxlcRespond()); entry && entry->isDictionary())
        cell->setCellDataWithData(entry->dictionary());
      return cell;
    }
    case kActivity:
      return table.dequeueReusableCellWithIdentifier("PLWAFinacingActivityCell", ip);
    default: {
      // A kind this screen does not know: an empty row.
      auto cell = table.dequeueReusableCellWithIdentifier("otherCell");
      if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "otherCell");
      cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
      return cell;
    }
  }
}

std::optional<double> PLWAFinacingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  const int64_t r = ip.row;
  switch (kindOfSection(ip.section)) {
    case kBanner: return PLWAScaledHeight(136, 160);
    case kMainFunctions: return PLWAScaledHeight(109, 128);
    case kMorningMeeting: return PLWAScaledHeight(42, 50);
    case kCustomGrid: {
      // The grid's lines are as high as its buttons (76, scaled 90), five items a line.
      const auto n = static_cast<double>(homeViewModel_->getSubItemsRespond().size());
      // The count is a double so that the division keeps its fraction: 7 items give 1.4 and so 2
      // lines, where whole numbers would give 1. No items give height 0.
      return std::ceil(n / 5) * PLWAScaledHeight(76, 90);
    }
    case kMyNews: {
      if (r == 0) return PLWAScaledHeight(37, 44);
      const auto& list = homeViewModel_->InfomationRespond();
      // News rows differ in height and each model brings its own; the fixed height serves only
      // when the entry is missing.
      if (list && r - 1 < static_cast<int64_t>(list->size()) && (*list)[static_cast<size_t>(r - 1)])
        return (*list)[static_cast<size_t>(r - 1)]->cell_H();
      return PLWAScaledHeight(178, 210);
    }
    case kStockRadar: return r == 0 ? PLWAScaledHeight(37, 44) : PLWAScaledHeight(119, 140);
    case kProducts: return r == 0 ? PLWAScaledHeight(37, 44) : PLWAScaledHeight(93, 110);
    case kActivity: return PLWAScaledHeight(59, 70);
    default: return PLWAScaledHeight(37, 44);
  }
}

std::optional<double> PLWAFinacingViewController::heightForHeaderInSection(ui::TableView&, int64_t section) {
  // Gaps go by position, not by kind: sections 0, 1 and 5 stand close to what is above them
  // whatever the configuration puts there. Footers below go by kind.
  if (section == 0 || section == 1 || section == 5) return 0.001;
  return PLWAScaledHeight(8, 10);
}

std::optional<double> PLWAFinacingViewController::heightForFooterInSection(ui::TableView&, int64_t section) {
  return kindOfSection(section) == kActivity ? PLWAScaledHeight(8, 10) : 0.001;
}

void PLWAFinacingViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (&scrollView != myTableView_.get()) return;
  const double y = scrollView.contentOffset().y;
  // The header fades in over the banner's height: with a banner of 160, an offset of 80 gives 0.5.
  // Pulling down makes the offset negative and keeps the header clear.
  const double alpha = y > 0 ? std::fabs(y) / PLWAScaledHeight(136, 160) : 0;
  statusView()->setAlpha(alpha);
  navBarView()->backgroundView()->setAlpha(alpha);
  navBarView()->backgroundView()->setBackgroundColor(PLWAThemeColorOfType(PLWAColorTypeHeaderColor));
}

// --- taps ----------------------------------------------------------------------------------

std::string PLWAFinacingViewController::audioLink(const ns::Dictionary& entry) {
  // The field "info_id" travels as "catalog_id": id 12 with info_id 5 ends in
  // "id=12&catalog_id=5".
  return std::string(kAudioLink) + "id=" + plwaText(entry, "id") + "&catalog_id=" + plwaText(entry, "info_id");
}

std::string PLWAFinacingViewController::productListLink() {
  return std::string(kProductListLink) + plwaEscapedAddress("/mall/project/views/lct/cjgy/productList.html?pgtype=bk");
}

// Kinds 1 and 3 lead to two local pages with the same query, kind 2 to the wealth site. Other
// kinds give an empty address, which callers must check before opening it.
std::string PLWAFinacingViewController::productPageURL(const ns::Dictionary& product) {
  const int64_t kind = product.get("product_type_home").integerValue();
  if (kind == 1 || kind == 3) {
    const std::string page = kind == 3 ? "/mall/project/views/lct/cjgy/detailBk.html" : "/mall/project/views/lct/cjgy/detail.html";
    const std::string query = "?productId=" + plwaText(product, "product_id") + "&productStatus=" +
                              plwaText(product, "product_status") + "&tacode=" + plwaText(product, "tacode") +
                              "&productNm=" + plwaText(product, "product_name");
    // Escaped once, after the whole address is put together, so that a Chinese product name in the
    // query becomes %XX.
    return plwaEscapedAddress(kvxLocalHttpUrl(page) + query);
  }
  if (kind == 2) {
    // The "#" has to survive the escaping, as the site's route, and the query after it, are part
    // of the fragment.
    return plwaEscapedAddress(PLWASettings::stringValue(kPLWAWealthSiteURL) + "/financial/index.html#/fundmarket/detail" +
                              "?secucode=" + plwaText(product, "product_id"));
  }
  return "";
}

void PLWAFinacingViewController::pushOnOwnNav(const ui::ViewControllerPtr& vc) {
  // Callers may pass the news root unchecked; null, or a screen outside a navigation stack, simply
  // opens nothing.
  if (!vc) return;
  if (auto* nav = navigationController()) nav->pushViewController(vc, true);
}

void PLWAFinacingViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  const int64_t r = ip.row;
  switch (kindOfSection(ip.section)) {
    case kMorningMeeting: {
      const auto& news = homeViewModel_->newsRespond();
      // This section has no heading row, so the row number is the entry's index, without the - 1
      // of the sections below.
      if (!news || r < 0 || r >= static_cast<int64_t>(news->size()) || !(*news)[static_cast<size_t>(r)].isDictionary()) return;
      PLWAAppConfigManager::callKvxMethodWithURLString(audioLink((*news)[static_cast<size_t>(r)].dictionary()));
      return;
    }
    case kMyNews: {
      if (r == 0) {
        pushOnOwnNav(plwaNewsRoot());
        return;
      }
      const auto& list = homeViewModel_->InfomationRespond();
      if (!list || r - 1 >= static_cast<int64_t>(list->size())) return;
      const auto& item = (*list)[static_cast<size_t>(r - 1)];
      // The info type is text in the model and is turned into a number for the detail screen; a
      // missing one goes in as empty text.
      if (item) DetailsWeb_Type(static_cast<int32_t>(ns::Value(item->infoType().value_or("")).integerValue()), item);
      return;
    }
    case kStockRadar: {
      if (r == 0) {
        auto root = plwaNewsRoot();
        if (!root) return;
        // Asking for the view makes the news root load it, so that the tab chosen on the next line
        // finds its view built. It must come before the call.
        root->view();
        kvxTell(root, "setSelectedIndex:", {ns::Value(int64_t{1})});
        pushOnOwnNav(root);
        return;
      }
      const auto& rows = homeViewModel_->ggldRespond();
      if (!rows || r - 1 >= static_cast<int64_t>(rows->size())) return;
      pushOnOwnNav(PLWAGGLDDetailViewController::initWithInfoId((*rows)[static_cast<size_t>(r - 1)]["id"].description()));
      return;
    }
    case kProducts: {
      if (r == 0) {
        PLWAAppConfigManager::callKvxMethodWithURLString(productListLink());
        return;
      }
      const auto& rows = homeViewModel_->rxlcRespond();
      if (!rows || r - 1 >= static_cast<int64_t>(rows->size()) || !(*rows)[static_cast<size_t>(r - 1)].isDictionary()) return;
      const ns::Dictionary& product = (*rows)[static_cast<size_t>(r - 1)].dictionary();
      // The same method fills "page_url" in the published rows, so the card and the product page
      // lead to the same address.
      const std::string url = productPageURL(product);
      // A product of another kind has no page: an empty web screen would only confuse.
      if (url.empty()) return;
      auto page = std::make_shared<kvxWebViewController>();
      page->nHasToolbar = 0;
      page->setTitle(plwaText(product, "product_name"));
      page->setNMsgType(65537);
      page->setWebURL(url);
      page->hidesBottomBarWhenPushed = true;
      pushOnOwnNav(page);
      return;
    }
    case kActivity:
      PLWAAppConfigManager::callKvxMethodWithURLString(kActivityLink);
      return;
    default:
      return;
  }
}

void PLWAFinacingViewController::clickedHeaderWithButton(ui::Button& button) {
  // Compared by identity: anything other than the left button takes the second branch.
  if (&button == navBarView()->leftButton().get()) {
    KVXUIBaseVCMsg::OnMsg(5813, ns::Value(""), ns::Value());
  } else {
    KVXUIBaseVCMsg::OnMsg(12057, ns::Value(""), ns::Value());
  }
}

// Takes two shapes of input. With a "stockData" list and an "index" it opens that stock and passes
// the whole list along for paging; otherwise the dictionary itself describes the one stock.
void PLWAFinacingViewController::goToHQDetailWithStkInfo(const ns::Dictionary& info) {
  auto makeStock = [](const ns::Dictionary& d) {
    auto stock = std::make_shared<kvxStockInfo>();
    // Only the first six characters count, so "600000.SH" becomes "600000".
    stock->setStockCode(ns::substringToIndex(plwaText(d, "Code"), 6));
    stock->setStockName(plwaText(d, "Name"));
    stock->setStockType(static_cast<int32_t>(ns::Value(PLWAUtils::changeMarkrtWithString(plwaText(d, "StockType"))).integerValue()));
    return stock;
  };
  const ns::Value& data = info.get("stockData");
  if (data.isArray() && !info.get("index").isNull()) {
    const int64_t index = info.get("index").integerValue();
    const ns::Array& list = data.array();
    if (index < 0 || index >= static_cast<int64_t>(list.size()) || !list[static_cast<size_t>(index)].isDictionary()) return;
    ns::Array paging;
    for (const auto& entry : list) {
      // Skipping entries shifts later positions in the paging list, but the chosen stock is taken
      // from the original list by index and passed on its own.
      if (!entry.isDictionary()) continue;
      const ns::Dictionary& d = entry.dictionary();
      // Code and name are wrapped in a dictionary under "value" while the type stands bare; the
      // receiver of the message gets exactly this shape, so keep it.
      paging.push_back(ns::Value(ns::Dictionary{
          {"Code", ns::Value(ns::Dictionary{{"value", ns::Value(ns::substringToIndex(plwaText(d, "Code"), 6))}})},
          {"Name", ns::Value(ns::Dictionary{{"value", ns::Value(plwaText(d, "Name"))}})},
          {"StockType", ns::Value(PLWAUtils::changeMarkrtWithString(plwaText(d, "StockType")))}}));
    }
    auto stock = makeStock(list[static_cast<size_t>(index)].dictionary());
    KVXUIBaseVCMsg::OnMsg(12051, ns::Value(ns::ObjectRef(stock)), ns::Value(std::move(paging)));
    return;
  }
  KVXUIBaseVCMsg::OnMsg(12051, ns::Value(ns::ObjectRef(makeStock(info))), ns::Value());
}

void PLWAFinacingViewController::DetailsWeb_Type(int32_t type, const std::shared_ptr<ZNewsModel>& model) {
  if (!model) return;
  // This screen goes along as delegate, and ZRLDelegate_OperateType answers the detail's calls.
  // Type, id and title are all set before the push.
  auto detail = ZHomeDetailsController::shareVCWithZRLDelegate(std::static_pointer_cast<ZRLDelegate>(selfPtr()));
  detail->setBannerType(type);
  detail->setID(model->ID().value_or(""));
  detail->setTitleStr("我的资讯");
  pushOnOwnNav(detail);
}

ns::Dictionary PLWAFinacingViewController::stockInfoOfWindCode(const std::string& name, const std::string& windCode) {
  // A code of three characters or fewer stands whole for both.
  const bool whole = windCode.size() <= 3;
  // Drops the dot and the two letters of the market: "600000.SH" gives code "600000" and market
  // "SH".
  const std::string code = whole ? windCode : windCode.substr(0, windCode.size() - 3);
  const std::string market = whole ? windCode : windCode.substr(windCode.size() - 2);
  return ns::Dictionary{{"Name", ns::Value(name)}, {"Code", ns::Value(code)}, {"StockType", ns::Value(market)}};
}

// Turns a cell back into an index of the news list: row 1 gives 0. A cell the table no longer
// shows, the heading row, or a list that has since become shorter gives no value, and the tap is
// dropped.
std::optional<int64_t> PLWAFinacingViewController::newsRow(MyNewsCell& cell) const {
  if (!myTableView_) return std::nullopt;
  auto ip = myTableView_->indexPathForCell(&cell);
  const auto& list = homeViewModel_->InfomationRespond();
  if (!ip || !list || ip->row < 1 || ip->row - 1 >= static_cast<int64_t>(list->size())) return std::nullopt;
  return ip->row - 1;
}

void PLWAFinacingViewController::MyNewsCellDelegate_StockClick(MyNewsCell& cell, int64_t index) {
  auto at = newsRow(cell);
  if (!at) return;
  // newsRow has checked both the list and the index, so they are used directly; the entry itself
  // may still be null.
  const auto& item = (*homeViewModel_->InfomationRespond())[static_cast<size_t>(*at)];
  if (!item || !item->Arr() || index < 0 || index >= static_cast<int64_t>(item->Arr()->size())) return;
  const auto& stock = (*item->Arr())[static_cast<size_t>(index)];
  if (!stock) return;
  // The dictionary built here has no "stockData", so the stock opens alone, without a paging list.
  goToHQDetailWithStkInfo(stockInfoOfWindCode(stock->stockName().value_or(""), stock->stockWindCode().value_or("")));
}

void PLWAFinacingViewController::MyNewsCellDelegate_TopicClick(MyNewsCell& cell) {
  auto at = newsRow(cell);
  if (!at) return;
  const auto& entry = (*homeViewModel_->InfomationRespond())[static_cast<size_t>(*at)];
  if (!entry) return;
  // A topic has no model of its own, so one is made from the entry's tag fields: tag as title,
  // tagID as id and tagContent as type. It can then take the same way as a news item.
  auto topic = std::make_shared<ZNewsModel>();
  topic->setTitle(entry->tag().value_or(""));
  topic->setID(entry->tagID().value_or(""));
  topic->setInfoType(entry->tagContent().value_or(""));
  DetailsWeb_Type(static_cast<int32_t>(ns::Value(entry->tagContent().value_or("")).integerValue()), topic);
}

// Type 2 is a question answered with "pushType", type 1 a stock to open; other types do nothing
// and get an empty answer.
ns::Dictionary PLWAFinacingViewController::ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) {
  if (type == 2) return ns::Dictionary{{"pushType", ns::Value("1")}};
  if (type == 1) goToHQDetailWithStkInfo(info);
  return ns::Dictionary();
}

// --- refresh -------------------------------------------------------------------------------

void PLWAFinacingViewController::startRefreshTimer(bool start) {
  if (!start) {
    // Putting an empty source in its place releases the running one and makes isValid false, so a
    // later start creates a new timer.
    refreshTimer_ = gcd::TimerSource();
    return;
  }
  // A running timer is left alone; restarting it at every radar answer would push the next tick
  // back each time.
  if (refreshTimer_.isValid()) return;
  std::weak_ptr<PLWAFinacingViewController> weak = selfPtr();
  // The first tick comes after a full interval, since the quotes have just been requested when the
  // timer starts.
  refreshTimer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(kRefreshSeconds), gcd::seconds(kRefreshSeconds), [weak] {
    if (auto self = weak.lock()) self->refreshHQ_Info();
  });
}

void PLWAFinacingViewController::refreshHQ_Info() {
  // Outside these hours a tick does nothing, and the count towards the next reload stands still as
  // well; the timer itself runs on.
  if (!PLWAUtils::checkCurrentTimeIn_OutSetTimeWithStartTime("08:58:00", "15:05:00")) return;
  // Quotes for the news stocks make sense only once the news list has arrived.
  if (homeViewModel_->isMyInfoRequestFinish()) homeViewModel_->requestMyInfoHQ();
  if (!ggldCodeArray_.empty()) myViewModel_->requestStockCodeWithCodes(ggldCodeArray_);
  // Counts seconds, not ticks. With an interval of 5 and a limit of 60, say, the twelfth tick
  // would reload the lists themselves, not just their quotes.
  newsRefreshTimes_ += kRefreshSeconds;
  if (newsRefreshTimes_ >= kReloadSeconds) {
    newsRefreshTimes_ = 0;
    homeViewModel_->requestMyInfo();
    homeViewModel_->requestGGLDDataWithPage(0, 2);
  }
}

bool PLWAFinacingViewController::checkSectionExist() const {
  const auto& news = homeViewModel_->InfomationRespond();
  const auto& radar = homeViewModel_->ggldRespond();
  const auto& products = homeViewModel_->rxlcRespond();
  // True only when news, radar and products have all arrived and none is empty; banner and morning
  // meeting do not count.
  return news && !news->empty() && radar && !radar->empty() && products && !products->empty();
}
