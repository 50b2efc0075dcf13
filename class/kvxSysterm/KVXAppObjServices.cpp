// The application object's service operations for the host: the start numbers of the
// launch dictionary, the screens it opens through the router, the tab operations of its
// delegate protocol, the host's menu bar and the documents it opens or previews.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "KVXAppObj.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXUIBaseTabBarViewController.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUserInfoDeal.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxCommRequestView.h"
#include "kvxJYLoginInfo.h"
#include "kvxPushDataObj.h"
#include "kvxResourcePath.h"
#include "kvxRouterParts.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxUserStock.h"
#include "ui/Window.h"

namespace {

// Both values default to null, so a service that only opens a screen passes just its number.
void servicesMsg(int64_t msg, const ns::Value& w = ns::Value(), const ns::Value& l = ns::Value()) {
  KVXUIBaseVCMsg::OnMsg(msg, w, l);
}

// A security from a launch text "code|name|type"; the type only where asked.
std::shared_ptr<kvxStockInfo> servicesStockOf(const std::string& text, bool withType) {
  // "600000|浦发银行|1" gives code 600000, name 浦发银行 and, where asked, type 1. A text without a bar
  // sets the code alone and leaves the name and type as the new object has them.
  auto fields = ns::componentsSeparatedByString(text, "|");
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode(fields.empty() ? std::string() : fields[0]);
  if (fields.size() > 1) s->setStockName(fields[1]);
  if (withType && fields.size() > 2) s->setStockType(ns::textIntValue(fields[2]));
  return s;
}

// The result points into the launch dictionary, so the caller has to keep that dictionary alive
// while reading it. Null stands for a missing key as well as for a value that is not an array.
const ns::Array* servicesLaunchArray(const ns::Dictionary& launch, const char* key) {
  const ns::Value* v = launch.find(key);
  return v ? v->ifArray() : nullptr;
}

}  // namespace

// --- the start numbers ---

namespace {

// The tab bar on the host's navigation controller (once: it is never pushed twice).
void servicesPushTabBar(KVXAppObj& app) {
  auto host = kvxHostNavController();
  auto tabs = app.rootTabBarController();
  // Without a host controller or a tab bar nothing is pushed, and the caller still goes on to send
  // its message.
  if (!host || !tabs) return;
  const auto& stack = host->viewControllers();
  // The whole stack is searched, not just its top: a tab bar lying under other screens counts as
  // present and those screens stay. ShowMain differs here, as it pops back to the bar.
  if (std::find(stack.begin(), stack.end(), tabs) != stack.end()) return;
  host->pushViewController(tabs, true);
}

// The launch dictionary's "StockInfo" when it names a security (item 1).
const ns::Array* servicesStockInfo(const ns::Dictionary& launch) {
  const ns::Array* stockInfo = servicesLaunchArray(launch, "StockInfo");
  // The security is read from item 1, so an array of one item counts as naming none.
  return stockInfo && stockInfo->size() >= 2 ? stockInfo : nullptr;
}

// Start handlers receive the application object in the second value, where kvxRunStartNumber puts
// it; a value of another kind gives null here.
std::shared_ptr<KVXAppObj> servicesApp(const ns::Value& l) { return l.objectAs<KVXAppObj>(); }

// Adapts an action on the application object to the router's handler signature. The action is
// captured by value because the handler outlives this call, and the handler returns true even when
// no object came with the value.
kvxRouteHandler servicesDo(std::function<void(KVXAppObj&)> fn) {
  return [fn](int64_t, const ns::Value&, const ns::Value& l) {
    if (auto app = servicesApp(l)) fn(*app);
    return true;
  };
}

}  // namespace

// These rows have to be registered before a service method runs. A number without a row falls to
// the default in kvxRunStartNumber, so 3404 would go out as message 3404 and not as 3202.
void kvxRegisterStartRoutes() {
  // The opens argument is just noted in the row; the handler sends the message itself, so the two
  // have to be kept equal by hand. It stays 0 where the row names no message.
  auto row = [](int64_t start, const char* what, kvxRouteHandler run, int64_t opens = 0) {
    return kvxRouteEntry{{start}, kvxRouteOrder::Start, kvxRouteLogin::None, kvxRouteStartPart, what, std::move(run),
                         opens};
  };
  // A start number that only opens a router number, the tab bar pushed first where asked.
  auto opens = [](int64_t start, int64_t msg, const char* what, bool tabBarFirst = false) {
    // One msg parameter feeds both the handler and the row's noted number, so these rows cannot
    // disagree with themselves.
    return kvxRouteEntry{{start},
                         kvxRouteOrder::Start,
                         kvxRouteLogin::None,
                         kvxRouteStartPart,
                         what,
                         servicesDo([msg, tabBarFirst](KVXAppObj& app) {
                           if (tabBarFirst) servicesPushTabBar(app);
                           servicesMsg(msg);
                         }),
                         msg};
  };
  // Numbers that do nothing still need a row, because without one they would be sent to the router
  // as messages.
  auto nothing = servicesDo([](KVXAppObj&) {});
  kvxRegisterRoutes({
      row(3400, "nothing (the start-up itself)", nothing),
      row(3401, "个股 (the launch's security, its list as the view's)", servicesDo([](KVXAppObj& app) {
            // The dictionary is held in a local since info points into it until the call below is
            // done. With fewer than two items nothing is sent.
            const ns::Dictionary launch = app.launchDictionary();
            if (const ns::Array* info = servicesStockInfo(launch))
              app.kvxSearchStockInfo(ns::Value(servicesStockOf((*info)[1].stringValue(), true)), *info);
          }),
          3300),
      opens(3404, 3202, "自选股 (the watch list)", true),
      opens(3408, 3302, "股票查询 (stock search)"),
      opens(3410, 3203, "大盘指数 (the index trend)", true),
      opens(3411, 3220, "综合排名 (the ranking)", true),
      opens(3429, 5801, "系统设置 (the settings)"),
      opens(3430, 5818, "行情设置 (the quote settings)"),
      opens(3431, 5810, "服务器设置 (the servers)"),
      opens(3436, 5805, "版本信息 (the version)"),
      opens(3453, 3250, "场外基金 (outside funds)", true),
      opens(3464, 3601, "资讯中心 (the information centre)"),
      row(3594, "自选股数据 (the watch list's quotes, \"USERSTOCK\" of them)", servicesDo([](KVXAppObj& app) {
            const ns::Dictionary launch = app.launchDictionary();
            const ns::Value* count = launch.find("USERSTOCK");
            // A launch without "USERSTOCK" asks for 20 codes.
            app.kvxGetUserStockData(count ? count->integerValue() : 20);
          })),
      row(3603, "重置通讯密码 (reset the communication password of the launch's account)",
          servicesDo([](KVXAppObj& app) {
            const ns::Dictionary launch = app.launchDictionary();
            const ns::Array* accounts = servicesLaunchArray(launch, "LOGINACCOUNT");
            // A missing or empty account list still opens the reset, with an empty account text.
            app.kvxResetComPass(accounts && !accounts->empty() ? (*accounts)[0].stringValue() : std::string());
          }),
          55005),
      row(3701, "交易 (the trade tab)", servicesDo([](KVXAppObj& app) { app.kvxOpenTrade(); })),
      opens(3702, 12302, "银证转账 (the bank transfer)"),
      opens(3703, 50121, "资金理财 (wealth management)", true),
      opens(3709, 50201, "天天发 (the daily fund)"),
      row(3801, "交易登录 (the trade login, after the mobile number's)",
          servicesDo([](KVXAppObj& app) { app.kvxTradeLogin(); }), 10401),
      row(3802, "退出交易 (every trade login ends)", servicesDo([](KVXAppObj& app) { app.kvxTradeLogOut(); })),
      opens(3822, 3822, "持仓查询 (the positions)"),
      opens(3829, 3829, "交割单 (the delivery list)"),
      opens(3831, 3807, "修改密码 (change the password)"),
      opens(3834, 3834, "修改资料 (the user's details)"),
      opens(4011, 4011, "基金查询 (the fund query)"),
      opens(4013, 4014, "基金开户 (open a fund account)"),
      row(4014, "nothing (a fund number the start does not open)", nothing),
      opens(4015, 4015, "分红设置 (the dividend setting)"),
      opens(4018, 50135, "理财账户 (the wealth account)"),
      opens(4019, 50136, "找回密码 (recover the fund password)"),
      opens(4051, 50122, "认购 (subscribe)"),
      opens(4052, 50123, "申购 (purchase)"),
      opens(4053, 50124, "赎回 (redeem)"),
      opens(4065, 50133, "分红方式 (the dividend mode)"),
      row(9000, "nothing (the host's own number)", nothing),
  });
}

// Runs the number's row if the table has one and otherwise sends the number on as a message. The
// object passes itself along because the handlers reach it through that value, so it must be owned
// by a shared_ptr.
void KVXAppObj::kvxRunStartNumber(int64_t number) {
  if (kvxRouteRunStart(number, ns::Value(std::static_pointer_cast<ns::Object>(shared_from_this())))) return;
  // Any other number is sent to the router with the launch's security.
  ns::Value w;
  // The type field is left out on this path: "600000|浦发银行|1" yields the code and the name. With no
  // security the first value stays null.
  if (const ns::Array* info = servicesStockInfo(launch_.entries()))
    w = ns::Value(servicesStockOf((*info)[1].stringValue(), false));
  servicesMsg(number, w, ns::Value("1"));
}

// --- the services: each is its start number's row ---

void KVXAppObj::kvxOpenIndexTrend() { kvxRunStartNumber(3410); }
void KVXAppObj::kvxOpenOutFund() { kvxRunStartNumber(3453); }
void KVXAppObj::kvxOpenMyStock() { kvxRunStartNumber(3404); }
void KVXAppObj::kvxOpenZJLC() { kvxRunStartNumber(3703); }
void KVXAppObj::kvxOpenZHPM() { kvxRunStartNumber(3411); }
// Row 3701 calls this method, so it does the work itself; running 3701 from here would recurse
// without end. The current navigation controller is fetched after the selection and the push, so
// that the pop applies to whichever is current by then.
void KVXAppObj::kvxOpenTrade() {
  kvxAppObj_didSelectItemByPageType(0x10004, ns::Value());
  servicesPushTabBar(*this);
  if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
}
void KVXAppObj::kvxSearchCode() { kvxRunStartNumber(3408); }
void KVXAppObj::kvxBankCard() { kvxRunStartNumber(3702); }
void KVXAppObj::kvxHqSetting() { kvxRunStartNumber(3430); }
void KVXAppObj::kvxSetServer() { kvxRunStartNumber(3431); }
// Row 3603 calls this with the launch's account, hence the direct message and no start number. The
// object goes along as the second value.
void KVXAppObj::kvxResetComPass(const std::string& account) {
  servicesMsg(55005, ns::Value(account), ns::Value(std::static_pointer_cast<ns::Object>(shared_from_this())));
}
void KVXAppObj::kvxChangPW() { kvxRunStartNumber(3831); }
void KVXAppObj::kvxUserInfoModify() { kvxRunStartNumber(3834); }
void KVXAppObj::kvxQueryCC() { kvxRunStartNumber(3822); }
void KVXAppObj::kvxQueryJG() { kvxRunStartNumber(3829); }
void KVXAppObj::kvxAccount_ZJLC() { kvxRunStartNumber(4018); }
void KVXAppObj::kvxFundChangeFindPWD() { kvxRunStartNumber(4019); }
void KVXAppObj::kvxFHSet_ZJLC() { kvxRunStartNumber(4065); }
// Start number 4013 sends message 4014. Start number 4014 is a different thing, a row that does
// nothing, so the two must not be swapped.
void KVXAppObj::kvxFundOpenAccount() { kvxRunStartNumber(4013); }
void KVXAppObj::kvxFenHongSet() { kvxRunStartNumber(4015); }
void KVXAppObj::kvxFundQuery() { kvxRunStartNumber(4011); }
void KVXAppObj::kvxOpenSysConfig() { kvxRunStartNumber(3429); }
void KVXAppObj::kvxSoftVersion() { kvxRunStartNumber(3436); }
void KVXAppObj::kvxInfoCenter() { kvxRunStartNumber(3464); }
void KVXAppObj::kvxFundRG_ZJLC() { kvxRunStartNumber(4051); }
void KVXAppObj::kvxFundSG_ZJLC() { kvxRunStartNumber(4052); }
void KVXAppObj::kvxFundSH_ZJLC() { kvxRunStartNumber(4053); }
void KVXAppObj::kvxTTF() { kvxRunStartNumber(3709); }

// The login message goes out only when SystermLogin returns false. Row 3801 ends here, so this
// must not run that number again.
void KVXAppObj::kvxTradeLogin() {
  if (!KVXUIBaseVCMsg::SystermLogin(10401, ns::Value(), ns::Value())) servicesMsg(10401);
}

// Called by row 3802, so it changes the login state directly and sends no router message of its
// own.
void KVXAppObj::kvxTradeLogOut() {
  KVXUserInfoDeal::SetTradeLogState(0, 1);
  kvxJYLoginInfo::SetLoginAllOut();
}

void KVXAppObj::kvxSearchStockInfo(const ns::Value& stock, const ns::Array& list) {
  ns::Array securities;
  // Item 0 is not a security, so the list starts at 1: an array of "all" and two securities gives
  // a "View" of two. The first of them is normally the same security as stock, built a second
  // time.
  for (size_t i = 1; i < list.size(); ++i) securities.push_back(ns::Value(servicesStockOf(list[i].stringValue(), true)));
  servicesMsg(3300, stock, ns::Value(ns::Dictionary{{"View", ns::Value(std::move(securities))}}));
}

void KVXAppObj::kvxGetUserStockData(int64_t count) {
  auto menu = KVXInitReportMarketMenu::getShareInstance();
  // The shared menu is created on first use, so the quotes can be asked for before any screen has
  // made it.
  if (!menu) menu = KVXInitReportMarketMenu::initShareInstance();
  if (menu) menu->RequestUserBlockStock(count);
}

std::shared_ptr<kvxCommRequestView> KVXAppObj::pCommRequest() {
  // Made on the first request and kept, so later downloads go through the same object.
  if (!commRequest_) commRequest_ = std::make_shared<kvxCommRequestView>();
  return commRequest_;
}

void KVXAppObj::kvxDownloadFile(const std::string& query, const ns::Value& web) { pCommRequest()->DownloadFile(query, web); }

void KVXAppObj::ShowMain() {
  auto host = kvxHostNavController();
  auto tabs = rootTabBarController();
  if (!host || !tabs) return;
  const auto& stack = host->viewControllers();
  // If the tab bar is already on the stack, the screens above it are popped; pushing it again
  // would put one controller on the stack twice.
  if (std::find(stack.begin(), stack.end(), tabs) != stack.end()) {
    host->popToViewController(tabs, true);
    return;
  }
  // Set ahead of the push so that it is in force when the controller goes on the stack.
  tabs->hidesBottomBarWhenPushed = true;
  host->pushViewController(tabs, true);
}

void KVXAppObj::showvc() {
  // The loaded check comes first so that unhiding does not itself cause the view to be built.
  if (auto tabs = rootTabBarController(); tabs && tabs->isViewLoaded()) tabs->view()->setHidden(false);
  // No text is given, so the details come from the launch dictionary's push payload.
  kvxGetPushDetailInfo(std::nullopt);
  if (auto nav = kvxCurrentNavController())
    if (auto* top = dynamic_cast<KVXUIBaseViewController*>(nav->topViewController().get())) top->ShowHelperImageView();
}

void KVXAppObj::ShowWebInfo() {
  auto info = kvxLoadDictionaryPlist("kvxInfoTest");
  if (!info) return;
  const ns::Value* crc = info->find("crc");
  // A missing, empty or "0" checksum means there is no page to show. With "77" the whole
  // dictionary goes out with message 3610.
  if (!crc || crc->stringValue().empty() || crc->stringValue() == "0") return;
  servicesMsg(3610, ns::Value(*info));
}

void KVXAppObj::kvxAppObj_didSelectItemByIndex(int64_t index, const ns::Value& options) {
  if (tabs_) tabs_->didSelectItemByIndex(index, options);
}

void KVXAppObj::kvxAppObj_didSelectItemByPageType(int64_t pageType, const ns::Value& options) {
  // The page is selected before the navigation controller is looked up below, so the pop concerns
  // the one current after the switch.
  if (tabs_) tabs_->didSelectItemByPageType(pageType, options);
  const ns::Dictionary* o = options.ifDictionary();
  const ns::Value* pop = o ? o->find("kvxPopToRoot") : nullptr;
  // Page 0x10001 pops without being asked; another page needs "kvxPopToRoot" equal to 1. Null
  // options are fine, since they simply yield no dictionary.
  if (pageType == 0x10001 || (pop && pop->integerValue() == 1))
    if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
}

// --- the menu bar ---

void KVXAppObj::setMenuBarHidden(bool hidden, bool animated) {
  // Stored before the bar is looked up, so the wish is remembered even when there is no bar to
  // move.
  menuBarHidden_ = hidden;
  auto bar = menuBar_.lock();
  auto window = window_.lock();
  if (!bar) return;
  // The window's height is preferred, then the height of the bar's parent, then 0.
  const double height = window ? window->bounds().size.height : bar->superview() ? bar->superview()->bounds().size.height : 0;
  cg::Rect frame = bar->frame();
  // A hidden bar sits just below the bottom edge. With a height of 480 and a bar of 49 its top is
  // 480 when hidden and 431 when shown.
  const double top = std::trunc(hidden ? height : height - frame.size.height);
  // Asked again with the same value: the bar stays where it is.
  if (menuBarTop_ && *menuBarTop_ == top) return;
  // The bar may already be in place on the first call; the target is noted and the frame left
  // alone.
  if (frame.origin.y == top) {
    menuBarTop_ = top;
    return;
  }
  // Recorded before the animation has run, so a repeated call during it returns early and does not
  // start a second one.
  menuBarTop_ = top;
  frame.origin.y = top;
  // The animation holds the bar weakly and does nothing if the bar is gone by then.
  std::weak_ptr<ui::View> weak = bar;
  if (animated) {
    ui::View::animate(0.2, 0, ui::AnimationOptionCurveLinear, [weak, frame] {
      if (auto b = weak.lock()) b->setFrame(frame);
    }, nullptr);
  } else {
    bar->setFrame(frame);
  }
}

// --- documents ---

ui::ViewControllerPtr KVXAppObj::kvxSharedDocumentViewController() {
  // The static pointer does not own the screen; once the last holder lets go, the next call makes
  // a new one.
  static std::weak_ptr<ui::ViewController> shared;
  auto vc = shared.lock();
  // Made again only when nothing holds the last one (it lives while on a stack).
  if (!vc) {
    vc = kvxCreateObjectAs<ui::ViewController>("kvxUIDocumentViewController");
    shared = vc;
  }
  return vc;
}

void KVXAppObj::OnOpenDocument(const ns::Notification& n) {
  auto doc = kvxSharedDocumentViewController();
  auto nav = kvxCurrentNavController();
  if (!doc || !nav) return;
  const auto& stack = nav->viewControllers();
  // The screen goes on the stack before it is told to open the document. One already there is
  // reused and just receives the new path.
  if (std::find(stack.begin(), stack.end(), doc) == stack.end()) nav->pushViewController(doc, true);
  kvxperformSelector(doc, ns::Value("OpenDocument:"), n.object);
}

bool KVXAppObj::kvxPreviewDocument(const std::string& path) {
  auto preview = std::make_shared<kits::DocumentPreviewController>(path);
  // shared_from_this yields a base pointer, so it is cast down to KVXAppObj first and then to the
  // delegate interface.
  preview->setDelegate(std::static_pointer_cast<kits::DocumentPreviewDelegate>(
      std::static_pointer_cast<KVXAppObj>(shared_from_this())));
  if (!preview->presentPreviewAnimated(true)) return false;
  // Controller and path are stored after a successful presentation, so a failed one leaves the
  // earlier values as they were.
  documentPreview_ = preview;
  nsFilePath_ = path;
  return true;
}

void KVXAppObj::documentPreviewDidEnd(kits::DocumentPreviewController&) {
  documentPreview_.reset();
  std::error_code ignored;
  // The file given to kvxPreviewDocument is deleted here, so callers must pass a copy nobody needs
  // afterwards. The error_code form does not throw if the file is already gone.
  if (!nsFilePath_.empty()) std::filesystem::remove(nsFilePath_, ignored);
}

// --- push ---

void KVXAppObj::kvxGetPushDetailInfo(const std::optional<std::string>& att) {
  // No text and an empty text are treated alike: both fall back to the launch payload.
  std::string a = att.value_or("");
  if (a.empty()) {
    // The launch payload: every level must be there and of its kind.
    const ns::Value* info = launch_.entries().find("kvxPushInfo");
    const ns::Dictionary* payload = info ? info->ifDictionary() : nullptr;
    const ns::Value* aps = payload ? payload->find("aps") : nullptr;
    const ns::Dictionary* apsDict = aps ? aps->ifDictionary() : nullptr;
    const ns::Value* text = apsDict ? apsDict->find("att") : nullptr;
    if (!text || !text->ifText()) return;
    a = *text->ifText();
  }
  // At least two fields are required: "S24|1" is requested, "S24" is dropped. The text is passed
  // on whole, not split.
  if (a.empty() || ns::componentsSeparatedByString(a, "|").size() < 2) return;
  kvxPushDataObj::getShareInstance()->kvxRequestDetailOfPushInfo(a);
}
