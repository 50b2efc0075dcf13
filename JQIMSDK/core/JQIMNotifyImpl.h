#pragma once
// The notification module: the screens' way to the login user's notification table. Each
// operation goes to the storage facade unchanged; with no store (storage off, nobody logged
// in) queries give nothing and changes are dropped. A count of -1 means no limit; lists run
// newest first. No state, no lock: every call runs on the caller's thread.
//
//   auto notes = JQIMManager::shareInstance()->notifyImpl()->queryPendingNotify();
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JQIMModule.h"
#include "JQIMNotifyDB.h"

class JQIMNotifyImpl : public JQIMXmppMoudle {
 public:
  std::string className() const override { return "JQIMNotifyImpl"; }

  JQIMNotifyList queryNotify();
  JQIMNotifyList queryNotify(int64_t count);
  JQIMNotifyList queryNotifyBy(const std::optional<std::string>& key);
  JQIMNotifyList queryPendingNotify();
  JQIMNotifyList queryNotifyByType(int64_t type, int64_t state);
  JQIMNotifyList queryNotifyNotType_state(int64_t type, int64_t state);
  JQIMNotifyList queryNotifyNotType(int64_t type, int64_t state, int64_t count);
  JQIMNotifyList queryNotifyNotType(int64_t type, int64_t count);
  JQIMNotifyList queryNotifyNotInTypes(const std::vector<int64_t>& types, int64_t count);
  JQIMNotifyList queryNotifyNotInTypes(const std::vector<int64_t>& types, int64_t state, int64_t count);
  void insertNotifys(const JQIMNotifyList& list);
  // State, type and details.
  void updateNotify(const JQIMNotifyRef& notify);
  // State and type only; the stored details stay.
  void updateNotifys(const JQIMNotifyList& list);
  void removeNotify(const JQIMNotifyRef& notify);
  void removeNotifys(const JQIMNotifyList& list);
  void clearNotify();
};
