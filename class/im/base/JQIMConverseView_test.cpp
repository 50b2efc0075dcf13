#include "JQIMConverseView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BDIUtilities.h"
#include "JQIMCacheHelper.h"
#include "JQIMHelper.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKManager.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "kits/WebImage.h"
#include "ui/Alert.h"
#include "ui/Pasteboard.h"

namespace {

JQIMConverseRef row(const std::string& target, int64_t kind = 0, int64_t channel = 1, int64_t unread = 0) {
  auto r = std::make_shared<JQIMConverseMessage>();
  r->setTargetUser(target);
  r->setTargetUserName("名" + target);
  r->setText(std::string("文本") + target);
  r->setChatUserType(kind);
  r->setChannel(channel);
  r->setMsgCount(unread);
  return r;
}

// An owner that keeps what it was handed.
class Owner : public JQIMConverseViewDelegate {
 public:
  void toChat(JQIMUserRef user, const JQIMConverseRef& r) override {
    users.push_back(user);
    rows.push_back(r);
  }
  void toGroup(const JQIMRoomRef& room) override { rooms.push_back(room); }
  std::vector<JQIMUserRef> users;
  std::vector<JQIMConverseRef> rows;
  std::vector<JQIMRoomRef> rooms;
};

class JQIMConverseViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JQIMSDKManager::isNotTips(false);
    holder = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, holder);
    owner = std::make_shared<Owner>();
    list = JQIMConverseView::initWithFrame(cg::Rect(0, 64, 375, 603), owner, holder);
    holder->view()->addSubview(list);
    screen.driver.settle();
  }
  std::shared_ptr<JQIMConverseCell> cellAt(int64_t r) {
    screen.window->layoutIfNeeded();
    return std::dynamic_pointer_cast<JQIMConverseCell>(list->tableView()->cellForRowAtIndexPath({0, r}));
  }
  jqimsb::Bundle bundle;
  uitest::Screen screen;
  std::shared_ptr<ui::ViewController> holder;
  std::shared_ptr<Owner> owner;
  std::shared_ptr<JQIMConverseView> list;
};

TEST_F(JQIMConverseViewTest, ThePriceAlertRowAndTheEmptyView) {
  EXPECT_TRUE(list->noMsg()->superview());
  // No conversation (a cleared list): the price-alert row stays, the only way to the alert
  // page, above the empty view; it cannot be swiped away and opens the alerts.
  list->reloadData(JQIMConverseList{});
  ASSERT_EQ(list->conversArray().size(), 1u);
  EXPECT_EQ(list->conversArray()[0]->targetUser(), "股价预警");
  EXPECT_TRUE(list->noMsg()->superview());
  screen.driver.settle();
  EXPECT_TRUE(screen.driver.findByText("暂无消息"));
  EXPECT_EQ(cellAt(0)->headView()->image(), cg::Image::named("gupiaoyujing"));
  jqimsb::writePng(screen.driver, "converse_list_cleared_keeps_price_alerts");
  EXPECT_FALSE(*list->canEditRowAtIndexPath(*list->tableView(), {0, 0}));
  std::vector<std::string> opened;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { opened.push_back(n.userInfo.get("msg").stringValue()); },
      "MESSAGE_ITEM_CLICK");
  list->didSelectRowAtIndexPath(*list->tableView(), {0, 0});
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(opened, std::vector<std::string>{"股价预警"});
  list->reloadData(JQIMConverseList{row("a")});
  ASSERT_EQ(list->conversArray().size(), 2u);
  EXPECT_EQ(list->conversArray()[1]->targetUser(), "股价预警");
  EXPECT_TRUE(list->conversArray()[1]->isNeedOtherManage());
  EXPECT_FALSE(list->noMsg()->superview());
  list->reloadData(JQIMConverseList{row("a"), row("b"), row("c")});
  EXPECT_EQ(list->conversArray()[1]->targetUser(), "股价预警");
  EXPECT_EQ(list->conversArray()[2]->targetUser(), "b");
  // No array at all: the rows stay, the empty view goes in.
  list->reloadData(std::nullopt);
  EXPECT_EQ(list->conversArray().size(), 4u);
  // Rows 0 and 1 stay; row 2 can be swiped away.
  auto& t = *list->tableView();
  EXPECT_FALSE(*list->canEditRowAtIndexPath(t, {0, 0}));
  EXPECT_FALSE(*list->canEditRowAtIndexPath(t, {0, 1}));
  EXPECT_TRUE(*list->canEditRowAtIndexPath(t, {0, 2}));
  list->commitEditingStyle(t, ui::TableViewCellEditingStyle::Delete, {0, 2});
  EXPECT_EQ(list->conversArray().size(), 3u);
  EXPECT_EQ(list->conversArray()[2]->targetUser(), "c");
}

TEST_F(JQIMConverseViewTest, PreviewsBadgesAndMentions) {
  auto bar = row("bar");
  bar->setText(std::string("标题|说明"));
  auto picture = row("pic", 0, 1, 5);
  picture->setType(1);
  auto group = row("g1", 4, 0, 10);
  group->setIsRemind(true);
  group->setType(1);
  auto many = row("many", 0, 1, 100);
  list->reloadData(JQIMConverseList{bar, picture, group, many});
  screen.driver.settle();
  jqimsb::writePng(screen.driver, "converse_list_rows");
  EXPECT_EQ(cellAt(0)->subLabel()->text(), "标题");
  EXPECT_TRUE(cellAt(0)->redDot()->isHidden());
  auto pic = cellAt(2);
  EXPECT_EQ(pic->subLabel()->text(), "[图片]");
  EXPECT_EQ(pic->redDot()->titleForState(ui::ControlStateNormal), "5");
  EXPECT_EQ(pic->redDot()->frame().size, cg::Size(20, 20));
  auto g = cellAt(3);
  ASSERT_TRUE(g->subLabel()->attributedText());
  EXPECT_EQ(g->subLabel()->attributedText()->string(), "[有人@我][图片]");
  EXPECT_EQ(g->subLabel()->attributedText()->attributesAt(0).foregroundColor, cg::Color::red());
  EXPECT_EQ(g->redDot()->titleForState(ui::ControlStateNormal), "10");
  EXPECT_EQ(g->redDot()->frame().size, cg::Size(25, 18));
  EXPECT_EQ(cellAt(4)->redDot()->titleForState(ui::ControlStateNormal), "99+");
}

// A chat left with a draft shows it, marked "[草稿]" in red, in place of its last message
// (after a group's mention mark); the price-alert row and chats without one show their text.
TEST_F(JQIMConverseViewTest, ARowWhoseChatHoldsADraftShowsIt) {
  JQIMSDKHelper::setLoginUserName("me");
  JQIMCacheHelper::setValue(ns::Value(std::string("明天\n再说")), JQIMHelper::draftKeyOf("d"));
  JQIMCacheHelper::setValue(ns::Value(std::string("收到")), JQIMHelper::draftKeyOf("g"));
  auto group = row("g", 4);
  group->setIsRemind(true);
  list->reloadData(JQIMConverseList{row("d"), row("plain"), group});
  screen.driver.settle();
  jqimsb::writePng(screen.driver, "converse_list_draft");
  struct Case {
    int64_t row;
    std::string text;
    bool marked;
  };
  for (const Case& c : std::vector<Case>{{0, "[草稿]明天 再说", true},
                                         {1, "股价预警", false},
                                         {2, "文本plain", false},
                                         {3, "[有人@我][草稿]收到", true}}) {
    auto cell = cellAt(c.row);
    const auto& shown = cell->subLabel()->attributedText();
    EXPECT_EQ(shown ? shown->string() : cell->subLabel()->text(), c.text) << c.row;
    if (c.marked && shown) {
      const size_t at = shown->string().find("[草稿]");
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(shown->attributesAt(ns::utf16Length(shown->string().substr(0, at))).foregroundColor, cg::Color::red());
    }
  }
  // Sent or emptied: the row shows its last message again.
  JQIMCacheHelper::removeObjectForKey(JQIMHelper::draftKeyOf("d"));
  list->reloadData(JQIMConverseList{row("d")});
  screen.driver.settle();
  EXPECT_FALSE(cellAt(0)->subLabel()->attributedText());
  EXPECT_EQ(cellAt(0)->subLabel()->text(), "文本d");
  JQIMCacheHelper::removeObjectForKey(JQIMHelper::draftKeyOf("g"));
}

// A row with a badge ends its preview before the badge; a swiped row's 删除 is drawn above
// the row's texts and badge, takes the tap and removes the row; a tap on the row puts it back.
TEST_F(JQIMConverseViewTest, TheBadgeEndsThePreviewAndASwipedRowsButtonIsOnTop) {
  const std::string longText(60, 'x');
  auto counted = row("u1", 0, 1, 3), quiet = row("u2", 0, 1, 0), third = row("u3", 0, 1, 12);
  for (auto& r : {counted, quiet, third}) r->setText(longText);
  list->reloadData(JQIMConverseList{row("top"), counted, quiet, third});
  screen.driver.settle();
  auto withBadge = cellAt(2), without = cellAt(3), wide = cellAt(4);
  for (const auto& cell : {withBadge, wide}) {
    ASSERT_FALSE(cell->redDot()->isHidden());
    EXPECT_LE(cell->subLabel()->frame().maxX(), cell->redDot()->frame().minX());
  }
  // Without a badge the preview keeps the whole width.
  EXPECT_EQ(without->subLabel()->frame().maxX(), withBadge->redDot()->frame().maxX());
  // A cell reused for a row whose count went to 0 gets the width back.
  counted->setMsgCount(0);
  list->reloadData(JQIMConverseList{row("top"), counted, quiet, third});
  screen.driver.settle();
  EXPECT_EQ(cellAt(2)->subLabel()->frame().maxX(), cellAt(2)->redDot()->frame().maxX());
  jqimsb::writePng(screen.driver, "converse_list_badge_and_preview");

  auto& t = *list->tableView();
  wide = cellAt(4);
  screen.driver.swipe(wide.get(), ui::TestDriver::Direction::Left);
  screen.driver.settle();
  ASSERT_EQ(t.swipedRow(), (ui::IndexPath{0, 4}));
  auto* button = dynamic_cast<ui::Button*>(screen.driver.findByText("删除"));
  ASSERT_TRUE(button);
  // Drawn on top: the button's ink (red with white text) covers the time and the badge.
  ASSERT_FALSE(wide->subviews().empty());
  EXPECT_EQ(button->superviewPtr(), wide->subviews().back().get());
  jqimsb::writePng(screen.driver, "converse_list_swiped");
  // A tap on the row's left puts the row back, nothing opened.
  screen.driver.tapAt(cg::Point(100, ui::TestDriver::screenCenter(wide.get()).y));
  screen.driver.settle();
  EXPECT_FALSE(t.swipedRow());
  EXPECT_FALSE(screen.driver.findByText("删除"));
  EXPECT_TRUE(owner->users.empty());
  // Swiped again, the drawn button deletes the row.
  screen.driver.swipe(wide.get(), ui::TestDriver::Direction::Left);
  screen.driver.settle();
  auto* again = screen.driver.findByText("删除");
  ASSERT_TRUE(again);
  screen.driver.tapAt(ui::TestDriver::screenCenter(again));
  screen.driver.settle();
  ASSERT_EQ(list->conversArray().size(), 4u);
  EXPECT_EQ(list->conversArray()[3]->targetUser(), "u2");
}

// A row's head picture comes from its photo address, whatever its kind; a row without one
// shows its kind's picture, also in a cell that showed another row's picture before.
TEST_F(JQIMConverseViewTest, HeadPicturesFromThePhotoAddress) {
  cg::BitmapContext ctx({4, 4}, 1, false);
  ctx.setFillColor(cg::Color::red());
  ctx.fillRect({0, 0, 4, 4});
  auto face = ctx.makeImage();
  kits::WebImage::storeImage(face, "http://img.kvx.test/face.png");
  auto person = row("p");
  person->setPhotoUrl(std::string("http://img.kvx.test/face.png"));
  auto group = row("g", 4);
  group->setPhotoUrl(std::string("http://img.kvx.test/face.png"));
  list->reloadData(JQIMConverseList{person, group, row("plain"), row("room", 3)});
  screen.driver.settle();
  jqimsb::writePng(screen.driver, "converse_list_head_pictures");
  EXPECT_EQ(cellAt(0)->headView()->image(), face);
  EXPECT_EQ(cellAt(1)->headView()->image(), cg::Image::named("gupiaoyujing"));  // the price alerts keep theirs
  EXPECT_EQ(cellAt(2)->headView()->image(), face);
  EXPECT_EQ(cellAt(3)->headView()->image(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  EXPECT_EQ(cellAt(4)->headView()->image(), JQIMSourceHelper::getImage("im_icon_room"));
  // The same cells for rows without pictures.
  list->reloadData(JQIMConverseList{row("a"), row("b", 4)});
  screen.driver.settle();
  EXPECT_EQ(cellAt(0)->headView()->image(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  EXPECT_EQ(cellAt(2)->headView()->image(), JQIMSourceHelper::getImage("im_icon_group"));
  kits::WebImage::resetForTesting();
}

TEST_F(JQIMConverseViewTest, TheStatusHead) {
  list->reloadHead("网络不可用");
  EXPECT_TRUE(list->isHeadShown());
  EXPECT_EQ(list->headTip()->text(), "网络不可用");
  screen.driver.settle();
  jqimsb::writePng(screen.driver, "converse_list_status_head");
  const auto head = jqimsb::pixelAt(screen.driver, 300, 64 + 44 + 20);
  EXPECT_EQ(head.r, 0xFF);
  EXPECT_EQ(head.g, 0xF0);
  EXPECT_EQ(head.b, 0xB0);
  list->reloadHead("");
  EXPECT_FALSE(list->isHeadShown());
  // With the push platform's tips off nothing shows.
  JQIMSDKManager::isNotTips(true);
  list->reloadHead("网络不可用");
  EXPECT_FALSE(list->isHeadShown());
  JQIMSDKManager::isNotTips(false);
}

TEST_F(JQIMConverseViewTest, TapsGoToTheOwnerByKind) {
  auto other = row("cs", 0, 1);
  other->setIsNeedOtherManage(true);
  list->reloadData(JQIMConverseList{other, row("u1", 0, 2, 3), row("room", 3), row("grp", 4)});
  int alerts = 0;
  ns::Dictionary info;
  ns::NotificationCenter::defaultCenter().addObserver(
      this,
      [&](const ns::Notification& n) {
        ++alerts;
        info = n.userInfo;
      },
      "MESSAGE_ITEM_CLICK");
  auto& t = *list->tableView();
  list->didSelectRowAtIndexPath(t, {0, 1});
  EXPECT_EQ(alerts, 1);
  EXPECT_EQ(info.get("msg").stringValue(), "股价预警");
  list->didSelectRowAtIndexPath(t, {0, 2});
  list->didSelectRowAtIndexPath(t, {0, 3});
  list->didSelectRowAtIndexPath(t, {0, 4});
  ASSERT_EQ(owner->users.size(), 1u);
  EXPECT_EQ(owner->users[0]->userID(), "u1");
  EXPECT_EQ(owner->rows[0]->msgCount(), 3);
  ASSERT_EQ(owner->rooms.size(), 2u);
  EXPECT_EQ(owner->rooms[0]->roomType(), 3);
  EXPECT_EQ(owner->rooms[1]->roomId(), "grp");
  // Row 0 with handling of its own offers the call.
  list->didSelectRowAtIndexPath(t, {0, 0});
  auto sheet = std::dynamic_pointer_cast<ui::AlertController>(holder->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "拨打电话");
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(JQIMConverseViewTest, TheCentreAndEveryTapAreCounted) {
  std::vector<BDIUtilities::Report> reports;
  auto& bdi = BDIUtilities::shareInstance();
  bdi.setAgent([&](const BDIUtilities::Report& r) { reports.push_back(r); });
  bdi.setOpenBDI(true);
  auto counted = JQIMConverseView::initWithFrame(cg::Rect(0, 64, 375, 603), owner, holder);
  holder->view()->addSubview(counted);
  counted->reloadData(JQIMConverseList{row("a"), row("b")});
  screen.window->layoutIfNeeded();
  counted->didSelectRowAtIndexPath(*counted->tableView(), {0, 2});
  bdi.setAgent(nullptr);
  bdi.resetForTests();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].name, "MEvent");
  EXPECT_EQ(reports[0].params["id"].text(), "msg_center");
  EXPECT_EQ(reports[0].params["params"]["name"].text(), "消息中心");
  EXPECT_EQ(reports[1].params["id"].text(), "button_click");
  EXPECT_EQ(reports[1].params["param"]["name"].text(), "名b");
}

}  // namespace
