#include "JQIMModelContext.h"

#include "JQIMMessage.h"
#include "JQIMRecords.h"
#include "JQIMStringHelper.h"

namespace {
std::unique_ptr<JQIMModelContext>& slot() {
  static std::unique_ptr<JQIMModelContext> instance = std::make_unique<JQIMModelContext>();
  return instance;
}
std::mutex& slotMutex() {
  static std::mutex m;
  return m;
}

bool emptyText(const std::string& s) { return s.empty() || s == "null"; }
}  // namespace

JQIMModelContext& JQIMModelContext::shareInstance() {
  std::lock_guard<std::mutex> lock(slotMutex());
  return *slot();
}

void JQIMModelContext::resetShareInstance() {
  std::lock_guard<std::mutex> lock(slotMutex());
  // The old instance is kept alive by nobody but the slot; swap settings in place so
  // references handed out earlier stay valid.
  auto& ctx = *slot();
  std::lock_guard<std::mutex> l2(ctx.mu_);
  ctx.settings_ = Settings{};
  ctx.store_.reset();
  ctx.gen_ = nullptr;
}

JQIMModelContext::Settings JQIMModelContext::settings() const {
  std::lock_guard<std::mutex> lock(mu_);
  return settings_;
}
void JQIMModelContext::setSettings(Settings s) {
  std::lock_guard<std::mutex> lock(mu_);
  settings_ = std::move(s);
}
void JQIMModelContext::setStore(std::shared_ptr<JQIMModelStore> store) {
  std::lock_guard<std::mutex> lock(mu_);
  store_ = std::move(store);
}
std::shared_ptr<JQIMModelStore> JQIMModelContext::store() const {
  std::lock_guard<std::mutex> lock(mu_);
  return store_;
}
void JQIMModelContext::setMsgIdGenerator(std::function<std::string()> gen) {
  std::lock_guard<std::mutex> lock(mu_);
  gen_ = std::move(gen);
}
std::string JQIMModelContext::generateMsgId() const {
  std::function<std::string()> gen;
  {
    std::lock_guard<std::mutex> lock(mu_);
    gen = gen_;
  }
  return gen ? gen() : JQIMStringHelper::generateMsgId();
}
std::string JQIMModelContext::xmppDomain() const {
  std::lock_guard<std::mutex> lock(mu_);
  return settings_.xmppDomain;
}
std::optional<std::string> JQIMModelContext::loginUserName() const {
  std::lock_guard<std::mutex> lock(mu_);
  return settings_.loginUserName;
}

namespace {
std::optional<int64_t> lookupPair(std::string_view table, std::string_view name) {
  while (!table.empty()) {
    size_t bar = table.find('|');
    std::string_view pair = table.substr(0, bar);
    auto colon = pair.find(':');
    if (colon != std::string_view::npos && pair.substr(0, colon) == name)
      return ns::textIntegerValue(pair.substr(colon + 1));
    if (bar == std::string_view::npos) break;
    table.remove_prefix(bar + 1);
  }
  return std::nullopt;
}
}  // namespace

int64_t JQIMModelContext::configuredUserType(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mu_);
  return lookupPair(settings_.userTypes, name).value_or(0);
}

int64_t JQIMModelContext::getUserType(std::string_view name) const {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (auto v = lookupPair(settings_.userTypes, name)) return *v;
  }
  static const std::pair<const char*, int64_t> defaults[] = {
      {"default", 100}, {"off", 101}, {"sys", 102}, {"room", 103}, {"group", 104}, {"push", 105}, {"folder", 106}};
  for (const auto& [n, code] : defaults)
    if (name == n) return code;
  return 0;
}

std::optional<int64_t> JQIMModelContext::channelNumber(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const auto& [n, v] : settings_.channels)
    if (n == name) return v;
  return std::nullopt;
}

bool JQIMModelContext::isUserMsg(const JQIMMessage& msg) const {
  int64_t kind = msg.chatUserType();
  return kind != getUserType("room") && kind != getUserType("group");
}

std::string JQIMModelContext::getMsgSenderName(const JQIMUser& user) {
  for (const std::string* s : {&user.remark(), &user.nickName(), &user.userName(), &user.userID()})
    if (!emptyText(*s)) return *s;
  return user.userID();
}

std::optional<std::string> JQIMModelContext::getRoomName(const JQIMRoom* room) {
  if (!room) return std::nullopt;
  return emptyText(room->roomName()) ? room->roomId() : room->roomName();
}
