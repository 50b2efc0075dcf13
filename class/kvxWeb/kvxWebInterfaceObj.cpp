/*
 * Answers a page script's calls into the app: the lower-cased name picks a handler, which answers
 * with text or nullopt. Handlers that read their argument turn it into a JSON object through
 * bridgeDictionary first. Value handlers then work on the shared kvxHTTPData store, file handlers
 * on paths that bridgeSiteFile has accepted, and the two action handlers pass a code with its
 * joined fields to kvxMessageManagerCenter. The bridge object has no fields, so what one call
 * leaves for the next lies in the store or in the site folder.
 */
#include "kvxWebInterfaceObj.h"

#include <mutex>

#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "kvxHttpPrivate.h"
#include "kvxLocalService.h"
#include "kvxLogFile.h"
#include "kvxPrivate.h"
#include "kvxSelector.h"
#include "kvxlocalHTTPServer.h"
#include "ui/ApplicationDelegate.h"

namespace {

std::once_flag g_webInterfaceOnce;
std::shared_ptr<kvxWebInterfaceObj> g_webInterface;

std::shared_ptr<kvxHTTPData> bridgeStore() { return kvxHTTPData::getShareInstance(); }

// "%@" of a field.
std::string bridgeText(const ns::Value& v) {
  // Null becomes empty text, so its field still appears as "k="; a number takes its description,
  // so 3300 gives "3300".
  if (v.isNull()) return std::string();
  if (v.isText()) return v.text();
  return v.description();
}

// Gives nullopt for empty text, for bad JSON and for valid JSON that is no object, such as 5 or
// [1]. Each handler decides what that means: reqsavemap, reqaction and opennativeweb still answer
// "1", the others that parse their argument answer nullopt.
std::optional<ns::Dictionary> bridgeDictionary(std::string_view argument) {
  auto v = kvxWebInterfaceObj::GetFromNSString(argument);
  if (!v || !v->isDictionary()) return std::nullopt;
  return v->dictionary();
}

// "filename" as a non-empty text, confined to the site folder.
std::optional<std::string> bridgeSiteFile(const ns::Dictionary& d) {
  const ns::Value* name = kvxObjectForKey(d, "filename");
  // A number is not converted to a name: {"filename":5} ends here.
  if (!name || !name->isText() || name->text().empty()) return std::nullopt;
  auto file = kvxHttpSiteFile(name->text());
  if (!file) kvxLogIf(kvxLogBitTrace, "bridge: refused site file name");
  return file;
}

bool bridgeStartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && kvxEqualsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

// "action" and the other fields as "k=v&&k=v", in the object's order.
void bridgeSplitAction(const ns::Dictionary& d, std::optional<std::string>* action, std::string* params) {
  // {"a":"1","b":2,"action":"20100"} leaves "20100" in action and "a=1&&b=2" in params.
  for (const auto& [k, v] : d) {
    // action stays unset when no such key exists, which lets a caller tell a missing action from
    // an empty one and put in its own default.
    if (kvxEqualsIgnoringCase(k, "action")) {
      *action = bridgeText(v);
      continue;
    }
    if (!params->empty()) *params += "&&";
    *params += k + "=" + bridgeText(v);
  }
}

}  // namespace

std::shared_ptr<kvxWebInterfaceObj> kvxWebInterfaceObj::getShareInstance() {
  std::call_once(g_webInterfaceOnce, [] { g_webInterface = std::make_shared<kvxWebInterfaceObj>(); });
  return g_webInterface;
}

kvxHTTPCaller kvxWebInterfaceObj::callerOfOrigin(std::string_view origin) {
  // The exact origin of a running local server, by the URL parser (no user info, no other
  // host than the one the local pages load from).
  auto u = ns::URL::parse(origin);
  // An origin is scheme, host and port only. Even a lone "/" after the port counts as a path and
  // makes the caller OtherPage.
  if (!u || !u->path.empty() || u->query || u->fragment) return kvxHTTPCaller::OtherPage;
  return kvxIsLocalPageURL(std::string(origin) + "/") ? kvxHTTPCaller::LocalPage : kvxHTTPCaller::OtherPage;
}

std::optional<ns::Value> kvxWebInterfaceObj::GetFromNSString(std::string_view text) {
  if (text.empty()) return std::nullopt;
  ns::JsonReadOptions options;
  // With fragments allowed, 5 or "x" parses to a value here; code that needs an object must check
  // the type itself, as bridgeDictionary does.
  options.allowFragments = true;
  auto r = ns::parseJson(text, options);
  if (!r.value) return std::nullopt;
  return r.value;
}

std::optional<std::string> kvxWebInterfaceObj::toJsonString(const ns::Value& object) {
  // Stricter than GetFromNSString: a bare number, text or null is not written out, only an object
  // or an array.
  if (!object.isDictionary() && !object.isArray()) return std::nullopt;
  return ns::toJson(object).text;
}

std::optional<std::string> kvxWebInterfaceObj::kvxCallNativeFuctionFromWeb(std::string_view name,
                                                                           std::string_view argument,
                                                                           std::string_view origin) {
  if (name.empty()) return std::nullopt;
  // Names are compared in lower case, so a new entry below must be spelled in lower case or it
  // would never match.
  std::string n = kvxLowercaseASCII(name);
  if (n == "reqlocal") return dealWithReqLocal(argument, callerOfOrigin(origin));
  if (n == "reqsavemap") return dealWithReqSavemap(argument);
  if (n == "reqreadmap") return dealWithReqReadMap(argument);
  if (n == "reqreadfile") return dealWithReqReadFile(argument);
  if (n == "reqsavefile") return dealWithReqSaveFile(argument);
  if (n == "reqsofttodo") return dealWithReqSoftToDo(argument);
  if (n == "reqloadfile") return dealWithReqLoadFile(argument);
  if (n == "browseropen") return dealWithBrowserOpen(argument);
  if (n == "reqaction") return dealWithReqAction(argument);
  if (n == "opennativeweb") return dealWithOpenNativeWebView(argument);
  if (n == "getnativeweblist") return dealWithGetNativeWebList(argument);
  // "kvxvideo", "reqsignature", "tel" and any other name: nothing.
  return std::nullopt;
}

std::optional<std::string> kvxWebInterfaceObj::dealWithReqLocal(std::string_view argument, kvxHTTPCaller caller) {
  auto d = bridgeDictionary(argument);
  if (!d) return std::nullopt;
  int64_t tokenType = 0;
  // Only non-empty text counts: "2" gives 2, while the JSON number 2 or a missing field leaves 0.
  if (const ns::Value* t = kvxObjectForKey(*d, "tokentype"); t && t->isText() && !t->text().empty())
    tokenType = ns::textIntValue(t->text());
  ns::Dictionary result;
  // The store fills the empty result from the request's fields. Names come back in upper case, and
  // a name the store does not know keeps the value the page sent: "abc":"6" returns as "ABC":"6".
  kvxHTTPData::getlocalValue(result, *d, tokenType, caller);
  return toJsonString(ns::Value(std::move(result)));
}

std::optional<std::string> kvxWebInterfaceObj::dealWithReqSavemap(std::string_view argument) {
  // An argument that is no object stores nothing, yet the script still gets "1".
  if (auto d = bridgeDictionary(argument)) bridgeStore()->setMapValue(*d);
  return std::string("1");
}

std::optional<std::string> kvxWebInterfaceObj::dealWithReqReadMap(std::string_view argument) {
  auto d = bridgeDictionary(argument);
  if (!d) return std::nullopt;
  ns::Dictionary names;
  // Only the names matter; the values sent are dropped. Each name starts as "", which is what
  // remains when the store has no entry: {"m":"","none":""} becomes {"M":"v","NONE":""} if only M
  // is stored.
  for (const auto& [k, v] : *d)
    if (!k.empty()) names.set(ns::uppercaseString(k), "");
  bridgeStore()->getHTTPMapValue(names);
  return toJsonString(ns::Value(std::move(names)));
}

std::optional<std::string> kvxWebInterfaceObj::dealWithReqReadFile(std::string_view argument) {
  auto d = bridgeDictionary(argument);
  if (!d) return std::nullopt;
  auto file = bridgeSiteFile(*d);
  if (!file) return std::nullopt;
  auto text = ns::readFileText(*file);
  // A missing, an empty and a non-UTF-8 file all give nullopt, so the script cannot tell them
  // apart.
  if (!text || text->empty() || !ns::isValidUtf8(*text)) return std::nullopt;
  return text;
}

std::optional<std::string> kvxWebInterfaceObj::dealWithReqSaveFile(std::string_view argument) {
  auto d = bridgeDictionary(argument);
  if (!d) return std::nullopt;
  auto file = bridgeSiteFile(*d);
  if (!file) return std::nullopt;
  std::string content;
  // Missing or non-text content is no error: the file is written empty and the answer is "1".
  if (const ns::Value* c = kvxObjectForKey(*d, "content"); c && c->isText()) content = c->text();
  // A failed write is not reported as done.
  if (!ns::FileManager::createDirectory(ns::deletingLastPathComponent(*file), true) ||
      !ns::writeFile(*file, content, true))
    return std::nullopt;
  return std::string("1");
}

std::optional<std::string> kvxWebInterfaceObj::dealWithReqSoftToDo(std::string_view argument) {
  auto d = bridgeDictionary(argument);
  if (!d) return std::nullopt;
  // The call by selector name comes first, so whatever handles it runs before setLocalValue stores
  // the fields; its result is dropped.
  kvxperformSelector(bridgeStore().get(), ns::Value("setlocalValueExten:"), ns::Value(*d));
  bridgeStore()->setLocalValue(*d);
  return std::string("1");
}

std::optional<std::string> kvxWebInterfaceObj::dealWithReqLoadFile(std::string_view) { return std::nullopt; }

std::optional<std::string> kvxWebInterfaceObj::dealWithBrowserOpen(std::string_view argument) {
  auto d = bridgeDictionary(argument);
  if (!d) return std::nullopt;
  std::string url = kvxStringForKey(*d, "url");
  // Only web addresses leave the app; other schemes would reach any handler on the device.
  if (!bridgeStartsWithIgnoringCase(url, "http://") && !bridgeStartsWithIgnoringCase(url, "https://")) {
    kvxLogIf(kvxLogBitTrace, "bridge: browseropen refused an address that is not http(s)");
    return std::nullopt;
  }
  // The address is passed on as the page wrote it, upper-case scheme included.
  ui::AppEvents::shared().openURLWithSystem(url);
  return std::string("1");
}

std::optional<std::string> kvxWebInterfaceObj::dealWithTel(std::string_view argument) {
  return dealWithBrowserOpen(argument);
}

std::optional<std::string> kvxWebInterfaceObj::dealWithReqAction(std::string_view argument) {
  auto d = bridgeDictionary(argument);
  // Without an object no message is sent, but the script is still answered "1".
  if (!d) return std::string("1");
  std::optional<std::string> action;
  std::string params;
  bridgeSplitAction(*d, &action, &params);
  kvxMessageManagerCenter(action.value_or(std::string()), params);
  return std::string("1");
}

std::optional<std::string> kvxWebInterfaceObj::dealWithOpenNativeWebView(std::string_view argument) {
  auto d = bridgeDictionary(argument);
  if (!d) return std::string("1");
  std::optional<std::string> action;
  std::string params;
  bridgeSplitAction(*d, &action, &params);
  // 10060 stands in only for a missing action; an action given as "" stays empty.
  kvxMessageManagerCenter(action.value_or(std::string("10060")), params);
  return std::string("1");
}

std::optional<std::string> kvxWebInterfaceObj::dealWithGetNativeWebList(std::string_view) {
  auto list = ns::readPlistFile(kvxHttpfilePathSite("kvxNativeWebList_FileName.plist"));
  // A missing or unfit list gives the empty text and not nullopt.
  if (!list || !list->isDictionary()) return std::string();
  return toJsonString(*list).value_or(std::string());
}
