#include "kvxLevel2RightManager.h"

#include <chrono>
#include <mutex>
#include <vector>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Date.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "graphics/Color.h"
#include "kvxKeyChain.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "kvxStatusBar.h"
#include "kvxThemeColor.h"
#include "ui/ApplicationDelegate.h"

namespace {

std::shared_ptr<kvxLevel2RightManager> g_level2Manager;
std::mutex g_level2ManagerOnce;
[[maybe_unused]] const bool kLevel2ManagerReset = gcd::registerTestReset("kvxLevel2RightManager", [] {
  kvxLevel2RightManager::freeShareInstance();
  kvxLevel2RightObj::resetForTests();
});

constexpr const char* kL2UniqueIdKey = "com.kvx.uniqueid";
constexpr const char* kL2MobileKey = "com.kvx.logmobile";

std::string l2UniqueId() { return kvxKeyChain::loadEx(kL2UniqueIdKey, false).stringValue(); }
// nullopt when no number is stored at all; the empty text is a stored number.
std::optional<std::string> l2Mobile() {
  ns::Value v = kvxKeyChain::load(kL2MobileKey);
  if (v.isNull()) return std::nullopt;
  return v.stringValue();
}

std::optional<std::string> l2RightsPath() { return kvxDocumentsPlistPath(kvxLevl2RightDataFile, true); }

// The column number of the field, or the default when it is missing or empty.
size_t l2Column(const kvxNewMSParse& a, const char* name, size_t def) {
  std::string t = a.GetByName(name).value_or("");
  if (t.empty()) return def;
  int32_t n = ns::textIntValue(t);
  return n < 0 ? SIZE_MAX : static_cast<size_t>(n);
}

const std::string* l2Cell(const std::vector<std::string>& row, size_t column) {
  return column < row.size() ? &row[column] : nullptr;
}

}  // namespace

kvxLevel2RightManager::kvxLevel2RightManager() = default;

kvxLevel2RightManager::~kvxLevel2RightManager() {
  if (background_.id) ns::NotificationCenter::defaultCenter().removeObserver(background_);
}

std::shared_ptr<kvxLevel2RightManager> kvxLevel2RightManager::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_level2ManagerOnce);
  if (!g_level2Manager) {
    auto m = std::make_shared<kvxLevel2RightManager>();
    std::weak_ptr<kvxLevel2RightManager> weak = m;
    m->background_ = ns::NotificationCenter::defaultCenter().addObserver(
        m.get(),
        [weak](const ns::Notification&) {
          if (auto self = weak.lock()) self->didEnterBakground();
        },
        ui::ApplicationDidEnterBackgroundNotification);
    if (auto comm = kvxMoblieStockComm::getShareInstance(m->nSessionType_)) comm->addObj(m);
    g_level2Manager = std::move(m);
  }
  return g_level2Manager;
}

void kvxLevel2RightManager::freeShareInstance() {
  std::shared_ptr<kvxLevel2RightManager> old;
  {
    std::lock_guard<std::mutex> lock(g_level2ManagerOnce);
    old = std::move(g_level2Manager);
  }
  if (!old) return;
  old->stopTimer();
  if (auto comm = kvxMoblieStockComm::getInstance(old->nSessionType_)) comm->removeObj(old);
}

void kvxLevel2RightManager::kvxClearUserLevl2Right() {
  setLevel2RightValue(0);
  if (auto path = l2RightsPath()) ns::writePlistFile(*path, ns::Value(ns::Dictionary{}));
  // The right is gone: so is the reason to report the device online.
  std::shared_ptr<kvxLevel2RightManager> m;
  {
    std::lock_guard<std::mutex> lock(g_level2ManagerOnce);
    m = g_level2Manager;
  }
  if (m) m->stopTimer();
}

ns::Dictionary kvxLevel2RightManager::kvxGetLelv2Right() const {
  auto path = l2RightsPath();
  if (!path) return {};
  auto v = ns::readPlistFile(*path);
  if (!v || !v->ifDictionary()) return {};
  return *v->ifDictionary();
}

void kvxLevel2RightManager::saveLevel2Right(const ns::Dictionary& dict) {
  if (auto path = l2RightsPath()) ns::writePlistFile(*path, ns::Value(dict));
}

void kvxLevel2RightManager::send(const char* action, ns::Dictionary& dict) {
  auto comm = kvxMoblieStockComm::getShareInstance(nSessionType_);
  if (comm) comm->onSendDataAction(action, dict, false);
}

void kvxLevel2RightManager::getLevl2RightWithDict(const ns::Dictionary& dict) {
  nkvxReqNo_ = nkvxReqNo_ >= 0xFFFE ? 1 : static_cast<uint16_t>(nkvxReqNo_ + 1);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nkvxReqNo_)}};
  for (const auto& [k, v] : dict) d.set(k, ns::Value(v.stringValue()));
  std::string id = l2UniqueId();
  if (!id.empty()) d.set("uniqueid", id);
  send("44800", d);
}

void kvxLevel2RightManager::kvxRequestRights() {
  std::string id = l2UniqueId();
  auto mobile = l2Mobile();
  if (id.empty() || !mobile) return;
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, 0)}, {"uniqueid", id}, {"accountlist", "2|" + *mobile}};
  send("41094", d);
}

void kvxLevel2RightManager::kvxLoginUniqueID() {
  std::string id = l2UniqueId();
  if (id.empty()) return;
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, 0)}, {"uniqueid", id}};
  send("20250", d);
}

void kvxLevel2RightManager::kvxRequestOnLine() {
  std::string id = l2UniqueId();
  if (id.empty()) return;
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, 0)}, {"uniqueid", id}};
  send("42004", d);
}

void kvxLevel2RightManager::logoutLeve2Right() {
  std::string id = l2UniqueId();
  auto mobile = l2Mobile();
  if (id.empty() || !mobile) return;
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, 0)}, {"uniqueid", id}, {"account", *mobile}};
  send("44801", d);
}

void kvxLevel2RightManager::kvxConfigReciveMessageWihtMessageId(const std::string& messageId) {
  std::string id = l2UniqueId();
  if (id.empty() || messageId.empty()) return;
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, 0)}, {"uniqueid", id}, {"accountindex", messageId}};
  send("20251", d);
}

void kvxLevel2RightManager::kvxReqeustOnLineTimer() {
  if (timer_) return;
  std::weak_ptr<kvxLevel2RightManager> weak =
      std::static_pointer_cast<kvxLevel2RightManager>(shared_from_this());
  timer_ = gcd::TimerSource(gcd::mainQueue(), std::chrono::seconds(15), std::chrono::seconds(15), [weak] {
    if (auto self = weak.lock()) self->kvxRequestOnLine();
  });
}

void kvxLevel2RightManager::stopTimer() { timer_ = gcd::TimerSource(); }

void kvxLevel2RightManager::didEnterBakground() { stopTimer(); }

int64_t kvxLevel2RightManager::dateTimeDifferenceWithStartTime(const std::string& start, const std::string& end) {
  ns::DateFormatter f("yyyy-MM-dd HH:mm:ss");
  auto a = f.dateFromString(start), b = f.dateFromString(end);
  if (!a || !b) return 0;
  return static_cast<int64_t>((b->secondsSince1970 - a->secondsSince1970) / 86400);
}

std::optional<uint64_t> kvxLevel2RightManager::OnRecvMessage(int64_t event, const ns::Data&) {
  if (event == 2) kvxLoginUniqueID();
  return 0;
}

void kvxLevel2RightManager::kickOut(const kvxNewMSParse& answer) {
  std::string text = answer.GetByName("MESSAGE").value_or("");
  if (text.empty()) text = kvxLevel2KickOutText;
  kvxStatusBar::kvxShowMessageInStatusBar(text, cg::Color::rgb255(255, 149, 0), kvxThemeTextColorLabel(), 10, {}, 0);
  kvxClearUserLevl2Right();
  kvxChangeLevel2Rights("0");
}

void kvxLevel2RightManager::dealUniqueLoginAnswer(const kvxNewMSParse& answer) {
  int32_t error = answer.GetErrorNo();
  if (error < 0) return;
  if (error == 0) {
    kvxClearUserLevl2Right();
    return;
  }
  std::string list = answer.GetByName("ACCOUNTLIST").value_or("");
  if (list.empty()) return;
  std::string own = "2|" + l2Mobile().value_or("") + "|";
  for (size_t at = 0; at <= list.size();) {
    size_t end = list.find(';', at);
    if (end == std::string::npos) end = list.size();
    if (list.compare(at, end - at, own) == 0) {
      kickOut(answer);
      return;
    }
    at = end + 1;
  }
  kvxRequestRights();
}

void kvxLevel2RightManager::dealRightAnswer(const kvxNewMSParse& answer) {
  int32_t error = answer.GetErrorNo();
  // A time-out or an unreachable server says nothing about the right.
  if (error < 0) return;
  if (error == 0) {
    kvxClearUserLevl2Right();
    return;
  }
  size_t cAccount = l2Column(answer, "ACCOUNT_INDEX", 1), cCode = l2Column(answer, "CRTARCODE_INDEX", 2),
         cName = l2Column(answer, "CRTARNAME_INDEX", 3), cBegin = l2Column(answer, "CRTARCDATE_INDEX", 5),
         cEnd = l2Column(answer, "CRTAREDATE_INDEX", 6);
  (void)l2Column(answer, "CRTARUDATE_INDEX", 7);
  ns::Dictionary result;
  auto rows = answer.GetArrayByName("grid2");
  bool produced = false;
  if (rows && rows->size() >= 2) {
    const std::vector<std::string>& row = (*rows)[1];
    ns::Dictionary rec;
    if (auto c = l2Cell(row, cAccount)) rec.set("accountIndexKey", *c);
    if (auto c = l2Cell(row, cName)) rec.set("accountNameIndexKey", *c);
    if (auto c = l2Cell(row, cCode)) {
      if (c->find("level") != std::string::npos) rec.set("accountCodeIndexKey", "1");
    } else {
      rec.set("accountCodeIndexKey", "0");
    }
    std::string begin, end;
    if (auto c = l2Cell(row, cBegin)) rec.set("beginDataIndexKey", begin = *c);
    if (auto c = l2Cell(row, cEnd)) rec.set("endDataIndexKey", end = *c);
    if (!begin.empty() && !end.empty())
      rec.set("lastDataKey", std::to_string(dateTimeDifferenceWithStartTime(begin, end)));
    if (!row.empty()) rec.set("accountTypeIndexKey", row.back());
    result.set("level2Data", ns::Value(std::move(rec)));
    produced = true;
  }
  saveLevel2Right(result);
  if (produced) {
    const ns::Dictionary& rec = result.get("level2Data").dictionary();
    setLevel2RightValue(ns::textIntValue(rec.get("accountCodeIndexKey").stringValue()));
    if (kvxIsLevel2Right() != 0) kvxReqeustOnLineTimer();
    else stopTimer();
  }
  kvxChangeLevel2Rights(std::to_string(kvxIsLevel2Right()));
}

std::optional<uint64_t> kvxLevel2RightManager::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  int32_t action = answer->GetAction();
  if (action == 20261) {
    // The kick-out is pushed, with no request behind it.
    if (answer->GetErrorNo() < 0) return 0;
    std::string id = answer->GetByName("MESSAGEID").value_or("");
    if (!id.empty()) kvxConfigReciveMessageWihtMessageId(id);
    kickOut(*answer);
    return 1;
  }
  if (action == 44800) {
    if (!answer->IsIphoneKey(kvxReceiverKey(), nkvxReqNo_)) return 0;
    dealRightAnswer(*answer);
    return 1;
  }
  if (action != 41094 && action != 20250 && action != 42004 && action != 44801 && action != 20251) return 0;
  if (!answer->IsIphoneKey(kvxReceiverKey(), 0)) return 0;
  if (action == 41094) {
    dealRightAnswer(*answer);
  } else if (action == 20250) {
    dealUniqueLoginAnswer(*answer);
  } else if (action == 42004) {
    if (answer->GetErrorNo() == 0) kvxClearUserLevl2Right();
  }
  return 1;
}
