/*
 * Passes hand-made requests straight to BrokerageData::answer() and checks the parsed replies, so
 * no server is started and no route installed. GoogleTest builds a new fixture for each test, so
 * changed banners, picks or scripts do not reach the next one. The market's clock is set to a
 * fixed time, which makes the news times exact. The banner checks read the real PNG files of the
 * source tree, which must be present.
 */
#include "SimBrokerageData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "SimNewsData.h"
#include "foundation/Json.h"
#include "kvx_testing.h"

namespace {

// The members' order matters: data refers to sim and market, so it is built after them and
// destroyed before them.
struct SimBrokerageFixture : ::testing::Test {
  kvxsim::Server sim;
  kvxsim::Market market;
  // The false leaves the routes alone; the tests reach the handlers through call().
  kvxsim::BrokerageData data{sim, market, false};

  static std::string bannerFolder() {
    return (kvx::testing::sourceDir() / "resources" / "kvx.bundle" / "site" / "banner").string();
  }
  void SetUp() override {
    // Runs after data was built, so the radar items keep the times of the market's initial clock.
    // News times follow this one, as they are worked out for each request.
    market.setTime({20170322, 10, 31});
    data.setPictureFolder(bannerFolder());
  }

  // Enters at answer(), so scripted replies and the path dispatch are covered; header names and
  // query values arrive exactly as given here.
  kvxsim::HttpReply call(const std::string& path, std::vector<std::pair<std::string, std::string>> query = {},
                         std::map<std::string, std::string> headers = {}) {
    kvxsim::HttpRequest r;
    r.method = "GET";
    r.path = path;
    r.query = std::move(query);
    r.headers = std::move(headers);
    return data.answer(r);
  }
  // A body that is no JSON becomes a default ns::Value, so a test notices it through the fields it
  // then checks.
  static ns::Value json(const kvxsim::HttpReply& reply) {
    auto v = ns::parseJson(reply.body);
    return v ? *v.value : ns::Value();
  }
  static std::map<std::string, std::string> credentials() {
    return {{"appid", kvxsim::kSimBannerAppId}, {"apptoken", kvxsim::kSimBannerAppToken}};
  }
};

// Goes from the refused headers to the rows, then follows each row's "imageUrl" to its picture,
// the way a client would.
TEST_F(SimBrokerageFixture, BannersNeedTheAppIdAndTokenAndNameTheirPictures) {
  struct Case {
    std::map<std::string, std::string> headers;
    int64_t code;
  } cases[] = {
      {{}, 401},
      {{{"appid", kvxsim::kSimBannerAppId}}, 401},
      {{{"appid", kvxsim::kSimBannerAppId}, {"apptoken", "$2a$06$wrong"}}, 401},
      {credentials(), 200},
  };
  for (const auto& c : cases) {
    ns::Value reply = json(call(kvxsim::kSimBannerPath, {}, c.headers));
    // The refusal is read from the body's "code", not from the reply's HTTP status.
    EXPECT_EQ(reply["code"].integerValue(), c.code);
  }
  ns::Value reply = json(call(kvxsim::kSimBannerPath, {}, credentials()));
  ASSERT_EQ(reply["data"].array().size(), 3u);
  std::set<std::string> pictures;
  for (const auto& row : reply["data"].array()) {
    EXPECT_EQ(row["index"].stringValue().find_first_not_of("0123456789"), std::string::npos);
    auto png = call(std::string(kvxsim::kSimBannerPicturePath) + row["imageUrl"].stringValue());
    EXPECT_EQ(png.status, 200);
    EXPECT_EQ(png.contentType, "image/png");
    // Stops the test on a short body before the slices below are taken: bytes 0 to 7 are the PNG
    // signature, and width and height fill bytes 16 to 23.
    ASSERT_GE(png.body.size(), 24u);
    EXPECT_EQ(png.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    // 750 x 320: the home's 375 x 160 banner at x2, shown unstretched.
    EXPECT_EQ(png.body.substr(16, 8), std::string("\0\0\x02\xee\0\0\x01\x40", 8)) << row["title"].stringValue();
    pictures.insert(png.body);
  }
  // The set holds whole file contents, so two names with the same picture would leave fewer than
  // three.
  EXPECT_EQ(pictures.size(), 3u);  // each banner its own picture
  // Only a plain name of the folder is read: what else the path says is no file of it.
  for (const char* name : {"nope", "../banner/banner1", "banner1.png", "%2e%2e", "", "banner1/"})
    EXPECT_EQ(call(std::string(kvxsim::kSimBannerPicturePath) + name).status, 404) << name;
  // With the folder unset even a name that was served above gives 404; the folder is then set back
  // for the rest of the test.
  data.setPictureFolder("");
  EXPECT_EQ(call(std::string(kvxsim::kSimBannerPicturePath) + "banner1").status, 404);
  data.setPictureFolder(bannerFolder());

  // The credentials are still sent, so the empty list comes from the banners and not from a
  // refusal.
  data.setBanners({});
  EXPECT_TRUE(json(call(kvxsim::kSimBannerPath, {}, credentials()))["data"].array().empty());
}

// The app id is the last part of the path here, not a header, and the token returned is the one
// the banner request has to carry.
TEST_F(SimBrokerageFixture, TokenOfTheDemoAppId) {
  ns::Value ok = json(call(std::string(kvxsim::kSimTokenPath) + kvxsim::kSimBannerAppId));
  EXPECT_EQ(ok["code"].integerValue(), 200);
  EXPECT_EQ(ok["token"].stringValue(), kvxsim::kSimBannerAppToken);
  EXPECT_EQ(json(call(std::string(kvxsim::kSimTokenPath) + "OTHER"))["code"].integerValue(), 401);
}

// Covers both known function numbers and one unknown number.
TEST_F(SimBrokerageFixture, ServletFunctions) {
  ns::Value audio = json(call(kvxsim::kSimServletPath, {{"funcNo", "8880001"}, {"catalog_id", "105"}, {"op_source", "1"},
                                                        {"page", "1"}, {"page_size", "1"}}));
  EXPECT_EQ(audio["error_no"].stringValue(), "0");
  // Three rows exist, so a single one shows that "page_size" is applied.
  ASSERT_EQ(audio["results"].array().size(), 1u);
  for (const char* key : {"id", "info_id", "title"}) EXPECT_FALSE(audio["results"].array()[0][key].stringValue().empty()) << key;

  ns::Value products = json(call(kvxsim::kSimServletPath, {{"funcNo", "6000000"}, {"op_source", "1"}}));
  ASSERT_GT(products["results"].array().size(), 3u);  // the home shows the first three
  for (const char* key : {"product_type_home", "product_name", "product_id", "product_status", "tacode"})
    EXPECT_FALSE(products["results"].array()[0][key].stringValue().empty()) << key;

  ns::Value unknown = json(call(kvxsim::kSimServletPath, {{"funcNo", "1234"}}));
  // Pins only that the number differs from "0" and that some text comes with it, not the wording.
  EXPECT_NE(unknown["error_no"].stringValue(), "0");
  EXPECT_FALSE(unknown["error_info"].stringValue().empty());
}

// Each case lists the share codes expected in order, so picking, order and paging are checked
// together.
TEST_F(SimBrokerageFixture, RadarRowsOfTheCodesPagedAndTheirItems) {
  struct Case {
    std::string codes, page, size;
    // Two items exist per share. "600001,000001" gives four rows, so page 1 of size 3 holds just
    // the last one; an unknown code gives no rows but still "code" 200, and no code at all starts
    // from the head of the full list.
    std::vector<std::string> stockcodes;
  } cases[] = {
      {"600001,000001", "0", "10", {"600001", "600001", "000001", "000001"}},
      {"600001,000001", "0", "2", {"600001", "600001"}},
      {"600001,000001", "1", "3", {"000001"}},
      {"999999", "0", "10", {}},
      {"", "0", "2", {data.radarItems()[0].stockcode, data.radarItems()[1].stockcode}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codes + " " + c.page + " " + c.size);
    ns::Value reply = json(call(kvxsim::kSimRadarListPath, {{"stockcode", c.codes}, {"page", c.page}, {"size", c.size}}));
    EXPECT_EQ(reply["code"].integerValue(), 200);
    std::vector<std::string> got;
    for (const auto& row : reply["data"].array()) got.push_back(row["stockcode"].stringValue());
    EXPECT_EQ(got, c.stockcodes);
  }
  // Every demo share of the two exchanges has items, each id once; the item carries markup.
  std::set<std::string> ids;
  // insert() reports false in second for an id already in the set, so a duplicate fails at once.
  for (const auto& item : data.radarItems()) EXPECT_TRUE(ids.insert(item.id).second);
  // With two items per share, 20 ids mean at least ten shares.
  EXPECT_GE(ids.size(), 20u);
  const auto& first = data.radarItems()[0];
  ns::Value item = json(call(std::string(kvxsim::kSimRadarItemPath) + first.id));
  EXPECT_EQ(item["code"].integerValue(), 200);
  EXPECT_EQ(item["data"].array()[0]["infotitle"].stringValue(), first.infotitle);
  EXPECT_EQ(item["data"].array()[0]["media"].stringValue(), first.media);
  // The closing tags must arrive unescaped in the parsed text, since the item's content is markup.
  EXPECT_NE(item["data"].array()[0]["content"].stringValue().find("</a></u>"), std::string::npos);
  ns::Value missing = json(call(std::string(kvxsim::kSimRadarItemPath) + "nope"));
  EXPECT_EQ(missing["code"].integerValue(), 404);
  EXPECT_TRUE(missing["data"].array().empty());
}

TEST_F(SimBrokerageFixture, TopicNewsNewestFirstWithStocks) {
  // Leaves out user and key when credentials is false; the other parameters are the same in both
  // cases.
  auto news = [&](const std::string& topics, const std::string& pageSize, bool credentials = true) {
    std::vector<std::pair<std::string, std::string>> q;
    if (credentials) q = {{"user", kvxsim::kSimNewsUser}, {"key", kvxsim::kSimNewsKey}};
    q.insert(q.end(), {{"topicIds", topics}, {"pageNum", "1"}, {"pageSize", pageSize}, {"releaseTime", ""}});
    return json(call(kvxsim::kSimTopicNewsPath, q));
  };
  // The refusal shows in "e", because "respCode" is 0 in that case too.
  EXPECT_EQ(news("101", "2", false)["ro"]["e"].integerValue(), 1);
  // Valid credentials but no topic and no picks set: the request succeeds with no rows.
  EXPECT_TRUE(news("", "2")["data"].array().empty());

  ns::Value reply = news("101,103", "10");
  EXPECT_EQ(reply["ro"]["respCode"].integerValue(), 0);
  const auto& rows = reply["data"].array();
  // Two topics with two items each. The loop below reads pairs of neighbours, so the count is
  // asserted first.
  ASSERT_EQ(rows.size(), 4u);
  // The items lie 2, 24, 73 and 95 minutes before now once sorted. They are built in the order 2,
  // 73, 24, 95, so this fails without the sort.
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_GT(std::stoll(rows[i - 1]["releasedTime"].stringValue()), std::stoll(rows[i]["releasedTime"].stringValue()));
  // 10:31 Beijing on 2017-03-22 is 02:31 UTC; the newest item came 2 minutes before.
  EXPECT_EQ(rows[0]["releasedTime"].stringValue(), std::to_string((1490149860LL - 120) * 1000));
  for (const auto& row : rows) {
    EXPECT_FALSE(row["stockList"].array().empty());
    // The plain code must be the first six characters of the wind code, that is, the part before
    // its dot.
    for (const auto& s : row["stockList"].array())
      EXPECT_EQ(s["stockWindCode"].stringValue().substr(0, 6), s["stockCode"].stringValue());
  }
  EXPECT_EQ(news("101,103", "2")["data"].array().size(), 2u);
}

TEST_F(SimBrokerageFixture, ANewcomerWithoutTopicsGetsThePicksWhenSet) {
  // The auto return type copies the array, so the rows outlive the parsed reply they come from.
  auto news = [&](const std::string& topics) {
    return json(call(kvxsim::kSimTopicNewsPath, {{"user", kvxsim::kSimNewsUser}, {"key", kvxsim::kSimNewsKey},
                                                 {"topicIds", topics}, {"pageNum", "1"}, {"pageSize", "2"},
                                                 {"releaseTime", ""}}))["data"].array();
  };
  data.setNewcomerTopics({"101", "102"});
  const ns::Array picks = news("");
  // Two topics make four rows, and the page size of 2 cuts them to the newest two.
  ASSERT_EQ(picks.size(), 2u);
  for (const auto& row : picks) EXPECT_TRUE(row["topicId"].stringValue() == "101" || row["topicId"].stringValue() == "102");
  // Topics asked for win over the picks.
  for (const auto& row : news("103")) EXPECT_EQ(row["topicId"].stringValue(), "103");
}

// Checks the order of the product table: inserting a row among the first three that repeats a kind
// breaks it.
TEST_F(SimBrokerageFixture, TheFirstThreeProductsAreOneOfEachKind) {
  ns::Value products = json(call(kvxsim::kSimServletPath, {{"funcNo", "6000000"}, {"op_source", "1"}}));
  const auto& rows = products["results"].array();
  ASSERT_GT(rows.size(), 3u);
  std::set<std::string> kinds;
  for (size_t i = 0; i < 3; ++i) kinds.insert(rows[i]["product_type_home"].stringValue());
  // Three rows can fill a set of three only if no kind repeats.
  EXPECT_EQ(kinds, (std::set<std::string>{"1", "2", "3"}));
}

// The fund page picks its fund by the fragment's secucode from the servlet's own rows.
TEST_F(SimBrokerageFixture, TheWealthSitesFundPageCarriesTheListedFunds) {
  auto page = call(kvxsim::kSimWealthSitePath);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.contentType.find("text/html"), std::string::npos);
  // Pieces of the page's script and its title; the script itself is not run here.
  for (const char* part : {"location.hash", "secucode=", "基金详情"})
    EXPECT_NE(page.body.find(part), std::string::npos) << part;
  ns::Value products = json(call(kvxsim::kSimServletPath, {{"funcNo", "6000000"}, {"op_source", "1"}}));
  for (const auto& row : products["results"].array()) {
    // Rebuilds the start of a fund's entry as it stands in the page's script, so it depends on the
    // order name, growth and on JSON written without spaces.
    const std::string carried = "\"" + row["product_id"].stringValue() + "\":{\"name\":\"" +
                                row["product_name"].stringValue() + "\",\"growth\":\"" +
                                row["month_growth_rate"].stringValue() + "\"";
    // Compares both ways: a fund must be in the page, and a product of another kind must not be.
    EXPECT_EQ(page.body.find(carried) != std::string::npos, row["product_type_home"].stringValue() == "2") << carried;
  }
}

// Covers both kinds of key: a full path, and a folder with its slash that catches a name below it.
// In each case the second request gets the ordinary answer again.
TEST_F(SimBrokerageFixture, AScriptedAnswerComesOnce) {
  data.scriptOnce(kvxsim::kSimRadarListPath, 500, "busy");
  EXPECT_EQ(call(kvxsim::kSimRadarListPath).status, 500);
  EXPECT_EQ(call(kvxsim::kSimRadarListPath).status, 200);
  data.scriptOnce(kvxsim::kSimBannerPicturePath, 404, "");
  EXPECT_EQ(call(std::string(kvxsim::kSimBannerPicturePath) + "banner1").status, 404);
  EXPECT_EQ(call(std::string(kvxsim::kSimBannerPicturePath) + "banner1").status, 200);
}

}  // namespace
