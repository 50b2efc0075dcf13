#include "JQIMHelper.h"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

#include "JQIMCacheHelper.h"
#include "JQIMDBManager.h"
#include "JQIMManager.h"
#include "JQIMNotificationCenter.h"
#include "JQIMRecords.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMSourceHelper.h"
#include "JQIMStringHelper.h"
#include "JQRegex.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "kits/Photos.h"
#include "kits/WebImage.h"
#include "net/HttpClient.h"
#include "ui/Alert.h"
#include "ui/Pasteboard.h"
#include "ui/TableView.h"

namespace {

using Item = JQIMSettingItem;

JQIMSettingGroup::Ptr jqimGroup(std::vector<JQIMSettingItem::Ptr> items, std::optional<std::string> footer = std::nullopt) {
  return JQIMSettingGroup::initWithHeaderTitle(std::nullopt, std::move(footer), items);
}

std::string jqimUpperPinyin(const std::string& text) {
  return ns::uppercaseString(JQIMStringHelper::parseCnToEn(ns::Value(text)));
}

bool jqimIsSectionLetter(const std::string& key) { return !key.empty() && key[0] >= 'A' && key[0] <= 'Z'; }

std::optional<std::string> jqimReadFile(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string s;
  s.resize(limit + 1);
  in.read(s.data(), static_cast<std::streamsize>(s.size()));
  s.resize(static_cast<size_t>(in.gcount()));
  if (s.size() > limit) return std::nullopt;
  return s;
}

// The picture table of "JQIMEmotion.json": token -> picture file.
std::optional<ns::Dictionary> jqimPictureTable() {
  auto path = JQIMSourceHelper::pathForResource("JQIMEmotion.json");
  if (!path) return std::nullopt;
  auto text = jqimReadFile(*path, 1 << 20);
  if (!text) return std::nullopt;
  auto json = ns::parseJson(*text);
  if (!json) return std::nullopt;
  const ns::Dictionary* table = (*json.value)["emotion"].ifDictionary();
  if (!table) return std::nullopt;
  return *table;
}

// The "emotion" section of "JQIMToolBar.plist".
std::optional<ns::Dictionary> jqimNameTable() {
  auto path = JQIMSourceHelper::pathForResource("JQIMToolBar.plist");
  if (!path) return std::nullopt;
  auto plist = ns::readPlistFile(*path);
  if (!plist) return std::nullopt;
  const ns::Dictionary* emotion = (*plist)["emotion"].ifDictionary();
  if (!emotion) return std::nullopt;
  return *emotion;
}

// Shows the permission alert's buttons' effect; one for the process.
class JQIMPermissionAlertDelegate : public ui::AlertViewDelegate {
 public:
  void clickedButtonAtIndex(ui::AlertView&, int64_t index) override {
    if (index != 1 || dev::systemVersionNumber() < 8) return;
    // The platform always opens its own settings page; the stand-in learns the scheme here.
    auto& opener = ui::URLOpener::shared();
    if (!opener.canOpenURL(JQIMHelper::kOpenSettingsURL)) opener.registerScheme("app-settings");
    opener.openURL(JQIMHelper::kOpenSettingsURL);
  }
};

std::shared_ptr<JQIMPermissionAlertDelegate> jqimPermissionDelegate() {
  static auto d = std::make_shared<JQIMPermissionAlertDelegate>();
  return d;
}

bool jqimIsLoopbackHost(const std::string& host) {
  if (ns::equalsIgnoreCase(host, "localhost")) return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

// One lookup: ends once, by its completion or by an answer that grew too large.
struct JQIMLookup {
  std::atomic<net::HttpTaskId> id{0};
  std::atomic<bool> ended{false};
  std::mutex mu;
  size_t received = 0;
};

void jqimAnswerLookup(JQIMHelper::LookupCompletion completion, std::optional<std::string> value) {
  gcd::async(gcd::mainQueue(), [completion = std::move(completion), value = std::move(value)] {
    if (completion) completion(value);
  });
}

void jqimLookup(const std::string& field, JQIMHelper::LookupCompletion completion) {
  auto url = JQIMSDKConfig::shareInstance()->getConfigByKey(kJQIMIpLookupUrlKey);
  if (!url || !JQIMHelper::isAllowedLookupURL(*url)) return jqimAnswerLookup(std::move(completion), std::nullopt);
  net::HttpClientRequest req;
  req.url = *url;
  req.timeoutSeconds = JQIMHelper::kLookupTimeoutSeconds;
  req.useCookies = false;
  req.followRedirects = false;  // a redirect could leave https
  auto state = std::make_shared<JQIMLookup>();
  auto done = std::make_shared<JQIMHelper::LookupCompletion>(std::move(completion));
  auto finish = [state, done](std::optional<std::string> value) {
    if (state->ended.exchange(true)) return;
    jqimAnswerLookup(std::move(*done), std::move(value));
  };
  net::HttpCallbacks cb;
  cb.onData = [state, finish](const net::Bytes& chunk) {
    bool over;
    {
      std::lock_guard lock(state->mu);
      state->received += chunk.size();
      over = state->received > JQIMHelper::kMaxLookupAnswerBytes;
    }
    if (!over) return;
    if (auto id = state->id.load()) net::HttpClient::shared().cancel(id);
    finish(std::nullopt);
  };
  cb.onComplete = [field, finish](const net::HttpResult& r) {
    if (!r.ok() || r.response.status < 200 || r.response.status > 299 ||
        r.response.body.size() > JQIMHelper::kMaxLookupAnswerBytes)
      return finish(std::nullopt);
    std::string text(r.response.body.begin(), r.response.body.end());
    finish(JQIMHelper::lookupField(text, field));
  };
  // The answer is read on a global queue; only the completion comes to the main queue.
  state->id = net::HttpClient::shared().start(std::move(req), std::move(cb), gcd::globalQueue());
}

}  // namespace

// --- fixed setting lists ---------------------------------------------------------

JQIMHelper::Group JQIMHelper::getFriensListItemsGroup() {
  return jqimGroup({Item::initWithTitle_cssClass("申请与通知", ".IMIconRequest"),
                    Item::initWithTitle_cssClass("聊天室列表", ".IMIconRoom"),
                    Item::initWithTitle_cssClass("公众号", ".IMIconGroup"),
                    Item::initWithTitle_cssClass("群组", ".IMIconGroup")});
}

JQIMHelper::Group JQIMHelper::getFriensAddItems() {
  return jqimGroup({Item::initWithTitle_cssClass("手机联系人", ".IMIconContact"),
                    Item::initWithTitle_cssClass("扫一扫", ".IMIconQrcode0")});
}

std::vector<JQIMHelper::Group> JQIMHelper::getSetGroups() {
  std::string version;
  if (auto bundle = ns::Bundle::mainBundle()) {
    const ns::Value shortVersion = bundle->objectForInfoDictionaryKey("CFBundleShortVersionString");
    if (const std::string* v = shortVersion.ifText()) version = *v;
  }
  // The user by his nickname, not his account.
  auto im = JQIMManager::shareInstance();
  auto me = im ? im->loginUser() : nullptr;
  const std::string user = me ? me->nickName() : std::string();
  return {jqimGroup({Item::initWithTitle("自动登录", JQIMSettingItemTypeSwitch), Item::initWithTitle("清空会话"),
                     Item::initWithTitle("消息通知"), Item::initWithTitle("切换皮肤")}),
          jqimGroup({Item::initWithTitle("个人信息"), Item::initWithTitle("意见反馈")}),
          jqimGroup({Item::initWithTitle("当前版本号", version)}),
          jqimGroup({Item::initWithTitle(user.empty() ? std::string("退出登录") : "退出登录[" + user + "]",
                                         JQIMSettingItemTypeButton)})};
}

std::vector<JQIMHelper::Group> JQIMHelper::getNotifySetGroups() {
  const bool allowed = JQIMNotificationCenter::isAllowedNotification();
  std::vector<Group> out{jqimGroup({Item::initWithTitle("新消息通知", std::string(allowed ? "已开启" : "未开启"))},
                                   "请在iphone的“设置”-“通知”中进行修改")};
  if (allowed)
    out.push_back(jqimGroup({Item::initWithTitle("声音", JQIMSettingItemTypeSwitch),
                             Item::initWithTitle("通知显示消息内容", JQIMSettingItemTypeSwitch),
                             Item::initWithTitle("夜间防骚扰模式", JQIMSettingItemTypeSwitch)},
                            "开启“夜间防骚扰模式，将自动屏蔽23:00-8:00间的任何提醒”"));
  return out;
}

JQIMHelper::Group JQIMHelper::getGroupListItemsGroup() {
  return jqimGroup({Item::initWithTitle_cssClass("新建群组", ".IMIconCreateGroup"),
                    Item::initWithTitle_cssClass("添加公开群", ".IMIconGroup")});
}

std::vector<JQIMHelper::Group> JQIMHelper::getGroupSettingGroups() {
  return {jqimGroup({Item::initWithTitle("接收消息", JQIMSettingItemTypeSwitch),
                     Item::initWithTitle("置顶聊天", JQIMSettingItemTypeSwitch)}),
          jqimGroup({Item::initWithTitle("清除聊天记录")})};
}

JQIMHelper::Group JQIMHelper::getOfficialSettingItems() {
  return jqimGroup({Item::initWithTitle("接收消息", JQIMSettingItemTypeSwitch),
                    Item::initWithTitle("消息置顶", JQIMSettingItemTypeSwitch)});
}

// --- friend sections ---------------------------------------------------------------

// The section goes by the name the row shows: the remark, else the nickname (most friends
// have no remark; an empty one would file them all under "#").
std::string JQIMHelper::sectionKeyOf(const JQIMUser& user) { return jqimUpperPinyin(getShowNameWithUser(user)); }

std::vector<JQIMHelper::Users> JQIMHelper::getFriendListDataBy(const Users& users) {
  return getFriendListDataBy(users, nullptr);
}

std::vector<JQIMHelper::Users> JQIMHelper::getFriendListDataBy(const Users& users, std::vector<std::string>* index) {
  struct Keyed {
    std::string section, nick;
    const std::shared_ptr<JQIMUser>* user;
  };
  // Every shown name and nick name spelled in one batch (as sectionKeyOf and jqimUpperPinyin
  // spell them one by one): thousands of friends cost one transliteration per distinct character.
  std::vector<std::string> texts;
  texts.reserve(users.size() * 2);
  for (const auto& u : users)
    if (u) {
      texts.push_back(getShowNameWithUser(*u));
      texts.push_back(u->nickName());
    }
  std::vector<std::string> spelled = JQIMStringHelper::parseCnToEn(texts);
  std::vector<Keyed> keyed;
  keyed.reserve(users.size());
  size_t next = 0;
  for (const auto& u : users) {
    if (!u) continue;
    keyed.push_back({ns::uppercaseString(spelled[next]), ns::uppercaseString(spelled[next + 1]), &u});
    next += 2;
  }
  // Sorted by the key the sections are cut by, so each letter heads one section. The
  // positions are sorted, not the keys: a stable sort moves its elements many times over.
  std::vector<uint32_t> order(keyed.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&keyed](uint32_t ia, uint32_t ib) {
    const Keyed& a = keyed[ia];
    const Keyed& b = keyed[ib];
    if (a.section != b.section) return a.section < b.section;
    return a.nick < b.nick;
  });
  std::vector<Users> out;
  Users current, others;
  char letter = 0;
  if (index) *index = {ui::TableViewIndexSearch};
  for (uint32_t i : order) {
    const Keyed& k = keyed[i];
    if (!jqimIsSectionLetter(k.section)) {
      others.push_back(*k.user);
      continue;
    }
    if (k.section[0] != letter) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
      letter = k.section[0];
      if (index) index->push_back(std::string(1, letter));
    }
    current.push_back(*k.user);
  }
  if (!current.empty()) out.push_back(std::move(current));
  if (!others.empty()) {
    out.push_back(std::move(others));
    if (index) index->push_back("#");
  }
  return out;
}

std::vector<std::string> JQIMHelper::getFriendListSectionBy(const std::vector<Users>& sections) {
  std::vector<std::string> titles{ui::TableViewIndexSearch};
  for (const auto& s : sections) {
    std::string key = s.empty() || !s.front() ? std::string() : sectionKeyOf(*s.front());
    titles.push_back(jqimIsSectionLetter(key) ? key.substr(0, 1) : std::string("#"));
  }
  return titles;
}

// --- emoji ---------------------------------------------------------------------------

std::string JQIMHelper::filterMessage(const std::string& text) {
  auto emotion = jqimNameTable();
  if (!emotion) return text;
  const ns::Array* values = emotion->get("values").ifArray();
  const ns::Array* keys = emotion->get("keys").ifArray();
  if (!values || !keys) return text;
  std::string out = text;
  for (const auto& v : *values) {
    const std::string* code = v.ifText();
    if (!code || code->empty()) continue;
    // The name at the first place the code is listed; a code without a name is left alone.
    size_t at = static_cast<size_t>(std::distance(values->begin(), std::find(values->begin(), values->end(), v)));
    if (at >= keys->size()) continue;
    const std::string* name = (*keys)[at].ifText();
    if (!name) continue;
    out = ns::replaceOccurrences(out, "[@emoji_" + *code + "]", *name);
  }
  return out;
}

std::optional<cg::AttributedString> JQIMHelper::filterTxtMessage(const ns::Value& text) {
  return filterTxtMessage(text, 15, cg::Rect(0, -6, 25, 25), true);
}

std::optional<cg::AttributedString> JQIMHelper::filterTxtMessage(const ns::Value& text, double fontSize,
                                                                 const cg::Rect& imageBounds, bool) {
  const std::string* s = text.ifText();
  if (!s) return std::nullopt;
  cg::TextAttributes font;
  font.font = cg::Font::systemFont(fontSize);
  auto withFont = [&](cg::AttributedString a) {
    a.addAttributes(font, 0, a.length());
    return a;
  };
  if (s->find('[') == std::string::npos) return withFont(cg::AttributedString(*s));
  auto table = jqimPictureTable();
  auto matches = JQRegex::findAll(*s, kJQIMEmojiTokenPattern, false);
  if (!table || !matches || matches->empty()) return withFont(cg::AttributedString(*s));
  bool anyPicture = false;
  for (const auto& m : *matches)
    if (table->get(m.text).ifText()) anyPicture = true;
  if (!anyPicture) return withFont(cg::AttributedString(*s));

  // Each token with its own lookup: a token the table lacks stays where it was, as text.
  cg::AttributedString out;
  size_t pos = 0;
  for (const auto& m : *matches) {
    size_t start = cg::utf16ToByteOffset(*s, m.start), end = cg::utf16ToByteOffset(*s, m.end);
    out.append(s->substr(pos, start - pos));
    pos = end;
    const std::string* file = table->get(m.text).ifText();
    if (!file) {
      out.append(m.text);
      continue;
    }
    auto attachment = std::make_shared<cg::TextAttachment>();
    std::string base = std::filesystem::path(*file).stem().string();
    if (!base.empty()) attachment->image = kits::WebImage::animatedImageNamed(base);
    attachment->bounds = imageBounds;
    attachment->accessibilityIdentifier = *file;
    out.appendAttachment(std::move(attachment));
  }
  out.append(s->substr(pos));
  return withFont(std::move(out));
}

// --- names -----------------------------------------------------------------------------

std::string JQIMHelper::getShowNameWithUser(const JQIMUser& user) {
  if (!user.remark().empty()) return user.remark();
  if (!user.nickName().empty()) return user.nickName();
  return user.userID();
}

std::string JQIMHelper::showNameOfUserId(const std::string& userId) {
  if (userId.empty()) return userId;
  auto im = JQIMManager::shareInstance();
  if (auto me = im ? im->loginUser() : nullptr; me && me->userID() == userId && !me->nickName().empty())
    return me->nickName();
  if (std::string remark = remarkOfUserId(userId); !remark.empty()) return remark;
  // A user may be stored more than once (a friend, a group member, a sender): the first
  // record that has a name, not the first record (whose "name" may be the id again).
  if (auto store = JQIMDBManager::shareInstance())
    for (const auto& u : store->queryUsersBy(userId))
      if (u) {
        std::string name = getShowNameWithUser(*u);
        if (!name.empty() && name != userId) return name;
      }
  return userId;
}

namespace {
// The keys of the login user's remarks begin so.
std::string helperRemarkPrefix() { return "JQIMGivenRemark:" + JQIMSDKHelper::getLoginUserName().value_or("") + ":"; }
std::string helperRemarkKey(const std::string& userId) { return helperRemarkPrefix() + userId; }
// The remark kept for him: absent when none was given on this phone, else the remark (empty
// once cleared).
std::optional<std::string> helperKeptRemark(const std::string& userId) {
  const ns::Value v = JQIMCacheHelper::valueForKey(helperRemarkKey(userId));
  if (!v.isText()) return std::nullopt;
  return v.text();
}
}  // namespace

void JQIMHelper::rememberGivenRemark(const std::string& userId, const std::string& remark) {
  if (!userId.empty()) JQIMCacheHelper::setValue(ns::Value(remark), helperRemarkKey(userId));
}

namespace {
std::string helperOwnNameKey(const std::string& userId) {
  return "JQIMOwnName:" + JQIMSDKHelper::getLoginUserName().value_or("") + ":" + userId;
}
}  // namespace

void JQIMHelper::rememberOwnName(const std::string& userId, const std::string& name) {
  if (!userId.empty() && !name.empty() && name != userId)
    JQIMCacheHelper::setValue(ns::Value(name), helperOwnNameKey(userId));
}

namespace {
// Any record of him may hold it (a group member's record has none).
std::string helperRemarkAmong(const JQIMUserList& records) {
  for (const auto& u : records)
    if (std::string remark = u ? JQIMHelper::givenRemarkOfUser(*u) : std::string(); !remark.empty()) return remark;
  return {};
}
}  // namespace

std::string JQIMHelper::remarkOfUserId(const std::string& userId) {
  if (userId.empty()) return {};
  if (auto kept = helperKeptRemark(userId)) return *kept;
  auto store = JQIMDBManager::shareInstance();
  return store ? helperRemarkAmong(store->queryUsersBy(userId)) : std::string();
}

std::unordered_map<std::string, std::string> JQIMHelper::remarksOfUserIds(const std::vector<std::string>& ids) {
  std::unordered_map<std::string, std::string> out;
  // The remarks kept on this phone, in one pass over the kept values.
  const std::string prefix = helperRemarkPrefix();
  std::unordered_map<std::string, std::string> kept;
  for (const auto& [key, v] : JQIMCacheHelper::valuesWithKeyPrefix(prefix))
    if (v.isText()) kept.emplace(key.substr(prefix.size()), v.text());
  std::unordered_map<std::string, JQIMUserList> records;
  bool queried = false;
  for (const auto& id : ids) {
    if (id.empty() || out.count(id)) continue;
    std::string remark;
    if (auto it = kept.find(id); it != kept.end()) {
      remark = it->second;
    } else {
      if (!queried) {
        queried = true;
        if (auto store = JQIMDBManager::shareInstance())
          for (auto& u : store->queryUsersWithRemark())
            if (u) records[u->userID()].push_back(std::move(u));
      }
      if (auto it = records.find(id); it != records.end()) remark = helperRemarkAmong(it->second);
    }
    if (!remark.empty()) out.emplace(id, std::move(remark));
  }
  return out;
}

std::string JQIMHelper::ownNameOfUser(const JQIMUser& user) {
  if (!user.nickName().empty()) return user.nickName();
  if (!user.userName().empty()) return user.userName();
  // The sender table follows the name his conversation shows, a remark included.
  if (auto store = JQIMDBManager::shareInstance())
    if (auto name = store->queryTargetNameById(user.userID());
        name && !name->empty() && *name != helperKeptRemark(user.userID()).value_or(""))
      return *name;
  return user.userID();
}

std::string JQIMHelper::nickNameOfUser(const JQIMUser& user) {
  const std::string& id = user.userID();
  const std::string given = givenRemarkOfUser(user);
  auto own = [&](const std::string& name) { return !name.empty() && name != id && name != given; };
  if (own(user.nickName())) return user.nickName();
  if (auto store = JQIMDBManager::shareInstance()) {
    for (const auto& u : store->queryUsersBy(id)) {
      if (!u) continue;
      if (own(u->nickName())) return u->nickName();
      if (own(u->userName())) return u->userName();
    }
    if (auto name = store->queryTargetNameById(id); name && own(*name)) return *name;
    // The name his own messages came with (the tables above follow a remark once given).
    if (auto last = store->queryLastMsgByTargetId(id); last && !last->isSender())
      if (const std::string name = last->senderName().value_or(""); own(name)) return name;
  }
  // Known here only by the name the remark replaced.
  if (const ns::Value kept = JQIMCacheHelper::valueForKey(helperOwnNameKey(id)); kept.isText() && own(kept.text()))
    return kept.text();
  if (own(user.userName())) return user.userName();
  return id;
}

std::string JQIMHelper::draftKeyOf(const std::string& conversationId) {
  if (conversationId.empty()) return {};
  return "JQIMChatDraft:" + JQIMSDKHelper::getLoginUserName().value_or("") + ":" + conversationId;
}

std::string JQIMHelper::draftOf(const std::string& conversationId) {
  const std::string key = draftKeyOf(conversationId);
  return key.empty() ? std::string() : JQIMCacheHelper::valueForKey(key).stringValue();
}

std::string JQIMHelper::givenRemarkOfUser(const JQIMUser& user) {
  if (auto kept = helperKeptRemark(user.userID())) return *kept;
  const std::string& remark = user.remark();
  // Without a name of his own on the record a remark there is his name (nothing given here).
  if (remark.empty() || remark == user.userID() || (user.nickName().empty() && user.userName().empty()) ||
      remark == user.nickName() || remark == user.userName())
    return {};
  return remark;
}

std::optional<std::string> JQIMHelper::formatHeadName(const std::optional<std::string>& name) {
  if (!name || ns::utf16Length(*name) <= 2) return name;
  // The whole first character goes (the platform would cut a surrogate pair in two).
  unsigned char lead = static_cast<unsigned char>((*name)[0]);
  size_t first = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  return name->substr(std::min(first, name->size()));
}

// --- permission ------------------------------------------------------------------------

bool JQIMHelper::AVAuthorizationStatus() {
  auto status = kits::PhotoLibrary::authorizationStatus();
  bool refused = status == kits::PhotoAuthorizationStatus::Restricted || status == kits::PhotoAuthorizationStatus::Denied;
  if (!refused && kits::Camera::isAvailable()) return true;
  std::optional<std::string> cancel;
  std::vector<std::string> others;
  if (dev::systemVersionNumber() >= 8) {
    cancel = "取消";
    others = {"设置"};
  } else {
    cancel = "知道了";
  }
  auto alert = std::make_shared<ui::AlertView>("提示", "需要启用您的相机\n请启用相机-设置/隐私/相机", jqimPermissionDelegate(),
                                               cancel, others);
  alert->show();
  return false;
}

// --- IP lookup -------------------------------------------------------------------------

bool JQIMHelper::isAllowedLookupURL(const std::string& url) {
  auto u = ns::URL::parse(url);
  if (!u || u->host.empty()) return false;
  if (ns::equalsIgnoreCase(u->scheme, "https")) return true;
  return ns::equalsIgnoreCase(u->scheme, "http") && jqimIsLoopbackHost(u->host);
}

std::optional<std::string> JQIMHelper::lookupField(const std::string& answer, const std::string& field) {
  if (answer.size() > kMaxLookupAnswerBytes || !ns::isValidUtf8(answer)) return std::nullopt;
  size_t open = answer.find('{');
  if (open == std::string::npos) return std::nullopt;
  // The first closing brace after the opening one (one before it would give no object).
  size_t close = answer.find('}', open);
  if (close == std::string::npos) return std::nullopt;
  auto json = ns::parseJson(std::string_view(answer).substr(open, close - open + 1));
  if (!json) return std::nullopt;
  const std::string* value = (*json.value)[field].ifText();
  if (!value || value->empty() || value->size() > kMaxLookupValueBytes) return std::nullopt;
  return *value;
}

void JQIMHelper::getIpAddress(LookupCompletion completion) { jqimLookup("cip", std::move(completion)); }

void JQIMHelper::getAddress(LookupCompletion completion) { jqimLookup("cname", std::move(completion)); }
