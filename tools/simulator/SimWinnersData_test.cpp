#include "SimWinnersData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/Json.h"

namespace {

struct SimWinnersFixture : ::testing::Test {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::WinnersData winners{sim, market, false};

  void SetUp() override { market.setTime({20170322, 16, 0}); }  // a Wednesday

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
  static ns::Value json(const kvxsim::HttpReply& reply) {
    auto v = ns::parseJson(reply.body);
    return v ? *v.value : ns::Value();
  }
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
  for (size_t k = 1; k < days.size(); ++k) EXPECT_LT(days[k], days[k - 1]);
  market.setTime({20170325, 10, 0});  // a Saturday: the Friday is the latest
  EXPECT_EQ(winners.days().front(), "2017-03-24");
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
    for (const char* key : {"stockName", "winCode", "leader", "zdf", "clear", "upTimes", "topicName", "id", "date", "isT"})
      EXPECT_TRUE(row[key].isText()) << key;
    EXPECT_EQ(row["date"].stringValue(), "2017-03-22");
    const std::string code = row["winCode"].stringValue();
    const kvxsim::Instrument* i = market.find(code.substr(0, 6));
    ASSERT_NE(i, nullptr) << code;
    EXPECT_EQ(kvxsim::NewsData::windCode(*i), code);
    EXPECT_EQ(row["stockName"].stringValue(), i->name);
    EXPECT_EQ(row["zdf"].stringValue().back(), '%');
    EXPECT_GE(std::stoi(row["upTimes"].stringValue()), 1);
    flags.insert(row["isT"].stringValue());
  }
  // An earlier day of the 20 has its own list; a day outside them has none.
  EXPECT_EQ(list("2017-03-17")["data"]["data"].array().front()["date"].stringValue(), "2017-03-17");
  EXPECT_TRUE(list("2017-03-18")["data"]["data"].array().empty());
  EXPECT_TRUE(list("2016-01-04")["data"]["data"].array().empty());
  EXPECT_TRUE(list("x&y")["data"]["data"].array().empty());
}

TEST_F(SimWinnersFixture, TheSummaryOfTheLatestDay) {
  auto reply = json(call(kvxsim::kSimWinnersNumPath, {}));
  const auto& d = reply["data"];
  EXPECT_EQ(d["date"].stringValue(), "2017-03-22");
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
  EXPECT_EQ(listDate.front().stringValue(), day);
  for (size_t k = 1; k < listDate.size(); ++k) EXPECT_LT(listDate[k].stringValue(), listDate[k - 1].stringValue());
  EXPECT_EQ(d["upTimes"].stringValue(), std::to_string(listDate.size()));
  for (const char* key : {"zxj", "zdf", "zf", "cjl", "hsl", "syl"}) EXPECT_TRUE(d["stock"][key].isText()) << key;
  const auto& shops = d["shopData"].array();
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
      EXPECT_FALSE(seat["buy"].stringValue().empty());
    }
    for (const char* key : {"buySumBuy", "buySumBuyRate", "buySumSale", "saleSumSale", "saleSumSaleRate", "saleSumBuy"})
      EXPECT_TRUE(shop[key].isText()) << key;
  }
  // The topics the news service gives the stock.
  for (const auto& t : d["topics"].array()) {
    const kvxsim::NewsTopic* topic = kvxsim::NewsData::topic(t["topicId"].stringValue());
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
  for (const auto& day : winners.days()) {
    bool listed = false;
    for (const auto& d : listDate) listed = listed || d.stringValue() == day;
    if (listed) continue;
    auto other = detail(day, code)["data"];
    EXPECT_TRUE(other["shopData"].array().empty()) << day;
    EXPECT_EQ(other["bondName"].stringValue(), latest["bondName"].stringValue());
    break;
  }
  EXPECT_TRUE(detail("2017-03-22", "999999.SH")["data"].dictionary().empty());
}

TEST_F(SimWinnersFixture, FortyBranchesWithEveryKindOfField) {
  const auto& all = kvxsim::WinnersData::branches();
  ASSERT_EQ(all.size(), 40u);
  std::set<std::string> ids, xt, colours;
  size_t blank = 0, leaders = 0;
  for (const auto& b : all) {
    EXPECT_TRUE(ids.insert(b.id).second) << b.id;
    blank += b.showName.empty() || b.showName == "(null)";
    leaders += !b.leader.empty();
    xt.insert(b.isXt);
    colours.insert(b.xtBGColor);
  }
  EXPECT_GE(blank, 2u);
  EXPECT_GE(leaders, 5u);
  EXPECT_EQ(xt, (std::set<std::string>{"0", "1", "false", "true"}));
  EXPECT_TRUE(colours.count("#cfda4c"));  // seven characters: the client's own colour
}

TEST_F(SimWinnersFixture, AT_TradingBranchStandsOnBothListsOfItsReason) {
  size_t seen = 0;
  for (const auto& day : winners.days())
    for (const auto& code : winners.listed(day))
      for (const auto& r : winners.reasons(day, code)) {
        std::set<std::string> buyers;
        for (const auto& s : r.buy) buyers.insert(s.branch->id);
        for (const auto& s : r.sale) {
          EXPECT_EQ(s.isT, buyers.count(s.branch->id) == 1) << day << " " << code;
          seen += s.isT;
        }
      }
  EXPECT_GT(seen, 10u);
}

TEST_F(SimWinnersFixture, CredentialsAndScriptedFaults) {
  EXPECT_EQ(json(call(kvxsim::kSimWinnersListPath, {}, "wrong"))["ro"]["e"].integerValue(), 1);
  winners.script(kvxsim::kSimWinnersDetailPath, kvxsim::NewsFault::NotJson);
  EXPECT_TRUE(json(call(kvxsim::kSimWinnersDetailPath, {})).isNull());
  EXPECT_FALSE(list("")["data"]["data"].array().empty());  // only the scripted path
  winners.script(kvxsim::kSimWinnersDetailPath, kvxsim::NewsFault::Silent);
  EXPECT_EQ(call(kvxsim::kSimWinnersDetailPath, {}).kind, kvxsim::HttpReply::Kind::Silent);
  winners.script(kvxsim::kSimWinnersDetailPath, kvxsim::NewsFault::None);
  EXPECT_EQ(json(call(kvxsim::kSimWinnersDetailPath, {}))["ro"]["e"].integerValue(), 0);
}

}  // namespace
