// Developer commands typed into text fields, through the platform's text-change
// notification: the gate, the table's words and the test-server switch.
#include "kvxTextFieldEx.h"

#include <gtest/gtest.h>

#include "KVXServerListDeal.h"
#include "kvxMoblieStockComm.h"
#include "kvxKeyChain.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "kvxGCDDataSocket.h"
#include "kvxLogFile.h"
#include "kvxSystermTestSupport_test.h"
#include "ui/TextInput.h"

namespace {

using namespace systest;

struct DevCommandTest : RouterFixture {
  std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>(cg::Rect(10, 100, 200, 30));
  std::vector<std::string> serverNotices;
  void SetUp() override {
    RouterFixture::SetUp();
    kvxInstallTextFieldCommands();
    screen.window->addSubview(field);
    registerScreen("kvxFuctionViewController");
    auto& nc = ns::NotificationCenter::defaultCenter();
    nc.addObserver(this, [this](const ns::Notification& n) { serverNotices.push_back("test:" + n.object.stringValue()); },
                   KVXNotifi_OnSetTestServerAddPort);
    nc.addObserver(this, [this](const ns::Notification& n) { serverNotices.push_back("normal:" + n.object.stringValue()); },
                   KVXNotifi_OnSetServerAddPort);
    g_bTestServerMode = false;
    setKvxLogFlags(0);
  }
  void TearDown() override {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    kvxResetTextFieldCommandsForTests();
    g_bTestServerMode = false;
    setKvxLogFlags(0);
    RouterFixture::TearDown();
  }
  void enable() {
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxDeveloperCommands", ns::Value("1")}});
  }
  void typeText(const std::string& text) {
    field->setText("");
    screen.driver.type(field.get(), text);
    settle(0.5);
  }
  static std::string shown() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? std::string() : boxes.back()->m_nsContent();
  }
};

TEST_F(DevCommandTest, OffByDefaultAndNeverInSecureFields) {
  typeText(".KAVOR");
  EXPECT_EQ(kvxLogFlags(), 0);
  EXPECT_EQ(field->text(), ".KAVOR");
  enable();
  field->secureTextEntry = true;
  typeText(".kavor");
  EXPECT_EQ(kvxLogFlags(), 0);
  field->secureTextEntry = false;
  typeText(".KAVOR");  // any case
  EXPECT_EQ(kvxLogFlags(), 0x6F);
  EXPECT_EQ(field->text(), "");
  // Only the whole text counts (pasted at once, as typing would run the word on the way).
  field->setText(".kavorx");
  ns::NotificationCenter::defaultCenter().postNotificationName(ui::TextFieldTextDidChangeNotification,
                                                               ns::Value(std::static_pointer_cast<ns::Object>(field)));
  EXPECT_EQ(field->text(), ".kavorx");
  typeText(".nupti");
  EXPECT_EQ(kvxLogFlags(), 0x01);
}

TEST_F(DevCommandTest, ShowingWords) {
  enable();
  KVXCSystermConfig::getShareClass()->setStrSysFrom("from-x");
  struct Case {
    const char* word;
    std::string shows;
  };
  const Case cases[] = {{".lurde", "2"}, {".hybas", "iphone"}, {".voltq", "from-x"}, {".dostu", "20161208[001]"},
                        {".rizep", ns::Bundle::mainBundle()->bundleIdentifier()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    KVXUIMessageBox::resetForTests();
    typeText(c.word);
    EXPECT_EQ(shown(), c.shows);
    EXPECT_EQ(field->text(), "");
  }
  // The stored number only with at least 11 characters.
  KVXUIMessageBox::resetForTests();
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("1380000000"));
  typeText(".grefo");
  EXPECT_EQ(shown(), "");
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  typeText(".grefo");
  EXPECT_EQ(shown(), "13800000000");
}

TEST_F(DevCommandTest, TestServersToggleAndTheDisplayOptionsOpen) {
  enable();
  typeText(".bralo");
  EXPECT_TRUE(g_bTestServerMode.load());
  EXPECT_EQ(shown(), "当前使用测试模式");
  EXPECT_EQ(field->text(), ".bralo");  // not emptied
  typeText(".bralo");
  EXPECT_FALSE(g_bTestServerMode.load());
  EXPECT_EQ(serverNotices, (std::vector<std::string>{"test:62", "normal:62"}));
  typeText("..yurt");
  auto screenMade = lastMade("kvxFuctionViewController");
  ASSERT_TRUE(screenMade);
  EXPECT_EQ(home->topViewController(), screenMade);
  EXPECT_TRUE(screenMade->hidesBottomBarWhenPushed);
}

}  // namespace
