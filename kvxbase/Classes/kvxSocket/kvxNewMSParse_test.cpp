#include "kvxNewMSParse.h"

#include <gtest/gtest.h>

#include "foundation/AppHome.h"
#include "kvxBase64.h"
#include "kvxNewReqno.h"
#include "kvxWire.h"
#include "kvx_testing.h"

namespace {

const bool kNewMSParseReset = kvx::testing::registerReset("kvxNewMSParse", [] {
  kvxNewMSParse::setPageValueStore(nullptr);
  kvxNewMSParse::setCommTokenStore(nullptr);
});

ns::Data field2013(std::string_view k, std::string_view v) {
  ns::Data d;
  kvxwire::putU16(d, uint16_t(k.size()));
  kvxwire::putBytes(d, k.data(), k.size());
  kvxwire::putU32(d, uint32_t(v.size()));
  kvxwire::putBytes(d, v.data(), v.size());
  return d;
}
ns::Data field2016(std::string_view k, std::string_view v) {
  ns::Data d;
  kvxwire::putU8(d, uint8_t(k.size()));
  kvxwire::putBytes(d, k.data(), k.size());
  kvxwire::putU32(d, uint32_t(v.size()));
  kvxwire::putBytes(d, v.data(), v.size());
  return d;
}
ns::Data unit2013(uint16_t action, std::string_view reqno, std::string_view token,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  ns::Data u;
  kvxwire::putU16(u, action);
  kvxwire::putU16(u, 0);
  kvxwire::putU16(u, uint16_t(reqno.size()));
  kvxwire::putBytes(u, reqno.data(), reqno.size());
  kvxwire::putU16(u, uint16_t(token.size()));
  kvxwire::putBytes(u, token.data(), token.size());
  kvxwire::putU32(u, 0);
  for (auto& [k, v] : fields) {
    ns::Data f = field2013(k, v);
    u.insert(u.end(), f.begin(), f.end());
  }
  return u;
}

TEST(kvxNewMSParse, Reads2013UnitByUpperCasedNames) {
  kvxNewMSParse p;
  p.setActionAns2013(unit2013(300, "1=2", "tok", {{"ErrorNo", "-5"}, {"Action", "9"}, {"ReqNo", "x"}, {"name", "值"}}));
  for (const char* n : {"errorno", "ErrorNo", "ERRORNO"}) EXPECT_EQ(p.GetByName(n), "-5");
  EXPECT_EQ(p.GetErrorNo(), -5);
  EXPECT_EQ(p.GetAction(), 300);  // the body's Action is ignored
  EXPECT_EQ(p.GetByName("Reqno"), "1=2");
  EXPECT_EQ(p.GetReqno(), 2);
  EXPECT_EQ(p.GetByName("NAME"), "值");
  EXPECT_FALSE(p.dictvalue().contains("TOKEN"));  // the head's token is no field
}

// A name is found however it is cased when asked for, at any length (around the 32 bytes
// upper-cased without a string) and with letters beyond ASCII (upper-cased in full, so
// "straße" is asked for as "STRASSE"), by every getter that looks a name up.
TEST(kvxNewMSParse, NamesFoundInAnyCaseAtAnyLength) {
  struct Case {
    std::string sent, asked;
  };
  std::vector<Case> cases = {{"\u00C4pfel", "\u00E4PFEL"}, {"STRASSE", "stra\u00DFe"}, {"x", "X"}};
  for (size_t n : {1, 15, 16, 31, 32, 33, 64}) {
    std::string mixed, lower;
    for (size_t i = 0; i < n; ++i) {
      mixed += static_cast<char>((i % 2 ? 'A' : 'a') + i % 26);
      lower += static_cast<char>('a' + i % 26);
    }
    cases.push_back({mixed, lower});
    cases.push_back({lower + "_9", mixed + "_9"});
    // A letter beyond ASCII at the end, where the short names' upper-casing stops.
    cases.push_back({lower + "\u00E4", mixed + "\u00C4"});
  }
  for (const Case& c : cases) {
    kvxNewMSParse p;
    p.setActionAns2013(unit2013(1, "", "", {{"other", "0"}, {c.sent, "a\r\nb"}}));
    EXPECT_EQ(p.GetByName(c.asked), "a\r\nb") << c.sent << " / " << c.asked;
    EXPECT_EQ(p.GetNSData(c.asked), (ns::Data{'a', '\r', '\n', 'b'})) << c.sent;
    auto rows = p.GetArrayByName(c.asked);
    ASSERT_TRUE(rows) << c.sent;
    EXPECT_EQ(rows->size(), 2u) << c.sent;
    EXPECT_EQ(p.GetByName(c.asked + "z"), "") << c.sent;
  }
}

TEST(kvxNewMSParse, Reads2016UnitTakingActionAndReqnoFromTheBody) {
  ns::Data u = field2016("Reqno", "7=3");
  for (auto& f : {field2016("kx2", "ab"), field2016("Action", "16")}) u.insert(u.end(), f.begin(), f.end());
  kvxNewMSParse p;
  p.setActionAns2016(u);
  EXPECT_EQ(p.GetAction(), 16);
  EXPECT_EQ(p.GetReqno(), 3);
  EXPECT_EQ(p.GetByName("KX2"), "ab");
}

TEST(kvxNewMSParse, TruncatedUnitsKeepTheFieldsReadSoFar) {
  ns::Data u = unit2013(1, "", "", {{"A", "1"}, {"B", "22"}});
  for (size_t cut = 0; cut <= u.size(); ++cut) {
    kvxNewMSParse p;
    p.setActionAns2013(u.data(), cut);
    if (cut <= 5) {
      EXPECT_TRUE(p.dictvalue().empty());
    }
    EXPECT_EQ(p.GetByName("B"), cut == u.size() ? "22" : "");
  }
  kvxNewMSParse q;
  q.setActionAns2016(u.data(), 0);
  EXPECT_TRUE(q.dictvalue().empty());
}

TEST(kvxNewMSParse, MissingFieldResults) {
  kvxNewMSParse p;
  EXPECT_EQ(p.GetByName("x"), "");
  EXPECT_EQ(p.GetIntByName("x"), -1);
  EXPECT_EQ(p.GetErrorNo(), 0);
  EXPECT_EQ(p.GetAction(), 0);
  EXPECT_EQ(p.GetReqno(), -1);
  EXPECT_FALSE(p.GetNSData("x"));
  EXPECT_FALSE(p.GetArrayByName("x"));
  EXPECT_FALSE(p.GetNSDataBase64("x"));
  EXPECT_FALSE(p.GetValueData("x"));
  EXPECT_FALSE(p.GetJsonData());
}

TEST(kvxNewMSParse, TypedGetters) {
  kvxNewMSParse p;
  p.setActionAns2013(unit2013(1, "", "",
                              {{"b64", kvxbase64EncodedString(ns::Data{1, 2, 3})}, {"bad", "\xff\xfe"},
                               {"n", " 12ab"}, {"e", ""}, {"ascii", "abc"}}));
  EXPECT_EQ(p.GetNSDataBase64("B64"), (ns::Data{1, 2, 3}));
  EXPECT_EQ(p.GetByName("bad"), std::nullopt);
  EXPECT_EQ(p.GetIntByName("bad"), -1);
  EXPECT_EQ(p.GetIntByName("n"), 12);
  EXPECT_EQ(p.GetIntByName("e"), -1);
  EXPECT_EQ(p.GetValueData("ascii"), "abc");
  EXPECT_EQ(p.GetValueData("bad"), std::nullopt);
  EXPECT_EQ(p.GetNSData("bad"), (ns::Data{0xff, 0xfe}));
}

TEST(kvxNewMSParse, HsStringExpandsIntoFields) {
  kvxNewMSParse p;
  p.setActionAns2013(unit2013(1, "", "", {{"A", "body"}, {"HsString", "A=1\r\nB=x=y\r\n=skip\r\nnoequals\n"}}));
  EXPECT_EQ(p.GetByName("A"), "1");
  EXPECT_EQ(p.GetByName("B"), "x=y");
  EXPECT_FALSE(p.dictvalue().contains("HSSTRING"));
  EXPECT_FALSE(p.dictvalue().contains("NOEQUALS"));
  EXPECT_EQ(p.dictvalue().size(), 3u);  // ACTION, A, B
}

TEST(kvxNewMSParse, GridRows) {
  using Rows = kvxNewMSParse::Rows;
  struct Case {
    const char* text;
    std::optional<Rows> rows;
  } cases[] = {
      {"a|b|\r\nc||d", Rows{{"a", "b"}, {"c", "", "d"}}},
      {"x|y|", Rows{{"x", "y"}}},
      {"x|y", Rows{{"x", "y"}}},
      {"x||", Rows{{"x", ""}}},
      {"\r\n\r\n", Rows{}},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    kvxNewMSParse p;
    p.setActionAns2013(unit2013(1, "", "", {{"grid", c.text}}));
    EXPECT_EQ(p.GetArrayByName("Grid"), c.rows) << c.text;
  }
}

TEST(kvxNewMSParse, IsIphoneKeyChecksKeyAndNumberAndKeepsTheToken) {
  std::vector<std::string> stored;
  kvxNewMSParse::setCommTokenStore([&](const kvxNewMSParse& a) { stored.push_back(a.GetToken()); });
  ns::Dictionary pages;
  kvxNewMSParse::setPageValueStore([&](const std::string& name, const std::string& v) { pages.set(name, v); });
  std::string reqno = kvxMakeReqnoWithToken(77, 5, 3, 1, 0);
  kvxNewMSParse p;
  p.setActionAns2013(unit2013(1, reqno, "", {{"Token", "T1"}}));
  EXPECT_FALSE(p.IsIphoneKey(77, 6));
  EXPECT_FALSE(p.IsIphoneKey(78, 5));
  EXPECT_TRUE(stored.empty());
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(p.IsIphoneKey(77, 5));
  EXPECT_EQ(pages, (ns::Dictionary{{"KVXTOKEN_3", "T1"}}));
  EXPECT_EQ(stored, std::vector<std::string>{"T1"});
  kvxNewMSParse none;
  none.setActionAns2013(unit2013(1, "", "", {{"A", "1"}}));
  EXPECT_FALSE(none.IsIphoneKey(0, 0));
}

TEST(kvxNewMSParse, JsonForm) {
  kvxNewMSParse p;
  p.setActionAns2013(unit2013(1, "", "", {{"Title", "a\x01" "b"}, {"GRID", "\r\n r1\x02x\r\nr2 \r\n"}, {"v", "1"}}));
  auto j = p.GetJsonData();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->get("TITLE"), ns::Value("ab"));
  EXPECT_EQ(j->get("V"), ns::Value(ns::Data{'1'}));
  EXPECT_EQ(j->get("GRID0"), ns::Value(ns::Array{ns::Value("r1\r\nx"), ns::Value("r2")}));
  EXPECT_FALSE(j->contains("GRID"));
}

TEST(kvxNewMSParse, WriteAndReadParse) {
  kvxNewMSParse p;
  p.setActionAns2013(unit2013(12, "1=1", "", {{"k", "v"}}));
  std::string path = ns::documentsDirectory() + "/a/b/answer.plist";
  ASSERT_TRUE(p.WriteParse(path));
  kvxNewMSParse q;
  q.ReadParse(path);
  EXPECT_EQ(q.GetByName("K"), "v");
  EXPECT_EQ(q.GetAction(), 12);
  q.ReadParse(path + ".missing");
  EXPECT_TRUE(q.dictvalue().empty());
}

}  // namespace
