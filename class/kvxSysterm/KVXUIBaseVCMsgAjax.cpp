// Page-link number translation: the numbers of older local pages reach their current
// numbers, with their parameters turned into the objects the current handlers expect; a few
// page functions run here at once.
#include <map>

#include "KVXAppObj.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "foundation/NotificationCenter.h"
#include "kvxAppRoutes.h"
#include "kvxMainViewController.h"
#include "kvxPrivate.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxUIProgressView.h"
#include "ui/Pasteboard.h"
#include "ui/Window.h"

namespace {

// Old numbers re-entered with no arguments.
const std::map<int64_t, int64_t>& plainTable() {
  // Built on the first call and shared afterwards. The lookup is a single step: 4000 is both a
  // target (of 2500 and 12701) and a key (to 3921), yet a payload "2500" ends at 4000, since the
  // number sent on is not looked up here again.
  static const std::map<int64_t, int64_t> t = {
      {1000, 3200}, {1009, 3204}, {1013, 5809}, {1018, 5806}, {1026, 5810}, {1034, 5807}, {1062, 8805},
      {1063, 8812}, {1064, 8808}, {1065, 8809}, {1066, 8810}, {1067, 8811}, {1068, 8804}, {1071, 8802},
      {1072, 8813}, {1140, 5817}, {1200, 5801}, {1206, 3201}, {1284, 5808}, {1515, 5811}, {1516, 3202},
      {1527, 3701}, {1536, 5813}, {1609, 3215}, {1612, 3601}, {1614, 5814}, {1968, 5818}, {2101, 3818},
      {2500, 4000}, {3413, 3599}, {4000, 3921}, {12301, 3818}, {12701, 4000},
  };
  return t;
}

// Both ends of a range belong to it, so a single number is written as a pair of itself, such as
// {12318, 12318}.
bool inAny(int64_t n, std::initializer_list<std::pair<int64_t, int64_t>> ranges) {
  for (auto [a, b] : ranges)
    if (n >= a && n <= b) return true;
  return false;
}

// Numbers re-entered as themselves with a security from "stockcode" and the dictionary.
bool isStockCodeNumber(int64_t n) {
  // kvxPageLinkTarget also reads these ranges through sameNumberWithArguments, so widening one
  // changes that answer together with the translation.
  return inAny(n, {{3922, 3927}, {4049, 4051}, {12310, 12311}, {12318, 12318}, {13610, 13613}, {15010, 15015},
                   {15030, 15030}, {16010, 16011}, {18010, 18012}});
}
// ... and with a security from "fundcode" and the caller's lParam.
bool isFundCodeNumber(int64_t n) { return inAny(n, {{4058, 4060}, {12710, 12712}, {12740, 12742}}); }

// Old numbers re-entered under another number with arguments of their own.
const std::map<int64_t, int64_t>& argumentTable() {
  // Read by kvxPageLinkTarget only. The sending is done by the switch in OnAjaxAction, which
  // spells the same targets out again, so a pair added or changed here needs the same change
  // there.
  static const std::map<int64_t, int64_t> t = {
      {1074, 8814}, {1617, 3609}, {1533, 3207}, {1964, 3230}, {1965, 3226}, {2001, 3308},
      {2050, 3801}, {2103, 3803}, {2608, 4036}, {2615, 4042}, {10084, 1193046},
  };
  return t;
}

// Page functions that run at once (10002, 10049, 10054, 10071, 10330) are left out, so
// kvxPageLinkTarget gives nullopt for them.
bool sameNumberWithArguments(int64_t n) {
  return isStockCodeNumber(n) || isFundCodeNumber(n) || n == 10061 || n == 12302 || n == 10063 || n == 10090 ||
         n == 10320 || n == 12051;
}

// A missing dictionary, a missing key and an empty value all come back as "", so callers cannot
// tell them apart.
std::string textOf(const std::optional<ns::Dictionary>& d, std::string_view key) {
  if (!d) return "";
  const ns::Value* v = kvxObjectForKey(*d, key);
  return v ? v->stringValue() : std::string();
}

// The result always holds an object: without a code the handler receives a fresh, empty security
// rather than null.
ns::Value stock(const std::optional<ns::Dictionary>& d, std::string_view key) {
  auto s = std::make_shared<kvxStockInfo>();
  if (std::string code = textOf(d, key); !code.empty()) s->setStockCode(code);
  return ns::Value(s);
}

// The screen "go back" acts on: the top of the current stack (or of the open side panel's),
// through what it presents.
ui::ViewControllerPtr backTarget() {
  // May be null when there is no current navigation controller. An open side panel (2 or 4)
  // replaces the stack's top only when it has a navigation controller of its own.
  auto top = kvxCurrentNavController() ? kvxCurrentNavController()->topViewController() : nullptr;
  int32_t open = kvxSidePanel().open;
  if (open == 2 || open == 4)
    if (auto nav = kvxSidePanelNavController(open)) top = nav->topViewController();
  if (top && kvxSystemMajorVersion() > 4) top = kvxEndOfPresentedChain(top);
  return top;
}

void goBack(const std::optional<ns::Dictionary>& d) {
  auto target = backTarget();
  if (kvxIsKindOfClass(target.get(), "kvx_qorb_pemu_LeftViewController")) {
    kvxTell(target, "OnWebReturnBack");
  } else if (kvxIsKindOfClass(target.get(), "kvxWebViewController")) {
    // The parameters are set before OnReturnBack so that the page has them when it goes back;
    // without a query the value set is null. The base class method is the fallback when the name
    // registry finds no OnReturnBack for the screen.
    kvxTell(target, "setDictWebParams:", {d ? ns::Value(*d) : ns::Value()});
    if (!kvxTell(target, "OnReturnBack"))
      if (auto* base = dynamic_cast<KVXUIBaseViewController*>(target.get())) base->OnReturnBack();
  } else if (auto nav = kvxCurrentNavController()) {
    nav->popViewControllerAnimated(true);
  }
  // Runs after whichever branch was taken, so on the pad a presented sheet is dismissed as well.
  if (kvxIsPadIdiom()) KVXUIBaseVCMsg::IPadPopViewController(kvxCurrentNavController());
}

}  // namespace

std::optional<int64_t> kvxPageLinkTarget(int64_t n) {
  if (auto it = plainTable().find(n); it != plainTable().end()) return it->second;
  if (auto it = argumentTable().find(n); it != argumentTable().end()) return it->second;
  if (sameNumberWithArguments(n)) return n;
  return std::nullopt;
}

// The message number is ignored: what counts is the payload text in wParam. A wParam that is not a
// text reads as an empty payload and ends in NO.
bool KVXUIBaseVCMsg::OnAjaxAction(int64_t, const ns::Value& wParam, const ns::Value& lParam) {
  const std::string payload = kvxTextOf(wParam);
  std::string numberText = payload, query;
  if (size_t q = payload.find('?'); !payload.empty() && q != std::string::npos) {
    // A payload that opens with "?" has no number to read: it is not translated.
    if (q == 0) return false;
    // q - 1 also drops the "/": in "1000/?x=1" q is 5 and "1000" remains. One character must
    // therefore stand between the number and the "?". The early return above keeps q - 1 from
    // wrapping round at 0.
    numberText = payload.substr(0, q - 1);
    query = payload.substr(q + 1);
  }
  std::optional<ns::Dictionary> dict;
  // Split without decoding, so values are still percent-escaped and a case that needs plain text
  // decodes it itself. "1000/?" has an empty query and leaves dict unset, as a bare number does.
  if (!query.empty()) dict = kvxParseParamList(query, false);
  const int64_t n = ns::textIntegerValue(numberText);
  const ns::Value none;
  const ns::Value zero(int64_t{0});
  // OnMsg returns nothing, so the YES or NO given below is fixed by the case and does not tell
  // whether a handler took the number sent.
  auto send = [](int64_t number, const ns::Value& w, const ns::Value& l) { OnMsg(number, w, l); };
  // An empty dictionary is passed on as null, so handlers have one form of "no parameters" to test
  // for.
  const ns::Value dictValue = dict && !dict->empty() ? ns::Value(*dict) : ns::Value();

  if (auto it = plainTable().find(n); it != plainTable().end()) {
    // The query is dropped: "1000/?x=1" sends 3200 with null and 0.
    send(it->second, none, zero);
    return true;
  }
  switch (n) {
    case 1074:
      send(8814, none, lParam);
      // NO although 8814 has been sent: the caller sees the payload as not taken. 1617 and 10084
      // answer the same way.
      return false;
    case 1617:
      send(3609, none, zero);
      return false;
    case 1533:
      IPadPopViewController(kvxCurrentNavController());
      kvxMainViewController::didSelectNavController(kvxPagePopover, zero);
      send(3207, none, zero);
      return true;
    case 1964: {
      // "1964/?url=" is ten characters: a shorter payload has no address to cut out.
      if (payload.size() < 10) return false;
      // Cut by position, not by key, so what follows the tenth character is the address, including
      // further "&" parts. "1964/?url=abc%2Fdef" sends "abc/def"; a payload of exactly ten
      // characters sends "".
      send(3230, ns::Value(kvxDecodedText(payload.substr(10))), lParam);
      return true;
    }
    case 1965:
      send(3226, ns::Value(query), zero);
      return true;
    case 2001:
      send(3308, ns::Value(payload), zero);
      return true;
    case 2050:
      if (!kvxIsPadIdiom()) IPadPopViewController(kvxCurrentNavController(), false);
      send(3801, none, zero);
      return true;
    case 2103: {
      auto s = std::make_shared<kvxStockInfo>();
      s->setStockCode(dict && !dict->empty() ? textOf(dict, "stockcode") : payload);
      send(3803, ns::Value(s), zero);
      return true;
    }
    case 2608:
    case 2615: {
      // -1 stands for no index. "2608/?selectindex=3" sends 4036 with 3 and 1, while
      // "2615/?selectindex=" sends 4042 with -1 and 0.
      int64_t index = -1;
      if (dict && !dict->empty())
        if (std::string v = textOf(dict, "selectindex"); !v.empty()) index = ns::textIntegerValue(v);
      send(n == 2608 ? 4036 : 4042, ns::Value(index), ns::Value(int64_t{n == 2608 ? 1 : 0}));
      return true;
    }
    case 10061:
    case 12302:
      // These two get only the text after the "?", while 10063 and 10090 below get the whole
      // payload with its number.
      send(n, ns::Value(query), lParam);
      return true;
    case 10063:
    case 10090:
      send(n, ns::Value(payload), lParam);
      return true;
    case 10320:
      send(10320, dictValue, zero);
      return true;
    case 12051: {
      auto s = std::make_shared<kvxStockInfo>();
      s->setStockCode(textOf(dict, "stockcode"));
      send(12051, ns::Value(s), dictValue);
      return true;
    }
    case 10084: {
      auto s = std::make_shared<kvxStockInfo>();
      s->setStockCode(textOf(dict, "stockcode"));
      // Decoded here because the dictionary holds the escaped form; the code is passed as it came.
      if (std::string name = textOf(dict, "stockname"); !name.empty()) s->setStockName(kvxDecodedText(name));
      send(1193046, ns::Value(s), ns::Value(ns::Dictionary{{"Action", "20199"}}));
      return false;
    }
    case 10002:
      goBack(dict);
      return true;
    case 10049:
      // Only a "show" that reads as 1 shows the overlay; another value or a bare "10049" hides it.
      if (dict && !dict->empty() && ns::textIntValue(textOf(dict, "show")) == 1)
        kvxUIProgressView::showWithMsg(textOf(dict, "title"));
      else
        kvxUIProgressView::hidden();
      return true;
    case 10054:
      KVXAppObj::getShareInstance()->kvxDownloadFile(query, lParam);
      return true;
    case 10071:
      // Cleared before the notification goes out, so observers already find the badge at 0.
      ui::Application::shared().setApplicationIconBadgeNumber(0);
      ns::NotificationCenter::defaultCenter().postNotificationName("kvxGetPushMessage");
      return true;
    case 10330: {
      // Without an address nothing is opened, but the message still counts as taken.
      if (dict && !dict->empty() && !kvxObjectForKey(*dict, "url")) return true;
      std::string url = textOf(dict, "url");
      if (!url.empty()) ui::URLOpener::shared().openURL(kvxDecodedText(url));
      return true;
    }
    default:
      break;
  }
  if (isStockCodeNumber(n)) {
    // "3922/?stockcode=600000&&price=1" sends 3922 with the security 600000 and a dictionary of
    // both pairs.
    send(n, stock(dict, "stockcode"), dictValue);
    return true;
  }
  if (isFundCodeNumber(n)) {
    // The sender goes along instead of the dictionary, so parameters other than "fundcode" do not
    // reach the handler.
    send(n, stock(dict, "fundcode"), lParam);
    return true;
  }
  // An untranslated number is left to the caller, which goes on with it under its own value.
  return false;
}
