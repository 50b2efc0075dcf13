/*
 * Builds the simulated level-2 replies: rights answers chosen by the request's action, and the
 * order queue packed as binary. orderQueueAnswer takes one Quote and feeds it to both record
 * builders, so queue, ten levels and text fields agree on one moment. The builders write into
 * zeroed buffers of fixed size, so whatever they skip reads as zero.
 */
#include "SimLevel2.h"

#include <algorithm>

#include "SimQuoteEncode.h"
#include "SimServer.h"

namespace kvxsim {

namespace {

// Writes v low byte first on any host; the caller must keep at + 4 within d.
void l2Put32(ns::Data& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

Answer l2Ok(ns::Dictionary fields) {
  fields.set("ErrorNo", "1");
  return Answer::reply(std::move(fields));
}

// One side of the queue record at its offset: time, the best item's price, order count and
// the volumes in queue order.
void l2Side(ns::Data& d, size_t base, const Level& best, int32_t hhmmss) {
  l2Put32(d, base, static_cast<uint32_t>(hhmmss));
  // An empty level keeps only its time; price and count stay zero.
  if (best.volume == 0) return;
  const size_t item = base + 13;
  l2Put32(d, item, static_cast<uint32_t>(best.price));
  uint32_t lots = std::max<uint32_t>(1, best.volume / 100);
  // Gives 1 to 47 orders, never more than the lots, and the same count for the same level. For
  // 1200 at price 10000: 12 lots, 3 + (84 + 10000) % 45 = 7 orders, split as 100, 100 and five
  // times 200.
  int n = static_cast<int>(std::min<uint32_t>(lots, 3 + (lots * 7 + static_cast<uint32_t>(best.price)) % 45));
  l2Put32(d, item + 4, static_cast<uint32_t>(n));
  uint32_t left = best.volume;
  for (int k = 0; k < n; ++k) {
    // Whole lots, the last order taking what is left.
    uint32_t v = k + 1 == n ? left : std::max<uint32_t>(100, (left / static_cast<uint32_t>(n - k)) / 100 * 100);
    v = std::min(v, left);
    left -= v;
    l2Put32(d, item + 8 + 4 * static_cast<size_t>(k), v);
  }
}

}  // namespace

bool isLevel2RightsFunction(int action) { return action == 20250 || action == 20251; }

ns::Dictionary level2RightFields(const std::string& mobile) {
  std::string grid = "序号|账号|权限代码|权限名称|状态|开始日期|结束日期|更新日期|类型\r\n";
  if (mobile == kSimLevel2Mobile)
    grid += "1|" + mobile + "|level2|Level-2行情|0|2016-01-01 00:00:00|2016-01-31 12:00:00|2016-01-01 00:00:00|1\r\n";
  // The indexes count the title row's columns from 0, so they must move with it: the account is
  // column 1, and the status in column 4 has no index field.
  return ns::Dictionary{{"grid2", grid},           {"ACCOUNT_INDEX", "1"},    {"CRTARCODE_INDEX", "2"},
                        {"CRTARNAME_INDEX", "3"},  {"CRTARCDATE_INDEX", "5"}, {"CRTAREDATE_INDEX", "6"},
                        {"CRTARUDATE_INDEX", "7"}};
}

Answer level2RightsAnswer(const Request& req) {
  const std::string unique = req.exactField("uniqueid");
  switch (req.action) {
    case 41094: {
      std::string list = req.exactField("accountlist");
      if (unique.empty()) return Answer::error(-1, "no unique id");
      // Without the "2|" prefix the mobile stays empty, which yields the title row alone and still
      // a successful answer.
      std::string mobile = list.rfind("2|", 0) == 0 ? list.substr(2) : "";
      return l2Ok(level2RightFields(mobile));
    }
    case 20250:
      if (unique.empty()) return Answer::error(-1, "no unique id");
      return l2Ok({{"ACCOUNTLIST", ""}});
    case 42004:
      if (unique.empty()) return Answer::error(-1, "no unique id");
      return l2Ok({});
    case 20251:
      if (unique.empty() || req.exactField("accountindex").empty()) return Answer::error(-1, "no message");
      return l2Ok({});
    default:
      return Answer::error(-1, "not a level-2 function");
  }
}

Answer level2KickOut(const std::string& message, const std::string& messageId) {
  ns::Dictionary f;
  if (!message.empty()) f.set("MESSAGE", message);
  if (!messageId.empty()) f.set("MESSAGEID", messageId);
  return l2Ok(std::move(f));
}

ns::Data orderQueueRecord(const Quote& q, int32_t hhmmss) {
  ns::Data d(kSimOrderQueueSize, 0);
  l2Side(d, 0, q.bid[0], hhmmss);
  l2Side(d, 2093, q.ask[0], hhmmss);
  return d;
}

ns::Data priceTenRecord(const Quote& q) {
  ns::Data d(kSimPriceTenSize, 0);
  for (int k = 0; k < 10; ++k) {
    // Asks fill slots 9 down to 0 and bids slots 10 up to 19, eight bytes each, so the best ask
    // (byte 72) and best bid (byte 80) are neighbours.
    l2Put32(d, static_cast<size_t>(9 - k) * 8, static_cast<uint32_t>(q.ask[k].price));
    l2Put32(d, static_cast<size_t>(9 - k) * 8 + 4, q.ask[k].volume);
    l2Put32(d, static_cast<size_t>(10 + k) * 8, static_cast<uint32_t>(q.bid[k].price));
    l2Put32(d, static_cast<size_t>(10 + k) * 8 + 4, q.bid[k].volume);
  }
  return d;
}

Answer orderQueueAnswer(const Market& market, const Request& req, bool right) {
  std::string code = req.field("StockCode");
  const Instrument* i = market.find(code);
  if (!i) return Answer::error(-1, "unknown security " + code);
  Quote q = market.quote(*i);
  ns::Dictionary f{{"StockCode", i->code},
                   {"NewMarketNo", std::to_string(i->kind)},
                   {"BinData", detailHeadText(q)},
                   {"WTAccount", wtAccountText(q)}};
  // Without the right the reply still succeeds and carries the quote's own fields.
  if (!right) {
    f.set("ANSWERNO", "0");
    return Answer::reply(std::move(f));
  }
  // Packs the time as HHMMSS with zero seconds: 10:31 gives 103100.
  int32_t t = q.time.hour * 10000 + q.time.minute * 100;
  f.set("Grid", simBase64(orderQueueRecord(q, t)));
  f.set("Level2Bin", simBase64(priceTenRecord(q)));
  f.set("ANSWERNO", "1");
  return Answer::reply(std::move(f));
}

}  // namespace kvxsim
