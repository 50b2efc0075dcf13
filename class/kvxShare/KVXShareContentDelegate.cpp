/*
 * Builds share messages about the app itself from settings, with fallbacks for empty ones, and
 * hands them to the WeChat, QQ and Weibo kits. One shared instance is made on first use and
 * registers itself as the delegate of the QQ authorisation object. The name, address and icon are
 * read afresh for each message, so a changed setting shows in the next share. The boolean results
 * mean only that the call was handled, not that anything was posted.
 */
#include "KVXShareContentDelegate.h"

#include "KVXCSystermConfig.h"
#include "KVXShareObject.h"
#include "dispatch/TestReset.h"
#include "graphics/Image.h"
#include "kvxLogFile.h"

namespace {

std::shared_ptr<KVXShareContentDelegate>& shareContentDelegate() {
  static std::shared_ptr<KVXShareContentDelegate> d;
  return d;
}
// The constant exists only for its initialiser, which registers the reset at program start;
// nothing reads its value.
[[maybe_unused]] const bool kShareContentDelegateReset =
    gcd::registerTestReset("KVXShareContentDelegate", [] { KVXShareContentDelegate::resetForTests(); });

std::string shareContentSetting(const char* key) {
  KVXCSystermConfig::getShareClass();
  // A missing setting and an empty one both come back as an empty text, which is what the callers
  // test before using a default.
  return KVXCSystermConfig::getStringWithKey(key).value_or("");
}

ns::Data shareContentIcon(const char* name) {
  // A missing image gives empty data, so the message is still built, only without a picture.
  auto icon = cg::Image::named(name);
  return icon ? icon->pngData() : ns::Data();
}

}  // namespace

std::shared_ptr<KVXShareContentDelegate> KVXShareContentDelegate::shareDelegate() {
  auto& d = shareContentDelegate();
  if (!d) {
    d = std::make_shared<KVXShareContentDelegate>();
    // This cannot move into the constructor: the authorisation object takes a shared pointer to
    // the delegate, which exists only once make_shared has returned.
    d->tencentOAuth_ = KVXShareObject::tencentOAuthWithAppID(qqAppId(), std::static_pointer_cast<kits::TencentSessionDelegate>(d));
  }
  return d;
}

void KVXShareContentDelegate::resetForTests() { shareContentDelegate().reset(); }

std::string KVXShareContentDelegate::displayName() {
  std::string name = shareContentSetting("kvxShareAppName");
  return name.empty() ? kvxShareMainTitle() : name;
}

// Tries the home page setting, then the default share address, and last a fixed text, so the
// result is never empty.
std::string KVXShareContentDelegate::homePage() {
  std::string page = shareContentSetting("kvxShareHomePage");
  if (page.empty()) page = shareContentSetting("kvxDefaultShareURL");
  return page.empty() ? "lumivest" : page;
}

std::string KVXShareContentDelegate::qqAppId() {
  std::string id = shareContentSetting("kvxQQAppID");
  return id.empty() ? "1100000000" : id;
}

std::weak_ptr<ui::AlertViewDelegate> KVXShareContentDelegate::alertDelegate() {
  // If the object is not an alert delegate, the cast gives null and the kits get an empty weak
  // pointer.
  return std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this());
}

kits::WXMediaMessage KVXShareContentDelegate::appMessage(const char* iconName) const {
  kits::WXMediaMessage m;
  m.title = m.description = displayName();
  m.thumbData = shareContentIcon(iconName);
  m.mediaObject = kits::WXAppExtendObject{"<xml>extend info</xml>", homePage(), ns::Data(102400, 0)};
  return m;
}

bool KVXShareContentDelegate::sendWeixinAppContentwithScene(int32_t scene) {
  // A request the kit turns down is reported to the user here; the caller gets true either way.
  if (!kits::WXApi::sendReq({false, appMessage("Icon.png"), scene})) showMessage("尚未安装微信");
  return true;
}

void KVXShareContentDelegate::respAppContent() {
  if (!kits::WXApi::sendResp({false, appMessage("Icon")})) showMessage("尚未安装微信");
}

kits::QQApiNewsObject KVXShareContentDelegate::newsObject() const {
  const std::string name = displayName();
  return {homePage(), name, name, shareContentIcon("Icon.png")};
}

bool KVXShareContentDelegate::sendQQNewsMessage() {
  // The kit's result code goes to the shared handler, so any message to the user comes from there
  // and not from the return value.
  handleSendResult(kits::QQApiInterface::sendReq({newsObject(), std::nullopt, std::nullopt}));
  return true;
}

bool KVXShareContentDelegate::share2QQZone() { return sendQQNewsMessage(); }

void KVXShareContentDelegate::sendQQZoneTopic() {
  kvxLogIf(kvxLogBitTrace, "QQ zone topic: nothing to post for the app's own content");
}

kits::WBMessageObject KVXShareContentDelegate::weiboMessageToShare() const {
  return {displayName() + " " + homePage(), shareContentIcon("Icon.png")};
}

bool KVXShareContentDelegate::share2Weibo() {
  kits::WeiboSDK::sendRequest({weiboMessageToShare(), kvxShareWeiboUserInfo()});
  return true;
}

ns::Dictionary KVXShareContentDelegate::tcWeiboPostParams() const {
  ns::Dictionary d;
  d.set("format", ns::Value("json"));
  d.set("content", ns::Value(displayName() + "  " + homePage()));
  // The picture is given by file name here, while the other messages carry the icon's bytes.
  d.set("pic", ns::Value("Icon.png"));
  return d;
}

// The Tencent Weibo interface object is never made: nothing to post to.
void KVXShareContentDelegate::share2TCWeiboPicContent() {}
