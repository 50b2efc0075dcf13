#include "SimStartup.h"

#include "SimLevel2.h"
#include "SimMarketMenu.h"
#include "SimServer.h"

namespace kvxsim {

bool isStartupFunction(int action) {
  return action == 20190 || action == 48137 || action == 44802 || action == 41094 || action == 42020 || action == 42004;
}

Answer startupAnswer(const Request& req) {
  switch (req.action) {
    case 20190:
      return marketMenuAnswer(req);
    case 48137:
      return analyticsSwitchAnswer(req);
    case 44802:
      return Answer::reply({{"uniqueid", kSimUniqueId}});
    case 41094:
      // The level-2 rights query names the account; the start-up's query does not.
      if (!req.exactField("accountlist").empty()) return level2RightsAnswer(req);
      return Answer::reply({});
    case 42004:
      return level2RightsAnswer(req);
    case 42020:
      if (req.exactField("uniqueid").empty()) return Answer::error(-1, "no unique id");
      return Answer::reply({});
    default:
      return Answer::error(-1, "not a start-up function");
  }
}

}  // namespace kvxsim
