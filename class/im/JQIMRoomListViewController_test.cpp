// The chat room list against the HTTP test server (1003016): asked on every appearance, no
// separators under an empty list, "请求超时" with the earlier rooms kept on any failure, and
// a tap into the room chat.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMGroupTestSupport_test.h"
#include "chat/JQIMRoomChatViewController.h"
#include "JQIMRoomListViewController.h"
#include "kvxSelector.h"

namespace {

using jqimgt::GroupScreenTest;

std::string rooms(const std::vector<std::pair<std::string, std::string>>& list) {
  ns::Array rows;
  for (const auto& [id, name] : list) rows.push_back(ns::Dictionary{{"id", id}, {"name", name}});
  return *ns::toJson(ns::Value(ns::Dictionary{
                          {"json", ns::Dictionary{{"error_no", "0"}, {"error_info", ""}, {"results", rows}}}}))
              .text;
}

class JQIMRoomListTest : public GroupScreenTest {
 protected:
  void reappear() {
    push(std::make_shared<ui::ViewController>());
    nav->popViewControllerAnimated(false);
    driver().advance(1);
  }
};

TEST_F(JQIMRoomListTest, AskedOnEveryAppearanceFailuresKeepTheRoomsAndATapOpensTheChat) {
  loginAlice();
  sim->script(R"({"1003016": [)" + rooms({{"lobby", "股民大厅"}, {"desk", "投顾答疑"}}) + "," +
              R"({"json": {"error_no": "-1", "error_info": "服务器错误", "results": []}},)" +
              R"({"status": 500, "raw": "<html>down</html>", "type": "text/html"},)" + rooms({}) + "," +
              rooms({{"lobby", "股民大厅"}}) + "]}");
  auto list = std::dynamic_pointer_cast<JQIMRoomListViewController>(
      kvxCreateObjectAs<ui::ViewController>("JQIMRoomListViewController"));
  ASSERT_TRUE(list);
  push(list);
  EXPECT_EQ(list->navigationItem()->title, "聊天室列表");
  ASSERT_TRUE(waitFor([&] { return list->groupArray().size() == 2; }));
  EXPECT_EQ(calls("1003016").size(), 1u);
  EXPECT_TRUE(showsText("股民大厅"));
  EXPECT_TRUE(showsText("投顾答疑"));
  EXPECT_EQ(list->tableView()->rowHeight, 50);
  driver().advance(1);
  writePng("room-list");

  // A server error and a failed transport alike: "请求超时", the rooms stay.
  for (size_t asked : {2u, 3u}) {
    reappear();
    ASSERT_TRUE(waitFor([&] { return calls("1003016").size() == asked && showsText("请求超时"); })) << asked;
    EXPECT_EQ(list->groupArray().size(), 2u);
    EXPECT_TRUE(showsText("股民大厅"));
    driver().advance(3);
  }

  // No rooms: an empty table without separators.
  reappear();
  ASSERT_TRUE(waitFor([&] { return list->groupArray().empty(); }));
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
  ASSERT_TRUE(list->tableView()->tableFooterView());
  driver().advance(1);
  writePng("room-list-empty");
  // No separator lines drawn across the empty table.
  const cg::Rect t = list->tableView()->convertRectToView(list->tableView()->bounds(), nullptr);
  int lines = 0;
  for (int y = static_cast<int>(t.minY()) + 1; y < static_cast<int>(t.maxY()) - 1; ++y) {
    const cg::Pixel p = jqimsb::pixelAt(driver(), t.midX(), y);
    if (p.r < 235) ++lines;
  }
  EXPECT_EQ(lines, 0);

  reappear();
  ASSERT_TRUE(waitFor([&] { return list->groupArray().size() == 1; }));
  driver().tap(driver().findByText("股民大厅"));
  driver().advance(1);
  auto chat = std::dynamic_pointer_cast<JQIMRoomChatViewController>(nav->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->room()->roomId(), "lobby");
  EXPECT_EQ(chat->room()->roomType(), 3);
  // Left while alice is still logged in.
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);
}

}  // namespace
