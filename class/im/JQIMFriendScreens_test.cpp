// The friend chat settings, the friend settings and the two remark editors: alice logged in
// on the test prosody with bob as a second prosody user, the HTTP test server answering the
// remark (1003029) as scripted.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "JQIMHelper.h"
#include "JQIMBlackListCtrl.h"
#include "JQIMFounctionCell.h"
#include "JQIMFriendInfoSettingViewController.h"
#include "JQIMFriendInformationViewController.h"
#include "JQIMFriendTestSupport_test.h"
#include "JQIMModifyNameController.h"
#include "JQIMModifyNameMarkController.h"
#include "JQIMNameMarkModifyController.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"
#include "ui/Pasteboard.h"

namespace {

using jqimft::FriendScreenTest;

class Counter {
 public:
  explicit Counter(const std::string& name) {
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification& n) {
          ++count;
          object = n.object;
        },
        name);
  }
  ~Counter() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
  int count = 0;
  ns::Value object;
};

class JQIMFriendScreensTest : public FriendScreenTest {
 protected:
  std::shared_ptr<JQIMFriendInformationViewController> openInformation(const JQIMUserRef& user) {
    auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMFriendInformationViewController");
    kvxperformSelectorWithArguments(vc.get(), "setUser:", {ns::Value(std::static_pointer_cast<ns::Object>(user))});
    auto info = std::dynamic_pointer_cast<JQIMFriendInformationViewController>(vc);
    if (info) push(info);
    return info;
  }
  JQIMFounctionCell* cellAt(ui::TableView& table, int64_t section, int64_t row) {
    driver().settle();
    return dynamic_cast<JQIMFounctionCell*>(table.cellForRowAtIndexPath({section, row}).get());
  }
  static std::shared_ptr<ui::ActionSheet> shownSheet(const ui::ActionSheetPtr& sheet) {
    return sheet && sheet->isVisible() ? sheet : nullptr;
  }
};

// The header: the remark line only with a remark, the nickname line at y 20 without one,
// the remark or else the id in place of a missing nickname, the account line 10 below.
TEST_F(JQIMFriendScreensTest, ChatSettingsHeaderFollowsRemarkAndNickname) {
  login();
  struct Case {
    const char* remark;
    const char* nick;
    bool remarkShown;
    double nickY;
    const char* nickText;
    const char* png;
    bool given = false;
  } cases[] = {
      {"", "Bob", false, 20, "昵称:  Bob", "friend_chat_settings_no_remark"},
      {"老张", "Bob", true, 33, "昵称:  Bob", "friend_chat_settings_with_remark"},
      {"", "", false, 20, "昵称:  bob", ""},
      // Known only by the roster's name: that name, not the account again.
      {"老张", "", true, 33, "昵称:  老张", ""},
      // A remark given on this phone is no name of his: the 昵称 line never shows it.
      {"老王", "", true, 33, "昵称:  bob", "friend_chat_settings_given_remark", true},
      {"老王", "老王", true, 33, "昵称:  bob", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nickText + std::string(c.remark));
    JQIMHelper::rememberGivenRemark("bob", c.given ? c.remark : "");
    auto info = openInformation(storedFriend("bob", c.nick, c.remark));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->navigationItem()->title, "聊天设置");
    EXPECT_EQ(info->desLabel()->isHidden(), !c.remarkShown);
    EXPECT_EQ(info->desLabel()->text(), c.remark);
    // Each line centred on its 13-point band.
    EXPECT_DOUBLE_EQ(info->nickLabel()->frame().midY(), c.nickY + 6.5);
    EXPECT_EQ(info->nickLabel()->text(), c.nickText);
    EXPECT_EQ(info->accountLabel()->text(), "账号:  bob");
    EXPECT_DOUBLE_EQ(info->accountLabel()->frame().midY(), c.nickY + 6.5 + 23);
    if (c.remarkShown) {
      EXPECT_DOUBLE_EQ(info->desLabel()->frame().midY(), 16.5);
    }
    EXPECT_DOUBLE_EQ(info->headImage()->frame().minX(), 20);
    EXPECT_DOUBLE_EQ(info->nickLabel()->frame().minX(), 90);
    EXPECT_TRUE(showsText("置顶聊天"));
    EXPECT_TRUE(showsText("清除聊天记录"));
    EXPECT_TRUE(showsText("发送消息"));
    if (*c.png) {
      writePng(c.png);
      // Probe: the header is white beside the picture, the picture's placeholder is not.
      const cg::Rect head = info->headImage()->convertRectToView(info->headImage()->bounds(), nullptr);
      EXPECT_EQ(jqimsb::pixelAt(driver(), head.maxX() + 150, head.maxY() - 2), (cg::Pixel{0xFF, 0xFF, 0xFF, 0xFF}));
      EXPECT_NE(jqimsb::pixelAt(driver(), head.minX() + 10, head.midY()), (cg::Pixel{0xFF, 0xFF, 0xFF, 0xFF}));
    }
    nav->popToRootViewControllerAnimated(false);
    driver().advance(1);
  }
}

// Without a picture address the head shows the placeholder and a tap opens nothing; with
// the full picture's address the viewer covers the window.
TEST_F(JQIMFriendScreensTest, HeadTapOpensTheViewerOnlyWithAnAddress) {
  login();
  auto bare = openInformation(storedFriend("bob", "Bob"));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->headImage()->image());
  driver().tap(bare->headImage().get());
  driver().advance(1);
  EXPECT_FALSE(driver().findByClass("JQIMImageBrowserView"));
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);

  auto user = storedFriend("bob", "Bob");
  user->setThumbPhotoUrl(jqimat::pictureURL("thumb"));
  user->setOriginalPhotoUrl(jqimat::pictureURL("full", 300));
  auto info = openInformation(user);
  driver().tap(info->headImage().get());
  ASSERT_TRUE(waitFor([&] { return driver().findByClass("JQIMImageBrowserView") != nullptr; }));
  // A single tap closes it again.
  driver().tap(driver().findByClass("JQIMImageBrowserView"));
  driver().advance(2);
  EXPECT_TRUE(waitFor([&] { return driver().findByClass("JQIMImageBrowserView") == nullptr; }));
}

// The pin switch goes to the user record and the conversation row in the store.
TEST_F(JQIMFriendScreensTest, PinningStoresOnTheUserAndTheConversationRow) {
  login();
  auto user = storedFriend("bob", "Bob");
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTargetUser("bob");
  row->setTargetUserName("Bob");
  JQIMDBManager::shareInstance()->insertConverse(row);
  auto info = openInformation(user);
  auto* cell = cellAt(*info->tableView(), 0, 0);
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->cSwitch()->isHidden());
  EXPECT_FALSE(cell->cSwitch()->isOn());
  EXPECT_EQ(cell->accessoryType, ui::TableViewCellAccessoryType::None);
  EXPECT_EQ(cellAt(*info->tableView(), 0, 1)->accessoryType, ui::TableViewCellAccessoryType::DisclosureIndicator);
  auto rowOf = [] {
    for (const auto& r : JQIMDBManager::shareInstance()->queryConverse())
      if (r->targetUser() == "bob") return r;
    return JQIMConverseRef();
  };
  for (bool on : {true, false}) {
    cell->cSwitch()->setOn(on);
    cell->cSwitch()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(user->isToTop(), on);
    EXPECT_EQ(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob")->isToTop(), on);
    ASSERT_TRUE(rowOf());
    EXPECT_EQ(rowOf()->isToTop(), on);
  }
}

// "清除聊天记录" asks with grey titles; "取消" keeps the history, "清除" empties it.
TEST_F(JQIMFriendScreensTest, ClearingTheHistoryAsksFirst) {
  login();
  auto user = storedFriend("bob", "Bob");
  for (const char* id : {"m1", "m2"}) {
    auto m = std::make_shared<JQIMMessage>();
    m->setMessageId(id);
    m->setFromUser("bob");
    m->setToUser("alice");
    m->setText("hi");
    JQIMDBManager::shareInstance()->insertMsg(m);
  }
  ASSERT_EQ(im->queryUserHisMessageByUserId("bob").size(), 2u);
  auto info = openInformation(user);
  for (bool clear : {false, true}) {
    info->tableView()->selectRowAtIndexPath({0, 1}, false);
    info->didSelectRowAtIndexPath(*info->tableView(), {0, 1});
    driver().advance(1);
    auto sheet = shownSheet(info->cleanSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, "确定要清除聊天记录吗?");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "清除");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    ASSERT_EQ(sheet->buttons().size(), 2u);
    for (const auto& b : sheet->buttons()) EXPECT_EQ(b->titleColorForState(ui::ControlStateNormal), cg::Color::gray());
    if (!clear) writePng("friend_chat_settings_clear_sheet");
    sheet->pressButtonAtIndex(clear ? sheet->destructiveButtonIndex() : sheet->cancelButtonIndex());
    driver().advance(1);
    EXPECT_EQ(im->queryUserHisMessageByUserId("bob").size(), clear ? 0u : 2u);
  }
}

// "发送消息" pops back to the chat; "●●●" pushes the friend settings for the same user.
TEST_F(JQIMFriendScreensTest, SendMessagePopsAndTheDotsOpenTheSettings) {
  login();
  auto user = storedFriend("bob", "Bob");
  auto info = openInformation(user);
  driver().tap(driver().findByText("发送消息"));
  driver().advance(1);
  EXPECT_NE(nav->topViewController(), info);
  info = openInformation(user);
  auto dots = info->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(dots);
  EXPECT_EQ(dots->title, "●●●");
  dots->action(*dots);
  driver().advance(1);
  auto set = std::dynamic_pointer_cast<JQIMFriendInfoSettingViewController>(nav->topViewController());
  ASSERT_TRUE(set);
  EXPECT_EQ(set->user(), user);
}

// A remark change of this very record rebuilds the header; another record's is not ours.
TEST_F(JQIMFriendScreensTest, HeaderRebuiltOnlyForItsOwnUser) {
  login();
  auto user = storedFriend("bob", "Bob");
  auto info = openInformation(user);
  auto before = info->header();
  auto other = storedFriend("carol", "Carol", "小卡");
  ns::NotificationCenter::defaultCenter().postNotificationName(kJQIMModifyNicknameNotification,
                                                               ns::Value(std::static_pointer_cast<ns::Object>(other)));
  EXPECT_EQ(info->header(), before);
  EXPECT_TRUE(info->desLabel()->isHidden());
  user->setRemark("老张");
  ns::NotificationCenter::defaultCenter().postNotificationName(kJQIMModifyNicknameNotification,
                                                               ns::Value(std::static_pointer_cast<ns::Object>(user)));
  driver().settle();
  EXPECT_NE(info->header(), before);
  EXPECT_FALSE(info->desLabel()->isHidden());
  EXPECT_EQ(info->desLabel()->text(), "老张");
  EXPECT_DOUBLE_EQ(info->nickLabel()->frame().midY(), 33 + 6.5);
  EXPECT_TRUE(showsText("老张"));
}

// "设置备注" shows the remark and opens the remark editor for the friend.
TEST_F(JQIMFriendScreensTest, FriendSettingsRowsAndTheRemarkEditor) {
  login();
  for (const char* remark : {"", "老张"}) {
    auto user = storedFriend("bob", "Bob", remark);
    auto set = std::make_shared<JQIMFriendInfoSettingViewController>();
    set->setUser(user);
    push(set);
    EXPECT_EQ(set->navigationItem()->title, "资料设置");
    auto* row = cellAt(*set->tableView(), 0, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLabel()->text(), "设置备注");
    EXPECT_EQ(row->subTitleLabel()->text(), remark);
    EXPECT_EQ(row->accessoryType, ui::TableViewCellAccessoryType::DisclosureIndicator);
    auto* black = cellAt(*set->tableView(), 1, 0);
    EXPECT_EQ(black->titleLabel()->text(), "加入黑名单");
    EXPECT_FALSE(black->cSwitch()->isHidden());
    EXPECT_EQ(set->deleteButton()->titleForState(ui::ControlStateNormal), "删除");
    if (*remark) writePng("friend_settings");
    set->didSelectRowAtIndexPath(*set->tableView(), {0, 0});
    driver().advance(1);
    auto editor = std::dynamic_pointer_cast<JQIMNameMarkModifyController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->user(), user);
    nav->popToRootViewControllerAnimated(false);
    driver().advance(1);
  }
}

// The black-list switch sets the shield flag: bob shows in "黑名单" and his messages are
// dropped; off releases him.
TEST_F(JQIMFriendScreensTest, BlackListSwitchShieldsAndReleases) {
  login();
  auto listener = std::make_shared<JQIMRecordingListener>();
  im->registerDelegate(listener);
  auto bob = peer("bob");
  auto carol = peer("carol");
  struct Seen : xmpp::XMPPStreamDelegate {
    std::set<std::string> ids;
    void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override {
      ids.insert(m->attributeStringValue("id").value_or(""));
    }
  };
  auto seen = std::make_shared<Seen>();
  im->xmppStream()->addDelegate(seen, gcd::mainQueue());
  auto user = storedFriend("bob", "Bob");
  user->setIsShield(true);
  JQIMDBManager::shareInstance()->updateUserIsShield(user);
  auto set = std::make_shared<JQIMFriendInfoSettingViewController>();
  set->setUser(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob"));
  push(set);
  auto* black = cellAt(*set->tableView(), 1, 0);
  EXPECT_TRUE(black->cSwitch()->isOn());  // already shielded

  auto toggle = [&](bool on) {
    black->cSwitch()->setOn(on);
    black->cSwitch()->sendActionsForControlEvents(ui::ControlEventValueChanged);
  };
  auto listed = [] {
    auto screen = std::make_shared<JQIMBlackListCtrl>();
    screen->view();
    return screen->dataSource().size();
  };
  auto arrived = [&](const std::string& text) {
    for (const auto& m : listener->received)
      if (m->text() == text) return true;
    return false;
  };
  toggle(false);
  EXPECT_FALSE(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob")->isShield());
  EXPECT_EQ(listed(), 0u);
  bob->sendText(jid("alice"), "free-1", "released", "bob");
  ASSERT_TRUE(waitFor([&] { return arrived("released"); }));

  toggle(true);
  EXPECT_TRUE(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob")->isShield());
  EXPECT_TRUE(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob")->isAcceptPush());
  EXPECT_EQ(listed(), 1u);
  bob->sendText(jid("alice"), "shield-1", "dropped", "bob");
  // carol's text, sent once bob's reached the engine's stream, comes through after it.
  ASSERT_TRUE(waitFor([&] { return seen->ids.count("shield-1") > 0; }));
  carol->sendText(jid("alice"), "marker-1", "marker", "carol");
  ASSERT_TRUE(waitFor([&] { return arrived("marker"); }));
  EXPECT_FALSE(arrived("dropped"));
}

// "删除" asks; "取消" changes nothing; "删除用户" removes bob from the roster and returns to
// the root once prosody's roster push confirms.
TEST_F(JQIMFriendScreensTest, DeletingAFriendGoesThroughTheRoster) {
  useRosterMode();
  login();
  auto bob = peer("bob");
  im->addFriend("bob", std::string("hi"));
  ASSERT_TRUE(waitFor([&] { return bob->presencesOfType("subscribe") > 0; }));
  auto user = storedFriend("bob", "Bob");
  auto set = std::make_shared<JQIMFriendInfoSettingViewController>();
  set->setUser(user);
  auto info = openInformation(user);
  push(set);
  driver().tap(set->deleteButton().get());
  driver().advance(1);
  auto sheet = shownSheet(set->deleteSheet());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "删除用户");
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
  sheet->pressButtonAtIndex(sheet->cancelButtonIndex());
  driver().advance(1);
  EXPECT_EQ(nav->topViewController(), set);
  EXPECT_FALSE(im->userImpl()->hasPendingRemoval("bob"));
  EXPECT_TRUE(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob"));

  driver().tap(set->deleteButton().get());
  driver().advance(1);
  set->deleteSheet()->pressButtonAtIndex(0);
  EXPECT_TRUE(im->userImpl()->hasPendingRemoval("bob"));
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 1; }));
  EXPECT_FALSE(im->userImpl()->hasPendingRemoval("bob"));
  EXPECT_FALSE(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob"));
}

// The profile's remark editor: the show name stands in the empty field (what is typed is the
// whole new remark); "完成" only for a new, non-empty text; the 20-unit limit for typing and
// pasting with its tip, deletions always pass.
TEST_F(JQIMFriendScreensTest, ProfileRemarkEditorEnablingAndLimit) {
  login();
  struct Case {
    const char* nick;
    const char* remark;
    const char* shown;
  } cases[] = {{"Bob", "", "Bob"}, {"Bob", "老张", "老张"}, {"", "", "bob"}};
  for (const auto& c : cases) {
    auto editor = std::dynamic_pointer_cast<JQIMModifyNameMarkController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMModifyNameMarkController"));
    ASSERT_TRUE(editor);
    kvxperformSelectorWithArguments(editor.get(), "setUser:",
                                    {ns::Value(std::static_pointer_cast<ns::Object>(storedFriend("bob", c.nick, c.remark)))});
    push(editor);
    EXPECT_EQ(editor->navigationItem()->title, "设置备注");
    EXPECT_EQ(editor->textField()->text(), "");
    EXPECT_EQ(editor->textField()->placeholder(), c.shown);
    EXPECT_FALSE(editor->finishItem()->enabled);
    EXPECT_TRUE(editor->textField()->isFirstResponder());
    nav->popToRootViewControllerAnimated(false);
    driver().advance(1);
  }
  auto editor = std::make_shared<JQIMModifyNameMarkController>();
  editor->setUser(storedFriend("bob", "Bob"));
  push(editor);
  auto field = editor->textField();
  field->insertText("老");
  EXPECT_EQ(field->text(), "老");
  EXPECT_TRUE(editor->finishItem()->enabled);
  field->deleteBackward();
  EXPECT_FALSE(editor->finishItem()->enabled);  // nothing typed
  field->insertText("Bob");
  EXPECT_FALSE(editor->finishItem()->enabled);  // the show name again
  writePng("friend_remark_profile_editor");
  field->clearText();
  EXPECT_FALSE(editor->finishItem()->enabled);  // empty

  // Twenty units pass, the 21st is refused with the tip; a pasted text that would overflow too.
  field->insertText("一二三四五六七八九十一二三四五六七八九十");
  EXPECT_EQ(ns::utf16Length(field->text()), 20u);
  EXPECT_FALSE(field->replaceRange({20, 0}, "a"));
  EXPECT_TRUE(showsText("备注名不能超过20个字符"));
  driver().advance(3);
  EXPECT_FALSE(field->replaceRange({10, 0}, "粘贴的文字"));
  EXPECT_EQ(ns::utf16Length(field->text()), 20u);
  // A pair of UTF-16 units counts as two.
  EXPECT_FALSE(field->replaceRange({19, 1}, "😀"));
  EXPECT_TRUE(field->replaceRange({19, 1}, "末"));
  field->deleteBackward();
  EXPECT_EQ(ns::utf16Length(field->text()), 19u);
  EXPECT_TRUE(field->replaceRange({0, 19}, "短"));
  EXPECT_EQ(field->text(), "短");
}

// Saving: unchanged pops without a request; a refusal restores the remark and tips; a
// success sends 1003029, changes only the remark and posts once with the record.
TEST_F(JQIMFriendScreensTest, ProfileRemarkEditorSaving) {
  login();
  Counter posted(kJQIMModifyNicknameNotification);
  auto user = storedFriend("bob", "Bob");
  auto editor = std::make_shared<JQIMModifyNameMarkController>();
  editor->setUser(user);
  push(editor);
  editor->finish();
  driver().advance(1);
  EXPECT_NE(nav->topViewController(), editor);
  EXPECT_TRUE(calls("1003029").empty());

  editor = std::make_shared<JQIMModifyNameMarkController>();
  editor->setUser(user);
  push(editor);
  sim->script("{\"1003029\": " + replyOf(-1, "备注修改失败") + "}");
  editor->textField()->setText("老张");
  editor->textFieldTextDidChange();
  editor->finish();
  EXPECT_EQ(user->remark(), "老张");  // carried while the request runs
  ASSERT_TRUE(waitFor([&] { return showsText("备注修改失败"); }));
  EXPECT_EQ(user->remark(), "");  // as before: no remark, not the show name
  EXPECT_EQ(nav->topViewController(), editor);
  EXPECT_EQ(posted.count, 0);
  ASSERT_EQ(calls("1003029").size(), 1u);

  sim->script("{\"1003029\": " + replyOf(0, "") + "}");
  driver().advance(3);
  editor->finish();
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() != editor; }));
  auto sent = calls("1003029");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].fields()["username"], "alice");
  EXPECT_EQ(sent[1].fields()["friendname"], "bob");
  EXPECT_EQ(sent[1].fields()["remark"], "老张");
  EXPECT_EQ(user->remark(), "老张");
  EXPECT_EQ(user->nickName(), "Bob");
  EXPECT_EQ(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob")->nickName(), "Bob");
  EXPECT_EQ(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob")->remark(), "老张");
  EXPECT_EQ(posted.count, 1);
  EXPECT_EQ(posted.object.objectAs<JQIMUser>(), user);
}

// The friend's remark editor: "完成" enabled whenever the text differs from the remark (also
// empty without one); an empty text sends an empty remark.
TEST_F(JQIMFriendScreensTest, FriendRemarkEditorEnabling) {
  login();
  auto withRemark = std::make_shared<JQIMNameMarkModifyController>();
  withRemark->setUser(storedFriend("bob", "Bob", "老张"));
  push(withRemark);
  EXPECT_EQ(withRemark->navigationItem()->title, "设置备注");
  EXPECT_EQ(withRemark->textField()->text(), "老张");
  EXPECT_FALSE(withRemark->finishItem()->enabled);
  writePng("friend_remark_editor");
  withRemark->textField()->insertText("x");
  EXPECT_TRUE(withRemark->finishItem()->enabled);
  withRemark->textField()->deleteBackward();
  EXPECT_FALSE(withRemark->finishItem()->enabled);
  withRemark->textField()->clearText();
  EXPECT_TRUE(withRemark->finishItem()->enabled);
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);

  auto without = std::make_shared<JQIMNameMarkModifyController>();
  without->setUser(storedFriend("carol", "Carol"));
  push(without);
  EXPECT_FALSE(without->oldRemark());
  EXPECT_FALSE(without->finishItem()->enabled);
  without->textField()->insertText("x");
  without->textField()->deleteBackward();
  EXPECT_TRUE(without->finishItem()->enabled);  // empty, yet a change without a remark
  sim->script("{\"1003029\": " + replyOf(0, "") + "}");
  without->finish();
  ASSERT_TRUE(waitFor([&] { return !calls("1003029").empty(); }));
  EXPECT_EQ(calls("1003029")[0].fields()["remark"], "");
  EXPECT_EQ(calls("1003029")[0].fields()["friendname"], "carol");
}

// A refusal leaves the remark as before in memory and storage; a success posts once with
// the same record and stores the remark.
TEST_F(JQIMFriendScreensTest, FriendRemarkEditorSaving) {
  login();
  Counter posted(kJQIMModifyNicknameNotification);
  auto user = storedFriend("bob", "Bob", "老张");
  auto editor = std::make_shared<JQIMNameMarkModifyController>();
  editor->setUser(user);
  push(editor);
  sim->script("{\"1003029\": " + replyOf(-2, "好友不存在") + "}");
  editor->textField()->setText("张三");
  editor->finish();
  ASSERT_TRUE(waitFor([&] { return showsText("好友不存在"); }));
  EXPECT_EQ(user->remark(), "老张");
  EXPECT_EQ(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob")->remark(), "老张");
  EXPECT_EQ(nav->topViewController(), editor);
  EXPECT_EQ(posted.count, 0);

  sim->script("{\"1003029\": " + replyOf(0, "") + "}");
  editor->finish();
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() != editor; }));
  EXPECT_EQ(user->remark(), "张三");
  EXPECT_EQ(user->nickName(), "Bob");
  EXPECT_EQ(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob")->remark(), "张三");
  EXPECT_EQ(posted.count, 1);
  EXPECT_EQ(posted.object.objectAs<JQIMUser>(), user);

  // Unchanged: pops without a request.
  editor = std::make_shared<JQIMNameMarkModifyController>();
  editor->setUser(user);
  push(editor);
  editor->finish();
  driver().advance(1);
  EXPECT_NE(nav->topViewController(), editor);
  EXPECT_EQ(calls("1003029").size(), 2u);
}

// A friend known here only by the roster's name (in the remark slot, no nickname stored): a
// remark given him takes that slot, the sender table and the conversation, yet 聊天设置's
// 昵称 line still says the name he had, not his account, from the stored record too.
TEST_F(JQIMFriendScreensTest, TheNicknameLineKeepsTheNameARemarkReplaced) {
  login();
  auto user = storedFriend("bob", "", "王明");
  auto editor = std::make_shared<JQIMNameMarkModifyController>();
  editor->setUser(user);
  push(editor);
  sim->script("{\"1003029\": " + replyOf(0, "") + "}");
  editor->textField()->setText("老王");
  editor->finish();
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() != editor; }));
  ASSERT_EQ(JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob")->remark(), "老王");
  for (const auto& shown : {user, JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob")}) {
    auto info = openInformation(shown);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->desLabel()->text(), "老王");
    EXPECT_EQ(info->nickLabel()->text(), "昵称:  王明");
    nav->popToRootViewControllerAnimated(false);
    driver().advance(1);
  }
}

}  // namespace
