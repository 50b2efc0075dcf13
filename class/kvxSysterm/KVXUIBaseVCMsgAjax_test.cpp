// Page-link number translation, and the home, back and online-service messages.
#include <gtest/gtest.h>

#include "foundation/NotificationCenter.h"
#include "kvxStockInfo.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxUIProgressView.h"
#include "ui/Pasteboard.h"
#include "ui/SideMenu.h"

namespace {

using namespace systest;

struct Sent {
  int64_t number;
  ns::Value w, l;
};

// Stops translated messages at the application hook, which the router asks before its login gates
// and parts. The tests thus see the exact number and words sent, without a real handler running.
struct AjaxTest : RouterFixture {
  std::vector<Sent> sent;  // what reached the application hook
  void SetUp() override {
    RouterFixture::SetUp();
    // goBack tells screens apart by registered class name, so both names must exist before
    // GoingBack makes screens of them.
    for (const char* n : {"kvxWebViewController", "kvx_qorb_pemu_LeftViewController"}) registerScreen(n);
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
    // The array carries the number, wParam and lParam in that order.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      sent.push_back({a.at(0).integerValue(), a.at(1), a.at(2)});
      return ns::Value(1);  // taken: the router stops there
    });
  }
  // Calls the translation directly, so the origin's allow-list plays no part. The record is
  // emptied first, so sent holds the messages of the latest call only.
  bool ajax(const std::string& payload, const ns::Value& l = ns::Value()) {
    sent.clear();
    return KVXUIBaseVCMsg::OnAjaxAction(3100, ns::Value(payload), l);
  }
};

TEST_F(AjaxTest, PlainTranslations) {
  // Written out again on purpose of comparison, as the router's table is local to its own source;
  // a new pair has to be added in both places.
  const std::pair<int64_t, int64_t> table[] = {
      {1000, 3200}, {1009, 3204}, {1013, 5809}, {1018, 5806}, {1026, 5810}, {1034, 5807}, {1062, 8805},
      {1063, 8812}, {1064, 8808}, {1065, 8809}, {1066, 8810}, {1067, 8811}, {1068, 8804}, {1071, 8802},
      {1072, 8813}, {1140, 5817}, {1200, 5801}, {1206, 3201}, {1284, 5808}, {1515, 5811}, {1516, 3202},
      {1527, 3701}, {1536, 5813}, {1609, 3215}, {1612, 3601}, {1614, 5814}, {1968, 5818}, {2101, 3818},
      {2500, 4000}, {3413, 3599}, {4000, 3921}, {12301, 3818}, {12701, 4000},
  };
  for (auto [from, to] : table) {
    SCOPED_TRACE(from);
    // The query is there to show that plain translations drop it: wParam must still arrive as
    // null.
    EXPECT_TRUE(ajax(std::to_string(from) + "/?ignored=1"));
    // An ASSERT, since the checks below index sent[0] and must not run on an empty list.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].number, to);
    EXPECT_TRUE(sent[0].w.isNull());
    EXPECT_EQ(sent[0].l, ns::Value(0));
  }
  // 12713 lies just past the fund range 12710 to 12712, so it guards the upper end of that range.
  EXPECT_FALSE(ajax("12713"));
  EXPECT_FALSE(ajax("abc"));
  EXPECT_FALSE(ajax(""));
  EXPECT_TRUE(sent.empty());
}

TEST_F(AjaxTest, TranslationsWithArguments) {
  // A real object as lParam makes the sender distinguishable from the fixed 0 and from null, which
  // shows what each number forwards.
  auto sender = std::make_shared<KVXUIBaseViewController>();
  const ns::Value l(sender);
  // result is the answer of OnAjaxAction, kept apart from the message sent: "1074" and "1617" send
  // one and still answer NO.
  struct Case {
    const char* payload;
    int64_t number;
    ns::Value w, l;
    bool result;
  };
  // The bare "2608" and the empty "2615/?selectindex=" both give -1, one for a missing dictionary,
  // the other for an empty value. The two rows for 10320 show that the dictionary becomes null
  // when there is no query.
  const Case cases[] = {
      {"1074", 8814, ns::Value(), l, false},
      {"1617", 3609, ns::Value(), ns::Value(0), false},
      {"1964/?url=abc%2Fdef", 3230, ns::Value("abc/def"), l, true},
      {"1965/?mobilecode_bz=1&stockcode=2&date=3", 3226, ns::Value("mobilecode_bz=1&stockcode=2&date=3"),
       ns::Value(0), true},
      {"2001/?a=1", 3308, ns::Value("2001/?a=1"), ns::Value(0), true},
      {"2608", 4036, ns::Value(-1), ns::Value(1), true},
      {"2608/?selectindex=3", 4036, ns::Value(3), ns::Value(1), true},
      {"2615/?selectindex=", 4042, ns::Value(-1), ns::Value(0), true},
      {"10061/?url=a.htm", 10061, ns::Value("url=a.htm"), l, true},
      {"12302/?x=1", 12302, ns::Value("x=1"), l, true},
      {"10063/?JsFuncName=f", 10063, ns::Value("10063/?JsFuncName=f"), l, true},
      {"10090/?logintype=1", 10090, ns::Value("10090/?logintype=1"), l, true},
      {"10320/?a=1", 10320, ns::Value(ns::Dictionary{{"a", "1"}}), ns::Value(0), true},
      {"10320", 10320, ns::Value(), ns::Value(0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(ajax(c.payload, l), c.result);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].number, c.number);
    EXPECT_EQ(sent[0].w, c.w);
    EXPECT_EQ(sent[0].l, c.l);
  }
}

TEST_F(AjaxTest, SecuritiesFromParameters) {
  // The "&&" separates two pairs, so the code ends at 600000 and the price stays in the
  // dictionary.
  EXPECT_TRUE(ajax("3922/?stockcode=600000&&price=1"));
  auto s = sent.at(0).w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->stockCode(), "600000");
  EXPECT_EQ(sent[0].l, ns::Value(ns::Dictionary{{"stockcode", "600000"}, {"price", "1"}}));
  // With one "&" the dictionary holds one pair whose value is the rest.
  EXPECT_TRUE(ajax("3922/?stockcode=600000&price=1"));
  // Splitting at "&&" already yields one pair, so the split at a single "&" is not tried. The
  // piece is cut at its first "=", which leaves "600000&price=1" as the value.
  EXPECT_EQ(sent[0].w.objectAs<kvxStockInfo>()->stockCode(), "600000&price=1");
  // No code: an empty security.
  EXPECT_TRUE(ajax("12310"));
  EXPECT_FALSE(sent[0].w.objectAs<kvxStockInfo>()->isVaildStock());
  // No query means no dictionary, which reaches the handler as null, while the security is still
  // an object.
  EXPECT_TRUE(sent[0].l.isNull());
  auto sender = ns::Value(std::make_shared<KVXUIBaseViewController>());
  EXPECT_TRUE(ajax("4058/?fundcode=519001", sender));
  EXPECT_EQ(sent[0].w.objectAs<kvxStockInfo>()->stockCode(), "519001");
  // Fund numbers forward the sender where the stock-code numbers forward the dictionary.
  EXPECT_EQ(sent[0].l, sender);
  EXPECT_TRUE(ajax("2103/?stockcode=000001"));
  EXPECT_EQ(sent[0].number, 3803);
  EXPECT_EQ(sent[0].w.objectAs<kvxStockInfo>()->stockCode(), "000001");
  EXPECT_TRUE(ajax("2103"));
  EXPECT_EQ(sent[0].w.objectAs<kvxStockInfo>()->stockCode(), "2103");  // the payload itself
  EXPECT_TRUE(ajax("12051/?stockcode=600036"));
  EXPECT_EQ(sent[0].w.objectAs<kvxStockInfo>()->stockCode(), "600036");
  // NO is expected even though 1193046 is sent. The name arrives escaped and must come out
  // decoded.
  EXPECT_FALSE(ajax("10084/?stockcode=600000&&stockname=%E6%B5%A6%E5%8F%91"));
  EXPECT_EQ(sent[0].number, 1193046);
  EXPECT_EQ(sent[0].w.objectAs<kvxStockInfo>()->stockName(), "浦发");
  EXPECT_EQ(sent[0].l, ns::Value(ns::Dictionary{{"Action", "20199"}}));
}

TEST_F(AjaxTest, PayloadsThatCannotBeCutAreNotHandled) {
  EXPECT_FALSE(ajax("?1000"));       // no number before the "?"
  EXPECT_FALSE(ajax("1964/?ur"));    // shorter than "1964/?url="
  // Exactly ten characters: long enough for the cut, which leaves an empty address to send.
  EXPECT_TRUE(ajax("1964/?url="));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].w, ns::Value(""));
  // Through the router such a payload goes on as its raw number: 1964 reaches the second
  // hook, which finds no address in it.
  sent.clear();
  send(3100, ns::Value("1964/?ur"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].number, 3230);
  EXPECT_TRUE(sent[0].w.isNull());
}

TEST_F(AjaxTest, PageFunctionsOnTheSpot) {
  EXPECT_TRUE(ajax("10049/?show=1&&title=x"));
  // The overlay is looked up only after settle(), for showing as well as for hiding.
  settle();
  auto overlay = kvxUIProgressView::sharedOverlay();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->nsShowMsg, "x");
  // No "show" is needed to hide: a bare number is enough.
  EXPECT_TRUE(ajax("10049"));
  settle();
  EXPECT_EQ(kvxUIProgressView::sharedOverlay(), nullptr);
  // Starts from a badge other than 0 so that the clearing can be seen.
  ui::Application::shared().setApplicationIconBadgeNumber(5);
  int seen = 0;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++seen; }, "kvxGetPushMessage");
  EXPECT_TRUE(ajax("10071"));
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(seen, 1);
  // The observer holds a reference to the local seen, so it has to be removed before the test
  // returns.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_TRUE(ajax("10054/?url=f.pdf"));  // empty until the file view lands
  EXPECT_TRUE(ajax("10330/?url=https%3A%2F%2Fexample.com%2F"));
  EXPECT_TRUE(ajax("10330/?x=1"));
  EXPECT_TRUE(ajax("10330"));
  // One address for three calls: the one with "url" opens it decoded, the other two are taken but
  // open nothing.
  EXPECT_EQ(ui::URLOpener::shared().openedURLs(), std::vector<std::string>{"https://example.com/"});
}

TEST_F(AjaxTest, GoingBack) {
  // A plain screen is neither a web screen nor the left panel's page, so going back pops it and
  // leaves the root.
  pushPlain(home, "A");
  EXPECT_TRUE(ajax("10002"));
  settle();
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot");
  // A web screen on top gets the parameters and goes back itself.
  auto web = kvxCreateObjectAs<FakeScreen>("kvxWebViewController");
  kvxRegisterSelector("kvxWebViewController", "OnReturnBack", [](ns::Object& self, const ns::Array&) {
    dynamic_cast<Recorder&>(self).calls.push_back({"OnReturnBack", {}});
    return ns::Value();
  });
  home->pushViewController(web, false);
  settle();
  EXPECT_TRUE(ajax("10002/?k=v"));
  EXPECT_EQ(web->arg("setDictWebParams:"), ns::Value(ns::Dictionary{{"k", "v"}}));
  EXPECT_TRUE(web->told("OnReturnBack"));
  EXPECT_EQ(home->topViewController(), web);
  // With the left panel open, the panel's page goes back.
  auto panel = kvxCreateObjectAs<FakeScreen>("kvx_qorb_pemu_LeftViewController");
  // The container must be handed to the application object and opened at the left before the call.
  // The web screen is still on top of the home stack, so telling the panel shows that an open
  // panel comes first.
  auto menu = std::make_shared<ui::SideMenuContainer>(tabs, kvxUINavigationController::make(panel), nullptr);
  ui::setRootViewController(*screen.window, menu);
  KVXAppObj::getShareInstance()->setSideMenuContainer(menu);
  menu->openSide(ui::SideMenuSide::Left, false);
  EXPECT_TRUE(ajax("10002"));
  EXPECT_TRUE(panel->told("OnWebReturnBack"));
}

TEST_F(AjaxTest, HomeSelectsTheHomePageAndRefillsTheHistory) {
  kvxMainViewController::didSelectNavController(0x10002, ns::Value());
  pushPlain(quote, "Q");
  pushPlain(home, "H");
  // The quote stack is made current, so 3215 has to switch stacks; the history is emptied so that
  // what it holds later comes from this message.
  kvxSetCurrentNavController(quote);
  g_ayOpenedVC.clear();
  kvxRegistryScope noHook;
  // The hook from SetUp would take 3215 before the menu part sees it, so it is removed here.
  kvxUnregisterClass("kvxUIBaseVCOtherMsg");
  send(3215);
  EXPECT_EQ(tabs->selectedViewController(), home);
  // The history lists the home stack from its root upwards, without the quote stack's "Q".
  EXPECT_EQ(names(g_ayOpenedVC), "HomeRoot,H");
  // No current navigation controller: taken, nothing changes.
  kvxSetCurrentNavController(nullptr);
  EXPECT_TRUE(KVXUIBaseVCMsg::OnMenuMsg(3215, ns::Value(), ns::Value()));
  EXPECT_EQ(names(g_ayOpenedVC), "HomeRoot,H");
  // 3216 has no menu entry, which shows that the YES above belongs to 3215 and is not a blanket
  // answer.
  EXPECT_FALSE(KVXUIBaseVCMsg::OnMenuMsg(3216, ns::Value(), ns::Value()));
}

TEST_F(AjaxTest, BackPopsEvenAForeignScreen) {
  // A bare ui::ViewController has none of the router's own screen methods, so the pop must not
  // depend on them.
  home->pushViewController(std::make_shared<ui::ViewController>(), false);
  settle();
  EXPECT_TRUE(KVXUIBaseVCMsg::OnMenuMsg(10002, ns::Value(), ns::Value()));
  settle();
  // Only the root of the home stack is left.
  EXPECT_EQ(home->viewControllers().size(), 1u);
}

}  // namespace
