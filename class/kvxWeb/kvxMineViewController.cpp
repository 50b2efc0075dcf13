/*
 * Runs a tab screen that lays a local web page under a native title bar, which can show the
 * current trade account and let the user change it. LoadLayoutView builds the bar and the page;
 * after that login notifications, page titles and account choices lead back to
 * CreateUserSelectInfo, which redraws the header from the shared login records. The account
 * chooser hangs on the key window and is found by its tag, so the ways out of the screen handled
 * here close it first. The end of the code registers this and the other web screens by name.
 */
#include "kvxMineViewController.h"

#include "kvxHTTPWebView.h"

#include "kvxCameraViewController.h"
#include "kvxNativeWebViewController.h"
#include "kvxTradeMainViewController.h"
#include "kvx_qorb_pemu_LeftViewController.h"

#include "BDIUtilities.h"
#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "NSString_kvxExtern.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxAppRoutes.h"
#include "kvxFuctionListObj.h"
#include "kvxHTTPDataExten.h"
#include "kvxJYLoginInfo.h"
#include "kvxMainViewController.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxToolbarMoreView.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxZXWebViewController.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Window.h"

namespace {

constexpr const char* kMinePage = "/mall/project/views/index.html";
// Four visible characters, backslash r backslash n, not a real line break. headerText puts them
// between name and account.
constexpr const char* kMineSeparator = "\\r\\n";

// The first character of the name followed by "**"; an empty name stays empty.
std::string mineMaskedName(const std::string& name) {
  if (name.empty()) return name;
  return ns::utf16Substring(name, 0, 1) + "**";
}

}  // namespace

// The observers are registered under this pointer, so their entries must go before the object
// does.
kvxMineViewController::~kvxMineViewController() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<kvxMineViewController> kvxMineViewController::makeTabRoot() {
  auto vc = std::make_shared<kvxMineViewController>();
  vc->nTitleType = 258;
  // Read once, when the tab is made: 1 gives the account header, 0 the plain title. The
  // setNHeaderType: selector can change it later.
  vc->nHeaderType = kvxFuctionListObj::getShareInstance()->bShowMultiAccount() ? 1 : 0;
  vc->nHasToolbar = 0;
  vc->setTitle("我的");  // the tab entry's title
  vc->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(kMinePage));
  return vc;
}

void kvxMineViewController::viewDidLoad() {
  auto& nc = ns::NotificationCenter::defaultCenter();
  // The notification center keeps the callbacks, so they hold a weak pointer; a strong one would
  // keep the screen alive and its destructor, which removes them, would not run.
  std::weak_ptr<ns::Object> weak = shared_from_this();
  nc.addObserver(
      this,
      [weak](const ns::Notification& n) {
        if (auto self = std::dynamic_pointer_cast<kvxMineViewController>(weak.lock())) self->kvxLoginStateChanged(n.object);
      },
      KVXNotifi_ChangeLoginState);
  nc.addObserver(
      this,
      [weak](const ns::Notification&) {
        if (auto self = std::dynamic_pointer_cast<kvxMineViewController>(weak.lock())) self->registerSuccess();
      },
      "PLWARegisterSuccess");
  // Comes after the observers are in place, so a login change posted while the base class loads is
  // not missed.
  kvxWebViewController::viewDidLoad();
}

void kvxMineViewController::viewWillAppear(bool animated) {
  // The same script that follows a login change: the page reads its values again whenever the
  // screen comes back into view.
  kvxStringByEvaluatingJavaScriptFromString("GoBackOnLoad();");
  kvxWebViewController::viewWillAppear(animated);
}

void kvxMineViewController::LoadLayoutView() {
  cg::Rect b = kvxBounds();
  // Without a size there is nothing to lay out yet, so the bar and the page wait for a later call.
  if (b.size.width <= 0 || b.size.height <= 0) return;
  if (nHeaderType == 1) CreateUserSelectInfo();
  else onSetKvxTitleView(nsTitle(), nTitleType);
  auto bar = kvxTitleView();
  if (!bar) return;
  if (bar->firstBtn()) bar->firstBtn()->setHidden(bHiddenLeftIcon);
  // The bar's two buttons float over the page.
  for (const auto& btn : {bar->firstBtn(), bar->fourthBtn()})
    if (btn && btn->superview() != view()) {
      // The frame is converted while it is still relative to the bar, then the button changes
      // parent. On later passes the parent test skips this, since converting twice would shift the
      // button.
      cg::Rect f = bar->convertRectToView(btn->frame(), view().get());
      view()->addSubview(btn);
      btn->setFrame(f);
    }
  const cg::Size screen = ui::Screen::mainScreen().bounds().size;
  const double lift = screen.width == 375 && screen.height == 812 ? 89 : 64;
  const double barHeight = bar->frame().size.height;
  // Noted before CreateWebView fills pWebView, so the default background is set only on the pass
  // that started without a page view, and only if the page's parameters name no skintype.
  bool made = !pWebView;
  CreateWebView();
  if (made) {
    const ns::Value* skin = dictWebParams.find("skintype");
    if (!skin || skin->stringValue().empty()) pWebView->setBackgroundColor(kvxThemeBackgroundColorJY());
  }
  // The page slides up under the bar by the lift. With bounds of 375 by 667 at 0, a bar 64 high
  // and no tool bar, y is 64 - 64 = 0 and the height 667 - 64 + 64 = 667; a tool bar takes 44 off
  // that height.
  pWebView->setFrame(cg::Rect(b.origin.x, b.origin.y + barHeight - lift, b.size.width,
                              b.size.height - barHeight - (nHasToolbar ? 44 : 0) + 64));
  // The page now overlaps the bar, so the bar is raised, and the two buttons after it; raised in
  // the other order, they could end up beneath the bar.
  if (auto parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  for (const auto& btn : {bar->firstBtn(), bar->fourthBtn()})
    if (btn) view()->bringSubviewToFront(btn.get());
  if (auto settings = bar->fourthBtn()) {
    settings->setImage(imageKvxNamed("kvxSettingIcon.png"), ui::ControlStateNormal);
    settings->setBackgroundImage(nullptr, ui::ControlStateNormal);
    settings->setImage(nullptr, ui::ControlStateHighlighted);
    settings->setHighlighted(false);
    settings->setHidden(false);
    // Layout can run many times. Clearing the earlier handlers first keeps one tap from calling
    // OnSetting once per pass.
    settings->removeTarget(nullptr, ui::ControlEventTouchUpInside);
    settings->addTarget(
        this, [this](ui::Control&, const ui::Event*) { OnSetting(); }, ui::ControlEventTouchUpInside);
  }
}

// Joins only the parts that exist: a name "abc" with an account gives "a**", the separator and the
// masked account, while a missing part leaves the other alone without a separator. A login with
// neither gives "", the same as no login.
std::string kvxMineViewController::headerText() {
  if (!KVXUserInfoDeal::IsHaveTradeLogin(1)) return "";
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  if (!login) return "";
  std::string name = mineMaskedName(login->nsUserName());
  std::string account = login->nsFundAccount().empty() ? std::string() : kvxSecuretextEx(login->nsFundAccount());
  if (!name.empty() && !account.empty()) return name + kMineSeparator + account;
  return name.empty() ? account : name;
}

// Can be called repeatedly: the tap area and the arrow are looked up by tag in the bar and made
// only when absent; the rest is recalculated. The header type is tested here because
// kvxLoginStateChanged calls without checking it.
void kvxMineViewController::CreateUserSelectInfo() {
  if (nHeaderType != 1) {
    onSetKvxTitleView(nsTitle(), nTitleType);
    return;
  }
  std::string text = headerText();
  // A login that has no text to show is treated as logged out, so the bar falls back to the
  // screen's title and the arrow is hidden.
  const bool loggedIn = KVXUserInfoDeal::IsHaveTradeLogin(1) && !text.empty();
  if (loggedIn) {
    onSetKvxTitleView(std::string(), nTitleType);
    onSetKvxTitleView(text, nTitleType);
  } else {
    onSetKvxTitleView(std::string(kMineSeparator), nTitleType);
    onSetKvxTitleView(nsTitle(), nTitleType);
  }
  auto bar = kvxTitleView();
  if (!bar || !bar->firstBtn()) return;
  cg::Rect first = bar->firstBtn()->frame();
  // LoadLayoutView moves this button out of the bar, and its frame is then in the screen view's
  // coordinates. The tap area lives in the bar, so the frame is converted back.
  if (bar->firstBtn()->superview().get() != bar.get())
    first = bar->firstBtn()->superview()->convertRectToView(first, bar.get());
  double fourthWidth = bar->fourthBtn() ? bar->fourthBtn()->frame().size.width : 0;
  auto* area = bar->viewWithTagAs<ui::Button>(kvxMineTapAreaTag);
  if (!area) {
    auto made = std::make_shared<ui::Button>();
    made->setTag(kvxMineTapAreaTag);
    made->setBackgroundColor(cg::Color::clear());
    made->addTarget(
        this, [this](ui::Control&, const ui::Event*) { OnUserInfoSelect(); }, ui::ControlEventTouchUpInside);
    bar->addSubview(made);
    area = made.get();
  }
  // Fills the bar between the two buttons: with a bar 375 wide and buttons of 44, the first at x
  // 0, it starts at 44 and is 375 - 44 - 44 = 287 wide.
  area->setFrame(cg::Rect(first.maxX(), first.origin.y, bar->frame().size.width - first.size.width - fourthWidth,
                          first.size.height));
  auto* arrow = bar->viewWithTagAs<ui::ImageView>(kvxMineArrowTag);
  if (!arrow) {
    auto made = std::make_shared<ui::ImageView>(imageKvxNamed("KVXArrow_Down.png"));
    made->setTag(kvxMineArrowTag);
    bar->addSubview(made);
    arrow = made.get();
  }
  // If the picture is missing, 12 by 7 is used. Beside a button 44 high that puts the arrow (44 -
  // 7) * 0.5 = 18.5 below the button's top.
  cg::Size image = arrow->image() ? arrow->image()->size() : cg::Size(12, 7);
  // The header text as one line in the title label's font.
  const double textWidth = cg::sizeWithFont(bar->nsTitle(), bar->titlelabel()->font()).width;
  arrow->setFrame(cg::Rect(area->frame().size.width / 2 + textWidth / 2 + 8,
                           first.origin.y + (first.size.height - image.height) * 0.5, image.width, image.height));
  arrow->setHidden(!loggedIn);
  // On the first pass the arrow is added after the tap area and lies above it, so the area is
  // raised to receive the taps.
  bar->bringSubviewToFront(area);
}

void kvxMineViewController::kvxLoginStateChanged(const ns::Value& object) {
  auto parts = ns::componentsSeparatedByString(object.stringValue(), "|");
  if (parts.empty()) return;
  // The first field is a set of bits and only an odd value matters here: "3|x" goes on, "2|x"
  // stops.
  if (!(ns::textIntegerValue(parts[0]) & 1)) return;
  CreateUserSelectInfo();
  // The page shows the login too (its account, 登录 or 退出登录): it reads the values again.
  std::weak_ptr<ns::Object> weak = shared_from_this();
  // The header is already redrawn; the page follows in a later turn of the main queue. The
  // snapshot is refreshed before the script runs, so that the page does not read the old login.
  gcd::async(gcd::mainQueue(), [weak] {
    auto self = std::dynamic_pointer_cast<kvxMineViewController>(weak.lock());
    if (!self) return;
    kvxHTTPDataExten::refreshSnapshot();
    self->kvxStringByEvaluatingJavaScriptFromString("GoBackOnLoad();");
  });
}

void kvxMineViewController::registerSuccess() { kvxStringByEvaluatingJavaScriptFromString("showLogin()"); }

// Each row is text split by "|", and the third field is what kvxNineGridView_clickCellData acts
// on. For accounts it is the full number, while the label shows the masked one. The relogin row is
// added even when there are no accounts.
std::vector<std::string> kvxMineViewController::chooserRows() {
  std::vector<std::string> rows;
  if (auto list = kvxJYLoginInfo::GetAccountListByType(0))
    for (const auto& login : *list) {
      if (!login) continue;
      std::string label = "资金帐号: " + kvxSecuretextEx(login->nsFundAccount());
      rows.push_back("|" + label + "|" + login->nsFundAccount() + "|");
    }
  rows.push_back("-4660|重新登录|kvxrelogin|");
  return rows;
}

void kvxMineViewController::OnUserInfoSelect() {
  auto list = kvxJYLoginInfo::GetAccountListByType(0);
  if (!list || list->empty()) return;
  auto* key = ui::Application::shared().keyWindow();
  if (!key) return;
  // A second tap on the header closes an open chooser. The chooser starts below the bar, which
  // leaves the header within reach.
  if (auto* open = key->viewWithTag(kvxMineChooserTag)) {
    open->removeFromSuperview();
    return;
  }
  auto bar = kvxTitleView();
  // A null target converts to window coordinates, which are needed because the chooser is added to
  // the key window and not to this screen's view.
  const double top = bar ? bar->convertRectToView(bar->bounds(), nullptr).maxY() : 0;
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  auto chooser = std::make_shared<kvxToolbarMoreView>(cg::Rect(0, top, screen.size.width, screen.size.height - top),
                                                      kvxToolbarMoreView::kList);
  chooser->bHasSelected = true;
  // The unmasked account, the same text as the third field of its row.
  if (auto cur = kvxJYLoginInfo::GetCurJYLoginInfo(0)) chooser->selectedCellText = cur->nsFundAccount();
  chooser->setTag(kvxMineChooserTag);
  chooser->setPDelegate(std::dynamic_pointer_cast<KVXUIBaseViewDelegate>(shared_from_this()));
  chooser->nPosition = 10;
  chooser->fCellHeight = 50;
  chooser->nColCount = 1;
  chooser->nFontSize = 17;
  chooser->clSeporater = cg::Color::rgb255(241, 241, 241);
  chooser->clText = cg::Color::black();
  chooser->fMenuWidth = bar ? bar->frame().size.width : screen.size.width;
  chooser->setBackgroundColor(cg::Color::black().withAlpha(0.4));
  chooser->szOffset = cg::Size(0, 0.1);
  chooser->bgColor = cg::Color::white();
  chooser->SetAyGridCell(chooserRows());
  key->addSubview(chooser);
}

// Receives the chooser's clicks as its delegate. An account row makes that login the current one
// of type 0 and redraws the header; the relogin row opens the trade login screen. Data with fewer
// than two fields is ignored.
void kvxMineViewController::kvxNineGridView_clickCellData(kvxUINineGridView*, const kvxNineCellDataPtr& data) {
  if (!data) return;
  auto parts = ns::componentsSeparatedByString(data->cmdparam, "|");
  if (parts.size() < 2) return;
  const std::string command = parts.size() > 2 ? parts[2] : std::string();
  if (!ns::equalsIgnoreCase(command, "kvxrelogin")) {
    int64_t forType = 0;
    int64_t index = kvxJYLoginInfo::GetLoginIndexOfAyJYLoginEx(command, 0, &forType);
    kvxJYLoginInfo::SetCurJYLoginInfo(0, index);
    CreateUserSelectInfo();
    return;
  }
  bool push = false;
  auto login = kvxFindOrCreateViewController("kvxUITradeLogindViewController", kvxPagePopover, "10401", &push, false);
  if (login) {
    kvxSetScreenMsgType(login, 10401);
    if (kvxIsPadIdiom()) {
      kvxShowPopoverFromTop(login, cg::Size(500, 500));
    } else if (push) {
      std::shared_ptr<ui::NavigationController> nav;
      // With the side panel open in state 2 or 4 the login screen goes onto the panel's own stack;
      // if there is none, the current navigation controller takes it.
      if (auto side = kvxSidePanel(); side.open == 2 || side.open == 4) nav = kvxSidePanelNavController(side.open);
      if (!nav) nav = kvxCurrentNavController();
      // Must be set before the push, since the navigation controller reads it while pushing.
      SetHidesBottomBarWhenPushed(*login, true);
      if (nav) nav->pushViewController(login, true);
    }
  }
  CloseUserInfoSelect();
}

// Does nothing when no chooser is open. Because the chooser belongs to the window, it would
// otherwise stay on top after this screen is left.
void kvxMineViewController::CloseUserInfoSelect() {
  if (auto* key = ui::Application::shared().keyWindow())
    if (auto* open = key->viewWithTag(kvxMineChooserTag)) open->removeFromSuperview();
}

void kvxMineViewController::OnContactUS(ui::Button&) {
  CloseUserInfoSelect();
  // Only the low four bits count: the tab's 258 is 256 + 2, so 258 & 0xF is 2 and the button sends
  // 5813. Other low values make it a back button.
  if ((nTitleType & 0xF) == 2) kvxRouterOnMsg(5813, ns::Value(), ns::Value());
  else OnReturnBack();
}

void kvxMineViewController::OnReturnBack() {
  CloseUserInfoSelect();
  kvxWebViewController::OnReturnBack();
}

void kvxMineViewController::OnToolbarMenuClick(ui::Button& button) {
  CloseUserInfoSelect();
  kvxWebViewController::OnToolbarMenuClick(button);
}

void kvxMineViewController::OnSetting() {
  // The text has the "number/?parameters" form that localServiceRun also builds. The usage event
  // below is sent whatever the router answers.
  kvxRouterOnMsg(3100, ns::Value("10061/?fullscreen=1&&secondtype=9&&url=/set/set_index.html"), ns::Value());
  BDIUtilities::shareInstance().sendBDIEvent(
      "MEvent", ns::Dictionary{{"id", ns::Value("my_set")},
                               {"params", ns::Value(ns::Dictionary{{"channel", ns::Value("我的")},
                                                                   {"name", ns::Value("设置")}})}});
}

void kvxMineViewController::kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) {
  // Titles from any other web view are ignored. With the account header the page's title is only
  // stored and the header redrawn, so it does not replace the account; otherwise it goes straight
  // to the bar, with the configured main title used when it is empty.
  if (&view != pWebView.get()) return;
  if (nHeaderType == 1) {
    if (!title.empty()) setTitle(title);
    CreateUserSelectInfo();
    return;
  }
  if (!title.empty()) {
    setTitle(title);
    onSetKvxTitleView(title, nTitleType);
  } else {
    onSetKvxTitleView(KVXCSystermConfig::getShareClass()->strMainTitle(), nTitleType);
  }
}

void kvxRegisterMineViewController() {
  kvxRegisterClass("kvxMineViewController", "kvxWebViewController",
                   [] { return std::make_shared<kvxMineViewController>(); });
  kvxRegisterWebScreenSelectors("kvxMineViewController");
  kvxRegisterSelector("kvxMineViewController", "setNHeaderType:", [](ns::Object& o, const ns::Array& a) {
    // No argument means 0, the plain title. Setting the value redraws nothing; the next header
    // update or layout picks it up.
    dynamic_cast<kvxMineViewController&>(o).nHeaderType = a.empty() ? 0 : a[0].integerValue();
    return ns::Value();
  });
}

void kvxRegisterWebScreens() {
  kvxRegisterWebNavigationRule();
  kvxRegisterWebViews();
  // Registered ahead of the mine screen, which names kvxWebViewController as its parent class.
  kvxRegisterWebViewController();
  kvxRegisterMineViewController();
  kvxRegisterZXWebViewController();
  kvxRegisterSidePanelViewController();
  kvxRegisterHomePageScreen();
  kvxRegisterCameraViewController();
  kvxRegisterNativeWebViewController();
}
