// The login gates: a message that needs the mobile-number login or a trade login either goes
// on at once or stays with a login screen, which sends it through the router again after a
// successful login. The application's login handlers are offered the message first.
#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIMessage.h"
#include "KVXUserInfoDeal.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxKeyChain.h"
#include "kvxLogFile.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxUIBaseVCOtherMsg.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserData.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace {

std::shared_ptr<KVXUIMessage> record(int64_t msg, const ns::Value& w, const ns::Value& l) {
  auto m = std::make_shared<KVXUIMessage>();
  m->setM_nMsgType(static_cast<uint64_t>(msg));
  m->setPWParam(w);
  m->setPLParam(l);
  return m;
}

uint64_t plainWord(const ns::ObjectRef& object) { return object ? static_cast<uint64_t>(object->identity()) : 0; }

// The hook's answer: -1 when it took the message (compared as a 32-bit number).
bool hookTook(const char* selector, const std::shared_ptr<KVXUIMessage>& m) {
  auto answer = kvxperformSelector(kvxUIBaseVCOtherMsg::getShareInstance(), selector, ns::Value(m));
  return answer && static_cast<int32_t>(answer->integerValue()) == -1;
}

// Shows a login screen: a 500×500 pop-over on a tablet, a push hiding the bottom bar on a phone.
void showLogin(const ui::ViewControllerPtr& vc) {
  if (kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(vc, cg::Size(500, 500));
    return;
  }
  SetHidesBottomBarWhenPushed(*vc, true);
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, true);
}

ns::Array kept(int64_t msg, const ns::Value& w, const ns::Value& l) { return {ns::Value(msg), w, l}; }

}  // namespace

bool KVXUIBaseVCMsg::IsLoginTypeIn(int64_t loginType) {
  switch (loginType) {
    case 0: return KVXUserInfoDeal::IsHaveTradeLogin(1);
    case 1: return KVXUserInfoDeal::IsHaveTradeLogin(8);
    case 2: return KVXUserInfoDeal::IsHaveTradeLogin(4);
    case 3: return KVXUserInfoDeal::IsHaveTradeLogin(16);
    case 8: return KVXUserInfoDeal::IsHaveTradeLogin(64);
    case 9: return KVXUserInfoDeal::IsHaveTradeLogin(32);
    case 10: return KVXUserInfoDeal::IsHaveTradeLogin(0x80000);
    case 16: return KVXUserInfoDeal::IsHaveTradeLogin(1) || KVXUserInfoDeal::IsHaveTradeLogin(8);
    default: return false;
  }
}

bool KVXUIBaseVCMsg::SystermLogin(int64_t msg, const ns::Value& w, const ns::Value& l, const ns::ObjectRef& delegate,
                                  bool isServer) {
  auto m = record(msg, w, l);
  m->setM_lRev1(plainWord(delegate));
  if (hookTook("kvxSystermLogin:", m)) return true;

  auto user = kvxUserData::getShareClass();
  auto config = KVXCSystermConfig::currentShareClass();
  if (!config || !config->bNeedRegist()) return false;
  std::string stored = kvxKeyChain::load("com.kvx.logmobile").stringValue();
  if (!user->nsMobileCode().empty() && !KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit)) {
    stored = user->nsMobileCode();
    kvxKeyChain::save("com.kvx.logmobile", ns::Value(stored));
    KVXUserInfoDeal::SetTradeLogState(1, KVXUserInfoDeal::kMobileLoginBit);
  }
  if (ns::utf16Length(stored) > 10) return false;

  auto login = kvxMakeScreen("kvxUISysLoginViewController");
  // Without a login screen the message cannot pass the gate: it is dropped, not run.
  if (!login) return true;
  setVcShowKind(*login, kvxPagePopover);
  kvxSetScreenMsgType(login, 10301);
  kvxTell(login, "setMsgID:MsgInfo:LPARAM:", kept(msg, w, l));
  kvxTell(login, "setDelegate:", {delegate ? ns::Value(delegate) : ns::Value()});
  kvxTell(login, "setBIsServer:", {ns::Value(isServer)});
  showLogin(login);
  return true;
}

bool KVXUIBaseVCMsg::kvxTradeLogin(int64_t msg, const ns::Value& w, const ns::Value& l, int64_t loginType,
                                   const ns::ObjectRef& delegate) {
  auto m = record(msg, w, l);
  m->setM_lRev1(static_cast<uint64_t>(loginType));
  m->setM_lRev2(plainWord(delegate));
  if (hookTook("kvxTradeLogin:", m)) return false;
  if (IsLoginTypeIn(loginType)) return true;

  if (loginType == 9) {
    auto overlay = kvxCreateObjectAs<ui::View>("kvxDBPPTLoginView");
    auto* key = ui::Application::shared().keyWindow();
    if (!overlay || !key) return false;
    overlay->setFrame(key->bounds());
    // The overlay's login opens the address after it, whatever number was gated.
    kvxTell(overlay, "setMsgID:wParam:lParam:", kept(3230, w, l));
    overlay->setAlpha(0);
    key->addSubview(overlay);
    ui::View::animate(0.2, [overlay] { overlay->setAlpha(1); });
    return false;
  }
  auto login = kvxMakeScreen("kvxUITradeLogindViewController");
  if (!login) return false;
  kvxSetScreenMsgType(login, 10401);
  kvxTell(login, "setNLoginType:", {ns::Value(loginType)});
  kvxTell(login, "setKvxDelegate:", {delegate ? ns::Value(delegate) : ns::Value()});
  kvxTell(login, "setMsgID:MsgInfo:LPARAM:", kept(msg, w, l));
  showLogin(login);
  return false;
}
