// The contact card's screens through the ui driver, with alice logged in on the test prosody
// and the function numbers answered by the HTTP test server of tools/imsim (scripted per
// test): the profile of an adviser, a customer and alice herself, the tag editor, a
// contact's more information and a friend's groups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMAccountTestSupport_test.h"
#include "chat/JQIMChatScreens.h"
#include "chat/JQIMChatViewController.h"
#include "JQIMDBManager.h"
#include "JQIMModifyNameMarkController.h"
#include "JQIMMoreInformationCell.h"
#include "JQIMMoreInformationController.h"
#include "JQIMPersonalInfomationController.h"
#include "JQIMPersonalLabelController.h"
#include "JQIMSortGroupController.h"
#include "ui/Alert.h"
#include "ui/Pasteboard.h"
#include "ui/TextInput.h"

namespace jqimccs {

using Item = JQIMPersonImperssView::Item;

// Builds the "labels" field of a card row as JSON text held in a string, not as a nested array,
// which is the form these replies carry. A tuple {"专业", 3, 4} becomes an object with labeltitle
// "专业", labelid "3" and labelnum 4: title, id, then count. Mixing up the two ints still compiles,
// so keep that order.
std::string labelsJson(const std::vector<std::tuple<std::string, int, int>>& labels) {
  ns::Array a;
  // The id goes out as a string while the count stays a number.
  for (const auto& [title, id, num] : labels)
    a.push_back(ns::Dictionary{{"labeltitle", title}, {"labelid", std::to_string(id)}, {"labelnum", num}});
  return *ns::toJson(ns::Value(a)).text;
}

// A reply of one row, kept back while the test holds "card".
std::string heldCardReply(const ns::Dictionary& row) { return jqimHttpHeld("card", jqimHttpReply(ns::Array{row})); }

// The uniquetype is a string here and a plain number in the customer row below, so between them
// the tests cover both forms of the field. The telephone keeps its inner space on purpose: the
// dialling test expects it back as %20. The first tag has 4 votes and the second has 1, which
// gives one caption with a count and one without.
const ns::Dictionary kAdviser{{"uniquetype", "2"},       {"name", "李顾问"},        {"likenum", "12"},
                              {"adviserdept", "上海营业部"}, {"education", "硕士"},     {"telephone", "021-6888 8888"},
                              {"professionalpost", "投资顾问"}, {"workinglife", "8年"}, {"certificatenumber", "A0123"},
                              {"labels", labelsJson({{"专业", 3, 4}, {"耐心", 7, 1}, {"靠谱", 9, 2}})}};
// This row has no likes, tags or certificate. Its nine fields fill the two sections of a customer
// of kind 4: sex and telephone, then five rows on signing, level, risk type, opening date and
// branch.
const ns::Dictionary kCustomer{{"uniquetype", 4},           {"name", "王客户"},      {"sex", "女"},
                               {"telephone", "13800000000"}, {"signingtime", "2024-01-02"}, {"customerlevel", "金卡"},
                               {"customerrisktype", "稳健型"}, {"dateofaccount", "2020-05-06"}, {"customerdept", "北京营业部"}};

class JQIMContactCardScreenTest : public jqimat::AccountScreenTest {
 protected:
  // The base SetUp may skip the test, but a skip raised there returns from the base method alone.
  // Without the IsSkipped check this method would go on and register screens for a test that is
  // not going to run.
  void SetUp() override {
    AccountScreenTest::SetUp();
    if (IsSkipped()) return;
    JQIMRegisterChatScreens();
    JQIMRegisterScreens();
  }
  // The tip layers are reset while the base fixture still stands, so the reset comes before the
  // base TearDown.
  void TearDown() override {
    JQIMLayerUtils::resetForTests();
    AccountScreenTest::TearDown();
  }
  // Returns a new object on each call. Tests set a group, a remark or other fields on one bob and
  // still have another one unchanged to compare with or hand over.
  static std::shared_ptr<JQIMUser> bob() {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID("bob");
    u->setUserName("Bob Li");
    u->setNickName("小波");
    u->setUserDescription("稳健投资二十年");
    return u;
  }
  // Puts a profile on the navigation stack and returns it with the server's card loaded. The
  // temporary card has uniquetype 0, so the wait ends when the scripted row has replaced it; a row
  // without a non-zero uniquetype would run into the timeout. It uses EXPECT_TRUE because gtest's
  // ASSERT macros need a function that returns void.
  std::shared_ptr<JQIMPersonalInfomationController> profile(const std::shared_ptr<JQIMUser>& user, bool isSelf,
                                                            const ns::Dictionary& row) {
    // The reply has to be scripted before the push, since the screen asks for the card by itself
    // once it is shown.
    sim->script("{\"1003120\": " + jqimHttpReply(ns::Array{row}) + "}");
    auto vc = std::make_shared<JQIMPersonalInfomationController>();
    vc->setUser(user);
    vc->setIsSelf(isSelf);
    push(vc);
    EXPECT_TRUE(waitFor([&] { return vc->friendCard()->uniquetype != 0; }));
    driver().advance(1);
    return vc;
  }
  // Hands out a plain pointer that does not keep the cell alive, and it may be null. Fetch the
  // cell again after something that can reload the table, as the tests below do.
  ui::TableViewCell* cellAt(ui::TableView& table, int64_t section, int64_t row) {
    return table.cellForRowAtIndexPath(ui::IndexPath{section, row}).get();
  }
  template <class T>
  T* top() {
    // Gives null when the top screen is of another class, so callers assert on the result before
    // using it. The stack must not be empty, because back() is called without a check.
    return dynamic_cast<T*>(nav->viewControllers().back().get());
  }
  // The colour at the centre of a view on screen.
  cg::Pixel centreOf(const ui::View* v) {
    const cg::Point p = ui::TestDriver::screenCenter(v);
    return jqimsb::pixelAt(driver(), p.x, p.y);
  }
};

TEST_F(JQIMContactCardScreenTest, AnAdviserShowsTheTemporaryCardThenTheServersWithTags) {
  login();
  // The hold carries the same name, "card", as the reply made by heldCardReply. While it lasts the
  // answer stays at the server, which gives the test time to look at the temporary card; release()
  // lets the answer through.
  auto held = sim->hold("card");
  sim->script("{\"1003120\": " + heldCardReply(kAdviser) + "}");
  auto vc = std::make_shared<JQIMPersonalInfomationController>();
  vc->setUser(bob());
  push(vc);
  EXPECT_EQ(vc->navigationItem()->title, "个人资料");
  // Until the server answers: the user's own fields, the user name as the name.
  EXPECT_EQ(vc->friendCard()->name, "Bob Li");
  // Zero marks the card as the temporary one, and the wait after the release relies on that: it
  // looks for the change from 0 to 2.
  EXPECT_EQ(vc->friendCard()->uniquetype, 0);
  EXPECT_TRUE(showsText("Bob Li"));
  held.release();
  ASSERT_TRUE(waitFor([&] { return vc->friendCard()->uniquetype == 2; }));
  driver().advance(1);
  auto asked = calls("1003120");
  // One request in all: showing the temporary card first must not lead to a second one.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].fields()["friendname"], "bob");
  EXPECT_EQ(asked[0].fields()["username"], "alice");

  auto info = vc->personInformationView();
  EXPECT_EQ(info->friendCard(), vc->friendCard());
  EXPECT_EQ(vc->friendCard()->userDescription(), "稳健投资二十年");
  EXPECT_EQ(vc->friendCard()->labels.size(), 3u);
  EXPECT_TRUE(showsText("李顾问"));
  EXPECT_TRUE(showsText("上海营业部"));
  // The count is part of the caption from two votes up. 专业 has 4 and reads "专业(4)", while 耐心 has 1
  // and is looked for as the bare word.
  EXPECT_TRUE(showsText("专业(4)"));
  EXPECT_TRUE(showsText("耐心"));
  EXPECT_TRUE(showsText("12"));
  ASSERT_EQ(info->dataSource().size(), 2u);
  // Section 1, row 2 is the certificate number, the last of the three rows in an adviser's second
  // section.
  EXPECT_EQ(info->dataSource()[1][2]->subTitle(), "A0123");
  const double h = info->headerView()->impressHeight();
  EXPECT_GT(h, 0);
  // The header is the height of the tag rows plus a fixed 140. If the tags fit one row of 40, for
  // example, it is 180 high.
  EXPECT_DOUBLE_EQ(info->headerView()->frame().height(), h + 140);
  ASSERT_TRUE(info->bottomView()->superviewPtr());
  EXPECT_TRUE(info->headerView()->labeingButton()->superviewPtr());
  // Probes: the send button in its blue, the header's white.
  const cg::Pixel send = centreOf(info->bottomView()->sendMessageButton().get());
  EXPECT_LT(send.r, 60);
  EXPECT_GT(send.b, 200);
  EXPECT_EQ(jqimsb::pixelAt(driver(), 200, 64 + 80), (cg::Pixel{255, 255, 255, 255}));
  writePng("im_profile_adviser");
}

TEST_F(JQIMContactCardScreenTest, ARefusedCardKeepsTheTemporaryOne) {
  login();
  // An empty result with a negative code stands for the refusal. The test waits for the tip text
  // first, so the checks after it run once the answer has been dealt with and not while it is
  // still on its way.
  sim->script("{\"1003120\": " + jqimHttpReply(ns::Array{}, "-5") + "}");
  auto vc = std::make_shared<JQIMPersonalInfomationController>();
  vc->setUser(bob());
  push(vc);
  ASSERT_TRUE(waitFor([&] { return showsText("refused"); }));
  EXPECT_EQ(vc->friendCard()->name, "Bob Li");
  // The temporary card has kind 0, for which the information view builds no rows.
  EXPECT_TRUE(vc->personInformationView()->dataSource().empty());
}

TEST_F(JQIMContactCardScreenTest, ACustomerHasNoTagsNorLikes) {
  login();
  auto vc = profile(bob(), false, kCustomer);
  auto info = vc->personInformationView();
  EXPECT_EQ(vc->friendCard()->uniquetype, 4);
  // Without tags the header has its plain height of 90, not the 140 plus tag rows of an adviser.
  EXPECT_DOUBLE_EQ(info->headerView()->frame().height(), 90);
  EXPECT_TRUE(info->headerView()->likeButton()->isHidden());
  // The tag container is taken out of the header, while the like button stays in it and is hidden.
  // That is why the two are checked in different ways.
  EXPECT_FALSE(info->headerView()->labelContentView()->superviewPtr());
  ASSERT_EQ(info->dataSource().size(), 2u);
  EXPECT_EQ(info->dataSource()[0].size(), 2u);
  EXPECT_EQ(info->dataSource()[1].size(), 5u);
  EXPECT_TRUE(showsText("金卡"));
  EXPECT_TRUE(showsText("王客户"));
  // Probe: where an adviser's like button sits, the header's white.
  const cg::Point like = ui::TestDriver::screenCenter(info->headerView()->likeButton().get());
  // A hidden button keeps its frame, so its centre still gives the point to probe. White there
  // shows that nothing of the button was drawn.
  EXPECT_EQ(jqimsb::pixelAt(driver(), like.x, like.y), (cg::Pixel{255, 255, 255, 255}));
  writePng("im_profile_customer");
  // "更多" leads to the contact's more information.
  ASSERT_TRUE(vc->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(vc->navigationItem()->rightBarButtonItem()->title, "更多");
  // Runs the action behind the bar button; the second that follows lets the push finish before
  // top() reads the stack.
  vc->moreInformaiton();
  driver().advance(1);
  auto* more = top<JQIMMoreInfoAdvisorController>();
  ASSERT_TRUE(more);
  ASSERT_TRUE(more->user());
  // Compared by id and not by pointer, because this screen can replace the user it was handed with
  // a row from the store.
  EXPECT_EQ(more->user()->userID(), "bob");
}

TEST_F(JQIMContactCardScreenTest, TheOwnProfileHasNoButtonsAndEditsTheAccount) {
  login();
  auto me = im->loginUser();
  ASSERT_TRUE(me);
  // Kind 1 is a staff card, which shows a staff number and, like an adviser's, has tags and a like
  // button. The single tag has 2 votes, hence "专业(2)" below.
  auto vc = profile(me, true, ns::Dictionary{{"uniquetype", "1"}, {"name", "小艾"}, {"telephone", "95521"},
                                             {"staffno", "S001"}, {"labels", labelsJson({{"专业", 3, 2}})}});
  auto info = vc->personInformationView();
  EXPECT_FALSE(info->bottomView()->superviewPtr());
  // With the bottom bar gone the table has to take over its space, so its frame equals the whole
  // view.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, info->tableView()->frame(), info->bounds());
  EXPECT_FALSE(info->headerView()->labeingButton()->superviewPtr());
  EXPECT_TRUE(showsText("S001"));
  EXPECT_TRUE(showsText("专业(2)"));
  driver().tap(info->headerView()->likeButton().get());
  driver().advance(0.5);
  EXPECT_TRUE(showsText("自己不能给自己点赞"));
  // Gives the tip time to go away, so that it cannot lie over the pixel probed next.
  driver().advance(3);
  // Probe: the foot of the screen is the table's, no blue button.
  const cg::Pixel foot = jqimsb::pixelAt(driver(), 280, 640);
  // These are the bounds that recognise the blue send button in the adviser test, here negated:
  // other colours pass, that blue does not.
  EXPECT_FALSE(foot.r < 60 && foot.b > 200);
  writePng("im_profile_own");
  ASSERT_TRUE(vc->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(vc->navigationItem()->rightBarButtonItem()->title, "编辑");
  vc->editMySelfInformation();
  driver().advance(1);
  // Compared by class name, since the header of that screen is not included here and top<T>()
  // would need the type.
  EXPECT_EQ(nav->viewControllers().back()->className(), "JQIMAccountDeatilViewController");
}

TEST_F(JQIMContactCardScreenTest, TheTagEditorLoadsTheCatalogueAndSavesTheChosenTags) {
  login();
  auto vc = profile(bob(), false, kAdviser);
  // A single reply under a function number answers the call, while a list is used up in order: the
  // first save gets the refusal -2 and the second succeeds. The catalogue keys are spelled lableid
  // and labletitle, unlike labelid and labeltitle in the card's own tags, and must stay so for the
  // rows to be read.
  sim->script("{\"1003124\": " +
              jqimHttpReply(ns::Array{ns::Dictionary{{"lableid", "3"}, {"labletitle", "专业"}},
                                      ns::Dictionary{{"lableid", "5"}, {"labletitle", "幽默"}},
                                      ns::Dictionary{{"lableid", "7"}, {"labletitle", "耐心"}}}) +
              ", \"1003121\": [" + jqimHttpReply(ns::Array{}, "-2") + ", " + jqimHttpReply(ns::Array{}) + "]}");
  driver().tap(vc->personInformationView()->headerView()->labeingButton().get());
  driver().advance(1);
  // A plain pointer into the navigation stack. It is good while the editor is on the stack and
  // must not be used once the second save has popped it.
  auto* editor = top<JQIMPersonalLabelController>();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->navigationItem()->title, "贴标签");
  // Waits for the loading layer to go as well as for the three tags, because the chips under it
  // are tapped next.
  ASSERT_TRUE(waitFor([&] { return editor->availableLabels().size() == 3 && !editor->layerUtils()->isShowing(); }));
  driver().advance(1);
  auto lable = editor->personlLableView();
  // The upper part starts with the friend's three tags from the card, whether or not the catalogue
  // offers them: 靠谱 is missing from the catalogue.
  EXPECT_EQ(lable->hasPersonImpressArray().size(), 3u);
  EXPECT_TRUE(showsText("请选择要贴标签"));
  EXPECT_TRUE(showsText("幽默"));

  // Vote for 专业 (the friend has it 4 times) and the new 幽默.
  auto chips = lable->availableCloud()->subviews();
  ASSERT_EQ(chips.size(), 3u);
  driver().tap(chips[0].get());
  driver().advance(0.5);
  // Taken from the cloud again instead of from chips, so the tap goes to the button that is there
  // after the first vote.
  driver().tap(lable->availableCloud()->subviews()[1].get());
  driver().advance(0.5);
  EXPECT_TRUE(showsText("专业(5)"));
  // The vote for 专业 raises a count, 4 to 5, and adds no entry. 幽默 is new to the friend, so the
  // list grows from 3 to 4.
  EXPECT_EQ(lable->hasPersonImpressArray().size(), 4u);
  // Probe: a chosen chip is blue.
  const cg::Pixel chosen = centreOf(lable->availableCloud()->subviews()[1].get());
  EXPECT_LT(chosen.r, 100);
  EXPECT_GT(chosen.b, 200);
  writePng("im_tag_editor");
  // Nothing of the friend changed before saving.
  EXPECT_EQ(vc->friendCard()->labels[0]->number, 4);

  // A refusal shows the server's text and stays.
  editor->save();
  ASSERT_TRUE(waitFor([&] { return showsText("refused"); }));
  // The same pointer shows that the refused editor itself is still on top, with its choices, and
  // not a new one. The next save sends those choices again.
  EXPECT_EQ(top<JQIMPersonalLabelController>(), editor);
  editor->save();
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().back() == vc; }));
  auto saved = calls("1003121");
  // The refused save and the accepted one are both in the log.
  ASSERT_EQ(saved.size(), 2u);
  // The chosen catalogue ids, joined with commas: 专业 is 3 and 幽默 is 5. 耐心, id 7, was not tapped
  // and is left out although the friend already has it, so what is sent is the votes and not the
  // friend's list.
  EXPECT_EQ(saved[1].fields()["labelid"], "3,5");
  EXPECT_EQ(saved[1].fields()["username"], "alice");
  EXPECT_EQ(saved[1].fields()["friendname"], "bob");
  driver().advance(1);
  // The saved tags are back in the profile.
  ASSERT_EQ(vc->personInformationView()->impressArray().size(), 4u);
  EXPECT_TRUE(showsText("专业(5)"));
  EXPECT_TRUE(showsText("幽默"));
  EXPECT_EQ(vc->friendCard()->labels.size(), 4u);
}

TEST_F(JQIMContactCardScreenTest, DialsTheCardsNumberOnlyWhenItIsOne) {
  login();
  // The opener is shared by the whole process and keeps a list of what it opened. The reset makes
  // the counts below start from zero.
  ui::URLOpener::resetForTests();
  auto vc = profile(bob(), false, kAdviser);
  driver().tap(vc->personInformationView()->bottomView()->dialPhoneButton().get());
  // The space in the number is escaped as %20, while the hyphen stays as it is.
  ASSERT_EQ(ui::URLOpener::shared().openedURLs(), std::vector<std::string>{"tel:021-6888%208888"});

  for (const char* bad : {"", "021;reboot", "javascript:alert(1)"}) {
    // The card is changed in place after the screen was built, so this also shows that the number
    // is read at the moment of the tap.
    vc->friendCard()->telephone = bad;
    driver().tap(vc->personInformationView()->bottomView()->dialPhoneButton().get());
    driver().advance(0.5);
    EXPECT_TRUE(showsText("电话号码不能为空")) << bad;
    // Lets the tip leave before the next number is tried. Otherwise the next pass could find the
    // old text and succeed without a tip of its own.
    driver().advance(3);
  }
  // Still the one address from the first tap: none of the three numbers reached the opener.
  EXPECT_EQ(ui::URLOpener::shared().openedURLs().size(), 1u);
}

TEST_F(JQIMContactCardScreenTest, SendMessageOpensTheChatOrGoesBackToIt) {
  login();
  auto vc = profile(bob(), false, kAdviser);
  driver().tap(vc->personInformationView()->bottomView()->sendMessageButton().get());
  driver().advance(1);
  auto* chat = top<JQIMChatViewController>();
  ASSERT_TRUE(chat);
  ASSERT_TRUE(chat->user());
  EXPECT_EQ(chat->user()->userID(), "bob");

  // From that chat to the profile again: the button goes back.
  const size_t depth = nav->viewControllers().size();
  // Puts a second profile on top of the chat, so the stack grows from depth to depth + 1. The
  // button must then pop back to depth and not push another chat, which would make it depth + 2.
  auto again = profile(bob(), false, kAdviser);
  ASSERT_EQ(nav->viewControllers().size(), depth + 1);
  driver().tap(again->personInformationView()->bottomView()->sendMessageButton().get());
  driver().advance(1);
  EXPECT_EQ(nav->viewControllers().size(), depth);
  // The same pointer as before: the old chat was uncovered, not replaced by an equal one.
  EXPECT_EQ(top<JQIMChatViewController>(), chat);
}

class JQIMContactGroupsTest : public JQIMContactCardScreenTest {
 protected:
  // Groups g1..g3 for alice; bob stored in each group given, the last row with his remark.
  void storeBob(const std::vector<std::string>& in, const std::string& lastRemark = "老李") {
    // An ASSERT in this helper ends the helper alone, and the calling test carries on. The tests
    // call login() before they come here.
    auto store = JQIMDBManager::shareInstance();
    ASSERT_TRUE(store);
    // The three groups are stored whatever the list says, so a group without bob, such as g3, is
    // there to be shown without a tick.
    for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{{"g1", "同事"}, {"g2", "客户"}, {"g3", "朋友"}}) {
      auto g = std::make_shared<JQIMUserGroup>();
      g->setGroupId(id);
      g->setGroupName(name);
      store->insertUserGroup(g);
    }
    for (size_t i = 0; i < in.size(); ++i) {
      // Bob gets one row for each group, told apart by the group id. For {"g1", "g2"} the g1 row
      // has an empty remark and the g2 row has "老李", which lets a test see from the remark which
      // row a screen took.
      auto u = bob();
      u->setGroupId(in[i]);
      u->setRemark(i + 1 == in.size() ? lastRemark : "");
      store->insertUser(u);
    }
  }
};

TEST_F(JQIMContactGroupsTest, TheAdvisorVariantReadsEveryStoredRow) {
  login();
  storeBob({"g1", "g2"});
  auto handed = bob();
  auto more = std::make_shared<JQIMMoreInfoAdvisorController>();
  more->setUser(handed);
  push(more);
  EXPECT_EQ(more->navigationItem()->title, "更多");
  // The handed user names no group, so both ids can come from the stored rows alone.
  EXPECT_EQ(more->groupIDs(), (std::vector<std::string>{"g1", "g2"}));
  ASSERT_TRUE(more->user());
  // Of the two rows the last one becomes the screen's user. That is why the remark below is "老李"
  // and not the empty one of the g1 row.
  EXPECT_EQ(more->user()->groupId(), "g2");
  ASSERT_EQ(more->dataSource().size(), 1u);
  const auto& rows = more->dataSource()[0];
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->title(), "姓名");
  // The name row shows the user name, not the nickname 小波.
  EXPECT_EQ(rows[0]->subTitle(), "Bob Li");
  EXPECT_EQ(rows[1]->title(), "备注");
  EXPECT_EQ(rows[1]->subTitle(), "老李");
  EXPECT_EQ(rows[2]->title(), "分组");
  EXPECT_TRUE(showsText("老李"));
  // Probe: the "备注" row has its arrow, the "姓名" row none.
  auto* remarkCell = cellAt(*more->tableView(), 0, 1);
  ASSERT_TRUE(remarkCell);
  EXPECT_EQ(remarkCell->accessoryType, ui::TableViewCellAccessoryType::DisclosureIndicator);
  EXPECT_EQ(cellAt(*more->tableView(), 0, 0)->accessoryType, ui::TableViewCellAccessoryType::None);
  writePng("im_more_information");

  const size_t depth = nav->viewControllers().size();
  driver().tap(cellAt(*more->tableView(), 0, 0));
  driver().advance(1);
  // The name row, the one without an arrow, leads nowhere: the depth of the stack stays the same
  // after the tap.
  EXPECT_EQ(nav->viewControllers().size(), depth);
  // "备注" opens the remark editor with the stored contact.
  driver().tap(remarkCell);
  driver().advance(1);
  auto* remark = top<JQIMModifyNameMarkController>();
  ASSERT_TRUE(remark);
  // The editor gets the very object the screen holds, the one read from the store, and not the
  // user the test handed over.
  EXPECT_EQ(remark->user(), more->user());
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  ASSERT_EQ(nav->viewControllers().size(), depth);
  driver().tap(cellAt(*more->tableView(), 0, 2));
  driver().advance(1);
  auto* groups = top<JQIMSortGroupController>();
  ASSERT_TRUE(groups);
  // The ids collected from all stored rows are passed on, since one user object can name a single
  // group.
  EXPECT_EQ(groups->groupIDs(), (std::vector<std::string>{"g1", "g2"}));
  EXPECT_EQ(groups->user(), more->user());

  // Back again, the rows are read anew.
  auto changed = bob();
  // The same user and group as the row the screen shows. A row for g1 would not do, because the
  // remark is taken from the last row, g2.
  changed->setGroupId("g2");
  changed->setRemark("李老师");
  JQIMDBManager::shareInstance()->insertUser(changed);
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  // Goes through dataSource() again and not through rows, which was taken before the reload.
  EXPECT_EQ(more->dataSource()[0][1]->subTitle(), "李老师");
}

TEST_F(JQIMContactGroupsTest, ThePlainVariantShowsTheContactAsHandedOver) {
  login();
  // Bob is not stored in this test, so the remark and the group name on the screen can come from
  // this object alone.
  auto handed = bob();
  handed->setRemark("老李");
  handed->setGroupName("同事");
  auto more = std::make_shared<JQIMMoreInformationController>();
  more->setUser(handed);
  push(more);
  // The remark stands alone in section 0; section 1 has the name and the group name. In this
  // variant the group is plain information: tapping it, below, opens nothing.
  ASSERT_EQ(more->dataSource().size(), 2u);
  ASSERT_EQ(more->dataSource()[0].size(), 1u);
  EXPECT_EQ(more->dataSource()[0][0]->title(), "备注");
  EXPECT_EQ(more->dataSource()[0][0]->subTitle(), "老李");
  ASSERT_EQ(more->dataSource()[1].size(), 2u);
  EXPECT_EQ(more->dataSource()[1][0]->subTitle(), "Bob Li");
  EXPECT_EQ(more->dataSource()[1][1]->subTitle(), "同事");
  const size_t depth = nav->viewControllers().size();
  driver().tap(cellAt(*more->tableView(), 1, 1));
  driver().advance(1);
  EXPECT_EQ(nav->viewControllers().size(), depth);
  driver().tap(cellAt(*more->tableView(), 0, 0));
  driver().advance(1);
  auto* remark = top<JQIMModifyNameMarkController>();
  ASSERT_TRUE(remark);
  EXPECT_EQ(remark->user(), handed);
}

TEST_F(JQIMContactGroupsTest, AFriendsGroupsAreTickedAndFollowEveryChange) {
  login();
  storeBob({"g1", "g2"});
  auto groups = std::make_shared<JQIMSortGroupController>();
  // Takes the last of bob's rows, as the advisor variant does. One row names one group, so the
  // full list of ids is handed over separately.
  groups->setUser(JQIMDBManager::shareInstance()->queryUsersBy("bob").back());
  groups->setGroupIDs({"g1", "g2"});
  push(groups);
  ASSERT_EQ(groups->groups().size(), 3u);
  auto& table = *groups->tableView();
  // Fetches the cell anew for each question, since the ticks change as replies come in. The groups
  // are in section 1, and row 0 is g1; section 0 has the row that adds a group. A missing cell
  // counts as not ticked.
  auto ticked = [&](int64_t row) {
    auto* cell = cellAt(table, 1, row);
    return cell && cell->accessoryType == ui::TableViewCellAccessoryType::Checkmark;
  };
  EXPECT_TRUE(ticked(0));
  EXPECT_TRUE(ticked(1));
  EXPECT_FALSE(ticked(2));
  EXPECT_TRUE(showsText("添加到新的分组"));
  // This screen shows the nickname, where the more information screens show the user name.
  EXPECT_TRUE(showsText("小波"));
  writePng("im_friend_groups");

  // The lone reply for 1003032 serves both removals in this test. The list for 1003031 is used in
  // order: the first attempt to join g3 is refused with -3, the second succeeds.
  sim->script("{\"1003032\": " + jqimHttpReply(ns::Array{}) + ", \"1003031\": [" + jqimHttpReply(ns::Array{}, "-3") +
              ", " + jqimHttpReply(ns::Array{}) + "]}");
  // Out of g1: bob is still in g2.
  driver().tap(cellAt(table, 1, 0));
  ASSERT_TRUE(waitFor([&] { return showsText("成功从该组移除"); }));
  auto removed = calls("1003032");
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].fields()["id"], "g1");
  EXPECT_EQ(removed[0].fields()["friendname"], "bob");
  EXPECT_EQ(removed[0].fields()["username"], "alice");
  EXPECT_FALSE(ticked(0));
  EXPECT_EQ(groups->groupIDs(), std::vector<std::string>{"g2"});
  // The tip has to be gone before the next step, so that a later text check sees a new tip and not
  // this one.
  driver().advance(3);

  // g2 is his only group now: nothing is sent.
  driver().tap(cellAt(table, 1, 1));
  driver().advance(1);
  // The count is still 1, from leaving g1. A friend must stay in at least one group, and this is
  // settled before a request goes out.
  EXPECT_EQ(calls("1003032").size(), 1u);
  EXPECT_TRUE(ticked(1));

  // Into g3: refused first (no tick), then accepted.
  driver().tap(cellAt(table, 1, 2));
  ASSERT_TRUE(waitFor([&] { return showsText("refused"); }));
  // The tick follows the server's answer and not the tap, so a refusal leaves nothing to undo.
  EXPECT_FALSE(ticked(2));
  driver().advance(3);
  driver().tap(cellAt(table, 1, 2));
  ASSERT_TRUE(waitFor([&] { return showsText("成功添加到该组"); }));
  EXPECT_TRUE(ticked(2));
  // The new id goes to the end: {"g2"} becomes {"g2", "g3"}.
  EXPECT_EQ(groups->groupIDs(), (std::vector<std::string>{"g2", "g3"}));
  EXPECT_EQ(calls("1003031").back().fields()["id"], "g3");
  driver().advance(3);
  // With two groups again, g2 can be left.
  sim->clearLog();
  driver().tap(cellAt(table, 1, 1));
  ASSERT_TRUE(waitFor([&] { return calls("1003032").size() == 1; }));
  // A second wait is needed because the request is logged before its answer has been worked into
  // the table.
  ASSERT_TRUE(waitFor([&] { return !ticked(1); }));
  EXPECT_EQ(groups->groupIDs(), std::vector<std::string>{"g3"});
}

TEST_F(JQIMContactGroupsTest, ANewGroupIsAppendedTicked) {
  login();
  storeBob({"g1"});
  auto groups = std::make_shared<JQIMSortGroupController>();
  groups->setUser(JQIMDBManager::shareInstance()->queryUsersBy("bob").back());
  groups->setGroupIDs({"g1"});
  push(groups);
  // The test types a name and nothing else; the id g9 comes from this row, and the check of
  // groupIDs() below depends on it.
  sim->script("{\"1003030\": " +
              jqimHttpReply(ns::Array{ns::Dictionary{
                  {"id", "g9"}, {"groupname", "新朋友"}, {"candelete", "1"}, {"canmodify", "1"}, {"rank", "4"}}}) +
              "}");
  auto& table = *groups->tableView();
  // Opens the dialog from the add row, fills in the name and presses button 1, the one that
  // confirms. It expects exactly one alert, so an earlier dialog must be closed before the next
  // call. An ASSERT that fails in here leaves the lambda and not the test.
  auto askName = [&](const std::string& name) {
    driver().tap(cellAt(table, 0, 0));
    driver().advance(1);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title, "添加分组");
    ASSERT_TRUE(alerts[0]->textFieldAtIndex(0));
    alerts[0]->textFieldAtIndex(0)->setText(name);
    alerts[0]->pressButtonAtIndex(1);
    driver().advance(1);
  };
  // An empty name is turned down on the client: the dialog closes and no request is logged.
  askName("");
  EXPECT_TRUE(calls("1003030").empty());
  askName("新朋友");
  // The three stored groups and the new one.
  ASSERT_TRUE(waitFor([&] { return groups->groups().size() == 4; }));
  auto made = calls("1003030");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].fields()["groupname"], "新朋友");
  // The request names bob too, so one call both makes the group and puts him in it. No separate
  // call to join it is needed for the tick.
  EXPECT_EQ(made[0].fields()["friendname"], "bob");
  EXPECT_EQ(groups->groupIDs(), (std::vector<std::string>{"g1", "g9"}));
  driver().advance(1);
  // Rows 0 to 2 are g1 to g3, so the appended group is row 3.
  auto* cell = cellAt(table, 1, 3);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->accessoryType, ui::TableViewCellAccessoryType::Checkmark);
  EXPECT_TRUE(showsText("新朋友"));
  // Two groups now: leaving g1 is allowed again.
  EXPECT_EQ(cellAt(table, 1, 0)->accessoryType, ui::TableViewCellAccessoryType::Checkmark);
}

}  // namespace jqimccs
