/*
 * Tests the server settings form and the address editor against two simulated servers, so that a
 * change of address can be seen as traffic moving from one to the other. ServerTest puts both
 * servers into the shared address book under names, and EditorTest builds on the same book. The
 * book and the test mode flag are global, so tests set the addresses and flags they depend on
 * before opening a screen or acting.
 */
#include "kvxServerSettingView.h"

#include <cmath>

#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "kvxAddOrDeletServerView.h"
#include "kvxBaseSetViewController.h"
#include "kvxHttpStringExt.h"
#include "kvxSettingTestSupport_test.h"
#include "kvxUIButton.h"
#include "kvxUIViewPrivate.h"

namespace {

using namespace std::chrono_literals;

using settest::SettingFixture;

// Provides a second simulator next to the fixture's own; a is the address of the first, b of the
// second, and both stand in this order in the lists.
struct ServerTest : SettingFixture {
  kvxsim::Server sim2;
  std::unique_ptr<kvxsim::Settings> sim2Settings;
  std::string a, b;
  // The base set-up runs first and sim2 is started before its address is read, since the book
  // entry is built from both addresses. The part after the separator names them in the same order.
  void SetUp() override {
    SettingFixture::SetUp();
    ASSERT_TRUE(sim2.start()) << sim2.lastError();
    sim2Settings = std::make_unique<kvxsim::Settings>(sim2);
    a = sim.address();
    b = sim2.address();
    KVXServerListDeal::getShareClass()->SetServerList(a + "&" + b + kvxServerSepratorString + "演示一&演示二");
  }
  // Returns null when the host or its view is missing, so callers assert on the result before
  // using the form.
  std::shared_ptr<kvxUIVCBaseView> openServers() {
    send(5810);
    settle();
    auto host = top<kvxBaseSetViewController>();
    if (!host || !host->kvxSetView()) return nullptr;
    return host->kvxSetView()->kvxTableView();
  }
  // Reads the addresses behind the rows, which is what applying stores.
  static std::vector<std::string> values(kvxUIVCBaseView& form, int64_t tag) {
    auto d = std::dynamic_pointer_cast<kvxUIDroplistView>(form.getViewWithTag(tag));
    return d && d->ayData() ? *d->ayData() : std::vector<std::string>{};
  }
  // Reads the texts the user sees, which differ from the values wherever an address has a name.
  static std::vector<std::string> titles(kvxUIVCBaseView& form, int64_t tag) {
    auto d = std::dynamic_pointer_cast<kvxUIDroplistView>(form.getViewWithTag(tag));
    return d && d->ayValue() ? *d->ayValue() : std::vector<std::string>{};
  }
};

TEST_F(ServerTest, NamedEntriesAndTheCurrentAddresses) {
  auto form = openServers();
  ASSERT_TRUE(form);
  auto book = KVXServerListDeal::getShareClass();
  const std::string current = book->GetAddressInfo(2);
  // Either server may be the current one at this point, so the expected name is derived from the
  // book.
  const std::string name = current == a ? "演示一" : "演示二";
  EXPECT_EQ(titles(*form, 3000), (std::vector<std::string>{"演示一(" + a + ")", "演示二(" + b + ")"}));
  EXPECT_EQ(values(*form, 3000), (std::vector<std::string>{a, b}));
  EXPECT_EQ(form->getComBoxText(3000), name + "(" + current + ")");
  // The ports the channels connect to: the addresses' own, not the port list's default.
  EXPECT_EQ(form->getComBoxText(3001), std::to_string(kvxHostPort(current)));
  EXPECT_EQ(form->getComBoxText(3003), std::to_string(kvxHostPort(book->GetAddressInfo(1))));
  // Makes the port checks above meaningful: if both ports were equal, showing the list's port
  // would pass too.
  EXPECT_NE(kvxHostPort(current), book->GetPortInfo(2));
  EXPECT_EQ(titles(*form, 3012).size(), 2u);
  auto host = top<kvxBaseSetViewController>();
  auto view = std::dynamic_pointer_cast<kvxServerSettingView>(host->kvxSetView());
  ASSERT_TRUE(view && view->pSwitch());
  EXPECT_EQ(view->pSwitch()->isOn(), book->bForce());
  png("settings_servers");
}

// Starts with all four channels on the first server and a trade login in place, then applies the
// second server and checks the book, the login, the saved file and the live connection.
TEST_F(ServerTest, ApplyMovesTheChannelsToTheChosenServerAndLogsTradeOut) {
  auto book = KVXServerListDeal::getShareClass();
  book->SetAddressInfo(2, a);
  book->SetAddressInfo(1, a);
  book->SetAddressInfo(4, a);
  book->SetAddressInfo(16, a);
  // The information channel talks to the first simulator.
  auto zx = kvxMoblieStockComm::getShareInstance(4);
  zx->onInitGCDDataSocket();
  ns::Dictionary ask;
  zx->onSendDataAction("41037", ask, false);
  // Waiting for the request at the first server proves where the channel was connected, so its
  // arrival at the second one later shows a real move.
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 41037));
  // Sets a login by hand; without it the logged-out check after applying would hold trivially.
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  ASSERT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(1));

  auto form = openServers();
  ASSERT_TRUE(form);
  // An older file is removed, so finding one after applying proves that this run saved it.
  if (auto saved = kvxDocumentsPath("ipDkDataEx.plist", false)) std::filesystem::remove(*saved);
  pick(*form, 3000, 1);
  pick(*form, 3002, 1);
  auto info = std::dynamic_pointer_cast<kvxUIDroplistView>(form->getViewWithTag(3012));
  info->setSelectindex(-1);  // no information choice: it follows the trade address
  auto apply = form->getViewWithTag(6000);
  ASSERT_TRUE(apply);
  screen.driver.tap(apply.get());
  settle();
  EXPECT_EQ(lastBoxText(), "服务器地址设置成功！");
  // Trade and quotes were picked as row 1, which is b; information had no choice and gets b from
  // the trade address.
  EXPECT_EQ(book->GetAddressInfo(2), b);
  EXPECT_EQ(book->GetAddressInfo(1), b);
  EXPECT_EQ(book->GetAddressInfo(4), b);
  EXPECT_EQ(book->GetAddressInfo(16), b);  // the log channel takes the quote address
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  EXPECT_TRUE(kvxDocumentsPath("ipDkDataEx.plist", false).has_value());

  // The channel reconnected to the second simulator.
  ns::Dictionary again;
  zx->onSendDataAction("41037", again, false);
  ASSERT_TRUE(sim2.waitForRequests(1, 10s, 41037));
}

TEST_F(ServerTest, LeavingStoresNothingAndWithoutATradeAddressOnlyTheForcedFlag) {
  auto book = KVXServerListDeal::getShareClass();
  book->SetAddressInfo(2, a);
  book->setBForce(false);
  auto form = openServers();
  ASSERT_TRUE(form);
  // Picks the second server and leaves without applying; the book must still hold the first.
  pick(*form, 3000, 1);
  pop();
  EXPECT_EQ(book->GetAddressInfo(2), a);

  auto form2 = openServers();
  auto host = top<kvxBaseSetViewController>();
  auto view = std::dynamic_pointer_cast<kvxServerSettingView>(host->kvxSetView());
  ASSERT_TRUE(view && view->pSwitch());
  view->pSwitch()->setOn(true);
  // Clears the trade choice, so applyServers stops right after storing the forced flag.
  std::dynamic_pointer_cast<kvxUIDroplistView>(form2->getViewWithTag(3000))->setSelectindex(-1);
  const auto boxes = KVXUIMessageBox::shownBoxCount();
  view->applyServers();
  EXPECT_TRUE(book->bForce());
  EXPECT_EQ(book->GetAddressInfo(2), a);
  // An unchanged count means that the success message did not appear either.
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), boxes);
}

TEST_F(ServerTest, TestModeShowsBareTradeEntriesAndNamedQuoteEntries) {
  auto book = KVXServerListDeal::getShareClass();
  // Fills the test lists of the three channels the form loads; the names still come from the
  // entries made in SetUp.
  for (int32_t bit : {1, 2, 4}) book->SetTestServerList(a + "&" + b, bit);
  // Has to be set before the form opens, because the lists and the title are checked as they were
  // built on opening.
  g_bTestServerMode.store(true);
  auto form = openServers();
  ASSERT_TRUE(form);
  EXPECT_EQ(titles(*form, 3000), (std::vector<std::string>{a, b}));
  EXPECT_EQ(titles(*form, 3002), (std::vector<std::string>{"演示一(" + a + ")", "演示二(" + b + ")"}));
  EXPECT_EQ(top<kvxBaseSetViewController>()->nsTitle(), "服务器设置(测)");
  pick(*form, 3000, 1);
  pick(*form, 3002, 1);
  // Calls the handler directly with the button instead of tapping it on screen.
  top<kvxBaseSetViewController>()->kvxSetView()->OnButtonClick(*std::dynamic_pointer_cast<kvxUIButton>(form->getViewWithTag(6000)));
  EXPECT_EQ(book->GetTestServer(2), b);
  EXPECT_EQ(book->GetTestServer(1), b);
}

// --- the address editor ---

struct EditorTest : ServerTest {
  // Opens the editor by its message number and returns null if another controller is on top.
  std::shared_ptr<kvxAddOrDeletServerView> openEditor() {
    send(5812);
    settle();
    auto vc = top<kvxUIAddOrDelectServerViewController>();
    return vc ? vc->pAddView() : nullptr;
  }
  // Asks the view's own table methods for each row instead of reading the screen. A visible text
  // field marks the add row, which is returned as "+" and its placeholder; other rows return their
  // address.
  static std::vector<std::string> rows(kvxAddOrDeletServerView& v, int64_t section) {
    std::vector<std::string> out;
    auto& t = *v.tableView();
    const int64_t n = v.numberOfRowsInSection(t, section);
    for (int64_t r = 0; r < n; ++r) {
      auto cell = std::dynamic_pointer_cast<kvxAddOrDeletTableCell>(v.cellForRowAtIndexPath(t, ui::IndexPath::forRow(r, section)));
      out.push_back(cell->textField()->isHidden() ? cell->secondLabel()->text() : "+" + cell->textField()->ui::TextField::placeholder());
    }
    return out;
  }
};

TEST_F(EditorTest, SectionsRowsAndTheAddRow) {
  auto v = openEditor();
  ASSERT_TRUE(v);
  EXPECT_EQ(top<KVXUIBaseViewController>()->nsTitle(), "增删服务器地址");
  png("settings_server_editor");
  auto& t = *v->tableView();
  ASSERT_EQ(v->numberOfSectionsInTableView(t), 6);
  const char* headers[] = {"行情地址", "交易地址", "资讯地址", "开户地址", "均衡地址", "统计地址"};
  for (int64_t s = 0; s < 6; ++s) EXPECT_EQ(v->titleForHeaderInSection(t, s).value_or(""), headers[s]);
  // Section 1 has the two addresses and then the add row, three in all.
  EXPECT_EQ(rows(*v, 1), (std::vector<std::string>{a, b, "+添加地址(格式：ip:端口)"}));
  auto first = std::dynamic_pointer_cast<kvxAddOrDeletTableCell>(v->cellForRowAtIndexPath(t, ui::IndexPath::forRow(0, 1)));
  EXPECT_EQ(first->firstLabel()->text(), "服务器1:");
  // The tag carries the section: 100 * 1 + 4096 = 4196 for the first row of section 1.
  EXPECT_EQ(first->firstLabel()->tag(), 100 * 1 + 4096);
  EXPECT_EQ(v->editingStyleForRowAtIndexPath(t, ui::IndexPath::forRow(0, 1)), ui::TableViewCellEditingStyle::Delete);
  // Row 2 follows the two addresses, so it is the add row and offers insertion, not deletion.
  EXPECT_EQ(v->editingStyleForRowAtIndexPath(t, ui::IndexPath::forRow(2, 1)), ui::TableViewCellEditingStyle::Insert);
}

TEST_F(EditorTest, DeletingKeepsTheLastAddressAndRefusesWhatIsInUse) {
  auto book = KVXServerListDeal::getShareClass();
  auto v = openEditor();
  ASSERT_TRUE(v);
  auto& t = *v->tableView();
  // Load balancing addresses are always in use.
  book->SetKvxJHServer(a + "&" + b);
  // Section 4 of the table is channel bit 8 in the book, so the refusal is checked on that list.
  v->commitEditingStyle(t, ui::TableViewCellEditingStyle::Delete, ui::IndexPath::forRow(0, 4));
  EXPECT_EQ(lastBoxText(), "删除失败，该地址正在使用中!");
  EXPECT_EQ(book->GetAddressList(8).size(), 2u);
  // The current trade address goes while the forced list is off: the channel moves on.
  book->setBForce(false);
  book->SetAddressInfo(2, a);
  v->commitEditingStyle(t, ui::TableViewCellEditingStyle::Delete, ui::IndexPath::forRow(0, 1));
  // Two rows are left, address b and the add row, and the trade channel has changed to b.
  EXPECT_EQ(rows(*v, 1), (std::vector<std::string>{b, "+添加地址(格式：ip:端口)"}));
  EXPECT_EQ(book->GetAddressInfo(2), b);
  // The last one stays.
  const auto boxes = KVXUIMessageBox::shownBoxCount();
  v->commitEditingStyle(t, ui::TableViewCellEditingStyle::Delete, ui::IndexPath::forRow(0, 1));
  EXPECT_EQ(rows(*v, 1).size(), 2u);
  // Refusing to delete the last address is silent, unlike the refusal of an address in use.
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), boxes);
}

TEST_F(EditorTest, AnAddedAddressIsSaved) {
  auto v = openEditor();
  ASSERT_TRUE(v);
  auto& t = *v->tableView();
  if (auto saved = kvxDocumentsPath("ipDkDataEx.plist", false)) std::filesystem::remove(*saved);
  // Row 2 of section 2 is the add row of the information list, which the book keeps under channel
  // bit 4.
  auto add = std::dynamic_pointer_cast<kvxAddOrDeletTableCell>(v->cellForRowAtIndexPath(t, ui::IndexPath::forRow(2, 2)));
  ASSERT_TRUE(add);
  EXPECT_EQ(add->textField()->tag(), 100 * 2 + 4098);
  add->textField()->setText("10.0.0.9:8000");
  // Ending the edit is what adds the address; setting the text alone does not go through the
  // view's handler.
  v->textFieldDidEndEditing(*add->textField());
  settle();
  auto list = KVXServerListDeal::getShareClass()->GetAddressList(4);
  // Two addresses from SetUp plus the new one, which is appended at the end.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].stringValue(), "10.0.0.9:8000");
  EXPECT_TRUE(kvxDocumentsPath("ipDkDataEx.plist", false).has_value());
  // Nothing for an empty text; load balancing ignores additions.
  add->textField()->setText("");
  v->textFieldDidEndEditing(*add->textField());
  const size_t before = KVXServerListDeal::getShareClass()->GetAddressList(8).size();
  auto lb = std::dynamic_pointer_cast<kvxAddOrDeletTableCell>(
      v->cellForRowAtIndexPath(t, ui::IndexPath::forRow(v->numberOfRowsInSection(t, 4) - 1, 4)));
  lb->textField()->setText("10.0.0.8:1");
  v->textFieldDidEndEditing(*lb->textField());
  EXPECT_EQ(KVXServerListDeal::getShareClass()->GetAddressList(8).size(), before);
}

TEST_F(EditorTest, AFieldNearTheBottomStays44PointsAboveTheKeyboard) {
  auto v = openEditor();
  ASSERT_TRUE(v);
  const double H = dev::facts().screenSize.height, K = 216;
  auto field = kvxUITextField::initWithProperty("keyboardtype=chinese");
  // The field is 30 high and begins 40 above the view's lower edge, so it ends 10 above that edge.
  field->setFrame({10, v->bounds().size.height - 40, 200, 30});
  v->addSubview(field);
  const cg::Rect before = v->frame();
  const double y = getkvxwindowy(*field, nullptr);
  // The distance from the allowed lower edge, H - K - 44, to the field's own. With H = 800 and y =
  // 760 this is 760 + 30 - 800 + 216 + 44 = 250, which brings the field's end from 790 to 540.
  const double shift = std::floor(y + 30 - H + K + 44);
  // The field must really be covered, or the checks below would not test a movement.
  ASSERT_GT(shift, 0);
  kvxPostKeyboardNotification(KVX_ShowKeyBoard, *field);
  settle();
  EXPECT_EQ(v->keyboardHeight, shift);
  EXPECT_EQ(v->frame().origin.y, before.origin.y - shift);
  // The shift is rounded down to whole points, so the field may end up to one point lower than the
  // exact place.
  EXPECT_NEAR(getkvxwindowy(*field, nullptr) + 30, H - K - 44, 1.0);
  kvxPostKeyboardNotification(KVX_HideKeyBoard, *field);
  settle();
  EXPECT_EQ(v->keyboardHeight, 0);
  // Hiding must restore the whole frame, so that repeated showing and hiding does not let the view
  // drift.
  EXPECT_EQ(v->frame(), before);
  // A field high up moves nothing.
  field->setFrame({10, 10, 200, 30});
  kvxPostKeyboardNotification(KVX_ShowKeyBoard, *field);
  settle();
  EXPECT_EQ(v->frame(), before);
}

}  // namespace
