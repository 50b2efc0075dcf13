#include "kvxHTTPData.h"

#include <gtest/gtest.h>

#include <thread>

#include "device/Device.h"
#include "kvxKeyChain.h"
#include "kvxNSLocation.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvx_testing.h"

namespace {

const bool kHTTPDataReset = kvx::testing::registerReset("kvxHTTPData", [] {
  kvxHTTPData::resetForTests();
  kvxNSLocation::resetForTests();
  dev::resetForTests();
});

TEST(kvxHTTPData, LocalValues) {
  auto s = kvxHTTPData::getShareInstance();
  EXPECT_EQ(s, kvxHTTPData::getShareInstance());
  s->setlocalValue("KVXTOKEN_1", std::string("t"));
  EXPECT_EQ(s->getlocalValue("KVXTOKEN_1"), "t");
  EXPECT_EQ(s->getlocalValue("kvxtoken_1"), "t");
  s->setlocalValue("KVXTOKEN_1", std::nullopt);
  EXPECT_FALSE(s->getlocalValue("KVXTOKEN_1"));
  s->setLocalValue(ns::Dictionary{{"KelvamoAccount", "a1"}, {"n", ns::Value(int64_t{3})}});
  EXPECT_EQ(s->localValues(), (ns::Dictionary{{"KELVAMOACCOUNT", "a1"}, {"N", "3"}}));
  EXPECT_EQ(s->getlocalValue("kelvamoaccount"), "a1");
  kvxHTTPData::freeShareInstance();
  EXPECT_NE(s, kvxHTTPData::getShareInstance());
  EXPECT_FALSE(kvxHTTPData::getShareInstance()->getlocalValue("KELVAMOACCOUNT"));
}

// Reads ignore case: the key as given first, else the last key of another case, through
// every change of either table.
TEST(kvxHTTPData, LookupsIgnoringCaseFollowEveryChange) {
  auto s = kvxHTTPData::getShareInstance();
  s->setlocalValue("Name", std::string("a"));
  EXPECT_EQ(s->getlocalValue("nAME"), "a");
  s->setlocalValue("NAME", std::string("b"));
  EXPECT_EQ(s->getlocalValue("Name"), "a");
  EXPECT_EQ(s->getlocalValue("NAME"), "b");
  EXPECT_EQ(s->getlocalValue("name"), "b");
  s->setlocalValue("Name", std::string("a2"));  // keeps its place before "NAME"
  EXPECT_EQ(s->getlocalValue("name"), "b");
  s->setlocalValue("NAME", std::nullopt);
  EXPECT_EQ(s->getlocalValue("name"), "a2");
  s->setLocalValue({{"other", "o"}, {"nAmE", "c"}});  // stored as "NAME", after "Name"
  EXPECT_EQ(s->getlocalValue("name"), "c");
  EXPECT_EQ(s->getlocalValue("OTHER"), "o");
  s->setlocalValue("Name", std::nullopt);
  s->setlocalValue("NAME", std::nullopt);
  EXPECT_FALSE(s->getlocalValue("name"));
  EXPECT_EQ(s->getlocalValue("Other"), "o");

  EXPECT_FALSE(s->getmapValue("fund"));
  s->setMapValue({{"fund", "1"}});
  EXPECT_EQ(s->getmapValue("Fund"), "1");
  s->setMapValue({{"FUND", "2"}, {"acct", "3"}});
  EXPECT_EQ(s->getmapValue("fUnd"), "2");
  EXPECT_EQ(s->getmapValue("ACCT"), "3");
}

// The answers of the channel layer reach this store only through the hook it installs.
TEST(kvxHTTPData, AcceptedAnswerKeepsItsTokenForThePages) {
  kvxNewMSParse answer;
  answer.setDictvalue({{"REQNO", kvxMakeReqnoWithToken(77, 5, 3, 1, 0)}, {"TOKEN", "T1"}});
  EXPECT_FALSE(answer.IsIphoneKey(77, 6));
  EXPECT_FALSE(kvxHTTPData::getShareInstance()->getlocalValue("KVXTOKEN_3"));
  EXPECT_TRUE(answer.IsIphoneKey(77, 5));
  EXPECT_EQ(kvxHTTPData::getShareInstance()->getlocalValue("KVXTOKEN_3"), "T1");
}

TEST(kvxHTTPData, MapValues) {
  auto s = kvxHTTPData::getShareInstance();
  s->setMapValue(ns::Dictionary{{"fund_account", "123"}, {"KvxRequestCrc", "c"}, {"empty", ""}});
  EXPECT_EQ(s->getmapValue("FUND_ACCOUNT"), "123");
  EXPECT_FALSE(s->getmapValue("KVXREQUESTCRC"));
  EXPECT_EQ(s->getmapValue("empty"), "");
  EXPECT_EQ(s->getHTTPMapValue(), (ns::Dictionary{{"FUND_ACCOUNT", "123"}, {"EMPTY", ""}}));
  ns::Dictionary d{{"fund_account", "old"}, {"other", "o"}, {"kvxrequestcrc", "k"}};
  s->getHTTPMapValue(d);
  EXPECT_EQ(d, (ns::Dictionary{{"fund_account", "old"}, {"other", "o"}, {"kvxrequestcrc", "k"}, {"FUND_ACCOUNT", "123"}}));
  EXPECT_FALSE(s->getlocalValue("fund_account"));  // the tables are apart
}

TEST(kvxHTTPData, RequestControlKeys) {
  for (const char* k : {"KVXREQUESTPARAM", "kvxrequesturl", "KvxRequestCRC", "KVXIPHONERESEND"})
    EXPECT_TRUE(kvxHTTPData::isHttpUseAddKey(k)) << k;
  for (const char* k : {"", "token", "KVXREQUEST", "kvxIphoneReSendX"}) EXPECT_FALSE(kvxHTTPData::isHttpUseAddKey(k)) << k;
}

TEST(kvxHTTPData, BaseNames) {
  auto s = kvxHTTPData::getShareInstance();
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.model = "iPhone";
    f.systemVersion = "9.3";
    f.identifierForVendor = "UDID-1";
  });
  EXPECT_EQ(s->getlocalValue("DeviceModel"), "iPhone9.3");
  EXPECT_EQ(s->getlocalValue("maxcount"), "20");
  EXPECT_EQ(s->getlocalValue("kvxudid"), "UDID-1");
  EXPECT_FALSE(s->getlocalValue("mobilecode"));
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  EXPECT_EQ(s->getlocalValue("MOBILECODE"), "13800000000");

  EXPECT_FALSE(s->getlocalValue("webserverport"));
  kvxHTTPData::setWebServerPortProvider([] { return std::optional<uint16_t>(65535); });
  EXPECT_EQ(s->getlocalValue("webserverport"), "65535");

  auto location = kvxNSLocation::initShareClass();
  location->setStrGpsX("121.5");
  location->setStrGpsY("31.2");
  EXPECT_EQ(s->getlocalValue("kvxgpsx"), "");
  location->setBGetOk(true);
  EXPECT_EQ(s->getlocalValue("kvxgpsx"), "121.5");
  EXPECT_EQ(s->getlocalValue("KVXGPSY"), "31.2");
  EXPECT_FALSE(s->getlocalValue("nothing"));
}

TEST(kvxHTTPData, ListOfNamesWithPageDefaults) {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.model = "iPhone";
    f.systemVersion = "10.1";
  });
  ns::Dictionary result;
  EXPECT_TRUE(kvxHTTPData::getlocalValue(result, {{"devicemodel", ""}, {"unknownx", "x"}, {"kvxrequestcrc", "c"}}, 0));
  EXPECT_EQ(result, (ns::Dictionary{{"DEVICEMODEL", "iPhone10.1"}, {"UNKNOWNX", "x"}}));
  result.clear();
  EXPECT_FALSE(kvxHTTPData::getlocalValue(result, {{"unknownx", ns::Value()}}, 0));
  EXPECT_TRUE(result.empty());
  EXPECT_FALSE(kvxHTTPData::getlocalValue(result, {}, 0));
}

// Pages get what their kind may read: the password never, tokens only on the local server.
TEST(kvxHTTPData, AnswersToPagesFollowTheCallersKind) {
  auto s = kvxHTTPData::getShareInstance();
  for (const char* name : {"password", "token", "KVXTOKEN_3", "kvxpid", "user_token", "fund_account"})
    s->setlocalValue(name, std::string("v-") + name);
  ns::Dictionary names{{"password", "-"}, {"token", "-"}, {"kvxtoken_3", "-"}, {"kvxpid", "-"},
                       {"user_token", "-"}, {"fund_account", "-"}};
  struct Case {
    kvxHTTPCaller caller;
    std::vector<std::string> readable;
  } cases[] = {
      {kvxHTTPCaller::Native, {"password", "token", "kvxtoken_3", "kvxpid", "user_token", "fund_account"}},
      {kvxHTTPCaller::LocalPage, {"token", "kvxtoken_3", "kvxpid", "user_token", "fund_account"}},
      {kvxHTTPCaller::OtherPage, {"fund_account"}},
  };
  for (const Case& c : cases) {
    ns::Dictionary result;
    EXPECT_TRUE(kvxHTTPData::getlocalValue(result, names, 0, c.caller));
    for (const auto& [name, def] : names) {
      bool readable = std::find(c.readable.begin(), c.readable.end(), name) != c.readable.end();
      std::string upper = name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(result.get(upper).text(), readable ? s->getlocalValue(name).value() : "-") << name;
    }
  }
  // The app's own requests keep their placeholders filled: the value goes to the server.
  ns::Dictionary request;
  EXPECT_TRUE(kvxHTTPData::replaceValue(request, {{"pwd", "($password)"}}, 0));
  EXPECT_EQ(request.get("pwd"), ns::Value("v-password"));
}

TEST(kvxHTTPData, PlaceholderSubstitution) {
  auto s = kvxHTTPData::getShareInstance();
  s->setLocalValue({{"x", "1"}, {"y", "22"}, {"e", ""}, {"token", "tk"}, {"z", "($x)"}, {"w", "($w)"}});
  s->setMapValue({{"m", "from-map"}, {"x", "map-x"}});
  struct Case {
    const char* field;
    std::optional<std::string> result;  // nullopt: not copied
    bool met;
  } cases[] = {
      {"a=($x)&b=($y)", "a=1&b=22", true},
      {"($e)($y)", "22", true},
      {"abc($def", "abc($def", false},
      {"($TOKEN) and ($token) and ($Token)", "tk and tk and tk", true},
      {"($nobody)", "($nobody)", false},
      {"($y)($nobody)($x)", "22($nobody)1", true},
      {"($z)", "($x)", true},   // an inserted value is not searched again
      {"($w)($w)", "($w)($w)", true},
      {"($m)", "from-map", true},  // local and base values come before map values
      {"($)", "($)", false},
      {"(($x))", "(1)", true},
      {"", std::nullopt, false},
  };
  for (const Case& c : cases) {
    ns::Dictionary request;
    EXPECT_EQ(kvxHTTPData::replaceValue(request, {{"f", c.field}}, 0), c.met) << c.field;
    const ns::Value* v = request.find("f");
    EXPECT_EQ(v ? std::optional<std::string>(v->text()) : std::nullopt, c.result) << c.field;
  }
  ns::Dictionary request{{"keep", "k"}};
  EXPECT_FALSE(kvxHTTPData::replaceValue(request, {{"KvxRequestCrc", "1"}, {"n", ns::Value(int64_t{5})}}, 0));
  EXPECT_EQ(request, (ns::Dictionary{{"keep", "k"}}));
  // Query fields first, POST fields second, into one request: the later wins.
  kvxHTTPData::replaceValue(request, {{"a", "q"}}, 0);
  kvxHTTPData::replaceValue(request, {{"a", "p($x)"}}, 0);
  EXPECT_EQ(request.get("a"), ns::Value("p1"));
}

// The hooks of the extension, in the order the substitution asks them.
TEST(kvxHTTPData, SubstitutionHooks) {
  kvxRegistryScope scope;
  std::vector<std::string> calls;
  auto hook = [&](const char* name, std::function<ns::Value(const ns::Array&)> fn) {
    kvxRegisterSelector("kvxHTTPData", name, [&calls, name, fn](ns::Object&, const ns::Array& a) {
      calls.push_back(name);
      return fn(a);
    });
  };
  hook("getHTTPJYLoginInfo:", [](const ns::Array& a) { return ns::Value("login-" + a.at(0).description()); });
  hook("getlocalValueExten:withJyLoginInfo:", [](const ns::Array& a) {
    return a.at(0).text() == "acct" ? ns::Value(a.at(1).text() + "-acct") : ns::Value();
  });
  hook("isNeedFilterAction:", [](const ns::Array& a) { return ns::Value(a.at(0).text() == "999"); });
  hook("isHttpFilterKeyReturnString:", [](const ns::Array& a) {
    const std::string& k = a.at(0).text();
    return ns::Value(k == "blocked" ? "1" : k == "ask" ? "" : "0");
  });
  hook("isHttpFilterKey:", [](const ns::Array&) { return ns::Value(true); });
  hook("kvxDealFileData:", [](const ns::Array& a) {
    EXPECT_TRUE(a.at(0)["kvxFileData"].isText());
    return ns::Value(ns::Dictionary{{"ContactID", "1"}});
  });
  hook("kvxSignatureData:", [](const ns::Array& a) { return ns::Value("sig(" + a.at(0).text() + ")"); });
  hook("kvxReplaceData:", [](const ns::Array& a) {
    auto fields = a.at(0).objectAs<kvxHTTPMutableFields>();
    EXPECT_TRUE(fields);
    if (fields) fields->fields.set("replaced", "yes");
    return ns::Value();
  });

  ns::Dictionary request;
  ns::Dictionary fields{{"action", "300"}, {"a", "($acct)"}, {"blocked", "b"}, {"ask", "x"},
                        {"kvxFileData", "f|a.png"},  {"Signature", "1"}, {"original", "text"}};
  EXPECT_TRUE(kvxHTTPData::replaceValue(request, fields, 8));
  EXPECT_EQ(request, (ns::Dictionary{{"action", "300"},
                                     {"a", "login-8-acct"},
                                     {"kvxFileData", "f|a.png"},
                                     {"Signature", "sig(text)"},
                                     {"original", "text"},
                                     {"ContactID", "1"},
                                     {"replaced", "yes"}}));
  std::vector<std::string> tail(calls.end() - 3, calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"kvxDealFileData:", "kvxSignatureData:", "kvxReplaceData:"}));
  EXPECT_EQ(calls.front(), "getHTTPJYLoginInfo:");

  // A let-all action copies even the filtered fields.
  request.clear();
  kvxHTTPData::replaceValue(request, {{"action", "999"}, {"blocked", "b"}}, 0);
  EXPECT_EQ(request.get("blocked"), ns::Value("b"));

  // Empty fields: no hook but the login lookup is asked.
  calls.clear();
  EXPECT_FALSE(kvxHTTPData::replaceValue(request, {}, 0));
  EXPECT_EQ(calls, (std::vector<std::string>{"getHTTPJYLoginInfo:"}));

  // The list answer asks the extension before the base lookup.
  ns::Dictionary result;
  EXPECT_TRUE(kvxHTTPData::getlocalValue(result, {{"acct", ""}}, 1));
  EXPECT_EQ(result.get("ACCT"), ns::Value("login-1-acct"));
}

// The filter hook's answer is read as a number: 1 (in any spelling of it) filters the field;
// an empty answer asks the yes-or-no hook.
TEST(kvxHTTPData, FilterAnswersReadAsNumbers) {
  kvxRegistryScope scope;
  const std::pair<const char*, ns::Value> answers[] = {
      {"one", ns::Value("1")},           {"spaced", ns::Value(" 1")},
      {"zeroOne", ns::Value("01")},      {"plus", ns::Value("+1")},
      {"number", ns::Value(int64_t{1})}, {"zero", ns::Value("0")},
      {"two", ns::Value("2")},           {"word", ns::Value("x")},
      {"eleven", ns::Value("11")},       {"numberTwo", ns::Value(int64_t{2})},
      {"empty", ns::Value("")},          {"none", ns::Value()},
  };
  kvxRegisterSelector("kvxHTTPData", "isHttpFilterKeyReturnString:", [&](ns::Object&, const ns::Array& a) {
    for (const auto& [key, answer] : answers)
      if (a.at(0).text() == key) return answer;
    return ns::Value("0");
  });
  // Asked only for an empty or missing answer: "empty" is filtered, "none" copied.
  kvxRegisterSelector("kvxHTTPData", "isHttpFilterKey:", [](ns::Object&, const ns::Array& a) {
    return ns::Value(a.at(0).text() == "empty");
  });
  ns::Dictionary fields;
  for (const auto& [key, answer] : answers) fields.set(key, "v");
  for (bool fresh : {true, false}) {
    ns::Dictionary request;
    if (!fresh) request.set("kept", "k");
    kvxHTTPData::replaceValue(request, fields, 0);
    std::vector<std::string> keys = request.keys();
    std::vector<std::string> want = {"zero", "two", "word", "eleven", "numberTwo", "none"};
    if (!fresh) want.insert(want.begin(), "kept");
    EXPECT_EQ(keys, want) << (fresh ? "into an empty request" : "into a request with fields");
  }
}

TEST(kvxHTTPData, TablesTakeOneLockAcrossThreads) {
  auto s = kvxHTTPData::getShareInstance();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([s, t] {
      for (int i = 0; i < 500; ++i) {
        std::string k = "k" + std::to_string(t) + "_" + std::to_string(i % 20);
        s->setlocalValue(k, std::to_string(i));
        s->setMapValue({{k, "m"}});
        (void)s->getlocalValue(k);
        ns::Dictionary request;
        kvxHTTPData::replaceValue(request, {{"f", "($" + k + ")"}}, 0);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(s->localValues().size(), 80u);
}

}  // namespace
