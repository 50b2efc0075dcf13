#include "kvxUserStockEditView.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "KVXUIMessageBox.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/Plist.h"
#include "kvxHTTPData.h"
#include "kvxJYLoginInfo.h"
#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "kvxRouterSupport.h"
#include "kvxUIUserStockViewController.h"
#include "kvxUserStockTestSupport_test.h"
#include "kvx_test_queues.h"
#include "kvx_testing.h"

namespace {

using namespace ustest;

// A case logs in through the shared page data: the next case starts logged out again.
const bool kEditorLoginReset = kvx::testing::registerReset("kvxHTTPData", [] { kvxHTTPData::resetForTests(); });

struct EditorTest : UserStockFixture {
  std::shared_ptr<kvxUserStockEditView> editor() {
    auto v = kvxHqBaseView::create<kvxUserStockEditView>(cg::Rect(0, 64, 375, 500));
    screen.window->addSubview(v);
    v->setFrame(cg::Rect(0, 64, 375, 500));
    v->LoadUserStock();
    screen.window->layoutIfNeeded();
    return v;
  }
  static std::string shownCodes() {
    std::string out;
    for (const auto& v : kvxUserStock::GetUserStockArray()) out += (out.empty() ? "" : ",") + v.dictionary().get("Code").text();
    return out;
  }
  std::shared_ptr<kvxEditStockTableCell> row(kvxUserStockEditView& v, int64_t i) {
    return std::dynamic_pointer_cast<kvxEditStockTableCell>(v.pTableView->cellForRowAtIndexPath({0, i}));
  }
  // The message box on screen answers with its button (0 OK, 1 cancel).
  std::shared_ptr<KVXUIMessageBox> box() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
  void settings(const ns::Dictionary& d) {
    bundle.write("kvx.bundle/plist/kvxSystermSetting.plist", *ns::plistToXml(d));
    KVXCSystermConfig::resetForTests();
    KVXCSystermConfig::initShareClass();
  }
  void answer(bool ok) {
    auto b = box();
    b->OnButtonClick(ok ? b->ButtonOK().get() : b->ButtonCancel().get());
    EXPECT_TRUE(kvx::testing::mainQueueCaughtUp());
  }
};

TEST_F(EditorTest, PinDragAndDeleteSaveTheShownOrder) {
  ns::Array list{watchEntry("600001", 0x1101), watchEntry("600002", 0x1101), watchEntry("600003", 0x1101),
                 watchEntry("600004", 0x1101)};
  kvxUserStock::SaveUserStockArray(ns::Array(list.rbegin(), list.rend()));
  ASSERT_EQ(shownCodes(), "600001,600002,600003,600004");
  auto v = editor();
  // Pin the last row: it comes first, with only the three keys.
  v->pAyStockList[3].mutableDictionary().set("Extra", ns::Value("x"));
  row(*v, 3)->btnTop->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(shownCodes(), "600004,600001,600002,600003");
  EXPECT_FALSE(kvxUserStock::GetUserStockArray()[0].dictionary().contains("Extra"));
  EXPECT_EQ(kvxUserStock::GetUserStockArray()[0].dictionary().get("StockType").text(), "4353");
  // Drag row 0 to row 3; a new editor shows the same order.
  v->moveRowAtIndexPath(*v->pTableView, {0, 0}, {0, 3});
  EXPECT_EQ(shownCodes(), "600001,600002,600003,600004");
  v->moveRowAtIndexPath(*v->pTableView, {0, 0}, {0, 9});  // beyond the list: nothing
  EXPECT_EQ(editor()->pAyStockList.size(), 4u);
  // Delete one, after the question; cancel keeps it.
  row(*v, 1)->btnLeft->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "确定删除该股票? ");
  answer(false);
  EXPECT_EQ(shownCodes(), "600001,600002,600003,600004");
  row(*v, 1)->btnLeft->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_TRUE(box());
  answer(true);
  EXPECT_EQ(shownCodes(), "600001,600003,600004");
  EXPECT_EQ(v->pAyStockList.size(), 3u);
  // The alert button opens the price alert of the row's security.
  row(*v, 0)->btnAlert->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_EQ(numbers(), std::vector<int64_t>{10419});
  EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockCode(), "600001");
}

TEST_F(EditorTest, SelectionModeDeletesExactlyTheSelectedRows) {
  settings(ns::Dictionary{{"kvxDeleteUserStockType", ns::Value("1")}});
  // The same code in two markets: only the selected one goes.
  ns::Array list{watchEntry("000001", 0x1201), watchEntry("000001", 0x1101), watchEntry("600003", 0x1101),
                 watchEntry("600004", 0x1101)};
  kvxUserStock::SaveUserStockArray(ns::Array(list.rbegin(), list.rend()));
  auto v = editor();
  v->DeleteUserStock();
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "请选择要删除的自选股!");
  box()->hide();
  row(*v, 0)->btnLeft->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  row(*v, 2)->btnLeft->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  row(*v, 3)->btnLeft->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  row(*v, 3)->btnLeft->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // unselected again
  EXPECT_EQ(v->ayDelUserStock.size(), 2u);
  EXPECT_TRUE(row(*v, 0)->isChecked());
  EXPECT_FALSE(row(*v, 1)->isChecked());
  v->DeleteUserStock();
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "确定删除所选自选股？");
  answer(true);
  auto shown = kvxUserStock::GetUserStockArray();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].dictionary().get("Code").text(), "000001");
  EXPECT_EQ(shown[0].dictionary().get("StockType").text(), std::to_string(0x1101));
  EXPECT_EQ(shown[1].dictionary().get("Code").text(), "600004");
  EXPECT_TRUE(v->ayDelUserStock.empty());  // the announced change reloaded the view
}

TEST_F(EditorTest, TheRouterOpensItAndTheLoginBarHidesWithALogin) {
  settings(ns::Dictionary{{"kvxUserStockNeedTradeLogin", ns::Value("1")}, {"MainTitle", ns::Value("示例证券")}});
  kvxUserStock::SaveUserStockArray(ns::Array{watchEntry("600001", 0x1101)});
  kvxRegisterUserStockScreens();
  auto vc = std::dynamic_pointer_cast<kvxUserStockEditViewController>(kvxMakeScreen("kvxUserStockEditViewController"));
  ASSERT_TRUE(vc);
  ui::setRootViewController(*screen.window, vc);
  screen.window->layoutIfNeeded();
  vc->viewWillAppear(false);
  ASSERT_TRUE(vc->pEditView);
  EXPECT_EQ(vc->pEditView->pAyStockList.size(), 1u);
  ASSERT_TRUE(vc->pButtonLogin);
  EXPECT_EQ(vc->pButtonLogin->titleForState(ui::ControlStateNormal).value_or(""), "登录示例证券账号同步自选股");
  EXPECT_FALSE(vc->pButtonLogin->isHidden());
  png("userstock_editor");
  screen.driver.tap(vc->pButtonLogin.get());
  ASSERT_EQ(numbers(), std::vector<int64_t>{3100});
  EXPECT_EQ(routed[0].w.text(), "10090/?logintype=1");
  kvxHTTPData::getShareInstance()->setMapValue(ns::Dictionary{{"fund_account", ns::Value("123")}});
  vc->CheckLoginStates();
  EXPECT_TRUE(vc->pButtonLogin->isHidden());
}

TEST_F(EditorTest, TheToolBarOpensTheSearchAndATabletHasNone) {
  kvxUserStock::SaveUserStockArray(ns::Array{watchEntry("600001", 0x1101)});
  kvxRegisterUserStockScreens();
  struct Case {
    const char* deleteType;
    bool pad;
    std::vector<int64_t> routed;  // after a tap on "搜索"
  } cases[] = {{"1", false, {3302}}, {"0", false, {}}, {"1", true, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.deleteType) + (c.pad ? " pad" : " phone"));
    dev::DeviceFacts saved = dev::facts();
    dev::DeviceFacts facts = saved;
    facts.idiom = c.pad ? dev::InterfaceIdiom::Pad : dev::InterfaceIdiom::Phone;
    dev::setFacts(facts);
    settings(ns::Dictionary{{"kvxDeleteUserStockType", ns::Value(c.deleteType)},
                            {"KVXToolUserStockEdit", ns::Value(ns::Array{ns::Value("搜索|12057"), ns::Value("刷新|6802")})}});
    auto vc = std::dynamic_pointer_cast<kvxUserStockEditViewController>(kvxMakeScreen("kvxUserStockEditViewController"));
    ASSERT_TRUE(vc);
    ui::setRootViewController(*screen.window, vc);
    screen.window->layoutIfNeeded();
    vc->viewWillAppear(false);
    ASSERT_TRUE(vc->pEditView);
    routed.clear();
    ui::View* search = screen.driver.findByText("搜索", vc->view().get());
    if (c.pad) {
      EXPECT_FALSE(search);
      // No tool bar height: the editor reaches the bottom of the screen.
      EXPECT_NEAR(vc->pEditView->frame().maxY(), vc->kvxBaseView()->bounds().maxY(), 1);
    } else {
      ASSERT_TRUE(search);
      if (std::string(c.deleteType) == "1") png("userstock_editor_toolbar");
      screen.driver.tap(search);
      screen.driver.settle();
      std::vector<int64_t> got;
      for (int64_t n : numbers())
        if (n == 3302 || n == 12035) got.push_back(n);
      EXPECT_EQ(got, c.routed);
    }
    vc->viewWillDisappear(false);
    dev::setFacts(saved);
  }
}

}  // namespace
