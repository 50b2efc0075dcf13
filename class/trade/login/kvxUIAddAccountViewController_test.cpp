// Account management against the simulator: the companies by login type, branches and
// account types, the communication-password row, the four messages and the request.
#include <gtest/gtest.h>

#include <filesystem>

#include "SimTradeAccounts.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxMoblieStockComm.h"
#include "kvxUIAddAccountViewController.h"
#include "kvxUIDroplistView.h"
#include "kvxUIVCBaseView.h"

namespace {

using namespace apptest;

struct AddAccountTest : AppFixture {
  std::unique_ptr<kvxsim::TradeAccounts> accounts;
  std::shared_ptr<kvxUINavigationController> nav;
  std::shared_ptr<systest::FakeScreen> root;
  std::string token;

  void SetUp() override {
    AppFixture::SetUp();
    {
      auto to = bundle.root() / "kvx.bundle/plist/kvxUIAddAccount.plist";
      std::filesystem::create_directories(to.parent_path());
      std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/plist/kvxUIAddAccount.plist", to);
    }
    kvxResetResourceCachesForTests();
    accounts = std::make_unique<kvxsim::TradeAccounts>(sim);
    root = std::make_shared<systest::FakeScreen>("AccountRoot");
    nav = kvxUINavigationController::make(root);
    nav->setNavigationBarHidden(true);
    ui::setRootViewController(*screen.window, nav);
    kvxSetCurrentNavController(nav);
    // The account functions need a session: the simulator checks the token of the trade head.
    sim.onFunction(200, [this](const kvxsim::Request& r) {
      auto copy = r;
      copy.fields.set("Token", accounts->tokenOf(kvxsim::kSimPtAccount));
      return accounts->answer(copy);
    });
    for (int f : {201, 208})
      sim.onFunction(f, [this](const kvxsim::Request& r) {
        auto copy = r;
        copy.fields.set("Token", accounts->tokenOf(kvxsim::kSimPtAccount));
        return accounts->answer(copy);
      });
    kvxsim::Request login;
    login.action = 100;
    login.fields = ns::Dictionary{{"account", kvxsim::kSimPtAccount},
                                  {"password", kvxsim::kSimTradePassword},
                                  {"accounttype", "ZJACCOUNT"}};
    accounts->answer(login);
    screen.driver.settle();
  }
  void TearDown() override {
    sim.stop();
    accounts.reset();
  }
  std::shared_ptr<kvxUIAddAccountViewController> open(int64_t loginType) {
    auto vc = std::make_shared<kvxUIAddAccountViewController>();
    vc->setNMsgType(10403);
    vc->setNLoginType(loginType);
    nav->pushViewController(vc, false);
    screen.driver.settle();
    return vc;
  }
  std::string lastBox() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? std::string() : boxes.back()->m_nsContent();
  }
};

TEST(AddAccountTypes, PairsAndTheCreditFilter) {
  using E = kvxAddAccountView::Entry;
  auto codes = [](const std::vector<E>& v) {
    std::vector<std::string> out;
    for (const auto& e : v) out.push_back(e.code + ":" + e.name);
    return out;
  };
  EXPECT_EQ(codes(kvxAddAccountView::AccountTypes("A|甲|B", 0)), (std::vector<std::string>{"A:甲"}));
  EXPECT_EQ(codes(kvxAddAccountView::AccountTypes("A|甲\r\n|B|乙", 0)), (std::vector<std::string>{"A:甲", "B:乙"}));
  EXPECT_EQ(codes(kvxAddAccountView::AccountTypes("rzrqX|信用|C|融资融券|D|普通", 1)),
            (std::vector<std::string>{"RZRQX:信用", "C:融资融券"}));
}

TEST_F(AddAccountTest, CompaniesBranchesTypesAndTheCommunicationPasswordRow) {
  auto config = KVXCSystermConfig::getShareClass();
  config->setSRZRQYYBCode(kvxsim::kSimCreditBranch);
  auto vc = open(0);
  auto& v = *vc->pView;
  ASSERT_TRUE(until([&] { return !v.ayType.empty(); }));
  ASSERT_EQ(v.ayZQGS.size(), 1u);  // the credit company is left out of the ordinary list
  EXPECT_EQ(v.ayZQGS[0].code, kvxsim::kSimBranch);
  EXPECT_EQ(v.ayYYB.size(), 1u);
  EXPECT_EQ(v.ayType.size(), 2u);
  EXPECT_FALSE(v.bNeedComPwd);
  png("account_management");

  nav->popToRootViewControllerAnimated(false);
  auto credit = open(1);
  auto& c = *credit->pView;
  ASSERT_TRUE(until([&] { return !c.ayType.empty(); }));
  ASSERT_EQ(c.ayZQGS.size(), 1u);
  EXPECT_EQ(c.ayZQGS[0].code, kvxsim::kSimCreditBranch);
  EXPECT_TRUE(c.bNeedComPwd);
  EXPECT_EQ(c.ayType.size(), 1u);
  EXPECT_EQ(c.ayType[0].code, "RZRQZJACCOUNT");
}

TEST_F(AddAccountTest, MessagesThenTheRequestWithYybcode) {
  auto vc = open(0);
  auto& v = *vc->pView;
  ASSERT_TRUE(until([&] { return !v.ayType.empty(); }));
  auto form = v.pForm;
  v.AddAccount();
  EXPECT_EQ(lastBox(), "账号数据错误，请重新输入!");
  form->setEditorText("990001", std::nullopt, 3000);
  v.AddAccount();
  EXPECT_EQ(lastBox(), "密码数据错误，请重新输入!");
  form->setEditorText("123456", std::nullopt, 4000);
  size_t before = KVXUIMessageBox::shownBoxes().size();
  v.AddAccount();
  ASSERT_TRUE(until([&] { return KVXUIMessageBox::shownBoxes().size() > before; }));
  EXPECT_EQ(lastBox(), "添加账号成功");
  auto sent = sim.requests(208);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].exactField("yybcode"), std::string(kvxsim::kSimBranch) + "01");
  EXPECT_EQ(sent[0].field("accounttype"), "ZJACCOUNT");
  EXPECT_TRUE(form->GetEidtorText(3000).value_or("").empty());

  v.ayYYB.clear();
  v.AddAccount();
  EXPECT_EQ(lastBox(), "营业部数据错误，请重新刷新数据!");
}

TEST_F(AddAccountTest, AccountLoginPops) {
  auto vc = open(0);
  vc->pView->doSelect(0);
  EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
