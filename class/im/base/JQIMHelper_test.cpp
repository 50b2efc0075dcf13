#include "JQIMHelper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "JQIMDBManager.h"
#include "JQIMRecords.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "kits/Photos.h"
#include "ui/Alert.h"
#include "ui/Pasteboard.h"
#include "ui/TableView.h"
#include "ui/UserNotificationSettings.h"
#include "foundation/Plist.h"

namespace {

// One row as a text: title, then "|type", "|css", "|sub" where set.
std::string jhRow(const JQIMSettingItem& item) {
  std::string out = item.title();
  if (item.type() != 0) out += "|" + std::to_string(item.type());
  if (!item.cssClass().empty()) out += "|" + item.cssClass();
  if (!item.subTitle().empty()) out += "|sub " + item.subTitle();
  return out;
}
std::vector<std::string> jhRows(const JQIMSettingGroup::Ptr& g) {
  std::vector<std::string> out;
  for (const auto& i : g->items()) out.push_back(jhRow(*i));
  return out;
}

std::shared_ptr<JQIMUser> jhUser(const std::string& id, const std::string& remark, const std::string& nick) {
  auto u = std::make_shared<JQIMUser>();
  u->setUserID(id);
  u->setRemark(remark);
  u->setNickName(nick);
  return u;
}

std::vector<std::vector<std::string>> jhIds(const std::vector<JQIMHelper::Users>& sections) {
  std::vector<std::vector<std::string>> out;
  for (const auto& s : sections) {
    out.emplace_back();
    for (const auto& u : s) out.back().push_back(u->userID());
  }
  return out;
}

const char* kJhObject = "\xEF\xBF\xBC";  // U+FFFC, an inline picture's place

}  // namespace

TEST(JQIMHelperLists, TheFixedListsRowByRow) {
  jqimsb::Bundle bundle(jqimsb::Assets{});
  bundle.putRoot("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key>"
                               "<string>3.2.1</string></dict></plist>");
  JQIMSDKHelper::setLoginUserName("alice");
  struct Case {
    const char* name;
    std::vector<JQIMSettingGroup::Ptr> groups;
    std::vector<std::vector<std::string>> rows;
  };
  const Case cases[] = {
      {"friends",
       {JQIMHelper::getFriensListItemsGroup()},
       {{"申请与通知|.IMIconRequest", "聊天室列表|.IMIconRoom", "公众号|.IMIconGroup", "群组|.IMIconGroup"}}},
      {"add", {JQIMHelper::getFriensAddItems()}, {{"手机联系人|.IMIconContact", "扫一扫|.IMIconQrcode0"}}},
      {"settings",
       JQIMHelper::getSetGroups(),
       {{"自动登录|6", "清空会话", "消息通知", "切换皮肤"},
        {"个人信息", "意见反馈"},
        {"当前版本号|sub 3.2.1"},
        {"退出登录|3"}}},  // no login user: no nickname to show
      {"group list",
       {JQIMHelper::getGroupListItemsGroup()},
       {{"新建群组|.IMIconCreateGroup", "添加公开群|.IMIconGroup"}}},
      {"group settings", JQIMHelper::getGroupSettingGroups(), {{"接收消息|6", "置顶聊天|6"}, {"清除聊天记录"}}},
      {"official", {JQIMHelper::getOfficialSettingItems()}, {{"接收消息|6", "消息置顶|6"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.groups.size(), c.rows.size());
    for (size_t i = 0; i < c.groups.size(); ++i) {
      EXPECT_EQ(jhRows(c.groups[i]), c.rows[i]);
      EXPECT_FALSE(c.groups[i]->headerTitle());
      EXPECT_FALSE(c.groups[i]->footerTitle());
      EXPECT_EQ(c.groups[i]->itemsCount(), static_cast<int64_t>(c.rows[i].size()));
    }
  }
  // New objects on every call.
  EXPECT_NE(JQIMHelper::getSetGroups()[0], JQIMHelper::getSetGroups()[0]);
}

TEST(JQIMHelperLists, NotificationSettingsFollowWhetherTheSystemAllowsThem) {
  ui::setCurrentUserNotificationTypes(0);
  auto off = JQIMHelper::getNotifySetGroups();
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(jhRows(off[0]), std::vector<std::string>{"新消息通知|sub 未开启"});
  EXPECT_EQ(off[0]->footerTitle(), std::optional<std::string>("请在iphone的“设置”-“通知”中进行修改"));
  ui::setCurrentUserNotificationTypes(7);
  auto on = JQIMHelper::getNotifySetGroups();
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(jhRows(on[0]), std::vector<std::string>{"新消息通知|sub 已开启"});
  EXPECT_EQ(jhRows(on[1]), (std::vector<std::string>{"声音|6", "通知显示消息内容|6", "夜间防骚扰模式|6"}));
  EXPECT_EQ(on[1]->footerTitle(), std::optional<std::string>("开启“夜间防骚扰模式，将自动屏蔽23:00-8:00间的任何提醒”"));
  ui::setCurrentUserNotificationTypes(0);
}

TEST(JQIMHelperSections, OneSectionPerLetterInKeyOrderOthersLast) {
  struct Case {
    const char* name;
    JQIMHelper::Users users;
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> index;
  };
  const std::string S = ui::TableViewIndexSearch;
  const Case cases[] = {
      // Without remarks the nicknames file them (not all under "#").
      {"all remarks empty", {jhUser("u1", "", "Bob"), jhUser("u2", "", "Amy")}, {{"u2"}, {"u1"}}, {S, "A", "B"}},
      {"chinese nicknames by their pinyin",
       {jhUser("zhang3", "", "张三"), jhUser("lisi", "", "李四")},
       {{"lisi"}, {"zhang3"}},
       {S, "L", "Z"}},
      {"digits and signs go last",
       {jhUser("d", "9号", "a"), jhUser("b", "bob", "b"), jhUser("s", "@s", "c"), jhUser("a", "amy", "d")},
       {{"a"}, {"b"}, {"d", "s"}},  // "9…" before "@…"
       {S, "A", "B", "#"}},
      // The nickname would order Zed, Bob, Zoe apart; the remark keeps one Z section.
      {"remark and nickname disagree",
       {jhUser("zed", "Zed", "Amy"), jhUser("bob", "Bob", "Bill"), jhUser("zoe", "Zoe", "Carl")},
       {{"bob"}, {"zed", "zoe"}},
       {S, "B", "Z"}},
      {"ties follow the nickname",
       {jhUser("2", "王", "b"), jhUser("1", "王", "a"), jhUser("3", "李", "c")},
       {{"3"}, {"1", "2"}},
       {S, "L", "W"}},
      {"chinese remarks by their pinyin",
       {jhUser("z", "张三", ""), jhUser("a", "阿强", ""), jhUser("l", "lily", "")},
       {{"a"}, {"l"}, {"z"}},
       {S, "A", "L", "Z"}},
      {"nobody", {}, {}, {S}},
      // Equal keys and nicknames keep the list's order; a missing user is left out.
      {"equal keys in list order",
       {jhUser("x2", "amy", "same"), jhUser("x1", "Amy", "same"), nullptr, jhUser("x0", "艾米", ""),
        jhUser("x3", "AMY", "same"), jhUser("y", "", "zz")},
       {{"x0", "x2", "x1", "x3"}, {"y"}},  // "AI MI" before "AMY"
       {S, "A", "Z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sections = JQIMHelper::getFriendListDataBy(c.users);
    EXPECT_EQ(jhIds(sections), c.sections);
    EXPECT_EQ(JQIMHelper::getFriendListSectionBy(sections), c.index);
    // Both at once: the same sections, and the index read from the keys already spelled.
    std::vector<std::string> index{"stale"};
    EXPECT_EQ(jhIds(JQIMHelper::getFriendListDataBy(c.users, &index)), c.sections);
    EXPECT_EQ(index, c.index);
  }
}

TEST(JQIMHelperEmoji, NamesThroughTheToolBarPlistWrittenByPlistlib) {
  jqimsb::Bundle bundle(jqimsb::Assets{});
  const std::string plist = bundle.assets() / "JQIMToolBar.plist";
  const std::string table =
      "{'emotion': {'values': ['1.gif', '2.png', '1.gif', '4.gif', 7], 'keys': ['[微笑]', '[大笑]', '[重复]']},"
      " 'voice': {'keys': ['按住 说话'], 'values': ['im_icon_voice_record']}}";
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"没有表情", "没有表情"},
      {"[@emoji_1.gif]你好[@emoji_2.png][@emoji_1.gif]", "[微笑]你好[大笑][微笑]"},
      {"未知[@emoji_9.gif]留下", "未知[@emoji_9.gif]留下"},
      {"没有名字[@emoji_4.gif]", "没有名字[@emoji_4.gif]"},  // more codes than names
      {"[@emoji_1.png]", "[@emoji_1.png]"},
      {"", ""},
  };
  // Before the file exists, and with a file the reader cannot use, texts stay as they are.
  EXPECT_EQ(JQIMHelper::filterMessage("[@emoji_1.gif]"), "[@emoji_1.gif]");
  bundle.put("JQIMToolBar.plist", "not a property list");
  EXPECT_EQ(JQIMHelper::filterMessage("[@emoji_1.gif]"), "[@emoji_1.gif]");
  ASSERT_TRUE(jqimsb::writePlist(plist, "{'voice': {'keys': [], 'values': []}}", false));
  EXPECT_EQ(JQIMHelper::filterMessage("[@emoji_1.gif]"), "[@emoji_1.gif]");
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "xml");
    ASSERT_TRUE(jqimsb::writePlist(plist, table, binary));
    for (const auto& c : cases) EXPECT_EQ(JQIMHelper::filterMessage(c.text), c.expected) << c.text;
  }
}

TEST(JQIMHelperEmoji, TheShippedTablesNameAndPictureEveryEmoji) {
  jqimsb::Bundle bundle;
  EXPECT_EQ(JQIMHelper::filterMessage("好[@emoji_1.gif]"), "好[微笑]");
  auto plist = ns::readPlistFile(*JQIMSourceHelper::pathForResource("JQIMToolBar.plist"));
  ASSERT_TRUE(plist);
  const ns::Array& values = (*plist)["emotion"]["values"].array();
  const ns::Array& keys = (*plist)["emotion"]["keys"].array();
  ASSERT_EQ(values.size(), keys.size());
  ASSERT_GT(values.size(), 1u);
  EXPECT_EQ(keys.back(), ns::Value("delete"));
  EXPECT_EQ((*plist)["voice"]["keys"].count(), (*plist)["voice"]["values"].count());
  // Every emoji and the panel's own pictures load; every token has its picture.
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string& code = values[i].text();
    EXPECT_TRUE(JQIMSourceHelper::getImage(code)) << code;
    if (code.ends_with(".gif")) {
      auto text = JQIMHelper::filterTxtMessage(ns::Value("[@emoji_" + code + "]"));
      ASSERT_TRUE(text);
      ASSERT_EQ(text->attachments().size(), 1u) << code;
      EXPECT_TRUE(text->attachments()[0].second->image) << code;
    }
  }
  EXPECT_TRUE(JQIMSourceHelper::getImage((*plist)["voice"]["values"].array().front().text()));
}

TEST(JQIMHelperEmoji, InlinePicturesPairedWithTheirOwnTokens) {
  jqimsb::Bundle bundle(jqimsb::Assets{});
  bundle.copyShipped("2.gif");
  bundle.copyShipped("3.gif");
  bundle.put("JQIMEmotion.json", R"({"emotion": {"[@emoji_2.gif]": "2.gif", "[@emoji_3.gif]": "faces/3.gif",
                                                 "[@emoji_5.png]": "404.png"}})");
  // Not a text, or no text at all.
  EXPECT_FALSE(JQIMHelper::filterTxtMessage(ns::Value()));
  EXPECT_FALSE(JQIMHelper::filterTxtMessage(ns::Value(12)));

  struct Case {
    const char* text;
    std::string shown;                 // the text with U+FFFC for each picture
    std::vector<std::string> pictures;  // their identifiers, in order
  };
  const Case cases[] = {
      {"没有方括号", "没有方括号", {}},
      {"[不是表情]", "[不是表情]", {}},
      {"[@emoji_2.gif]", kJhObject, {"2.gif"}},
      {"甲[@emoji_2.gif]乙[@emoji_3.gif]丙", std::string("甲") + kJhObject + "乙" + kJhObject + "丙", {"2.gif", "faces/3.gif"}},
      // An unknown token stays as text, and the next picture keeps its own place.
      {"a[@emoji_99.gif]b[@emoji_2.gif]c", std::string("a[@emoji_99.gif]b") + kJhObject + "c", {"2.gif"}},
      {"[@emoji_99.gif][@emoji_98.png]", "[@emoji_99.gif][@emoji_98.png]", {}},
      {"[@emoji_5.png]", kJhObject, {"404.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto a = JQIMHelper::filterTxtMessage(ns::Value(c.text));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->string(), c.shown);
    std::vector<std::string> ids;
    for (const auto& [at, att] : a->attachments()) {
      ids.push_back(att->accessibilityIdentifier);
      EXPECT_TRUE(jqimsb::rectNear(att->bounds, cg::Rect(0, -6, 25, 25)));
    }
    EXPECT_EQ(ids, c.pictures);
    // The system font of 15 points over the whole text.
    for (size_t i = 0; i < a->length(); ++i) {
      auto f = a->attributesAt(i).font;
      ASSERT_TRUE(f);
      EXPECT_DOUBLE_EQ(f->pointSize(), 15);
    }
  }
  // Pictures by their file's base name; a missing file gives a place without a picture.
  auto two = JQIMHelper::filterTxtMessage(ns::Value("[@emoji_2.gif][@emoji_3.gif][@emoji_5.png]"));
  ASSERT_EQ(two->attachments().size(), 3u);
  ASSERT_TRUE(two->attachments()[0].second->image);
  EXPECT_EQ(two->attachments()[0].second->image->frames().size(), 2u);  // animated
  EXPECT_TRUE(two->attachments()[1].second->image);
  EXPECT_FALSE(two->attachments()[2].second->image);
  // The caller's size and bounds; the link flag changes nothing.
  auto big = JQIMHelper::filterTxtMessage(ns::Value("x[@emoji_2.gif]"), 20, cg::Rect(0, -4, 18, 18), false);
  ASSERT_TRUE(big);
  EXPECT_DOUBLE_EQ(big->attributesAt(0).font->pointSize(), 20);
  EXPECT_TRUE(jqimsb::rectNear(big->attachments()[0].second->bounds, cg::Rect(0, -4, 18, 18)));
  // Without the picture table texts keep their tokens.
  bundle.put("JQIMEmotion.json", "[1, 2]");
  EXPECT_EQ(JQIMHelper::filterTxtMessage(ns::Value("[@emoji_2.gif]"))->string(), "[@emoji_2.gif]");
}

TEST(JQIMHelperNames, ShowNameAndHeadName) {
  struct Show {
    const char *remark, *nick, *id, *expected;
  };
  for (const auto& c : std::vector<Show>{{"老王", "wang", "u1", "老王"}, {"", "wang", "u1", "wang"}, {"", "", "u1", "u1"}}) {
    EXPECT_EQ(JQIMHelper::getShowNameWithUser(*jhUser(c.id, c.remark, c.nick)), c.expected);
  }
  struct Head {
    std::optional<std::string> name, expected;
  };
  const Head heads[] = {
      {"张三丰", "三丰"}, {"张三", "张三"}, {"a", "a"}, {"", ""}, {std::nullopt, std::nullopt},
      {"abcd", "bcd"},     {"😀ab", "ab"},  {"😀", "😀"},
  };
  for (const auto& h : heads) EXPECT_EQ(JQIMHelper::formatHeadName(h.name), h.expected) << h.name.value_or("(none)");
}

TEST(JQIMHelperPermission, AllowedOrTheAlertWithTheButtonsOfTheSystem) {
  uitest::Screen s;
  struct Case {
    kits::PhotoAuthorizationStatus status;
    bool camera;
    const char* version;
    bool allowed;
    std::vector<std::string> buttons;
  };
  using S = kits::PhotoAuthorizationStatus;
  const Case cases[] = {
      {S::NotDetermined, true, "10.3", true, {}},
      {S::Authorized, true, "10.3", true, {}},
      {S::Authorized, false, "10.3", false, {"取消", "设置"}},
      {S::Denied, true, "10.3", false, {"取消", "设置"}},
      {S::Restricted, true, "8.0", false, {"取消", "设置"}},
      {S::Denied, true, "7.1", false, {"知道了"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    kits::PhotoLibrary::setAuthorizationStatusForTesting(c.status);
    kits::Camera::setAvailableForTesting(c.camera);
    dev::modifyFacts([&](dev::DeviceFacts& f) { f.systemVersion = c.version; });
    size_t before = ui::AlertView::visibleAlerts().size();
    EXPECT_EQ(JQIMHelper::AVAuthorizationStatus(), c.allowed);
    auto alerts = ui::AlertView::visibleAlerts();
    if (c.allowed) {
      EXPECT_EQ(alerts.size(), before);
      continue;
    }
    ASSERT_EQ(alerts.size(), before + 1);  // one alert a call
    auto alert = alerts.back();
    EXPECT_EQ(alert->title, "提示");
    EXPECT_EQ(alert->message, "需要启用您的相机\n请启用相机-设置/隐私/相机");
    std::vector<std::string> buttons;
    for (int64_t i = 0; i < alert->numberOfButtons(); ++i) buttons.push_back(alert->buttonTitleAtIndex(i));
    EXPECT_EQ(buttons, c.buttons);
    alert->pressButtonAtIndex(0);
  }
  EXPECT_TRUE(ui::URLOpener::shared().openedURLs().empty());
  // "设置" opens the application's page of the system settings.
  kits::PhotoLibrary::setAuthorizationStatusForTesting(S::Denied);
  dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "9.2"; });
  EXPECT_FALSE(JQIMHelper::AVAuthorizationStatus());
  s.driver.settle();
  auto* settings = s.driver.findByText("设置");
  ASSERT_TRUE(settings);
  s.driver.tap(settings);
  EXPECT_EQ(ui::URLOpener::shared().openedURLs(), std::vector<std::string>{JQIMHelper::kOpenSettingsURL});
}

TEST(JQIMSourceHelperMain, PicturesAtTheRootOfTheMainBundle) {
  jqimsb::Bundle bundle(jqimsb::Assets{});
  std::ifstream in(kvx::testing::sourceDir() / "resources/image/icon_checked@2x.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(png.empty());
  bundle.putRoot("tick@2x.png", png);
  bundle.put("inner.png", png);
  struct Case {
    std::string name;
    bool found;
  };
  const std::vector<Case> cases = {
      {"tick", true}, {"tick.png", true}, {"tick@2x.png", true}, {"inner", false},
      {"../tick", false}, {"JQIMSDKAssets.bundle/inner", false}, {"", false}, {"none", false},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMSourceHelper::getImage2(c.name) != nullptr, c.found) << c.name;
  // The messaging bundle's lookup is apart: the root picture is not among its files.
  EXPECT_FALSE(JQIMSourceHelper::getImage("tick"));
  EXPECT_TRUE(JQIMSourceHelper::getImage("inner"));
  // Kept: the same picture both times.
  EXPECT_EQ(JQIMSourceHelper::getImage2("tick"), JQIMSourceHelper::getImage2("tick"));
}

// The list's remarks in one store query give what the one-person lookup gives: a remark kept
// on this phone over the stored one (a cleared one too), a stored record's remark when it is
// not his own name, else none.
TEST(JQIMHelperNames, TheRemarksOfAListAreThoseOfEachPerson) {
  JQIMSDKHelper::setLoginUserName("me");
  JQIMSDKConfig::resetForTests();
  JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  auto nameless = jhUser("u5", "u5的名字", "");
  store->insertUsers({jhUser("u1", "库里备注", "u1nick"), jhUser("u2", "库里备注", "u2nick"),
                      jhUser("u3", "u3nick", "u3nick"), jhUser("u4", "老同学", "u4nick"), nameless,
                      jhUser("me", "自己", "me")});
  JQIMHelper::rememberGivenRemark("u1", "手机上的备注");
  JQIMHelper::rememberGivenRemark("u2", "");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"u1", "手机上的备注"}, {"u2", ""}, {"u3", ""}, {"u4", "老同学"}, {"u5", ""}, {"u6", ""}, {"", ""}};
  std::vector<std::string> ids;
  for (const auto& [id, remark] : expected) ids.push_back(id);
  ids.push_back("u4");  // twice in the list
  const auto remarks = JQIMHelper::remarksOfUserIds(ids);
  for (const auto& [id, remark] : expected) {
    EXPECT_EQ(JQIMHelper::remarkOfUserId(id), remark) << id;
    auto it = remarks.find(id);
    EXPECT_EQ(it == remarks.end() ? std::string() : it->second, remark) << id;
  }
  EXPECT_EQ(remarks.size(), 2u);
  // Another login user's kept remarks are not his.
  JQIMSDKHelper::setLoginUserName("other");
  EXPECT_EQ(JQIMHelper::remarksOfUserIds({"u1"}).count("u1"), 0u);
  JQIMSDKHelper::setLoginUserName("me");
  JQIMDBManager::destroy();
}
