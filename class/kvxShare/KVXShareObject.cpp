/*
 * Runs a share request on one shared panel, and supplies the app ids, the QQ authorisation object
 * and the picture download that sharing needs. A request's "sharetype" either starts one operation
 * directly or, as 99, fills the panel with target buttons and shows it. The panel, the
 * authorisation object and the permission list live in one static state, made on demand and kept
 * until the test reset. A picture download reports exactly once on the main queue, with empty data
 * for every kind of failure.
 */
#include "KVXShareObject.h"

#include "KVXCSystermConfig.h"
#include "KVXShareView.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Text.h"
#include "kvxUIImagePrivate.h"
#include "ui/Window.h"

namespace {

// Each member is filled on first use. The panel is kept between shares and emptied, not remade,
// when the share type changes.
struct ShareObjectState {
  std::shared_ptr<KVXShareView> panel;
  std::shared_ptr<kits::TencentOAuth> oauth;
  std::vector<std::string> permissions;
};
ShareObjectState& shareObject() {
  static ShareObjectState s;
  return s;
}
[[maybe_unused]] const bool kShareObjectReset = gcd::registerTestReset("KVXShareObject", [] { KVXShareObject::resetForTests(); });

// A button's `type` is a numbering of its own, apart from "sharetype": 5 is the WeChat timeline on
// a button, but Weibo in shareRunType. The two must not be mixed.
struct SharePanelTarget {
  const char* text;
  const char* image;
  int32_t type;
};
constexpr SharePanelTarget kSharePanelTargets[] = {
    {"微信朋友圈", "share_platform_wechattimeline", 5},
    {"微信好友", "share_platform_wechat", 4},
    {"QQ空间", "share_platform_qqZone", 3},
    {"QQ好友", "share_platform_qqfriends", 6},
};

// The panel lies in the app's own window. An alert's window (the first start's disclaimer)
// can be the key one when a share is asked; the panel there would lie over the alert and
// take the taps meant for it.
std::shared_ptr<ui::View> shareHostView(std::shared_ptr<ui::View> refer) {
  // A plain view, a null one and a window at the normal level all come back unchanged; only a
  // window above that level is replaced.
  auto* window = dynamic_cast<ui::Window*>(refer.get());
  if (!window || window->windowLevel() <= ui::WindowLevelNormal) return refer;
  for (const auto& w : ui::Application::shared().windows())
    if (w->windowLevel() <= ui::WindowLevelNormal) return w;
  // With no window at the normal level or below, the given one is used after all.
  return refer;
}

// The operation of a share type other than the panel's.
void shareRunType(KVXShareView& panel, int64_t type) {
  // An unknown number does nothing, although the panel has by then taken over the new type and
  // share info.
  switch (type) {
    case 0: panel.sendWeixinAppContentwithScene(kits::WXSceneSession); break;
    case 1: panel.sendWeixinAppContentwithScene(kits::WXSceneTimeline); break;
    case 2: panel.sendQQNewsMessage(); break;
    case 3: panel.share2QQZone(); break;
    case 4: panel.share2TCWeiboPic(); break;
    case 5: panel.share2Weibo(); break;
    case 6: panel.sendQQFriendMessage(); break;
    case 99: panel.showShareView(); break;
    default: break;
  }
}

}  // namespace

// Finds the share type, prepares the shared panel for it and runs it. `referView` matters only
// when the panel is first made; later calls reuse the panel in the host view it already has.
void KVXShareObject::addShareViewin(std::shared_ptr<ui::View> referView, const ns::Value&, const ns::Dictionary& info) {
  const ns::Value* typeValue = info.find("sharetype");
  std::string typeText = typeValue ? typeValue->stringValue() : std::string();
  // A missing or empty type means the panel with its buttons.
  if (typeText.empty()) typeText = "99";
  const int64_t type = ns::textIntegerValue(typeText);
  auto& s = shareObject();
  // The same type again needs only the new share info. For 99 the buttons from the last time are
  // still there and are shown again, not added twice.
  if (s.panel && s.panel->nShareType() == type) {
    s.panel->setShareInfo(info);
    shareRunType(*s.panel, type);
    return;
  }
  if (s.panel) {
    // The buttons must leave the white view before the list is cleared, since the list is what
    // tells which ones to remove.
    for (const auto& b : s.panel->btnArray()) s.panel->shareWhiteViewRemove(*b);
    s.panel->clearButtons();
    s.panel->clearShareInfo();
  } else {
    s.panel = std::make_shared<KVXShareView>();
    s.panel->initWithTitle("分享到", shareHostView(std::move(referView)));
  }
  // Type and info are set after the clearing above, which would wipe them, and before the
  // operation that uses them.
  s.panel->setNShareType(type);
  s.panel->setShareInfo(info);
  if (type != 99) {
    shareRunType(*s.panel, type);
    return;
  }
  for (const auto& t : kSharePanelTargets) {
    auto b = std::make_shared<KVXShareButton>();
    b->initWithText(t.text, imageKvxNamed(t.image));
    b->setKvxShareType(t.type);
    b->setShareDelegate(std::static_pointer_cast<shareDelegate>(s.panel));
    s.panel->shareWhiteViewAdd(b);
  }
  s.panel->initShareWhiteView();
  s.panel->showShareView();
}

std::shared_ptr<kits::TencentOAuth> KVXShareObject::tencentOAuthWithAppID(
    const std::string& appId, std::weak_ptr<kits::TencentSessionDelegate> delegate) {
  auto& s = shareObject();
  // The first caller decides the app id and the delegate. Later calls get the same object, and
  // their arguments are ignored.
  if (!s.oauth) s.oauth = std::make_shared<kits::TencentOAuth>(appId, std::move(delegate));
  return s.oauth;
}

const std::vector<std::string>& KVXShareObject::permissions() {
  auto& p = shareObject().permissions;
  // Filled on first use. Callers get a reference to the shared list, so a copy is needed by anyone
  // who keeps it across a reset.
  if (p.empty())
    p = {"get_user_info", "get_vip_info",   "get_simple_userinfo", "add_album",      "add_one_blog",
         "add_share",     "add_topic",      "check_page_fans",     "get_info",       "get_other_info",
         "list_album",    "upload_pic",     "get_vip_info",        "get_vip_rich_info"};
  return p;
}

std::shared_ptr<KVXShareView> KVXShareObject::sharedShareView() { return shareObject().panel; }

void KVXShareObject::resetForTests() {
  // Only the shared references are dropped; a panel or authorisation object that someone else
  // still holds lives on.
  auto& s = shareObject();
  s.panel.reset();
  s.oauth.reset();
  s.permissions.clear();
}

// Reads the ids from the URL schemes declared in the app's Info.plist. An id that is not found
// keeps its default, and if two entries match, the later one wins.
kvxShareIds kvxShareAppIds() {
  kvxShareIds ids;
  auto bundle = ns::Bundle::mainBundle();
  if (!bundle) return ids;
  const ns::Value types = bundle->objectForInfoDictionaryKey("CFBundleURLTypes");
  if (!types.isArray()) return ids;
  for (const ns::Value& entry : types.array()) {
    if (!entry.isDictionary()) continue;
    const ns::Value* name = entry.dictionary().find("CFBundleURLName");
    const ns::Value* schemes = entry.dictionary().find("CFBundleURLSchemes");
    // Only the first scheme of an entry counts, so an entry without a name or a scheme is passed
    // over.
    if (!name || name->stringValue().empty() || !schemes || !schemes->isArray() || schemes->array().empty()) continue;
    const std::string scheme = schemes->array()[0].stringValue();
    if (scheme.empty()) continue;
    // The WeChat scheme is the id itself, while QQ's has the seven letters "tencent" in front:
    // "tencent1100000000" gives "1100000000". The WeChat name matches in any case, the QQ name
    // only as written.
    if (ns::equalsIgnoreCase(name->stringValue(), "weixin")) ids.weChat = scheme;
    else if (name->stringValue() == "tencentopenapi" && scheme.rfind("tencent", 0) == 0) ids.qq = scheme.substr(7);
  }
  return ids;
}

std::string kvxShareMainTitle() {
  auto config = KVXCSystermConfig::getShareClass();
  // Without a configuration the title is empty, so callers must be ready for an empty name.
  return config ? config->strMainTitle() : std::string();
}

ns::Dictionary kvxShareWeiboUserInfo() {
  ns::Dictionary d;
  d.set("ShareMessageFrom", ns::Value("SendMessageToWeiboViewController"));
  d.set("Other_Info_1", ns::Value(int64_t{123}));
  d.set("Other_Info_2", ns::Value(ns::Array{ns::Value("obj1"), ns::Value("obj2")}));
  ns::Dictionary third;
  third.set("key1", ns::Value("obj1"));
  third.set("key2", ns::Value("obj2"));
  d.set("Other_Info_3", ns::Value(third));
  return d;
}

// Downloads a picture within limits of time and size. The returned id is the running task's, or 0
// when the address is not http or https and no task was started.
net::HttpTaskId kvxShareFetchPicture(const std::string& address, std::function<void(ns::Data)> done) {
  const std::string lower = ns::lowercaseString(address);
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) {
    // Even this refusal is reported through the queue, so `done` never runs before the function
    // has returned.
    gcd::async(gcd::mainQueue(), [done] { done({}); });
    return 0;
  }
  KVXCSystermConfig::getShareClass();
  int32_t seconds = KVXCSystermConfig::getIntValueWithKey("kvxShareImageTimeout");
  int32_t maxBytes = KVXCSystermConfig::getIntValueWithKey("kvxShareImageMaxBytes");
  // Zero or negative settings fall back to 10 seconds and 2097152 bytes, so neither limit can be
  // switched off by a setting.
  if (seconds <= 0) seconds = 10;
  if (maxBytes <= 0) maxBytes = 2 * 1024 * 1024;
  net::HttpClientRequest req;
  req.url = address;
  req.timeoutSeconds = seconds;
  req.useCookies = false;
  // Ends once: with the body, or with nothing on a failure, a bad status or too many bytes.
  struct Fetch {
    net::HttpTaskId id = 0;
    int64_t received = 0;
    bool ended = false;
    std::function<void(ns::Data)> done;
  };
  // The callbacks share this record, which keeps the count and `done` alive after the function has
  // returned. They run on the main queue, so `ended` needs no lock.
  auto f = std::make_shared<Fetch>();
  f->done = std::move(done);
  const auto limit = static_cast<int64_t>(maxBytes);
  auto refuse = [f] {
    if (f->ended) return;
    // Set before the cancel, so that a completion caused by it finds the fetch ended and does not
    // call `done` a second time.
    f->ended = true;
    net::HttpClient::shared().cancel(f->id);
    f->done({});
  };
  net::HttpCallbacks cb;
  cb.onResponse = [f, limit, refuse](const net::HttpClientResponse& r) {
    // A declared length over the limit stops the fetch before its body is read.
    if (r.expectedContentLength > limit) refuse();
  };
  cb.onData = [f, limit, refuse](const net::Bytes& chunk) {
    f->received += static_cast<int64_t>(chunk.size());
    // The bytes are counted as well, because a response may declare no length or a wrong one. A
    // body of exactly the limit still passes.
    if (f->received > limit) refuse();
  };
  cb.onComplete = [f](const net::HttpResult& r) {
    if (f->ended) return;
    f->ended = true;
    // A success status with an empty body also gives empty data, so the caller cannot tell it from
    // a failure.
    const bool good = r.ok() && r.response.status >= 200 && r.response.status < 300;
    f->done(good ? ns::Data(r.response.body.begin(), r.response.body.end()) : ns::Data());
  };
  // The callbacks are delivered on the main queue, so for a caller on that queue the id is stored
  // before any of them runs; `refuse` needs it to cancel the right task.
  f->id = net::HttpClient::shared().start(std::move(req), std::move(cb), gcd::mainQueue());
  return f->id;
}
