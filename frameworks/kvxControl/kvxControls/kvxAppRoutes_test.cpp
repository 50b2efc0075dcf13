#include "kvxAppRoutes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "net/LocalHost.h"

namespace {

using H = kvxRouterHost;

// Every spelling a page, a message or a setting can write for a router host is one (and so
// never looked up or loaded); only the router's own spelling runs as a link.
struct Spelling {
  const char* url;
  H host;
  bool runs;  // a native link with a payload
};

TEST(kvxRouterHost, EverySpellingOfARouterHostIsOneAndOnlyTheRoutersOwnRuns) {
  const Spelling cases[] = {
      {"http://action:10061/?url=x", H::Action, true},
      {"HTTP://ACTION:3200", H::Action, true},
      {"http://action:1@outside.example/", H::Action, true},  // begins as a link: never a page
      {"http://tradeaction:3921/?x=1", H::TradeAction, true},
      {"http://action/A03", H::Action, false},
      {"http://action.:10061/A05", H::Action, false},
      {"http://action..:10061/", H::Action, false},
      {"http://ACTION./x", H::Action, false},
      {"https://action:10061/?x", H::Action, false},
      {"http://user@action:10061/", H::Action, false},
      {"http://%61ction:10061/", H::Action, false},
      {"http:\\\\action:10061\\x", H::Action, false},
      {"http:action:10061/x", H::Action, false},
      {" http://action/x", H::Action, false},
      {"http://act\tion/x", H::Action, false},
      {"http://ａｃｔｉｏｎ/x", H::Action, false},  // full-width letters, as the engine maps them
      {"http://tradeaction./x", H::TradeAction, false},
      {"http://stock:600001", H::Stock, false},
      {"http://Stock./600001", H::Stock, false},
      {"http://tel:95555", H::Tel, false},
      {"http://tel/95555", H::Tel, false},
      {"http://browseropen:https://a.example/", H::BrowserOpen, false},
      {"http://getphoneimage/?a=1", H::GetPhoneImage, false},
      {"http://getphoneimage.:80/?a=1", H::GetPhoneImage, false},
      {"http://action.example/", H::None, false},
      {"http://myaction/", H::None, false},
      {"http://outside.example/action:1", H::None, false},
      {"ftp://action/", H::None, false},
      {"action:10061/?x", H::None, false},
      {"/zx/zx_jrtt.html", H::None, false},
      {"", H::None, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(kvxRouterHostOf(c.url), c.host);
    const kvxNativeLink link = kvxParseNativeLink(c.url);
    EXPECT_EQ(link.isLink, c.runs);
    // An action host that does not run is refused, never passed on as a page.
    const bool action = c.host == H::Action || c.host == H::TradeAction;
    EXPECT_EQ(link.refused, action && !c.runs);
  }
}

TEST(kvxRouterHost, TheRestIsTheTextAfterTheRoutersPrefixAsWritten) {
  const std::vector<std::pair<std::pair<const char*, H>, std::optional<std::string>>> cases = {
      {{"HTTP://Action:10061/?Url=X", H::Action}, "10061/?Url=X"},
      {{"http://tradeaction:3921/?x=1", H::TradeAction}, "3921/?x=1"},
      {{"http://tel:95555", H::Tel}, "95555"},
      {{"http://stock:600001", H::Stock}, "600001"},
      {{"http://browseropen:https://a.example/", H::BrowserOpen}, "https://a.example/"},
      {{"https://getphoneimage/?a=1", H::GetPhoneImage}, "a=1"},
      {{"http://action/A03", H::Action}, std::nullopt},
      {{"http://action:10061/", H::TradeAction}, std::nullopt},
      {{"http://tel:1", H::None}, std::nullopt},
  };
  for (const auto& [in, rest] : cases) {
    SCOPED_TRACE(in.first);
    EXPECT_EQ(kvxRouterLinkRest(in.first, in.second), rest);
  }
}

// The router asks nobody about a misspelt router host: no resolver, and the link handler
// hears nothing of it.
TEST(kvxRouterHost, AMisspeltActionLinkIsRefusedWithoutALookupOrTheHandler) {
  int handled = 0, routed = 0;
  kvxSetLinkHandler([&](const kvxNativeLink&, kvxLinkCaller, const ns::Value&) {
    ++handled;
    return kvxLinkOutcome::Ran;
  });
  kvxSetRouterHandler([&](int64_t, const ns::Value&, const ns::Value&) { ++routed; });
  const uint64_t lookups = net::resolverLookupCount();
  for (const char* url : {"http://action/CARD3", "http://action.:10061/A05", "HTTP://TRADEACTION./x"})
    EXPECT_EQ(kvxRouterOpenLink(url, kvxLinkCaller::Message, ns::Value()), kvxLinkOutcome::Refused) << url;
  EXPECT_EQ(kvxRouterOpenLink("http://action:12051/?stockcode=600001", kvxLinkCaller::Message, ns::Value()),
            kvxLinkOutcome::Ran);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(routed, 0);
  EXPECT_EQ(net::resolverLookupCount(), lookups);
  kvxResetAppRoutesForTests();
}

}  // namespace
