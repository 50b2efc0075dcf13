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
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxUserStock.h"
#include "ui/Window.h"

namespace {

void servicesMsg(int64_t msg, const ns::Value& w = ns::Value(), const ns::Value& l = ns::Value()) {
  KVXUIBaseVCMsg::OnMsg(msg, w, l);
}

// A security from a launch text "code|name|type"; the type only where asked.
std::shared_ptr<kvxStockInfo> servicesStockOf(const std::string& text, bool withType) {
  auto fields = ns::componentsSeparatedByString(text, "|");
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode(fields.empty() ? std::string() : fields[0]);
  if (fields.size() > 1) s->setStockName(fields[1]);
  if (withType && fields.size() > 2) s->setStockType(ns::textIntValue(fields[2]));
  return s;
}

const ns::Array* servicesLaunchArray(const ns::Dictionary& launch, const char* key) {
  const ns::Value* v = launch.find(key);
  return v ? v->ifArray() : nullptr;
}

}  // namespace

// --- the start numbers ---

void KVXAppObj::kvxRunStartNumber(int64_t number) {
  const ns::Array* stockInfo = servicesLaunchArray(launch_.entries(), "StockInfo");
  const bool hasStock = stockInfo && stockInfo->size() >= 2;
  switch (number) {
    case 3400: return;
    case 3401:
      if (hasStock) kvxSearchStockInfo(ns::Value(servicesStockOf((*stockInfo)[1].stringValue(), true)), *stockInfo);
      return;
    case 3404: return kvxOpenMyStock();
    case 3408: return kvxSearchCode();
    case 3410: return kvxOpenIndexTrend();
    case 3411: return kvxOpenZHPM();
    case 3429: return kvxOpenSysConfig();
    case 3430: return kvxHqSetting();
    case 3431: return kvxSetServer();
    case 3436: return kvxSoftVersion();
    case 3453: return kvxOpenOutFund();
    case 3464: return kvxInfoCenter();
    case 3594: {
      const ns::Value* count = launch_.entries().find("USERSTOCK");
      return kvxGetUserStockData(count ? count->integerValue() : 20);
    }
    case 3603: {
      const ns::Array* accounts = servicesLaunchArray(launch_.entries(), "LOGINACCOUNT");
      return kvxResetComPass(accounts && !accounts->empty() ? (*accounts)[0].stringValue() : std::string());
    }
    case 3701: return kvxOpenTrade();
    case 3702: return kvxBankCard();
    case 3703: return kvxOpenZJLC();
    case 3709: return kvxTTF();
    case 3801: return kvxTradeLogin();
    case 3802: return kvxTradeLogOut();
    case 3822: return kvxQueryCC();
    case 3829: return kvxQueryJG();
    case 3831: return kvxChangPW();
    case 3834: return kvxUserInfoModify();
    case 4011: return kvxFundQuery();
    case 4013: return kvxFundOpenAccount();
    case 4015: return kvxFenHongSet();
    case 4018: return kvxAccount_ZJLC();
    case 4019: return kvxFundChangeFindPWD();
    case 4051: return kvxFundRG_ZJLC();
    case 4052: return kvxFundSG_ZJLC();
    case 4053: return kvxFundSH_ZJLC();
    case 4065: return kvxFHSet_ZJLC();
    case 4014:
    case 9000: return;
    default: {
      ns::Value w;
      if (hasStock) w = ns::Value(servicesStockOf((*stockInfo)[1].stringValue(), false));
      servicesMsg(number, w, ns::Value("1"));
    }
  }
}

// --- the services ---

namespace {

// The tab bar on the host's navigation controller (once: it is never pushed twice).
void servicesPushTabBar(KVXAppObj& app) {
  auto host = kvxHostNavController();
  auto tabs = app.rootTabBarController();
  if (!host || !tabs) return;
  const auto& stack = host->viewControllers();
  if (std::find(stack.begin(), stack.end(), tabs) != stack.end()) return;
  host->pushViewController(tabs, true);
}

}  // namespace

void KVXAppObj::kvxOpenIndexTrend() {
  servicesPushTabBar(*this);
  servicesMsg(3203);
}
void KVXAppObj::kvxOpenOutFund() {
  servicesPushTabBar(*this);
  servicesMsg(3250);
}
void KVXAppObj::kvxOpenMyStock() {
  servicesPushTabBar(*this);
  servicesMsg(3202);
}
void KVXAppObj::kvxOpenZJLC() {
  servicesPushTabBar(*this);
  servicesMsg(50121);
}
void KVXAppObj::kvxOpenZHPM() {
  servicesPushTabBar(*this);
  servicesMsg(3220);
}
void KVXAppObj::kvxOpenTrade() {
  kvxAppObj_didSelectItemByPageType(0x10004, ns::Value());
  servicesPushTabBar(*this);
  if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
}
void KVXAppObj::kvxSearchCode() { servicesMsg(3302); }
void KVXAppObj::kvxBankCard() { servicesMsg(12302); }
void KVXAppObj::kvxHqSetting() { servicesMsg(5818); }
void KVXAppObj::kvxSetServer() { servicesMsg(5810); }
void KVXAppObj::kvxResetComPass(const std::string& account) {
  servicesMsg(55005, ns::Value(account), ns::Value(std::static_pointer_cast<ns::Object>(shared_from_this())));
}
void KVXAppObj::kvxChangPW() { servicesMsg(3807); }
void KVXAppObj::kvxUserInfoModify() { servicesMsg(3834); }
void KVXAppObj::kvxQueryCC() { servicesMsg(3822); }
void KVXAppObj::kvxQueryJG() { servicesMsg(3829); }
void KVXAppObj::kvxAccount_ZJLC() { servicesMsg(50135); }
void KVXAppObj::kvxFundChangeFindPWD() { servicesMsg(50136); }
void KVXAppObj::kvxFHSet_ZJLC() { servicesMsg(50133); }
void KVXAppObj::kvxFundOpenAccount() { servicesMsg(4014); }
void KVXAppObj::kvxFenHongSet() { servicesMsg(4015); }
void KVXAppObj::kvxFundQuery() { servicesMsg(4011); }
void KVXAppObj::kvxOpenSysConfig() { servicesMsg(5801); }
void KVXAppObj::kvxSoftVersion() { servicesMsg(5805); }
void KVXAppObj::kvxInfoCenter() { servicesMsg(3601); }
void KVXAppObj::kvxFundRG_ZJLC() { servicesMsg(50122); }
void KVXAppObj::kvxFundSG_ZJLC() { servicesMsg(50123); }
void KVXAppObj::kvxFundSH_ZJLC() { servicesMsg(50124); }
void KVXAppObj::kvxTTF() { servicesMsg(50201); }

void KVXAppObj::kvxTradeLogin() {
  if (!KVXUIBaseVCMsg::SystermLogin(10401, ns::Value(), ns::Value())) servicesMsg(10401);
}

void KVXAppObj::kvxTradeLogOut() {
  KVXUserInfoDeal::SetTradeLogState(0, 1);
  kvxJYLoginInfo::SetLoginAllOut();
}

void KVXAppObj::kvxSearchStockInfo(const ns::Value& stock, const ns::Array& list) {
  ns::Array securities;
  for (size_t i = 1; i < list.size(); ++i) securities.push_back(ns::Value(servicesStockOf(list[i].stringValue(), true)));
  servicesMsg(3300, stock, ns::Value(ns::Dictionary{{"View", ns::Value(std::move(securities))}}));
}

void KVXAppObj::kvxGetUserStockData(int64_t count) {
  auto menu = KVXInitReportMarketMenu::getShareInstance();
  if (!menu) menu = KVXInitReportMarketMenu::initShareInstance();
  if (menu) menu->RequestUserBlockStock(count);
}

std::shared_ptr<kvxCommRequestView> KVXAppObj::pCommRequest() {
  if (!commRequest_) commRequest_ = std::make_shared<kvxCommRequestView>();
  return commRequest_;
}

void KVXAppObj::kvxDownloadFile(const std::string& query, const ns::Value& web) { pCommRequest()->DownloadFile(query, web); }

void KVXAppObj::ShowMain() {
  auto host = kvxHostNavController();
  auto tabs = rootTabBarController();
  if (!host || !tabs) return;
  const auto& stack = host->viewControllers();
  if (std::find(stack.begin(), stack.end(), tabs) != stack.end()) {
    host->popToViewController(tabs, true);
    return;
  }
  tabs->hidesBottomBarWhenPushed = true;
  host->pushViewController(tabs, true);
}

void KVXAppObj::showvc() {
  if (auto tabs = rootTabBarController(); tabs && tabs->isViewLoaded()) tabs->view()->setHidden(false);
  kvxGetPushDetailInfo(std::nullopt);
  if (auto nav = kvxCurrentNavController())
    if (auto* top = dynamic_cast<KVXUIBaseViewController*>(nav->topViewController().get())) top->ShowHelperImageView();
}

void KVXAppObj::ShowWebInfo() {
  auto info = kvxLoadDictionaryPlist("kvxInfoTest");
  if (!info) return;
  const ns::Value* crc = info->find("crc");
  if (!crc || crc->stringValue().empty() || crc->stringValue() == "0") return;
  servicesMsg(3610, ns::Value(*info));
}

void KVXAppObj::kvxAppObj_didSelectItemByIndex(int64_t index, const ns::Value& options) {
  if (tabs_) tabs_->didSelectItemByIndex(index, options);
}

void KVXAppObj::kvxAppObj_didSelectItemByPageType(int64_t pageType, const ns::Value& options) {
  if (tabs_) tabs_->didSelectItemByPageType(pageType, options);
  const ns::Dictionary* o = options.ifDictionary();
  const ns::Value* pop = o ? o->find("kvxPopToRoot") : nullptr;
  if (pageType == 0x10001 || (pop && pop->integerValue() == 1))
    if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
}

// --- the menu bar ---

void KVXAppObj::setMenuBarHidden(bool hidden, bool animated) {
  menuBarHidden_ = hidden;
  auto bar = menuBar_.lock();
  auto window = window_.lock();
  if (!bar) return;
  const double height = window ? window->bounds().size.height : bar->superview() ? bar->superview()->bounds().size.height : 0;
  cg::Rect frame = bar->frame();
  const double top = std::trunc(hidden ? height : height - frame.size.height);
  // Asked again with the same value: the bar stays where it is.
  if (menuBarTop_ && *menuBarTop_ == top) return;
  if (frame.origin.y == top) {
    menuBarTop_ = top;
    return;
  }
  menuBarTop_ = top;
  frame.origin.y = top;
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
  if (std::find(stack.begin(), stack.end(), doc) == stack.end()) nav->pushViewController(doc, true);
  kvxperformSelector(doc, ns::Value("OpenDocument:"), n.object);
}

bool KVXAppObj::kvxPreviewDocument(const std::string& path) {
  auto preview = std::make_shared<kits::DocumentPreviewController>(path);
  preview->setDelegate(std::static_pointer_cast<kits::DocumentPreviewDelegate>(
      std::static_pointer_cast<KVXAppObj>(shared_from_this())));
  if (!preview->presentPreviewAnimated(true)) return false;
  documentPreview_ = preview;
  nsFilePath_ = path;
  return true;
}

void KVXAppObj::documentPreviewDidEnd(kits::DocumentPreviewController&) {
  documentPreview_.reset();
  std::error_code ignored;
  if (!nsFilePath_.empty()) std::filesystem::remove(nsFilePath_, ignored);
}

// --- push ---

void KVXAppObj::kvxGetPushDetailInfo(const std::optional<std::string>& att) {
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
  if (a.empty() || ns::componentsSeparatedByString(a, "|").size() < 2) return;
  kvxPushDataObj::getShareInstance()->kvxRequestDetailOfPushInfo(a);
}
