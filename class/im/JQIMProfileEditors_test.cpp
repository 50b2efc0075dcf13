// The nickname and signature editors: the old text, the save button enabled only while the
// text differs, the profile request (1003028 with every field) against the HTTP test server
// with alice logged in on the test prosody, a refusal's text, the stored record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "JQIMAccountTestSupport_test.h"
#include "JQIMModifyNameController.h"
#include "JQIMModifySignatureController.h"
#include "kvxSelector.h"

namespace {

using jqimat::AccountScreenTest;

// The reply's error_no is a string, and "0" stands for success; the refusal below carries a
// negative number and the text the screen has to show.
constexpr const char* kAccepted = R"({"1003028": {"json": {"error_no": "0", "error_info": "", "results": []}}})";
constexpr const char* kRefused =
    R"({"1003028": {"json": {"error_no": "-12", "error_info": "昵称含有敏感词", "results": []}}})";

// Opens the nickname editor on the navigation stack and collects in names each value its success
// block receives, so a test can check both the value and the number of calls.
class JQIMModifyNameTest : public AccountScreenTest {
 protected:
  std::shared_ptr<JQIMModifyNameController> openEditor(bool withBlock = true) {
    // Created by class name, so this also covers the lookup. A failed lookup or cast gives
    // nullptr, which the tests catch with ASSERT_TRUE.
    auto editor = std::dynamic_pointer_cast<JQIMModifyNameController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMModifyNameController"));
    if (!editor) return nullptr;
    if (withBlock) editor->setModifyNameSuccessBlock([this](const std::string& name) { names.push_back(name); });
    nav->pushViewController(editor, false);
    driver().advance(1);
    return editor;
  }
  std::vector<std::string> names;
};

TEST_F(JQIMModifyNameTest, ShowsTheIdWithoutANicknameAndEnablesSaveOnlyWhileTheTextDiffers) {
  // With an empty nickname the editor falls back to the login name, so "alice" is the old name the
  // text is compared with.
  login("");
  auto editor = openEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->navigationItem()->title, "昵称");
  EXPECT_EQ(editor->saveItem()->title, "保存");
  EXPECT_EQ(editor->oldName(), "alice");
  auto field = editor->textField();
  EXPECT_EQ(field->text(), "alice");
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_FALSE(editor->saveItem()->enabled);
  EXPECT_PRED_FORMAT2(uitest::RectsNear, field->frame(), cg::Rect(0, 20, editor->view()->bounds().width(), 40));
  // The typed character is appended: "alice1" differs and enables saving, and deleting it restores
  // "alice" and disables it again.
  driver().type(field.get(), "1");
  EXPECT_TRUE(editor->saveItem()->enabled);
  field->deleteBackward();
  EXPECT_FALSE(editor->saveItem()->enabled);
  // An empty text differs from the old name.
  for (int i = 0; i < 5; ++i) field->deleteBackward();
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(editor->saveItem()->enabled);
  driver().type(field.get(), "小艾");
  writePng("nickname-editor");
}

TEST_F(JQIMModifyNameTest, ASuccessStoresTheUserCallsTheBlockPostsOnceAndPops) {
  // The arguments are nickname, thumbnail, original picture and signature. All are filled in so
  // that the request can be checked for carrying the unchanged ones along.
  login("小艾", jqimat::pictureURL("blue8"), "/h/alice.jpg", "价值投资");
  sim->script(kAccepted);
  auto editor = openEditor();
  ASSERT_TRUE(editor);
  int posted = 0;
  // The observer captures the local counter by reference, so it has to be removed before the test
  // returns.
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++posted; },
                                                      "JQIMModifyNicknameNotification");
  // Typing adds to the existing text, so "小艾" becomes "小艾老师".
  driver().type(editor->textField().get(), "老师");
  editor->saveItem()->press();
  driver().settle();
  EXPECT_FALSE(editor->textField()->isFirstResponder());
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() != editor; }));
  // Time moves on once more before the count is checked, so that a second post shortly after the
  // pop would show up as 2.
  driver().advance(1);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(names, std::vector<std::string>{"小艾老师"});
  EXPECT_EQ(im->loginUser()->nickName(), "小艾老师");
  auto sent = calls("1003028");
  // Asserted, not just expected, because the next line indexes the first call.
  ASSERT_EQ(sent.size(), 1u);
  auto f = sent[0].fields();
  EXPECT_EQ(f["username"], "alice");
  EXPECT_EQ(f["nickname"], "小艾老师");
  EXPECT_EQ(f["thumbpic"], jqimat::pictureURL("blue8"));
  EXPECT_EQ(f["originalpic"], "/h/alice.jpg");
  EXPECT_EQ(f["desc"], "价值投资");
}

TEST_F(JQIMModifyNameTest, ARefusalShowsTheServersTextKeepsTheOldNameAndStays) {
  login("小艾");
  sim->script(kRefused);
  auto editor = openEditor();
  ASSERT_TRUE(editor);
  int posted = 0;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++posted; },
                                                      "JQIMModifyNicknameNotification");
  driver().type(editor->textField().get(), "坏");
  editor->saveItem()->press();
  // Waits for the refusal's text to appear, since the reply arrives asynchronously; the checks
  // that nothing changed mean little before that.
  ASSERT_TRUE(waitFor([&] { return showsText("昵称含有敏感词"); }));
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(nav->topViewController(), editor);
  EXPECT_EQ(posted, 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(im->loginUser()->nickName(), "小艾");
  EXPECT_EQ(calls("1003028").size(), 1u);
  // Another try goes out.
  driver().advance(3);
  // The script is replaced with a success while the editor still holds "小艾坏", so the second press
  // sends that same text without any retyping.
  sim->script(kAccepted);
  editor->saveItem()->press();
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() != editor; }));
  EXPECT_EQ(im->loginUser()->nickName(), "小艾坏");
}

// The editor is opened with no success block set, so saving must not depend on one: the
// notification and the pop still have to happen.
TEST_F(JQIMModifyNameTest, WithoutABlockASuccessStillPostsAndPops) {
  login("小艾");
  sim->script(kAccepted);
  auto editor = openEditor(false);
  ASSERT_TRUE(editor);
  int posted = 0;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++posted; },
                                                      "JQIMModifyNicknameNotification");
  driver().type(editor->textField().get(), "2");
  editor->saveItem()->press();
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() != editor; }));
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(posted, 1);
}

// Same opening steps as the nickname fixture, but no success block: these tests look at the
// request, the stored user and the screen.
class JQIMModifySignatureTest : public AccountScreenTest {
 protected:
  std::shared_ptr<JQIMModifySignatureController> openEditor() {
    auto editor = std::dynamic_pointer_cast<JQIMModifySignatureController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMModifySignatureController"));
    if (!editor) return nullptr;
    nav->pushViewController(editor, false);
    driver().advance(1);
    return editor;
  }
};

TEST_F(JQIMModifySignatureTest, AnUnsetSignatureCountsAsEmptyAndDoneFollowsTheText) {
  // The last argument, the signature, is empty, so the old text is empty and the done button
  // starts disabled.
  login("小艾", "", "", "");
  auto editor = openEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->navigationItem()->title, "个性签名");
  EXPECT_EQ(editor->doneItem()->title, "完成");
  auto text = editor->textView();
  EXPECT_EQ(text->text(), "");
  EXPECT_TRUE(text->isFirstResponder());
  EXPECT_FALSE(editor->doneItem()->enabled);
  EXPECT_PRED_FORMAT2(uitest::RectsNear, text->frame(), cg::Rect(10, 10, editor->view()->bounds().width() - 20, 80));
  driver().type(text.get(), "a");
  EXPECT_TRUE(editor->doneItem()->enabled);
  text->deleteBackward();
  EXPECT_FALSE(editor->doneItem()->enabled);
  driver().type(text.get(), "长期持有优质公司 ");
  writePng("signature-editor");
  // A touch on the background ends editing.
  driver().tapAt(cg::Point(200, 400));
  EXPECT_FALSE(text->isFirstResponder());
}

TEST_F(JQIMModifySignatureTest, SavesTheTextAsTypedStoresItAndStays) {
  login("小艾", "", "/h/alice.jpg", "价值投资");
  sim->script(kAccepted);
  auto editor = openEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->oldDes(), "价值投资");
  auto text = editor->textView();
  // Four deletions remove the four characters of "价值投资", so what gets saved is an empty signature,
  // and it must be sent as an empty field, not left out or replaced by the old one.
  for (int i = 0; i < 4; ++i) text->deleteBackward();
  EXPECT_TRUE(editor->doneItem()->enabled);
  editor->doneItem()->press();
  // Waits for the stored user as well as the request, because the request is recorded before its
  // reply has updated the user.
  ASSERT_TRUE(waitFor([&] { return calls("1003028").size() == 1 && im->loginUser()->userDescription().empty(); }));
  auto f = calls("1003028")[0].fields();
  EXPECT_EQ(f["desc"], "");
  EXPECT_EQ(f["nickname"], "小艾");
  EXPECT_EQ(f["originalpic"], "/h/alice.jpg");
  EXPECT_EQ(f["username"], "alice");
  // Gives a pop time to take place before checking that the editor is still on top; unlike the
  // nickname editor, this one stays open after a success.
  driver().advance(1);
  EXPECT_EQ(nav->topViewController(), editor);
  // The text still differs from the one it opened with: a second save sends it again.
  EXPECT_TRUE(editor->doneItem()->enabled);
  editor->doneItem()->press();
  ASSERT_TRUE(waitFor([&] { return calls("1003028").size() == 2; }));
}

TEST_F(JQIMModifySignatureTest, ARefusalShowsTheServersTextAndKeepsTheStoredSignature) {
  login("小艾", "", "", "价值投资");
  sim->script(R"({"1003028": {"json": {"error_no": "-3", "error_info": "签名过长", "results": []}}})");
  auto editor = openEditor();
  ASSERT_TRUE(editor);
  driver().type(editor->textView().get(), "，长期");
  editor->doneItem()->press();
  ASSERT_TRUE(waitFor([&] { return showsText("签名过长"); }));
  EXPECT_EQ(im->loginUser()->userDescription(), "价值投资");
  EXPECT_EQ(nav->topViewController(), editor);
  // The refused text stays in the editor, so the user can shorten it, while the stored signature
  // remains the old one.
  EXPECT_EQ(editor->textView()->text(), "价值投资，长期");
}

}  // namespace
