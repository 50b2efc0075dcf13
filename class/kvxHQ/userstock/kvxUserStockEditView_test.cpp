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
  ASSERT_TRUE(vc->kvxTitleView() && vc->kvxTitleView()->firstBtn());
  EXPECT_EQ(vc->kvxTitleView()->firstBtn()->titleForState(ui::ControlStateNormal).value_or(""), "完成");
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

// The editor as a user meets it: each row's handle under the header's 拖动, the header's
// titles over their buttons; a finger on a handle carries the row down or up the list and
// the new order is stored, shown by the editor opened again and by the watch list; the
// delete question names the row.
TEST_F(EditorTest, AHandleDraggedMovesTheRowAndTheOrderIsKept) {
  ns::Array list{watchEntry("600001", 0x1101), watchEntry("600002", 0x1101), watchEntry("600003", 0x1101),
                 watchEntry("600004", 0x1101)};
  list[1].mutableDictionary().set("Name", ns::Value("海岳银行"));
  kvxUserStock::SaveUserStockArray(ns::Array(list.rbegin(), list.rend()));
  kvxRegisterUserStockScreens();
  auto openEditor = [&] {
    auto vc = std::dynamic_pointer_cast<kvxUserStockEditViewController>(kvxMakeScreen("kvxUserStockEditViewController"));
    EXPECT_TRUE(vc);
    ui::setRootViewController(*screen.window, vc);
    screen.window->layoutIfNeeded();
    vc->viewWillAppear(false);
    screen.driver.settle();
    return vc;
  };
  auto vc = openEditor();
  ASSERT_TRUE(vc->pEditView);
  auto v = vc->pEditView;
  auto centreX = [](const ui::View* view) { return ui::TestDriver::screenCenter(view).x; };
  // A header title: a label of that text outside the rows (the rows' buttons may show the
  // same words when their pictures are missing).
  auto header = [&](const char* title) {
    ui::View* found = nullptr;
    screen.driver.forEachView(v.get(), [&](ui::View* view) {
      auto* l = dynamic_cast<ui::Label*>(view);
      if (found || !l || l->text() != title) return;
      for (ui::View* up = view; up; up = up->superview().get())
        if (dynamic_cast<ui::TableViewCell*>(up) || dynamic_cast<ui::Button*>(up)) return;
      found = view;
    });
    return found;
  };
  ASSERT_TRUE(header("名称代码") && header("预警") && header("置顶") && header("拖动"));
  auto first = row(*v, 0);
  ASSERT_TRUE(first && first->dragHandle);
  // The titles stand over what they name.
  EXPECT_NEAR(centreX(header("预警")), centreX(first->btnAlert.get()), 1);
  EXPECT_NEAR(centreX(header("置顶")), centreX(first->btnTop.get()), 1);
  {
    cg::Rect title = header("拖动")->convertRectToView(header("拖动")->bounds(), nullptr);
    cg::Rect handle = first->dragHandle->convertRectToView(first->dragHandle->bounds(), nullptr);
    EXPECT_NEAR(title.maxX(), handle.maxX(), 1);
  }
  png("userstock_editor_handles");
  // Row 0 carried down over row 2: 600002, 600003, 600001, 600004.
  auto handleAt = [&](int64_t r) { return ui::TestDriver::screenCenter(row(*v, r)->dragHandle.get()); };
  cg::Point from = handleAt(0), to = handleAt(2);
  auto finger = screen.driver.touchDown(from);
  for (int i = 1; i <= 8; ++i)
    screen.driver.touchMove(finger, cg::Point(from.x, from.y + (to.y - from.y) * i / 8.0));
  screen.driver.settle();
  png("userstock_editor_lifted");
  EXPECT_EQ(shownCodes(), "600001,600002,600003,600004") << "not moved before the finger is lifted";
  screen.driver.touchUp(finger);
  screen.driver.settle();
  EXPECT_EQ(shownCodes(), "600002,600003,600001,600004");
  EXPECT_EQ(row(*v, 2)->lbCode->text(), "600001");
  EXPECT_EQ(v->pTableView->contentOffset().y, 0) << "the drag did not scroll the list";
  // The last row taken above the first: it comes first.
  from = handleAt(3);
  screen.driver.drag(from, cg::Point(from.x, handleAt(0).y - 40), 0.4, 10);
  screen.driver.settle();
  EXPECT_EQ(shownCodes(), "600004,600002,600003,600001");
  EXPECT_EQ(row(*v, 0)->lbCode->text(), "600004");
  png("userstock_editor_dragged");
  // A drag elsewhere on a row moves nothing.
  from = ui::TestDriver::screenCenter(row(*v, 1)->lbName.get());
  screen.driver.drag(from, cg::Point(from.x, from.y + 102), 0.4, 10);
  screen.driver.advance(1);  // the list springs back
  EXPECT_EQ(shownCodes(), "600004,600002,600003,600001");
  // The delete question names the row it deletes.
  screen.driver.tap(row(*v, 1)->btnLeft.get());
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "确定删除该股票? ");
  EXPECT_EQ(box()->m_nsTitle(), "海岳银行(600002)");
  screen.driver.advance(0.5);
  png("userstock_editor_delete");
  answer(false);
  // Left and opened again: the same order; the watch list shows it too.
  vc->viewWillDisappear(false);
  vc = openEditor();
  ASSERT_EQ(vc->pEditView->pAyStockList.size(), 4u);
  EXPECT_EQ(row(*vc->pEditView, 0)->lbCode->text(), "600004");
  EXPECT_EQ(row(*vc->pEditView, 3)->lbCode->text(), "600001");
  auto watch = std::dynamic_pointer_cast<kvxUIUserStockViewController>(kvxMakeScreen("kvxUIUserStockViewController"));
  ASSERT_TRUE(watch);
  ui::setRootViewController(*screen.window, watch);
  screen.window->layoutIfNeeded();
  ASSERT_TRUE(watch->userTableView);
  std::string order;
  for (const auto& r : watch->userTableView->dataArray)
    order += (order.empty() ? "" : ",") + kvxRowValue(r.dictionary(), "Code");
  EXPECT_EQ(order, "600004,600002,600003,600001");
}

}  // namespace
