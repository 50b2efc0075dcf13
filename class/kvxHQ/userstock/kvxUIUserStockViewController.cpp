/*
 * Builds the watch-list page from one repeatable layout routine that creates the title bar and the
 * table on the first pass with a usable size and only re-frames them later. Loading first makes
 * sure a stored list exists, then hands that list to the table as text; appearing turns the
 * table's requests on and disappearing turns them off. Taps on the search box and the edit button
 * leave as numbered router messages, and a push notification picks the logo again from the
 * application's badge. The function at the end registers the page, its table and related screens
 * for creation by name.
 */
#include "kvxUIUserStockViewController.h"

#include "kvxUserInfoViewNew.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "kvxAppRoutes.h"
#include "kvxUIImagePrivate.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxUserStock.h"
#include "kvxUserStockEditView.h"
#include "kvxReportListViewForAtten.h"
#include "ui/Window.h"

namespace {
// Used while the framework's title view is absent or has no height yet.
constexpr double kUserStockBarHeight = 44;
}

kvxUIUserStockViewController::kvxUIUserStockViewController() = default;

// The notification handler captures a bare this, so it must not outlive the page.
kvxUIUserStockViewController::~kvxUIUserStockViewController() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// One is enough to switch: badge 0 gives the first-run image KVXLogo.png, badge 1 or 2 gives
// KVXLogo+1.png.
std::string kvxUIUserStockViewController::logoImageName() {
  return ui::Application::shared().applicationIconBadgeNumber() >= 1 ? "KVXLogo+1.png" : "KVXLogo.png";
}

void kvxRestoreDefaultUserStockIfNeverSaved() {
  // A stored list that is empty still counts as saved, so a user who deleted every entry does not
  // get the defaults back.
  if (kvxUserStock::GetUserStockArray(true)) return;
  // With their kinds: a code without one has no quote.
  ns::Array stored = KVXCSystermConfig::getShareClass()->defaultUserStockEntries();
  // With no defaults nothing is written, so the list still counts as never saved and a later call
  // tries again.
  if (stored.empty()) return;
  // The stored order is the reverse of the shown one.
  std::reverse(stored.begin(), stored.end());
  // Defaults A, B, C are saved as C, B, A and so appear as A, B, C.
  kvxUserStock::SaveUserStockArray(stored);
}

void kvxUIUserStockViewController::viewDidLoad() {
  // Before the base class lays the page out (which makes the table and copies the list).
  kvxRestoreDefaultUserStockIfNeverSaved();
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification& n) { GetMessage(n); },
                                                      "kvxGetPushMessage");
  // The table is still missing here if the base view had no size, because LoadLayoutView returns
  // early then.
  if (userTableView) userTableView->setStockCode(kvxUserStock::GetNSUserStock(), true);
}

void kvxUIUserStockViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  if (!userTableView) return;
  userTableView->onSetViewRequest(true);
  userTableView->onRequestData(false);
  // Back on the page: change percent, no sort (the request above keeps the earlier order).
  userTableView->nTickCount = 0;
  userTableView->priceCount = 99;
  userTableView->rankCount = 99;
  userTableView->rankType = 1000;
  userTableView->priceType = 100;
  // The strip's captions and the rows follow the fields set above, so both are refreshed after
  // them; earlier, a sort arrow would remain in a caption.
  userTableView->setTitleShow();
  if (userTableView->pTableView) userTableView->pTableView->reloadData();
}

void kvxUIUserStockViewController::viewDidAppear(bool animated) {
  KVXUIBaseViewController::viewDidAppear(animated);
  LoadLayoutView();
}

void kvxUIUserStockViewController::viewDidDisappear(bool animated) {
  KVXUIBaseViewController::viewDidDisappear(animated);
  // Pairs with the call in viewWillAppear, so the table asks for quotes only between the two.
  if (userTableView) userTableView->onSetViewRequest(false);
}

void kvxUIUserStockViewController::viewDidLayoutSubviews() {
  KVXUIBaseViewController::viewDidLayoutSubviews();
  LoadLayoutView();
}

// Called from loading, appearing and each layout pass. Nothing is made twice: the bar and the
// table are each created behind a null check, while frames, theme colours and the logo are set
// again on every run.
void kvxUIUserStockViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  if (!base) return;
  cg::Rect b = base->bounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  double bottom = b.maxY();
  // The base view can reach below the window, so the window's lower edge, converted to the base's
  // coordinates, caps the table. A base 700 high starting at the top of a 667 high window gives
  // 667.
  if (ui::View* w = base->window()) bottom = std::min(bottom, w->convertRectToView(w->bounds(), base.get()).maxY());
  double top = b.origin.y;
  if (nTitleType == 1) {
    cg::Rect bar = kvxTitleView() ? kvxTitleView()->frame() : cg::Rect(b.origin.x, b.origin.y, b.size.width, kUserStockBarHeight);
    if (bar.size.height <= 0) bar.size.height = kUserStockBarHeight;
    double x = bar.origin.x, y = bar.origin.y, w = bar.size.width, h = bar.size.height;
    if (!pTitleBackView) {
      pTitleBackView = std::make_shared<ui::View>();
      base->addSubview(pTitleBackView);
      pLabel = std::make_shared<ui::Label>();
      pLabel->setBackgroundColor(cg::Color::clear());
      pLabel->layer()->setCornerRadius(5);
      pTitleBackView->addSubview(pLabel);
      pTextField = std::make_shared<ui::TextField>();
      // The field only draws the search box. It is disabled, and the clear button given the same
      // frame further down takes the tap.
      pTextField->setEnabled(false);
      auto icon = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 30, 30));
      icon->setImage(imageKvxNamed("KVXnavbarsearch.png"));
      icon->setAlpha(0.5);
      pTextField->setLeftView(icon);
      pTextField->layer()->setCornerRadius(2.5);
      pTitleBackView->addSubview(pTextField);
      pSearchButton = std::make_shared<ui::Button>();
      pSearchButton->setBackgroundColor(cg::Color::clear());
      pSearchButton->setTitle("请输入股票代码/首字母", ui::ControlStateNormal);
      pSearchButton->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
      pSearchButton->titleLabel()->setFont(cg::Font("HelveticaNeue", 11));
      pSearchButton->addTarget(this, [this](ui::Control&, const ui::Event*) { OnSearchStockCode(); },
                               ui::ControlEventTouchUpInside);
      pTitleBackView->addSubview(pSearchButton);
      pLeftButton = std::make_shared<ui::Button>();
      pLeftButton->addTarget(this, [this](ui::Control&, const ui::Event*) { OnLeftItem(); }, ui::ControlEventTouchUpInside);
      pTitleBackView->addSubview(pLeftButton);
      pBtnEditor = std::make_shared<ui::Button>();
      pBtnEditor->setImage(imageKvxNamed("KVXEditUserStock@2x.png"), ui::ControlStateNormal);
      pBtnEditor->addTarget(this, [this](ui::Control&, const ui::Event*) { OnEditBtn(); }, ui::ControlEventTouchUpInside);
      pTitleBackView->addSubview(pBtnEditor);
    }
    pTitleBackView->setFrame(bar);
    pTitleBackView->setBackgroundColor(kvxThemeBackgroundColorTitle());
    // Children are placed in the bar's own coordinates.
    double s = 0;
    // In a bar 375 wide and 44 high the label spans x 65 to 300 and the search field x 72 to 303,
    // both 30 high. The max calls keep a very narrow or low bar from producing negative sizes.
    pLabel->setFrame(cg::Rect(65, s + 7, std::max(0.0, w - 140), std::max(0.0, h - 14 - s)));
    cg::Rect field(72, s + 7, std::max(0.0, w - 144), std::max(0.0, h - 14 - s));
    pTextField->setFrame(field);
    pTextField->setBackgroundColor(cg::Color::white());
    pTextField->layer()->setBorderWidth(0);
    pTextField->textColor = cg::Color::black();
    pSearchButton->setFrame(field);
    cg::ImagePtr logo = imageKvxNamed(logoImageName());
    cg::Size ls = logo && logo->size().width > 0 ? logo->size() : cg::Size(60, 44);
    // Centred on x 30 but never starting left of 0: a logo 60 wide gets x 0, one 40 wide gets x
    // 10. A missing image counts as 60 by 44, so the button keeps an area to tap.
    pLeftButton->setFrame(cg::Rect(std::max(0.0, 30 - ls.width / 2), (h - ls.height) / 2, ls.width, ls.height));
    pLeftButton->setBackgroundImage(logo, ui::ControlStateNormal);
    pLeftButton->setHidden(bHiddenLeftIcon);
    pBtnEditor->setFrame(cg::Rect(w - 60, 0, 60, h));
    (void)x;
    (void)y;
    top = bar.maxY();
  } else {
    // The replacement is kept in the field. The low four bits of 260 are 4, so OnLeftItem goes
    // back for this type instead of sending 5813.
    if (nTitleType < 1) nTitleType = 260;
    onSetKvxTitleView(nsTitle(), nTitleType);
    if (kvxTitleView()) top = kvxTitleView()->frame().maxY();
  }
  cg::Rect tableFrame(b.origin.x, top, b.size.width, std::max(0.0, bottom - top));
  if (!userTableView) {
    userTableView = kvxHqBaseView::create<KVXUserStockTableView>(tableFrame);
    // Own-page mode; kvxUserInfoViewNew sets 1 on the table it embeds.
    userTableView->setNShowInQuote(0);
    userTableView->bAutoPush = kvxAutoPushSwitch.load() != 0;
    // The page's view may be sized after the last layout pass reached this screen.
    userTableView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    base->addSubview(userTableView);
  }
  userTableView->setFrame(tableFrame);
}

void kvxUIUserStockViewController::OnSearchStockCode() { kvxRouterOnMsg(12057, ns::Value(), ns::Value()); }

void kvxUIUserStockViewController::OnEditBtn() { kvxRouterOnMsg(3303, ns::Value(), ns::Value()); }

void kvxUIUserStockViewController::OnLeftItem() {
  // Only the low four bits decide: types 2 and 18 send 5813, the default type 1 goes back.
  if ((nTitleType & 0xF) == 2) kvxRouterOnMsg(5813, ns::Value(), ns::Value());
  else OnReturnBack();
}

void kvxUIUserStockViewController::GetMessage(const ns::Notification&) {
  // The notice's content is not used, since the badge is read afresh. The button exists only once
  // the page's own bar was built, hence the check.
  if (pLeftButton) pLeftButton->setBackgroundImage(imageKvxNamed(logoImageName()), ui::ControlStateNormal);
}

void kvxRegisterUserStockScreens() {
  kvxRegisterUserStockEditScreens();
  kvxRegisterReportListViewForAtten();
  kvxRegisterUserInfoViewNew();
  kvxRegisterClass("KVXUserStockTableView", "kvxHqBaseView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<KVXUserStockTableView>());
  });
  kvxRegisterClass("kvxUIUserStockViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIUserStockViewController>(); });
}
