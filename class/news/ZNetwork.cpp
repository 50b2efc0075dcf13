/*
 * Turns a request for news data into a GET and its reply into a call of one of two blocks on the
 * main queue. The public calls hand znetRequest a function that forms the address; it takes a copy
 * of the settings, moves to the global queue and passes the result to znetSend, which encodes,
 * sends and sorts the outcome through ReadReply. Shared between threads are the settings override,
 * under its mutex, and an atomic count of pending requests. Completion, encoding, masking and
 * reply reading can also be called without sending.
 */
#include "ZNetwork.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "KDWString.h"
#include "KORDWEN.h"
#include "KVXCSystermConfig.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "net/HttpClient.h"
#include "net/HttpMessage.h"

namespace {

// Guards g_znetOverride: settings() copies it under this lock while another thread may be in
// setSettings.
std::mutex g_znetMutex;
std::optional<ZNetworkSettings> g_znetOverride;

// The cast is needed because std::isxdigit is undefined for negative values, which a UTF-8 byte
// has where char is signed.
bool znetHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// One byte as an escape, high half first: 0x2F picks digits[2] and digits[15] and gives "%2F".
std::string znetHex(unsigned char c) {
  static const char* digits = "0123456789ABCDEF";
  return std::string{'%', digits[c >> 4], digits[c & 15]};
}

// The names of a URL's query items (after the first "?", up to a "#"), decoded.
std::set<std::string> znetQueryNames(std::string_view url) {
  std::set<std::string> names;
  size_t q = url.find('?');
  if (q == std::string_view::npos) return names;
  std::string_view query = url.substr(q + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    // Moves on before the empty-name check below, so that its continue cannot meet the same part
    // again and loop for ever.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    std::string_view name = part.substr(0, part.find('='));
    if (name.empty()) continue;
    auto decoded = ns::percentDecode(name, true);
    // A name that does not decode is kept in its raw spelling, so it still counts as present.
    names.insert(decoded ? *decoded : std::string(name));
  }
  return names;
}

std::string znetDefaultsText(std::string_view key) { return KORDWEN::NSUserDefaults_GetObject_ForKey(key).description(); }

std::string znetAppShortVersion() {
  auto main = ns::Bundle::mainBundle();
  if (!main) return {};
  ns::Value v = main->objectForInfoDictionaryKey("CFBundleShortVersionString");
  return v.isNull() ? std::string() : v.description();
}

std::string znetComplete(std::string_view url, const ZNetworkSettings& s) {
  // The vector's order is the order sent. Values are encoded here, once, and are joined below as
  // they stand.
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"user", ZNetwork::EncodeQueryValue(s.user)},
      {"key", ZNetwork::EncodeQueryValue(s.key)},
      {"sys_type", "1"},
      {"app_version", ZNetwork::EncodeQueryValue(znetAppShortVersion())},
      {"uid", ZNetwork::EncodeQueryValue(znetDefaultsText("ZK_MyUID_Key"))},
      {"access_token", ZNetwork::EncodeQueryValue(znetDefaultsText("ZK_Token_Key"))},
      {"uuid", ZNetwork::EncodeQueryValue(znetDefaultsText("ZK_DeviceUUID_Key"))},
  };
  std::string out(url);
  const size_t q = out.find('?');
  if (q == std::string::npos || q + 1 == out.size()) {
    out += q == std::string::npos ? "?" : "";
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "&" : "") + fields[i].first + "=" + fields[i].second;
    return out;
  }
  // The caller's own fields stay: a field is added only when its name is not in the query
  // (compared by name, so "xuid=" does not stand for "uid=").
  const std::set<std::string> present = znetQueryNames(out);
  for (const auto& [name, value] : fields) {
    if (present.count(name)) continue;
    // The text holds at least a "?", so back() is valid. Encoded values contain no "&", so one at
    // the end can only be a separator from the caller's query.
    if (out.back() != '&') out += "&";
    out += name + "=" + value;
  }
  return out;
}

// "respCode" and "e": a number's integer part, a text's leading integer, 0 when missing;
// nullopt for a container, which no accepted reply holds.
std::optional<int64_t> znetEnvelopeInteger(const ns::Value* v) {
  if (!v || v->isNull()) return 0;
  if (v->isText() || v->isNumber()) return v->integerValue();
  return std::nullopt;
}

// "m" wins only when isEffective accepts its text; "respMsg" is then taken as it is, even when
// empty.
std::string znetEnvelopeMessage(const ns::Dictionary& ro) {
  const ns::Value* m = ro.find("m");
  if (m && (m->isText() || m->isNumber()) && isEffective(m->description())) return m->description();
  const ns::Value* msg = ro.find("respMsg");
  if (msg && (msg->isText() || msg->isNumber())) return msg->description();
  return {};
}

// Queues the block even when already on the main queue, which keeps it out of the caller's current
// turn.
void znetDeliverFailure(const ZNetFailureBlock& failue, std::string message) {
  gcd::async(gcd::mainQueue(), [failue, message = std::move(message)] {
    if (failue) failue(false, message);
  });
}

void znetSend(std::string url, double timeout, ZNetSuccessBlock succ, ZNetFailureBlock failue) {
  net::HttpClientRequest req;
  req.method = "GET";
  req.url = ZNetwork::PercentEncodeURL(url);
  req.timeoutSeconds = timeout;
  net::HttpCallbacks cb;
  // The callback takes its own copy of the encoded address for the log, since req is moved into
  // start below.
  cb.onComplete = [succ = std::move(succ), failue = std::move(failue), url = req.url](const net::HttpResult& r) {
    if (!r.ok()) {
      znetDeliverFailure(failue, "errStr:" + r.error->description);
      return;
    }
    // Checked before the body is read, so an error page that happens to be a valid JSON object
    // cannot pass as a success.
    if (r.response.status < 200 || r.response.status > 299) {
      znetDeliverFailure(failue, std::string("errStr:Request failed: ") + net::httpReasonPhrase(r.response.status) + " (" +
                                     std::to_string(r.response.status) + ")");
      return;
    }
    ZNetReply reply = ZNetwork::ReadReply(r.response.body, url);
    if (!reply.success) {
      znetDeliverFailure(failue, std::move(reply.message));
      return;
    }
    gcd::async(gcd::mainQueue(), [succ, object = std::move(reply.reply)] {
      if (succ) succ(true, object);
    });
  };
  net::HttpClient::shared().start(std::move(req), std::move(cb), gcd::mainQueue());
}

std::atomic<size_t> g_znetPending{0};

// One request counted from the ask until its block has run on the main queue (or, when
// the blocks are dropped unrun, until they go).
class ZNetPendingMark {
 public:
  ZNetPendingMark() { ++g_znetPending; }
  ~ZNetPendingMark() { finish(); }
  void finish() {
    // The exchange lets only the first call lower the count: after a block has run, the destructor
    // calls finish again and finds done_ already true.
    if (!done_.exchange(true)) --g_znetPending;
  }

 private:
  std::atomic<bool> done_{false};
};

// Forms the URL on the global queue (the user defaults are read there) and sends it.
void znetRequest(std::function<std::string(const ZNetworkSettings&)> form, ZNetSuccessBlock succ,
                 ZNetFailureBlock failue) {
  // Made on the calling thread, so pendingRequests includes the request as soon as the call
  // returns. Both wrappers share the mark; when the last of them goes, its destructor settles a
  // count still open.
  auto mark = std::make_shared<ZNetPendingMark>();
  succ = [succ = std::move(succ), mark](bool ok, const ns::Dictionary& reply) {
    // The caller's block runs before finish, so a block that reads pendingRequests still finds its
    // own request counted.
    if (succ) succ(ok, reply);
    mark->finish();
  };
  failue = [failue = std::move(failue), mark](bool ok, const std::string& message) {
    if (failue) failue(ok, message);
    mark->finish();
  };
  // One copy serves both the address and the timeout; a setSettings call made after this point
  // does not change a request already asked for.
  ZNetworkSettings s = ZNetwork::settings();
  // The lambda is mutable so that the captured blocks can be moved on; in a const one std::move
  // would quietly copy them.
  gcd::async(gcd::globalQueue(), [form = std::move(form), s = std::move(s), succ = std::move(succ),
                                  failue = std::move(failue)]() mutable {
    znetSend(form(s), s.timeoutSeconds, std::move(succ), std::move(failue));
  });
}

}  // namespace

std::shared_ptr<ZNetwork> ZNetwork::GetZNet() { return std::make_shared<ZNetwork>(); }

size_t ZNetwork::pendingRequests() { return g_znetPending.load(); }

ZNetworkSettings ZNetwork::settings() {
  {
    std::lock_guard<std::mutex> l(g_znetMutex);
    // The inner scope ends the lock here, so the system settings below are read without holding
    // it.
    if (g_znetOverride) return *g_znetOverride;
  }
  ZNetworkSettings s;
  s.baseURL = KVXCSystermConfig::getStringWithKey("ZRLNewsBaseURL").value_or("");
  // An unset or empty user keeps the struct's default, as does a timeout of 0 or less further
  // down.
  if (auto user = KVXCSystermConfig::getStringWithKey("ZRLNewsAPIUser"); user && !user->empty()) s.user = *user;
  s.key = KVXCSystermConfig::getStringWithKey("ZRLNewsAPIKey").value_or("");
  if (double t = KVXCSystermConfig::getFloatWithKey("ZRLNewsTimeout"); t > 0) s.timeoutSeconds = t;
  return s;
}

void ZNetwork::setSettings(std::optional<ZNetworkSettings> settings) {
  std::lock_guard<std::mutex> l(g_znetMutex);
  // nullopt removes the override and brings the system settings back.
  g_znetOverride = std::move(settings);
}

std::string ZNetwork::JointDeviceInfo_URL(std::string_view url) { return znetComplete(url, settings()); }

std::string ZNetwork::instanceJointDeviceInfo_URL(std::string_view url) const { return JointDeviceInfo_URL(url); }

void ZNetwork::GetDataWithURL(std::string url, ZNetSuccessBlock succ, ZNetFailureBlock failue) {
  znetRequest([url = std::move(url)](const ZNetworkSettings& s) { return znetComplete(url, s); }, std::move(succ),
              std::move(failue));
}

void ZNetwork::instanceGetDataWithURL(std::string url, ZNetSuccessBlock succ, ZNetFailureBlock failue) const {
  GetDataWithURL(std::move(url), std::move(succ), std::move(failue));
}

void ZNetwork::GetPCR_CodeStr(std::string_view codeStr, ZNetSuccessBlock succ, ZNetFailureBlock failue) {
  znetRequest(
      [codes = std::string(codeStr)](const ZNetworkSettings& s) {
        return s.baseURL + "zrlnews/v1/zrl/queryStockList?user=" + EncodeQueryValue(s.user) +
               "&key=" + EncodeQueryValue(s.key) + "&codeStr=" + EncodeQueryValue(codes);
      },
      std::move(succ), std::move(failue));
}

void ZNetwork::GetData_WinnersList_Date(std::string_view date, ZNetSuccessBlock succ, ZNetFailureBlock failue) {
  znetRequest(
      [date = std::string(date)](const ZNetworkSettings& s) {
        return s.baseURL + "zrlnews/v1/morv/v7/queryAllLhStock?user=" + EncodeQueryValue(s.user) +
               "&key=" + EncodeQueryValue(s.key) + "&date=" + EncodeQueryValue(date);
      },
      std::move(succ), std::move(failue));
}

// To be applied once to a raw value: "%41" becomes "%2541", so text already encoded would be
// escaped twice. PercentEncodeURL later leaves the escapes made here alone.
std::string ZNetwork::EncodeQueryValue(std::string_view value) { return ns::percentEncode(value, "-._~!$'()*,;:@/?"); }

std::string ZNetwork::PercentEncodeURL(std::string_view url) {
  // "#" is not kept, so "a#b" goes out as "a%23b" and no fragment can cut the query short.
  static const std::string_view kKept = "-._~!$&'()*+,;=:@/?";
  std::string out;
  out.reserve(url.size());
  for (size_t i = 0; i < url.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    // The bound leaves room for two digits after the "%": in "%4" the test fails, and the result
    // is "%254".
    if (c == '%' && i + 2 < url.size() && znetHexDigit(url[i + 1]) && znetHexDigit(url[i + 2])) {
      out += url.substr(i, 3);
      i += 2;
    } else if (std::isalnum(c) && c < 0x80) {
      // Bytes from 0x80 up are excluded because std::isalnum depends on the locale and might
      // accept them.
      out += static_cast<char>(c);
    } else if (c < 0x80 && kKept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += znetHex(c);
    }
  }
  return out;
}

std::string ZNetwork::MaskedURL(std::string_view url) {
  static const std::set<std::string> kSecret = {"key", "uid", "access_token"};
  size_t q = url.find('?');
  if (q == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, q + 1));
  std::string_view rest = url.substr(q + 1);
  bool first = true;
  while (true) {
    size_t amp = rest.find('&');
    std::string_view part = rest.substr(0, amp);
    if (!first) out += "&";
    first = false;
    size_t eq = part.find('=');
    std::string_view name = part.substr(0, eq);
    auto decoded = ns::percentDecode(name, true);
    // Names are compared decoded but printed as written, so "%6Bey=secret" gives "%6Bey=***". An
    // empty value is left alone: for "key=", eq + 1 is 4, which is not below the size 4.
    if (eq != std::string_view::npos && kSecret.count(decoded ? *decoded : std::string(name)) &&
        eq + 1 < part.size()) {
      out += std::string(part.substr(0, eq + 1)) + "***";
    } else {
      out += part;
    }
    // Ends on the missing "&", not on an empty rest, so a trailing "&" is copied to the output.
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return out;
}

ZNetReply ZNetwork::ReadReply(const ns::Data& body, std::string_view url) {
  ZNetReply out;
  auto fail = [&](std::string reason) {
    out.malformed = true;
    out.message = "errStr:" + reason;
    ns::logLine("ZNetwork: " + reason + " (" + MaskedURL(url) + ")");
    return out;
  };
  ns::JsonResult parsed = ns::parseJson(body);
  if (!parsed) return fail("the reply is not JSON");
  if (!parsed.value->isDictionary()) return fail("the reply is not a JSON object");
  ns::Dictionary object = std::move(parsed.value->mutableDictionary());
  // Looked up after the move above, since the pointer refers into object; object is moved on only
  // once the envelope is no longer needed.
  const ns::Value* ro = object.find("ro");
  if (ro && ro->isDictionary()) {
    const ns::Dictionary& envelope = ro->dictionary();
    std::optional<int64_t> respCode = znetEnvelopeInteger(envelope.find("respCode"));
    std::optional<int64_t> e = znetEnvelopeInteger(envelope.find("e"));
    // An optional without a value differs from 0, so an unreadable code counts as a failure.
    if (respCode != 0 || e != 0) {
      out.message = znetEnvelopeMessage(envelope);
      // The fallback text is for unreadable codes only; a readable one such as "12abc", read as
      // 12, fails with an empty message when the envelope has no text.
      if (out.message.empty() && (!respCode || !e)) out.message = "errStr:the reply's envelope is unreadable";
      return out;
    }
  }
  out.success = true;
  out.reply = std::move(object);
  return out;
}
