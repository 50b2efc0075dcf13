#pragma once
// The news module's HTTP client: every call to the news data service (topics, topic news,
// subscriptions, prices of lists of codes, the dragon-tiger lists) and the brokerage home's
// news loaders go through it. A request is a GET of a URL below the service's base
// address, completed with the access fields ("user", "key") and the device and account
// fields ("sys_type", "app_version", "uid", "access_token", "uuid"); the JSON reply is
// checked against its "ro" envelope.
//
// Promises:
// - The call returns at once; exactly one of the two blocks runs, once, on the main queue,
//   on a later turn than the call. The URL is formed and sent from the global queue.
// - Success: the reply is a JSON object whose "ro" has "respCode" 0 and "e" 0 (a number, or
//   text with that leading integer; a missing key or a missing "ro" reads 0). The block
//   gets the whole object. Failure: "m" when effective, else "respMsg" (empty when absent);
//   a transport failure, an HTTP status outside 200-299, and a body that is not a JSON
//   object give "errStr:" and the reason.
// - Values put in a query are encoded as query components ("&", "=", "#", "%", "+" and
//   the like cannot add or break fields); the whole URL then gets escapes only for what a
//   URL cannot hold, existing "%XX" escapes kept.
// - The API key, "uid" and "access_token" never reach a log in the clear (MaskedURL).
// - No state between requests: no queue, no retry, no cancellation.
//
// Settings (system settings, KVXCSystermConfig): "ZRLNewsBaseURL" (ending with "/"),
// "ZRLNewsAPIUser" ("mwrp" when unset), "ZRLNewsAPIKey" (no default), "ZRLNewsTimeout"
// (seconds, 60 when unset). setSettings overrides them (the demo host and tests).
//
//   ZNetwork::GetDataWithURL(
//       ZNetwork::settings().baseURL + "zrlnews/v1/mwrp/hotTopic/querySubscription?userId=" +
//           ZNetwork::EncodeQueryValue(uid),
//       [](bool, const ns::Dictionary& reply) { ... reply.get("data") ... },
//       [](bool, const std::string& message) { ... });
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

struct ZNetworkSettings {
  std::string baseURL;
  std::string user = "mwrp";
  std::string key;
  double timeoutSeconds = 60;
};

using ZNetSuccessBlock = std::function<void(bool, const ns::Dictionary&)>;
using ZNetFailureBlock = std::function<void(bool, const std::string&)>;

// How a reply body reads (ZNetwork::ReadReply).
struct ZNetReply {
  bool success = false;
  ns::Dictionary reply;  // the whole object on success
  std::string message;   // on failure
  bool malformed = false;  // the body is no JSON object (the failure is logged)
};

class ZNetwork : public ns::Object {
 public:
  std::string className() const override { return "ZNetwork"; }

  static std::shared_ptr<ZNetwork> GetZNet();
  // Requests asked for whose success or failure block has not run yet; a request is
  // counted before it reaches the HTTP client (its address is formed on another queue).
  static size_t pendingRequests();

  // The settings in force: the override when set, else the system settings.
  static ZNetworkSettings settings();
  static void setSettings(std::optional<ZNetworkSettings> settings);

  // Completion (no "?": "?" and the seven fields; ending with "?": the seven fields;
  // otherwise each field whose name the query does not hold yet, after "&").
  static std::string JointDeviceInfo_URL(std::string_view url);
  // The instance forms behave alike (C++ keeps a class and an instance operation of one
  // signature apart by name).
  std::string instanceJointDeviceInfo_URL(std::string_view url) const;

  static void GetDataWithURL(std::string url, ZNetSuccessBlock succ, ZNetFailureBlock failue);
  void instanceGetDataWithURL(std::string url, ZNetSuccessBlock succ, ZNetFailureBlock failue) const;
  // "<base>zrlnews/v1/zrl/queryStockList?user=&key=&codeStr=", without the other fields.
  static void GetPCR_CodeStr(std::string_view codeStr, ZNetSuccessBlock succ, ZNetFailureBlock failue);
  // "<base>zrlnews/v1/morv/v7/queryAllLhStock?user=&key=&date=", without the other fields.
  static void GetData_WinnersList_Date(std::string_view date, ZNetSuccessBlock succ, ZNetFailureBlock failue);

  // --- the pieces, for the callers that form URLs and for tests ---
  // A value as a query component: letters, digits and "-._~!$'()*,;:@/?" stay, the rest
  // (the "&", "=", "+", "#" and "%" among them) becomes %XX of its UTF-8 bytes.
  static std::string EncodeQueryValue(std::string_view value);
  // The whole-URL pass: what a URL cannot hold becomes %XX; the URL's structure and the
  // escapes already in it stay (a "%" without two hex digits becomes "%25").
  static std::string PercentEncodeURL(std::string_view url);
  // The URL with the values of "key", "uid" and "access_token" replaced by "***".
  static std::string MaskedURL(std::string_view url);
  // Reads a reply body against the envelope (the URL only names the request in the log).
  static ZNetReply ReadReply(const ns::Data& body, std::string_view url);
};
