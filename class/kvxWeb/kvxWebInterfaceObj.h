#pragma once
// The script bridge "MyWebView": what a page's script reaches by calling
// kvxCallNativeFuctionFromWeb(name, argumentText). The name picks a handler (without regard
// to case); the argument is JSON text (fragments allowed); the result goes back to the
// script as text: "1", compact JSON, a file's text, the empty text, or nothing (nullopt).
//
// Promises: handlers run on the caller's thread (the page engine's, the main thread here)
// and touch the page value store under its lock; native actions run later on the main
// queue. Values are answered by the caller's origin, which the engine reports: secret names
// (tokens) only to pages of the local servers, "password" to no page. Files named by pages
// stay in the page store's site folder; "browseropen" hands only http and https addresses
// to the system.
//
//   auto bridge = kvxWebInterfaceObj::getShareInstance();
//   // in the engine's handler of MyWebView.kvxCallNativeFuctionFromWeb(n, a):
//   auto result = bridge->kvxCallNativeFuctionFromWeb(call.textArgument(0), call.textArgument(1), call.origin);
//   bridge->kvxCallNativeFuctionFromWeb("reqaction", R"({"action":"12301","a":"1"})", origin);
//   // "1"; the router gets 3102 with "12301/?a=1" on the main queue
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "kvxHTTPData.h"

class kvxWebInterfaceObj : public ns::Object {
 public:
  // Created once, from any thread.
  static std::shared_ptr<kvxWebInterfaceObj> getShareInstance();
  static void freeShareInstance() {}
  std::string className() const override { return "kvxWebInterfaceObj"; }

  // origin: the calling page's origin as the engine gives it ("http://localhost:<port>");
  // empty or anything else counts as a page from elsewhere.
  std::optional<std::string> kvxCallNativeFuctionFromWeb(std::string_view name, std::string_view argument,
                                                         std::string_view origin = {});
  // A page of one of the running local servers ("http(s)://localhost|127.0.0.1:<port>").
  static kvxHTTPCaller callerOfOrigin(std::string_view origin);

  // The JSON value of the text (fragments allowed); nullopt for empty or bad text.
  static std::optional<ns::Value> GetFromNSString(std::string_view text);
  // Compact JSON of an object with a JSON form; nullopt otherwise.
  static std::optional<std::string> toJsonString(const ns::Value& object);

  // The handlers (argument text in, result text out).
  std::optional<std::string> dealWithReqLocal(std::string_view argument, kvxHTTPCaller caller);
  std::optional<std::string> dealWithReqSavemap(std::string_view argument);
  std::optional<std::string> dealWithReqReadMap(std::string_view argument);
  std::optional<std::string> dealWithReqReadFile(std::string_view argument);
  std::optional<std::string> dealWithReqSaveFile(std::string_view argument);
  std::optional<std::string> dealWithReqSoftToDo(std::string_view argument);
  std::optional<std::string> dealWithReqLoadFile(std::string_view argument);
  std::optional<std::string> dealWithBrowserOpen(std::string_view argument);
  std::optional<std::string> dealWithTel(std::string_view argument);
  std::optional<std::string> dealWithReqAction(std::string_view argument);
  std::optional<std::string> dealWithOpenNativeWebView(std::string_view argument);
  std::optional<std::string> dealWithGetNativeWebList(std::string_view argument);
};
