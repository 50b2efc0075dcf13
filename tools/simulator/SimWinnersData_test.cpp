/*
 * Tests the simulated dragon-tiger service by handing requests straight to WinnersData::answer and
 * comparing the parsed JSON with what the same object's own methods, such as listed, reasons,
 * history, synergy and active, return. The market's clock is the shared state behind it: setTime
 * decides which trading days have a list, so a test sets the time before it asks for days or rows.
 * Scripted faults and refusals also live in the service object and last until they are replaced,
 * but gtest builds a new fixture for each test, so none reaches the next one. The second fixture
 * links the service to the daily bars and checks that its prices agree with the market's quotes.
 */
#include "SimWinnersData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "foundation/Json.h"

namespace {

// The order of the members matters: they are built from top to bottom, and winners takes sim and
// market, so both must stand above it.
struct SimWinnersFixture : ::testing::Test {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::WinnersData winners{sim, market, false};

  // 16:00 is past the 15:00 close, so the list of 2017-03-22 itself is already out; many tests
  // below name that date literally and depend on this hour.
  void SetUp() override { market.setTime({20170322, 16, 0}); }  // a Wednesday

  // The two inserts at the front leave the query as user, key, then the caller's own pairs. A test
  // of a bad login passes another key; the user is fixed.
  kvxsim::HttpReply call(const std::string& path, std::vector<std::pair<std::string, std::string>> query,
                         const std::string& key = kvxsim::kSimNewsKey) {
    kvxsim::HttpRequest r;
    r.method = "GET";
    r.path = path;
    query.insert(query.begin(), {"key", key});
    query.insert(query.begin(), {"user", kvxsim::kSimNewsUser});
    r.query = std::move(query);
    return winners.answer(r);
  }
  // A body that does not parse becomes a default Value, which is null. The tests of NotJson faults
  // rely on that with isNull().
  static ns::Value json(const kvxsim::HttpReply& reply) {
    auto v = ns::parseJson(reply.body);
    return v ? *v.value : ns::Value();
  }
  // An empty date asks for the latest day that has a list.
  ns::Value list(const std::string& date) { return json(call(kvxsim::kSimWinnersListPath, {{"date", date}})); }
  ns::Value detail(const std::string& date, const std::string& code) {
    return json(call(kvxsim::kSimWinnersDetailPath, {{"date", date}, {"winCode", code}}));
  }
};

TEST_F(SimWinnersFixture, TwentyTradingDaysNewestFirst) {
  auto days = winners.days();
  ASSERT_EQ(days.size(), 20u);
  EXPECT_EQ(days.front(), "2017-03-22");
  EXPECT_EQ(days[2], "2017-03-20");
  EXPECT_EQ(days[3], "2017-03-17");  // the weekend left out
  // ISO dates sort as text in date order, so comparing strings is enough; the strict comparison
  // also rules out a day given twice.
  for (size_t k = 1; k < days.size(); ++k) EXPECT_LT(days[k], days[k - 1]);
  market.setTime({20170325, 10, 0});  // a Saturday: the Friday is the latest
  EXPECT_EQ(winners.days().front(), "2017-03-24");
}

// A day's list is out after its close, and a holiday has none.
TEST_F(SimWinnersFixture, TheNewestListIsOfTheLastClosedTradingDay) {
  struct Case {
    kvxsim::MarketTime at;
    const char* newest;
    // The second day shows what was skipped between two lists: from 2027-01-04 the step back goes
    // over the weekend and New Year's Day to 2026-12-31.
    const char* second;
  } cases[] = {
      {{20261228, 10, 30}, "2026-12-25", "2026-12-24"},  // Monday in the session: Friday's
      {{20261228, 14, 59}, "2026-12-25", "2026-12-24"},
      {{20261228, 15, 0}, "2026-12-28", "2026-12-25"},  // closed: Monday's
      {{20270101, 10, 0}, "2026-12-31", "2026-12-30"},  // New Year's Day: no list
      {{20270104, 16, 0}, "2027-01-04", "2026-12-31"},  // the holiday left out
      {{20260224, 16, 0}, "2026-02-24", "2026-02-13"},  // after the Spring Festival week
  };
  for (const auto& c : cases) {
    // The same expectations run for each case, so the trace names the moment at which one of them
    // failed.
    SCOPED_TRACE(std::to_string(c.at.date) + " " + std::to_string(c.at.minuteOfDay()));
    market.setTime(c.at);
    auto days = winners.days();
    // Days without trading are filled up from further back: the count stays at 20 even across a
    // week of holidays.
    ASSERT_EQ(days.size(), 20u);
    EXPECT_EQ(days[0], c.newest);
    EXPECT_EQ(days[1], c.second);
    // The request with an empty date must agree with days(), as both depend on the same clock.
    EXPECT_EQ(list("")["data"]["date"].stringValue(), c.newest);
  }
  // The clock goes to the session after the holiday, so that 1 January lies inside the span of the
  // 20 days and its list is empty for being a holiday, not for being too new or too old.
  market.setTime({20270104, 16, 0});
  EXPECT_TRUE(list("2027-01-01")["data"]["data"].array().empty());
}

TEST_F(SimWinnersFixture, TheListOfADay) {
  auto reply = list("");
  EXPECT_EQ(reply["ro"]["respCode"].integerValue(), 0);
  EXPECT_EQ(reply["data"]["date"].stringValue(), "2017-03-22");
  const auto& rows = reply["data"]["data"].array();
  ASSERT_GE(rows.size(), 8u);
  EXPECT_EQ(rows.size(), winners.listed("2017-03-22").size());
  std::set<std::string> flags;
  for (const auto& row : rows) {
    // Every field of a row is sent as text, numbers such as upTimes included, so a client has to
    // convert them itself.
    for (const char* key : {"stockName", "winCode", "leader", "zdf", "clear", "upTimes", "topicName", "id", "date", "isT"})
      EXPECT_TRUE(row[key].isText()) << key;
    EXPECT_EQ(row["date"].stringValue(), "2017-03-22");
    const std::string code = row["winCode"].stringValue();
    // The first six characters of a winCode are the instrument's own code and a dot and suffix
    // follow, as in 999999.SH. Building the whole code again from the instrument two lines down
    // catches a wrong suffix.
    const kvxsim::Instrument* i = market.find(code.substr(0, 6));
    ASSERT_NE(i, nullptr) << code;
    EXPECT_EQ(kvxsim::NewsData::windCode(*i), code);
    EXPECT_EQ(row["stockName"].stringValue(), i->name);
    // In the list the change is a percentage with its sign, like "1.23%"; the detail call gives
    // the same change as a bare fraction, 0.0123.
    EXPECT_EQ(row["zdf"].stringValue().back(), '%');
    EXPECT_GE(std::stoi(row["upTimes"].stringValue()), 1);
    flags.insert(row["isT"].stringValue());
  }
  // An earlier day of the 20 has its own list; a day outside them has none.
  EXPECT_EQ(list("2017-03-17")["data"]["data"].array().front()["date"].stringValue(), "2017-03-17");
  // A Saturday, a trading day long before the 20, and text that is no date get the same answer: an
  // empty list rather than an error.
  EXPECT_TRUE(list("2017-03-18")["data"]["data"].array().empty());
  EXPECT_TRUE(list("2016-01-04")["data"]["data"].array().empty());
  EXPECT_TRUE(list("x&y")["data"]["data"].array().empty());
}

TEST_F(SimWinnersFixture, TheSummaryOfTheLatestDay) {
  auto reply = json(call(kvxsim::kSimWinnersNumPath, {}));
  const auto& d = reply["data"];
  EXPECT_EQ(d["date"].stringValue(), "2017-03-22");
  // The count goes by reason and not by stock: each reason adds one when the first seat of its buy
  // list is a T trade, so a stock listed for two reasons can add two.
  int64_t t = 0;
  for (const auto& code : winners.listed("2017-03-22"))
    for (const auto& r : winners.reasons("2017-03-22", code)) t += r.buy.front().isT;
  EXPECT_EQ(d["tNum"].integerValue(), t);
  EXPECT_NE(d["sumBuy"].stringValue().find('.'), std::string::npos);
}

TEST_F(SimWinnersFixture, TheDetailsOfAListedStock) {
  const std::string day = "2017-03-22";
  const std::string code = winners.listed(day).front();
  auto reply = detail(day, code);
  const auto& d = reply["data"];
  EXPECT_EQ(d["bondName"].stringValue(), market.find(code.substr(0, 6))->name);
  const auto& listDate = d["listDate"].array();
  ASSERT_FALSE(listDate.empty());
  // The listing days start with the day asked for and run strictly back from it; upTimes below is
  // their number, sent as text.
  EXPECT_EQ(listDate.front().stringValue(), day);
  for (size_t k = 1; k < listDate.size(); ++k) EXPECT_LT(listDate[k].stringValue(), listDate[k - 1].stringValue());
  EXPECT_EQ(d["upTimes"].stringValue(), std::to_string(listDate.size()));
  for (const char* key : {"zxj", "zdf", "zf", "cjl", "hsl", "syl"}) EXPECT_TRUE(d["stock"][key].isText()) << key;
  const auto& shops = d["shopData"].array();
  // A stock is listed for one or two reasons, and each of them has its own entry with five buying
  // and five selling seats.
  ASSERT_GE(shops.size(), 1u);
  ASSERT_LE(shops.size(), 2u);
  const auto branches = kvxsim::WinnersData::branches();
  for (const auto& shop : shops) {
    EXPECT_FALSE(shop["upReason"].stringValue().empty());
    ASSERT_EQ(shop["buy"].array().size(), 5u);
    ASSERT_EQ(shop["sale"].array().size(), 5u);
    for (const auto& seat : shop["buy"].array()) {
      for (const char* key : {"storeName", "showName", "id", "leader", "fundSize", "optionTimes", "isT", "isXt",
                              "xtBGColor", "buy", "buyRate", "sale", "saleRate"})
        EXPECT_TRUE(seat[key].isText()) << key;
      // On the buy side the bought amount has to be filled in; the other fields are merely
      // required to be text and may be empty.
      EXPECT_FALSE(seat["buy"].stringValue().empty());
    }
    for (const char* key : {"buySumBuy", "buySumBuyRate", "buySumSale", "saleSumSale", "saleSumSaleRate", "saleSumBuy"})
      EXPECT_TRUE(shop[key].isText()) << key;
  }
  // The topics the news service gives the stock.
  for (const auto& t : d["topics"].array()) {
    const kvxsim::NewsTopic* topic = kvxsim::NewsData::topic(t["topicId"].stringValue());
    // Stops the test here on an unknown topic, since the next line reads through the pointer.
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(t["topicName"].stringValue(), topic->name);
  }
}

TEST_F(SimWinnersFixture, TheDayOfAnEmptyDateAndOfADayWithoutAListing) {
  const std::string code = winners.listed("2017-03-22").front();
  auto latest = detail("", code)["data"];
  EXPECT_EQ(latest["shopData"].array().size(), winners.reasons("2017-03-22", code).size());
  // A day of the 20 on which the stock was not listed, if there is one: no lists.
  const auto& listDate = latest["listDate"].array();
  // Looks for the first of the 20 days that is missing from the stock's listing days and checks
  // that one alone. A stock listed on each of them leaves nothing to check.
  for (const auto& day : winners.days()) {
    bool listed = false;
    for (const auto& d : listDate) listed = listed || d.stringValue() == day;
    if (listed) continue;
    auto other = detail(day, code)["data"];
    EXPECT_TRUE(other["shopData"].array().empty()) << day;
    // The day changes the lists but not the stock: its name is still sent when shopData is empty.
    EXPECT_EQ(other["bondName"].stringValue(), latest["bondName"].stringValue());
    break;
  }
  // A code the market does not know gives an empty dictionary as "data", unlike a known stock
  // without a listing, which keeps its name.
  EXPECT_TRUE(detail("2017-03-22", "999999.SH")["data"].dictionary().empty());
}

TEST_F(SimWinnersFixture, FortyBranchesWithEveryKindOfField) {
  const auto& all = kvxsim::WinnersData::branches();
  ASSERT_EQ(all.size(), 40u);
  std::set<std::string> ids, xt, colours;
  size_t blank = 0, leaders = 0;
  for (const auto& b : all) {
    // insert() reports false for an id that is already there. Ids must be unique because the
    // T-trading test below matches buyers and sellers by id.
    EXPECT_TRUE(ids.insert(b.id).second) << b.id;
    // A missing display name comes in two forms, the empty text and the literal text "(null)"; the
    // profile test below treats both as blank.
    blank += b.showName.empty() || b.showName == "(null)";
    leaders += !b.leader.empty();
    xt.insert(b.isXt);
    colours.insert(b.xtBGColor);
  }
  EXPECT_GE(blank, 2u);
  EXPECT_GE(leaders, 5u);
  // The flag is written both as a digit and as a word. Comparing whole sets demands that all four
  // spellings occur and that no fifth one does.
  EXPECT_EQ(xt, (std::set<std::string>{"0", "1", "false", "true"}));
  EXPECT_TRUE(colours.count("#cfda4c"));  // seven characters: the client's own colour
}

TEST_F(SimWinnersFixture, AT_TradingBranchStandsOnBothListsOfItsReason) {
  size_t seen = 0;
  for (const auto& day : winners.days())
    for (const auto& code : winners.listed(day))
      for (const auto& r : winners.reasons(day, code)) {
        // The buyers are collected anew for each reason: a branch that buys under one reason and
        // sells under another is no T trade.
        std::set<std::string> buyers;
        for (const auto& s : r.buy) buyers.insert(s.branch->id);
        for (const auto& s : r.sale) {
          // The check works both ways: a seller marked T must be among the buyers, and a seller
          // who is among them must be marked.
          EXPECT_EQ(s.isT, buyers.count(s.branch->id) == 1) << day << " " << code;
          seen += s.isT;
        }
      }
  // Without a minimum the loops would also pass on data that has no T trade at all.
  EXPECT_GT(seen, 10u);
}

TEST_F(SimWinnersFixture, CredentialsAndScriptedFaults) {
  // This call reports errors in "ro" under "e", 1 for a wrong key and 0 for success; the branch
  // calls further down use a top-level "code" instead.
  EXPECT_EQ(json(call(kvxsim::kSimWinnersListPath, {}, "wrong"))["ro"]["e"].integerValue(), 1);
  winners.script(kvxsim::kSimWinnersDetailPath, kvxsim::NewsFault::NotJson);
  EXPECT_TRUE(json(call(kvxsim::kSimWinnersDetailPath, {})).isNull());
  EXPECT_FALSE(list("")["data"]["data"].array().empty());  // only the scripted path
  winners.script(kvxsim::kSimWinnersDetailPath, kvxsim::NewsFault::Silent);
  // A silent reply is told by its kind, not by its body, so it is not passed through json().
  EXPECT_EQ(call(kvxsim::kSimWinnersDetailPath, {}).kind, kvxsim::HttpReply::Kind::Silent);
  winners.script(kvxsim::kSimWinnersDetailPath, kvxsim::NewsFault::None);
  EXPECT_EQ(json(call(kvxsim::kSimWinnersDetailPath, {}))["ro"]["e"].integerValue(), 0);
}

TEST_F(SimWinnersFixture, TheStatisticsOfADateRange) {
  const auto days = winners.days();
  std::string code;
  ns::Array listDate;
  // Takes the first stock with at least three listing days, so that the range below spans several
  // lists and has something to merge.
  for (const auto& c : winners.listed(days[0])) {
    auto d = detail(days[0], c)["data"]["listDate"].array();
    if (d.size() >= 3) {
      code = c;
      listDate = d;
      break;
    }
  }
  ASSERT_FALSE(code.empty());
  // The listing days run newest first, so the last one is the start of the range and the first one
  // its end. The range therefore covers every day in listDate.
  const std::string start = listDate.back().stringValue(), end = listDate.front().stringValue();
  auto reply = json(call(kvxsim::kSimWinnersAccountPath, {{"winCode", code}, {"startDate", start}, {"endDate", end}}));
  EXPECT_EQ(reply["ro"]["respCode"].integerValue(), 0);
  const auto& d = reply["data"];
  // Blanks and line breaks stand around "至".
  std::string range = d["range"].stringValue();
  EXPECT_NE(range.find('\n'), std::string::npos);
  EXPECT_NE(range.find(' '), std::string::npos);
  // Removing single bytes is harmless to "至": in UTF-8 no byte of a multi-byte character equals a
  // blank or a line break.
  range.erase(std::remove_if(range.begin(), range.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r'; }),
              range.end());
  EXPECT_EQ(range, start + "至" + end);
  EXPECT_EQ(d["listDate"].array().size(), listDate.size());
  // The reasons of the range, each once, some with blanks around.
  const auto reasons = winners.rangeReasons(code, start, end);
  const auto& yd = d["ydData"].array();
  ASSERT_EQ(yd.size(), reasons.size());
  ASSERT_FALSE(yd.empty());
  // The first reason must differ from its plain form, which proves that padding is sent; the loop
  // after it then finds each plain reason inside the sent text, in the same order.
  EXPECT_NE(yd[0].stringValue(), reasons[0]);
  for (size_t k = 0; k < yd.size(); ++k) EXPECT_NE(yd[k].stringValue().find(reasons[k]), std::string::npos);
  const auto& shops = d["listShop"].array();
  ASSERT_GE(shops.size(), 9u);
  ASSERT_LE(shops.size(), 20u);
  std::set<std::string> names, flags;
  for (const auto& shop : shops) {
    for (const char* key : {"name", "showName", "leader", "buy", "sale", "clear", "fundSize", "optionTimes", "isT", "isXt",
                            "xtBGColor"})
      EXPECT_TRUE(shop[key].isText()) << key;
    // A branch seen on several days or for several reasons is merged into one row, so a name may
    // not come twice.
    EXPECT_TRUE(names.insert(shop["name"].stringValue()).second);
    EXPECT_NE(kvxsim::WinnersData::branchNamed(shop["name"].stringValue()), nullptr);
    // The net amount is the bought less the sold amount, compared without tolerance. The amounts
    // must therefore be values that a double subtracts without rounding: 0.3 - 0.1, for example,
    // does not equal 0.2.
    EXPECT_EQ(std::stod(shop["clear"].stringValue()),
              std::stod(shop["buy"].stringValue()) - std::stod(shop["sale"].stringValue()));
    flags.insert(shop["isT"].stringValue());
  }
  // One day alone: that day's reasons; no dates: the stock's latest listing day.
  auto one = json(call(kvxsim::kSimWinnersAccountPath, {{"winCode", code}, {"startDate", end}, {"endDate", end}}))["data"];
  EXPECT_EQ(one["ydData"].array().size(), winners.reasons(end, code).size());
  auto none = json(call(kvxsim::kSimWinnersAccountPath, {{"winCode", code}}))["data"];
  EXPECT_EQ(none["ydData"].array().size(), one["ydData"].array().size());
  EXPECT_EQ(none["listShop"].array().size(), one["listShop"].array().size());
  // A range without listing days has empty lists; an unknown code an empty "data".
  auto empty = json(call(kvxsim::kSimWinnersAccountPath, {{"winCode", code}, {"startDate", "2016-01-04"},
                                                          {"endDate", "2016-01-05"}}))["data"];
  EXPECT_TRUE(empty["ydData"].array().empty());
  EXPECT_TRUE(empty["listShop"].array().empty());
  EXPECT_TRUE(json(call(kvxsim::kSimWinnersAccountPath, {{"winCode", "999999.SH"}}))["data"].dictionary().empty());
}

TEST_F(SimWinnersFixture, TheProfileOfABranch) {
  const auto& all = kvxsim::WinnersData::branches();
  auto reply = json(call(kvxsim::kSimWinnersRecordPath, {{"name", all[0].storeName}}));
  EXPECT_EQ(reply["code"].integerValue(), 0);
  // The code is normally a JSON number; the RespCodeAsText fault sends it as text, which a client
  // has to tell apart.
  EXPECT_TRUE(reply["code"].isNumber());
  const auto& p = reply["data"];
  EXPECT_EQ(p["name"].stringValue(), all[0].storeName);
  EXPECT_EQ(p["showName"].stringValue(), all[0].showName);
  // A crowd of traders, several topics, a battle, and the count of the synergy list.
  const std::string leader = p["leader"].stringValue();
  // Six commas separate seven names, and the branch's own leader from the lists comes first among
  // them.
  EXPECT_EQ(std::count(leader.begin(), leader.end(), ','), 6);
  EXPECT_EQ(leader.substr(0, all[0].leader.size()), all[0].leader);
  const std::string topics = p["hotTopic"].stringValue();
  EXPECT_GE(std::count(topics.begin(), topics.end(), ','), 1);
  EXPECT_FALSE(p["greatBattle"].stringValue().empty());
  // The profile's count and the synergy call must come from the same data, or a client would
  // announce more or fewer partners than it can show.
  EXPECT_EQ(p["xtNum"].integerValue(), static_cast<int64_t>(winners.synergy(all[0].storeName).size()));
  for (const char* key : {"fundSize", "opRate", "normalMethod", "goodAtShape"}) EXPECT_TRUE(p[key].isText()) << key;
  // The lists' blank display names are proper names here.
  for (const auto& b : all) {
    // Skips the branches that have a display name; for the blank ones the profile has to send the
    // store name instead.
    if (!b.showName.empty() && b.showName != "(null)") continue;
    // The last branch is exempt from this rule; it is recognised by its address in the list, not
    // by its name.
    if (&b == &all.back()) continue;
    EXPECT_EQ(json(call(kvxsim::kSimWinnersRecordPath, {{"name", b.storeName}}))["data"]["showName"].stringValue(),
              b.storeName);
  }
  // Empty parts of the profile occur; the institutions' seat has nothing but its name.
  size_t noTopic = 0, noBattle = 0;
  for (const auto& b : all) {
    const auto profile = kvxsim::WinnersData::profileOf(b);
    noTopic += profile.hotTopic.empty();
    noBattle += profile.greatBattle.empty();
  }
  EXPECT_GE(noTopic, 2u);
  EXPECT_GE(noBattle, 5u);
  auto institution = json(call(kvxsim::kSimWinnersRecordPath, {{"name", "机构专用"}}))["data"].dictionary();
  EXPECT_EQ(institution.size(), 1u);
  EXPECT_EQ(institution.get("name").stringValue(), "机构专用");
}

TEST_F(SimWinnersFixture, TheHistoryOfABranchInPagesOf15) {
  const std::string name = kvxsim::WinnersData::branches()[1].storeName;
  const auto month = winners.history(name, 20);
  // More than 30 rows make at least three pages of 15: 31 rows would give 15, 15 and 1.
  ASSERT_GT(month.size(), 30u);
  // Equal dates are allowed, as a branch can have several rows on one day.
  for (size_t k = 1; k < month.size(); ++k) EXPECT_GE(month[k - 1].date, month[k].date);
  auto page = [&](int64_t no, int type) {
    return json(call(kvxsim::kSimWinnersHistoryPath, {{"pageNo", std::to_string(no)}, {"pageSize", "15"},
                                                      {"dateType", std::to_string(type)}, {"name", name}}));
  };
  auto first = page(1, 1);
  EXPECT_EQ(first["code"].integerValue(), 0);
  const auto& d = first["data"];
  EXPECT_EQ(d["optTimes"].integerValue(), static_cast<int64_t>(month.size()));
  double buy = 0;
  // The sales are left out of the sum. The total is sent divided by 10,000 with two decimals, so
  // 12345.6 reads "1.23".
  for (const auto& o : month) buy += o.buy ? o.amount : 0;
  char sum[32];
  std::snprintf(sum, sizeof sum, "%.2f", buy / 10000);
  EXPECT_EQ(d["sumBuy"].stringValue(), sum);
  // The pages one after the other are the whole period.
  std::vector<std::string> seen;
  // Reads pages until one comes back empty, which is how the service answers a page number past
  // the end.
  for (int64_t no = 1;; ++no) {
    // A copy, because the reply it is taken from is a temporary that ends with this statement.
    const auto list = page(no, 1)["data"]["list"].array();
    if (list.empty()) break;
    // Each page is full except perhaps the last. With 31 rows the third page has min(15, 31 - 30)
    // = 1; seen still counts just the earlier pages here, since this page's rows are added
    // afterwards.
    EXPECT_EQ(list.size(), std::min<size_t>(15, month.size() - seen.size()));
    for (const auto& row : list) {
      for (const char* key : {"date", "name", "winCode", "zdf", "buyOrSale", "money"}) EXPECT_TRUE(row[key].isText()) << key;
      EXPECT_TRUE(row["buyOrSale"].stringValue() == "买入" || row["buyOrSale"].stringValue() == "卖出");
      seen.push_back(row["date"].stringValue() + row["winCode"].stringValue());
    }
  }
  ASSERT_EQ(seen.size(), month.size());
  // Comparing position by position shows that paging neither drops, repeats nor reorders a row.
  for (size_t k = 0; k < month.size(); ++k) EXPECT_EQ(seen[k], month[k].date + month[k].winCode);
  // The four periods: one day, 20, 60 and 120 trading days.
  EXPECT_EQ(page(1, 0)["data"]["optTimes"].integerValue(), static_cast<int64_t>(winners.history(name, 1).size()));
  EXPECT_EQ(page(1, 2)["data"]["optTimes"].integerValue(), static_cast<int64_t>(winners.history(name, 60).size()));
  EXPECT_EQ(page(1, 3)["data"]["optTimes"].integerValue(), static_cast<int64_t>(winners.history(name, 120).size()));
  // A strict comparison: 120 days must reach rows that 60 days do not, so a period cut short at 60
  // would fail here.
  EXPECT_GT(winners.history(name, 120).size(), winners.history(name, 60).size());
  // A branch without a row on the latest day exists (the profile screen falls back to a month).
  size_t idle = 0;
  for (const auto& b : kvxsim::WinnersData::branches()) idle += winners.history(b.storeName, 1).empty();
  EXPECT_GE(idle, 1u);
}

TEST_F(SimWinnersFixture, TheSynergyBranches) {
  size_t withMates = 0;
  for (const auto& b : kvxsim::WinnersData::branches()) {
    const auto mates = winners.synergy(b.storeName);
    withMates += !mates.empty();
    for (size_t k = 0; k < mates.size(); ++k) {
      // The constant is a bound to be exceeded, not reached: a branch with exactly that many
      // common times is no partner.
      EXPECT_GT(mates[k].times, kvxsim::kSimWinnersSynergyTimes);
      EXPECT_NE(mates[k].branch, &b);
      EXPECT_FALSE(mates[k].winCodes.empty());
      // The first entry has no predecessor, and k - 1 would wrap around for an unsigned zero.
      if (k) {
        EXPECT_GE(mates[k - 1].times, mates[k].times);
      }
    }
  }
  EXPECT_GE(withMates, 30u);
  const std::string name = kvxsim::WinnersData::branches()[1].storeName;
  auto reply = json(call(kvxsim::kSimWinnersXtPath, {{"name", name}}));
  EXPECT_EQ(reply["code"].integerValue(), 0);
  const auto& list = reply["data"]["list"].array();
  const auto mates = winners.synergy(name);
  ASSERT_EQ(list.size(), mates.size());
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0]["name"].stringValue(), mates[0].branch->storeName);
  // Sent as text here, while the profile's xtNum is a number.
  EXPECT_EQ(list[0]["times"].stringValue(), std::to_string(mates[0].times));
  ASSERT_EQ(list[0]["stock"].array().size(), mates[0].winCodes.size());
  const ns::Value stock = list[0]["stock"].array().front();
  EXPECT_EQ(stock["winCode"].stringValue(), mates[0].winCodes[0]);
  EXPECT_EQ(stock["name"].stringValue(), market.find(mates[0].winCodes[0].substr(0, 6))->name);
}

TEST_F(SimWinnersFixture, TheBranchCallsEnvelopeAndTheirScriptedFaults) {
  const std::string name = kvxsim::WinnersData::branches()[2].storeName;
  for (const char* path : {kvxsim::kSimWinnersRecordPath, kvxsim::kSimWinnersHistoryPath, kvxsim::kSimWinnersXtPath}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(json(call(path, {{"name", name}}))["code"].integerValue(), 0);
    // A wrong key and an unknown branch name both answer with code 1; the key error is also
    // checked for its message.
    auto wrongKey = json(call(path, {{"name", name}}, "wrong"));
    EXPECT_EQ(wrongKey["code"].integerValue(), 1);
    EXPECT_EQ(wrongKey["m"].stringValue(), "key无效");
    EXPECT_EQ(json(call(path, {{"name", "没有这个营业部"}}))["code"].integerValue(), 1);
    // A refusal carries its own message and null "data", and holds until refuse() is called with
    // an empty message.
    winners.refuse(path, "服务维护中");
    auto refused = json(call(path, {{"name", name}}));
    EXPECT_EQ(refused["code"].integerValue(), 1);
    EXPECT_EQ(refused["m"].stringValue(), "服务维护中");
    EXPECT_TRUE(refused["data"].isNull());
    winners.refuse(path, "");
    // With this fault the content stays whole and just the type of the code changes, from the
    // number 0 to the text "0".
    winners.script(path, kvxsim::NewsFault::RespCodeAsText);
    auto text = json(call(path, {{"name", name}}));
    EXPECT_TRUE(text["code"].isText());
    EXPECT_EQ(text["code"].stringValue(), "0");
    EXPECT_TRUE(text["data"].isDictionary());
    winners.script(path, kvxsim::NewsFault::NotJson);
    EXPECT_TRUE(json(call(path, {{"name", name}})).isNull());
    winners.script(path, kvxsim::NewsFault::Silent);
    EXPECT_EQ(call(path, {{"name", name}}).kind, kvxsim::HttpReply::Kind::Silent);
    winners.script(path, kvxsim::NewsFault::None);
  }
  // A refusal stays on its path.
  winners.refuse(kvxsim::kSimWinnersXtPath, "x");
  EXPECT_EQ(json(call(kvxsim::kSimWinnersRecordPath, {{"name", name}}))["code"].integerValue(), 0);
}

TEST_F(SimWinnersFixture, TheActiveBranchesInPagesOf20WithALastPageOf7) {
  for (int days : {1, 5, 10, 30}) {
    const std::string d = std::to_string(days);
    auto page = [&](const char* no) {
      return json(call(kvxsim::kSimWinnersActivePath, {{"days", d}, {"pageNo", no}, {"pageSize", "20"}}));
    };
    auto p1 = page("1"), p2 = page("2"), p3 = page("3");
    EXPECT_EQ(p1["ro"]["respCode"].integerValue(), 0);
    ASSERT_EQ(p1["data"]["list"].array().size(), 20u) << days;
    ASSERT_EQ(p2["data"]["list"].array().size(), 7u) << days;
    EXPECT_TRUE(p3["data"]["list"].array().empty());
    // The two pages hold 20 + 7 = 27 rows, the whole ranking, so page 3 is already empty.
    const auto rows = winners.active(days);
    ASSERT_EQ(rows.size(), kvxsim::kSimWinnersActiveRows);
    const auto& first = p1["data"]["list"].array();
    EXPECT_EQ(first[0]["name"].stringValue(), rows[0].branch->storeName);
    // Every row's buying and count are the branch's own.
    for (size_t k = 0; k < first.size(); ++k) {
      EXPECT_EQ(first[k]["times"].stringValue(), std::to_string(rows[k].times)) << days << " " << k;
      EXPECT_GT(rows[k].times, 0) << days << " " << k;
    }
    // The ranking goes by the bought amount, not by the count, and ties are allowed.
    for (size_t k = 1; k < rows.size(); ++k) EXPECT_GE(rows[k - 1].buy, rows[k].buy);
    // A service that lost one count: that row's alone.
    winners.leaveOutActiveCount(3);
    const auto lost = page("1")["data"]["list"].array();
    EXPECT_EQ(lost[3]["times"].stringValue(), "");
    EXPECT_EQ(lost[3]["buy"].stringValue(), first[3]["buy"].stringValue());
    EXPECT_EQ(lost[4]["times"].stringValue(), std::to_string(rows[4].times));
    // Lifts the setting before the next period is read, since it would otherwise blank that
    // period's fourth row too.
    winners.leaveOutActiveCount(std::nullopt);
  }
  // The periods rank differently.
  EXPECT_NE(winners.active(1)[0].buy, winners.active(30)[0].buy);
}

TEST_F(SimWinnersFixture, TheTTradingBranchesDayByDayBackInTime) {
  const auto days = winners.days();
  // The date sent is the one the client already has: the answer is for the trading day before it,
  // and an empty date starts at the latest.
  auto sales = [&](const std::string& date) { return json(call(kvxsim::kSimWinnersSalesPath, {{"date", date}})); };
  auto latest = sales("");
  EXPECT_EQ(latest["data"]["date"].stringValue(), days[0]);
  const auto& branches = latest["data"]["list"].array();
  ASSERT_FALSE(branches.empty());
  EXPECT_FALSE(branches[0]["storeName"].stringValue().empty());
  ASSERT_FALSE(branches[0]["list"].array().empty());
  EXPECT_FALSE(branches[0]["list"].array()[0]["winCode"].stringValue().empty());
  // The last branch's first row has no change figure, so a client meets an empty text where a
  // number usually stands.
  EXPECT_EQ(branches.back()["list"].array()[0]["zdf"].stringValue(), "");
  EXPECT_EQ(sales(days[0])["data"]["date"].stringValue(), days[1]);
  // Asking with Friday 2017-03-17 gives the Thursday, the next older entry in days().
  EXPECT_EQ(sales(days[3])["data"]["date"].stringValue(), days[4]);
  // Before the first day: nothing more.
  auto none = sales(days.back());
  // A null date with an empty list is the signal that the walk back has reached its end.
  EXPECT_TRUE(none["data"]["date"].isNull());
  EXPECT_TRUE(none["data"]["list"].array().empty());
  winners.scriptSales(kvxsim::WinnersSalesScript::NoDate);
  EXPECT_TRUE(sales("")["data"]["date"].isNull());
  // With this script the answer repeats the date it was asked with, so a client stepping back by
  // date would get no further.
  winners.scriptSales(kvxsim::WinnersSalesScript::SameDate);
  EXPECT_EQ(sales(days[0])["data"]["date"].stringValue(), days[0]);
}

TEST_F(SimWinnersFixture, ABranchWithoutRowsOnTheLatestDay) {
  const std::string quiet = winners.quietBranch();
  ASSERT_FALSE(quiet.empty());
  // The chosen branch is idle on the latest day but not over 20 days, the case in which a one-day
  // view is empty and a longer one is not.
  EXPECT_TRUE(winners.history(quiet, 1).empty());
  EXPECT_FALSE(winners.history(quiet, 20).empty());
}

}  // namespace

namespace {

// The dragon-tiger service priced by the demo market and its daily bars.
struct SimWinnersMarketPrices : ::testing::Test {
  // The constructor's body runs after all members are built, so kline and winners exist here
  // although they are declared below. kline stands above winners and is therefore destroyed after
  // it, which keeps this pointer valid for as long as winners lives.
  SimWinnersMarketPrices() { winners.priceFrom(&kline); }
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::KLine kline{sim, market, false};
  kvxsim::WinnersData winners{sim, market, false};
};

// While the first session after a holiday trades, the branch figures are those of the last
// list that is out, the same before the open and at 09:35: no day still trading
// counts, so no row reads 0.00 亿 with a count beside it.
TEST_F(SimWinnersMarketPrices, TheBranchFiguresCountTheDaysWhoseListsAreOut) {
  market.setTime({20270104, 8, 0});
  ASSERT_EQ(winners.days().front(), "2026-12-31");
  const auto before = winners.active(1);
  ASSERT_FALSE(before.empty());
  // 0.005 is about where two decimals begin to read 0.01: a bought amount of 50 divided by 10,000
  // is 0.005.
  EXPECT_GE(before[0].buy / 10000, 0.005);  // the most buying reads 0.01 亿 or more
  // Five minutes into the session the clock is on a new trading day, but that day has no list yet,
  // so ranking, amounts and counts must not move.
  market.setTime({20270104, 9, 35});
  const auto now = winners.active(1);
  ASSERT_EQ(now.size(), before.size());
  for (size_t k = 0; k < now.size(); ++k) {
    EXPECT_EQ(now[k].branch, before[k].branch) << k;
    EXPECT_DOUBLE_EQ(now[k].buy, before[k].buy) << k;
    EXPECT_EQ(now[k].times, before[k].times) << k;
  }
  // A branch's latest day is the list's.
  const auto history = winners.history(now[0].branch->storeName, 1);
  // An empty history would let the loop below pass without checking anything.
  ASSERT_FALSE(history.empty());
  for (const auto& op : history) EXPECT_EQ(op.date, "2026-12-31");
}

// With the market's prices the list, the stock's detail and the quote agree: on the latest
// day (a weekday and the Saturday after) the quote's last, change, volume and turnover rate,
// before it the daily bar's.
TEST_F(SimWinnersMarketPrices, TheListTheDetailAndTheQuoteAgree) {
  auto call = [&](const std::string& path, std::vector<std::pair<std::string, std::string>> query) {
    kvxsim::HttpRequest r;
    r.method = "GET";
    r.path = path;
    query.insert(query.begin(), {"key", kvxsim::kSimNewsKey});
    query.insert(query.begin(), {"user", kvxsim::kSimNewsUser});
    r.query = std::move(query);
    auto v = ns::parseJson(winners.answer(r).body);
    return v ? *v.value : ns::Value();
  };
  // The number of decimals is passed as an argument to the format: fixed(0.01234, 4) gives
  // "0.0123".
  auto fixed = [](double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return std::string(buf);
  };
  // After a close (a day's list is out then) and on a Saturday.
  for (kvxsim::MarketTime t : {kvxsim::MarketTime{20170322, 15, 30}, kvxsim::MarketTime{20170325, 10, 0}}) {
    market.setTime(t);
    const auto days = winners.days();
    // One day of each kind: the latest is checked against the quote, the fourth against its daily
    // bar. From the Saturday these are 2017-03-24 and 2017-03-21.
    for (const std::string& day : {days.front(), days.at(3)}) {
      const auto codes = winners.listed(day);
      ASSERT_FALSE(codes.empty()) << day;
      auto rows = call(kvxsim::kSimWinnersListPath, {{"date", day}})["data"]["data"].array();
      ASSERT_EQ(rows.size(), codes.size());
      for (const auto& row : rows) {
        const std::string code = row["winCode"].stringValue();
        const kvxsim::Instrument* i = market.find(code.substr(0, code.find('.')));
        ASSERT_TRUE(i) << code;
        // Cuts the hyphens out of the date, "2017-03-22" becoming 20170322, the form in which the
        // bars hold their dates.
        const int32_t date = std::stoi(day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2));
        double close = 0, change = 0, volume = 0;
        if (day == days.front()) {
          const kvxsim::Quote q = market.quote(*i);
          // Without a last price the previous close stands in and the change is zero. Prices are
          // scaled by the instrument's divisor, and the cast keeps the fraction: with a divisor of
          // 100, 1234 becomes 12.34.
          close = (q.last > 0 ? q.last : q.prevClose) / double(i->divisor);
          change = (q.last > 0 ? q.last - q.prevClose : 0) / double(q.prevClose);
          volume = q.volume;
        } else {
          auto bars = kline.bars(*i, 0, 0, 0);
          auto at = std::find_if(bars.begin(), bars.end(), [&](const kvxsim::KBar& b) { return b.date == date; });
          // The bar may not be the first one either, because the change is measured from the close
          // of the bar before it.
          ASSERT_TRUE(at != bars.end() && at != bars.begin()) << day;
          close = at->close / double(i->divisor);
          change = double(at->close - (at - 1)->close) / (at - 1)->close;
          volume = static_cast<double>(at->volume);
        }
        // The same fraction is written in two ways: 0.0123 is "1.23%" in the list and "0.0123" in
        // the detail.
        EXPECT_EQ(row["zdf"].stringValue(), fixed(change * 100, 2) + "%") << code << " " << day;
        auto stock = call(kvxsim::kSimWinnersDetailPath, {{"date", day}, {"winCode", code}})["data"]["stock"];
        EXPECT_EQ(stock["zxj"].stringValue(), fixed(close, i->decimals)) << code << " " << day;
        EXPECT_EQ(stock["zdf"].stringValue(), fixed(change, 4)) << code << " " << day;
        // The day's volume (10,000 hands) and turnover rate are the quote's, or the day bar's.
        EXPECT_EQ(stock["cjl"].stringValue(), fixed(volume / 100 / 10000, 2) + "万") << code << " " << day;
        // floatShares counts in units of 10,000 shares. With 50,000 of them, a volume of 5,000,000
        // is 5000000 / 500000000 = "0.0100", again a fraction and not a percentage.
        EXPECT_EQ(stock["hsl"].stringValue(), fixed(volume / (i->floatShares * 10000.0), 4)) << code << " " << day;
      }
    }
  }
}

}  // namespace
