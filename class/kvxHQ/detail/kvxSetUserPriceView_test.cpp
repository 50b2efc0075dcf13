// The cost-price editor on the key window: opening and closing, the shown price, the
// refusal of small prices, the stored record (read back by Python's plistlib) and the
// completion.
#include "kvxSetUserPriceView.h"

#include <cstdio>

#include "KVXUIMessageBox.h"
#include "foundation/AppHome.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxUIButton.h"
#include "kvxUILabel.h"
#include "kvxUITextField.h"

namespace {

using namespace detailtest;

// What plistlib reads under the key: Code|Name|Flag|Value.
std::string costRecordByPlistlib(const std::string& key) {
  // A separate plist reader checks what is really on disk, independent of the program's own
  // loading code.
  std::string path = ns::documentsDirectory() + "/kvxUserSetPrice.plist";
  // Path and key go in as arguments rather than into the Python text, so they need only the
  // shell's quotes. If the file or key is missing, the script fails and prints nothing to the
  // pipe, and the result is empty.
  std::string cmd = "python3 -c \"import plistlib,sys; r=plistlib.load(open(sys.argv[1],'rb'))[sys.argv[2]]; "
                    "print('|'.join(r[k] for k in ('Code','Name','Flag','Value')))\" '" + path + "' '" + key + "'";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

// Type 0x1101 is 4353 in decimal, hence the key "600001+4353" in the tests. The counter tells a
// close, which runs the completion, from a mere removal.
struct CostEditorTest : DetailFixture {
  kvxStockInfoPtr stock = detailStock("600001", 0x1101, "海岳银行");
  int completions = 0;
  void SetUp() override {
    DetailFixture::SetUp();
    qvtest::writeBundleImage(bundle, "kvxButtonRed.png", cg::Color::rgb255(220, 40, 40), 40);
    qvtest::writeBundleImage(bundle, "kvxQuickClose.png", cg::Color::rgb255(120, 120, 120), 30);
  }
  // Null when no pop-up is open and also when the tagged view is of another class. The pointer is
  // not owning, so tests look the editor up again after each step that may close it.
  kvxSetUserPriceView* editor() {
    return dynamic_cast<kvxSetUserPriceView*>(screen.window->viewWithTag(kvxPopupViewTag));
  }
  void openEditor(const std::string& price) {
    kvxSetUserPriceView::kvxSetUserPrice(stock, price, [this] { ++completions; });
  }
  bool messageShown(const std::string& text) {
    for (const auto& b : KVXUIMessageBox::shownBoxes())
      if (b->m_nsContent() == text) return true;
    return false;
  }
  // Calls the handler directly, without a touch or a layout; an editor must be open.
  void pressOK() { editor()->OnButtonClick(*editor()->btnOK); }
};

TEST_F(CostEditorTest, OpensOnTheKeyWindowAndASecondCallOnlyCloses) {
  openEditor("10.50");
  ASSERT_TRUE(editor());
  EXPECT_EQ(editor()->frame(), ui::Screen::mainScreen().bounds());
  EXPECT_EQ(editor()->backgroundColor(), cg::Color(0, 0, 0, 0.5));
  EXPECT_EQ(editor()->pTextField->text(), "10.50");
  EXPECT_EQ(editor()->lbNameValue->text(), "海岳银行(600001)");
  EXPECT_FALSE(editor()->pSwitch->isOn());
  // The fade-in lasts 0.2 seconds, so 0.3 is past its end.
  screen.driver.advance(0.3);
  EXPECT_DOUBLE_EQ(editor()->alpha(), 1);
  screen.window->layoutIfNeeded();
  qvtest::writePng(screen.driver, "detail_cost_price_editor");
  EXPECT_TRUE(screen.driver.findByText("设置成本价"));
  EXPECT_TRUE(screen.driver.findByText("显示分时K线成本线:  "));

  openEditor("11.00");
  EXPECT_FALSE(editor());
  EXPECT_EQ(completions, 0);  // removed, not closed

  // Any pop-up with the shared tag counts.
  auto other = std::make_shared<ui::View>(cg::Rect(0, 0, 10, 10));
  other->setTag(kvxPopupViewTag);
  screen.window->addSubview(other);
  openEditor("11.00");
  // Asks for the tag itself, since editor() would be null for the plain view even if it were still
  // there.
  EXPECT_EQ(screen.window->viewWithTag(kvxPopupViewTag), nullptr);
}

TEST_F(CostEditorTest, RefusesSmallPricesAndStoresTheTypedText) {
  openEditor("10.50");
  for (const char* bad : {"", "0", "0.0009"}) {
    // Hides the boxes of the previous round, so that an old message cannot pass for a new one.
    for (const auto& b : KVXUIMessageBox::shownBoxes()) b->hide();
    editor()->pTextField->setText(bad);
    pressOK();
    EXPECT_TRUE(messageShown("请设置成本价!")) << bad;
    ASSERT_TRUE(editor()) << bad;
    // A refused price must leave no record at all, not even one with an empty value.
    EXPECT_FALSE(kvxSetUserPriceView::kvxGetUserSetPriceByStock(stock)) << bad;
  }
  EXPECT_EQ(completions, 0);
  editor()->pTextField->setText("12.50");
  editor()->pSwitch->setOn(true);
  pressOK();
  EXPECT_FALSE(editor());
  EXPECT_EQ(completions, 1);
  auto stored = kvxSetUserPriceView::kvxGetUserSetPriceByStock(stock);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->get("Value").stringValue(), "12.50");
  EXPECT_EQ(costRecordByPlistlib("600001+4353"), "600001|海岳银行|1|12.50\n");

  // The smallest accepted price, switch off.
  openEditor("1");
  EXPECT_EQ(editor()->pTextField->text(), "12.50");  // the stored price over the proposal
  EXPECT_TRUE(editor()->pSwitch->isOn());
  // Exactly on the bound, which the comparison with "less than" lets through.
  editor()->pTextField->setText("0.001");
  editor()->pSwitch->setOn(false);
  pressOK();
  EXPECT_EQ(costRecordByPlistlib("600001+4353"), "600001|海岳银行|0|0.001\n");
}

TEST_F(CostEditorTest, EmptyStoredPriceTakesTheProposalAndCloseStillCompletes) {
  // A record whose price is empty but whose flag is set, so that the fallback to the proposal is
  // tested apart from the case without a record.
  kvxSetUserPriceData(ns::Value(ns::Dictionary{{"Flag", ns::Value("1")}, {"Value", ns::Value("")}}), *stock);
  openEditor("9.99");
  EXPECT_EQ(editor()->pTextField->text(), "9.99");
  EXPECT_EQ(editor()->nsPrice, "9.99");
  // The close button gets its frame only in layoutSubviews; without this the tap would have no
  // place to land.
  screen.window->layoutIfNeeded();
  screen.driver.tap(editor()->btnClose.get());
  EXPECT_FALSE(editor());
  EXPECT_EQ(completions, 1);
  // Closing writes nothing: the proposal "9.99" was shown, yet the stored price is still empty.
  EXPECT_EQ(kvxSetUserPriceView::kvxGetUserSetPriceByStock(stock)->get("Value").stringValue(), "");
}

TEST_F(CostEditorTest, TransformApplied) {
  // A quarter turn: the point (1, 0) goes to (0, 1).
  const cg::AffineTransform turn{0, 1, -1, 0, 0, 0};
  // The null becomes an empty std::function, which OnCloseView tests before calling.
  kvxSetUserPriceView::kvxSetUserPrice(stock, "1", turn, nullptr);
  ASSERT_TRUE(editor());
  EXPECT_EQ(editor()->transform(), turn);
  editor()->OnCloseView();  // no completion: nothing to call
  EXPECT_FALSE(editor());
}

}  // namespace
