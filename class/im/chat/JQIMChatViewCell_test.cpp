// The chat cell on a 375-point screen: the bubble class and row height of every type code,
// channel and kind; the height recorded on the message; the single-article short message's
// tap; the service list's multi-select style and the swipe-to-delete button fitted to the
// rows.
#include "JQIMChatViewCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "JQIMChatTestSupport_test.h"
#include "JQIMQXTxtMsgView.h"
#include "JQIMSrvDtwMsgView.h"
#include "JQIMTxtMsgView.h"

namespace {

using jqimsb::rectNear;

// The one text goes into both description fields, so a card shows it whichever of the two it
// reads.
JQIMSrvRichItemRef article(const std::string& title, const std::string& text = "") {
  auto item = std::make_shared<JQIMSrvRichItem>();
  item->title = title;
  item->contentDescription = text;
  item->attrDescription = text;
  return item;
}

// The type code and the short-message kind are set independently, because the selection table
// looks at both: type 6 with sms is a short-message card, type 6 without it an article list. The
// id is built from type, article count and kind, as in "rich-8-1-sms", but not from the channel,
// so two cards differing only in channel would share an id.
std::shared_ptr<JQIMSrvRichMessage> richCard(int64_t type, int articles, bool sms, int64_t channel = 2) {
  auto m = std::make_shared<JQIMSrvRichMessage>();
  m->setMessageId("rich-" + std::to_string(type) + "-" + std::to_string(articles) + (sms ? "-sms" : ""));
  m->setType(type);
  m->setChannel(channel);
  m->setState(1);
  m->setTime(std::string("2017-03-05T10:20:00.000+0800"));
  if (sms) m->setMsgType(14);
  auto items = std::make_shared<std::vector<JQIMSrvRichItemRef>>();
  for (int i = 0; i < articles; ++i) items->push_back(article("第" + std::to_string(i + 1) + "篇", "摘要"));
  m->setItems(items);
  return m;
}

// Codes with a message class of their own get that class, since their bubbles need its fields. The
// other codes, such as 0, 12 or 99, get a plain text message. Type and channel are set after the
// switch, so an unknown code is still carried by the message under test.
JQIMMessageRef ofType(int64_t type, int64_t channel = 0) {
  JQIMMessageRef m;
  switch (type) {
    case 1: {
      auto img = std::make_shared<JQIMImageMessage>();
      // Twice as wide as high; the table below expects a 125-point row for it, which is a bubble
      // of 105 plus 20.
      img->setImageSize(1000, 500);
      m = img;
      break;
    }
    case 2: m = std::make_shared<JQIMVideoMessage>(); break;
    case 3: m = std::make_shared<JQIMAudioMessage>(); break;
    case 4: m = std::make_shared<JQIMLocationMessage>(); break;
    case 5: m = std::make_shared<JQIMFileMessage>(); break;
    case 7: {
      auto t = std::make_shared<JQIMSrvTmplMessage>();
      t->setItem(article("模板", "您的委托已成交。"));
      m = t;
      break;
    }
    default:
      m = std::make_shared<JQIMMessage>();
      m->setText(std::string("文本"));
      break;
  }
  m->setType(type);
  m->setChannel(channel);
  m->setMessageId("m-" + std::to_string(type) + "-" + std::to_string(channel));
  return m;
}

// Runs the selection and the height rule over one list of messages, then builds a real cell for
// each and checks that it agrees with the static answers.
TEST(JQIMChatViewCellTable, TheBubbleClassAndRowOfEachMessage) {
  jqimsb::Bundle bundle;
  uitest::Screen screen;
  struct Case {
    std::string what;
    JQIMMessageRef msg;
    std::string bubble;
    double row;  // 0: the bubble class's own + 20
  };
  // These messages are named because their expected heights are computed from the very object that
  // is tested. The text bubble depends on the channel: channel 2 takes JQIMQXTxtMsgView, channels
  // 0 and 1 take JQIMTxtMsgView.
  auto text0 = ofType(0, 0), text1 = ofType(0, 1), text2 = ofType(0, 2);
  auto tmpl = ofType(7, 2);
  auto dtw = richCard(8, 1, false);
  // Literal rows already include the 20 points of padding. The article list without articles is
  // 141 + 20 = 161, and a code without a bubble is 0 + 20 = 20, so even an empty row keeps some
  // height.
  const std::vector<Case> cases = {
      {"text, channel 2", text2, "JQIMQXTxtMsgView", JQIMQXTxtMsgView::heightForRow(*text2) + 20},
      {"text, channel 0", text0, "JQIMTxtMsgView", JQIMTxtMsgView::heightForRow(*text0) + 20},
      {"text, channel 1", text1, "JQIMTxtMsgView", JQIMTxtMsgView::heightForRow(*text1) + 20},
      {"picture 1000 x 500", ofType(1), "JQIMImageMsgView", 125},
      {"video", ofType(2), "JQIMVideoMsgView", 160},
      {"voice", ofType(3), "JQIMAudioMsgView", 85},
      {"place", ofType(4), "JQIMLocationMsgView", 160},
      {"file", ofType(5), "JQIMFileMsgView", 96},
      {"rich card, short message", richCard(6, 1, true), "JQIMQxSMSMsgView", 111},
      {"rich card, 3 articles", richCard(6, 3, false), "JQIMSrvRichMsgView", 341},
      {"rich card without articles", richCard(6, 0, false), "JQIMSrvRichMsgView", 161},
      {"template", tmpl, "JQIMSrvTmplMsgView", JQIMSrvTmplMsgView::heightForRow(*tmpl) + 20},
      {"one article, short message", richCard(8, 1, true), "JQIMQxSMSMsgView", 111},
      {"one article", dtw, "JQIMSrvDtwMsgView", JQIMSrvDtwMsgView::heightForRow(*dtw) + 20},
      {"score, no session", ofType(11), "JQIMScoreMsgView", 192},
      {"type 9", ofType(9), "", 20},
      {"type 10", ofType(10), "", 20},
      {"notice", ofType(12), "", 20},
      {"command", ofType(13), "", 20},
      {"unknown code", ofType(99), "", 20},
      {"unknown code, channel 2", ofType(-1, 2), "", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JQIMChatViewCell::bubbleClassFor(*c.msg), c.bubble);
    // This call must come before the size check that follows, because asking for the height is
    // what records it on the message.
    EXPECT_DOUBLE_EQ(JQIMChatViewCell::heightForRow(*c.msg), c.row);
    // The row's height is recorded on the message.
    EXPECT_EQ(c.msg->size(), cg::Size(0, c.row));
    auto cell = JQIMChatViewCell::initWithStyle(ui::TableViewCellStyle::Default, c.bubble, c.msg);
    EXPECT_EQ(cell->msgType(), c.msg->type());
    // A missing bubble has to show in both places: the cell holds no view, and the class height is
    // 0, so the whole 20-point row is padding.
    if (c.bubble.empty()) {
      EXPECT_FALSE(cell->msgView());
      EXPECT_EQ(JQIMChatViewCell::msgHeight(*c.msg), 0);
    } else {
      ASSERT_TRUE(cell->msgView());
      EXPECT_EQ(cell->msgView()->className(), c.bubble);
      // The bubble belongs to the content view and not to the cell itself, which is where the
      // layout and the tick box expect it.
      EXPECT_EQ(cell->msgView()->superviewPtr(), cell->contentView());
    }
  }
  // 60 x 3 + 141 + 20, stored as (0, 341).
  auto three = richCard(6, 3, false);
  // A size left over from earlier is planted here, so the check proves that both width and height
  // are overwritten: (12, 34) becomes (0, 341).
  three->setSize(cg::Size(12, 34));
  EXPECT_EQ(JQIMChatViewCell::heightForRow(*three), 341);
  EXPECT_EQ(three->size(), cg::Size(0, 341));
}

// Compares the bubble by pointer before and after the second message: the cell must refill the
// view it has, not build another of the same class.
TEST(JQIMChatViewCellTable, ALaterMessageKeepsTheBubble) {
  jqimsb::Bundle bundle;
  uitest::Screen screen;
  auto first = ofType(0, 0);
  auto cell = JQIMChatViewCell::initWithStyle(ui::TableViewCellStyle::Default, "JQIMTxtMsgView", first);
  auto bubble = cell->msgView();
  auto later = ofType(0, 0);
  later->setText(std::string("第二条"));
  cell->setMessage(later);
  EXPECT_EQ(cell->msgView(), bubble);
  EXPECT_EQ(cell->shown(), later);
  EXPECT_EQ(bubble->message(), later);
  EXPECT_EQ(cell->msgType(), 0);
  // The content view takes the bubble's height.
  EXPECT_EQ(cell->contentView()->frame().height(), bubble->frame().height());
}

// A list of chat cells in a table inside the event host.
class JQIMChatCellListTest : public jqimct::BubbleScreen {
 protected:
  // Serves as both data source and delegate. The selecting flag is read whenever a cell is handed
  // out, so rows made later match the mode of those already on screen.
  class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
   public:
    int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(msgs.size()); }
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
      auto cell = JQIMChatViewCell::dequeue(t, ip, msgs[static_cast<size_t>(ip.row)]);
      if (cell) {
        // setIsShowSeleted only stores the flag, so a layout pass is requested to bring the cell
        // into that style. A reused cell may still hold the flag of its earlier row, which is why
        // it is set both ways and not just when selecting.
        cell->setIsShowSeleted(selecting);
        cell->setNeedsLayout();
      }
      return cell;
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
      return JQIMChatViewCell::heightForRow(*msgs[static_cast<size_t>(ip.row)]);
    }
    bool implementsCommitEditingStyle() const override { return true; }
    // The row is recorded but its message stays in msgs, so row numbers do not shift while the
    // delete test works through rows 0, 1 and 2.
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, const ui::IndexPath& ip) override {
      deleted.push_back(ip.row);
    }
    std::vector<JQIMMessageRef> msgs;
    bool selecting = false;
    std::vector<int64_t> deleted;
  };

  // The base fixture runs first because it supplies the host that the table is added to. Reuse
  // identifiers are registered before a data source exists, since dequeue needs them for the first
  // row.
  void SetUp() override {
    jqimct::BubbleScreen::SetUp();
    table = std::make_shared<ui::TableView>(cg::Rect(0, 20, 375, 640));
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->setBackgroundColor(cg::Color(0.93, 0.93, 0.93, 1));
    JQIMChatViewCell::registerOn(*table);
    host->addSubview(table);
  }
  void show(std::vector<JQIMMessageRef> msgs, bool selecting) {
    // The rows are filled before the table is given its data source, so its first question about
    // the row count already gets the final answer.
    rows->msgs = std::move(msgs);
    rows->selecting = selecting;
    table->setTableDelegate(rows);
    table->setDataSource(rows);
    driver().settle();
  }
  // Gives null when the table has no cell for that row, so the messages of a test must fit on the
  // screen together.
  std::shared_ptr<JQIMChatViewCell> cellAt(int64_t row) {
    return std::dynamic_pointer_cast<JQIMChatViewCell>(table->cellForRowAtIndexPath({0, row}));
  }
  // Multi-select on or off for the shown rows.
  void select(bool on) {
    rows->selecting = on;
    for (const auto& c : table->visibleCells()) {
      // The static cast holds because this table's cells come only from JQIMChatViewCell::dequeue.
      auto cell = std::static_pointer_cast<JQIMChatViewCell>(c);
      cell->setIsShowSeleted(on);
      cell->setNeedsLayout();
    }
    driver().settle();
  }
  std::shared_ptr<ui::TableView> table;
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

// Tells the two short-message cards apart: both use the same bubble class, but only the type-8 one
// makes the cell white, adds a tap and raises events.
TEST_F(JQIMChatCellListTest, ATapOnTheSingleArticleShortMessageOpensItsArticle) {
  auto one = richCard(8, 1, true);
  auto plain = richCard(6, 1, true);
  show({one, plain}, false);
  auto cell = cellAt(0);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->backgroundColor(), cg::Color::white());
  EXPECT_EQ(cell->msgView()->gestureRecognizers().size(), 1u);
  driver().tap(cell->msgView().get());
  driver().settle();
  // The order matters as much as the names: first the message, then its first article, which is
  // the one that the chat opens.
  ASSERT_EQ(host->names(), (std::vector<std::string>{"JQIMMsgClickEvent", "JQIMSrvTemplOnclick"}));
  EXPECT_EQ(host->events[0].second.objectAs<JQIMMessage>(), one);
  EXPECT_EQ(host->events[1].second.objectAs<JQIMSrvRichItem>(), (*one->items())[0]);
  // The type-6 short message gets no tap of the cell.
  host->events.clear();
  auto other = cellAt(1);
  EXPECT_TRUE(other->msgView()->gestureRecognizers().empty());
  EXPECT_NE(other->backgroundColor(), cg::Color::white());
  driver().tap(other->msgView().get());
  driver().settle();
  EXPECT_TRUE(host->events.empty());
}

// Walks the service list through plain, selecting, ticked, plain and selecting again. Rows 0 and 2
// use the cell's own box, while row 1 is the type-8 card, which brings its own.
TEST_F(JQIMChatCellListTest, MultiSelectOnTheServiceChannel) {
  auto sms6 = richCard(6, 1, true), sms8 = richCard(8, 1, true);
  auto text = ofType(0, 2);
  text->setText(std::string("【提醒】您的理财产品将于明日到期。"));
  show({sms6, sms8, text}, false);
  // Plain style: every bubble at (0, 0) but the type-8 card, which stays 10 down.
  EXPECT_EQ(cellAt(0)->msgView()->frame().origin, cg::Point(0, 0));
  EXPECT_EQ(cellAt(1)->msgView()->frame().origin, cg::Point(0, 10));
  EXPECT_EQ(cellAt(2)->msgView()->frame().origin, cg::Point(0, 0));
  select(true);
  jqimsb::writePng(driver(), "chat_cell_multiselect");
  for (int64_t row : {0, 2}) {
    SCOPED_TRACE(row);
    auto cell = cellAt(row);
    const cg::Rect bubble = cell->msgView()->frame();
    // hasSeleteImage is asked first because seleteImage() makes the box on first use and would
    // hide a missing one.
    ASSERT_TRUE(cell->hasSeleteImage());
    EXPECT_EQ(cell->seleteImage()->superviewPtr(), cell->contentView());
    // The box is centred on the bubble's height, so a bubble 91 high puts it at (91 - 22) / 2 =
    // 34.5. It spans 10 to 32 across, and with the bubble starting at 42 there are 10 points on
    // either side of it.
    EXPECT_TRUE(rectNear(cell->seleteImage()->frame(), cg::Rect(10, (bubble.height() - 22) / 2, 22, 22)));
    EXPECT_EQ(bubble.origin, cg::Point(42, 0));
    EXPECT_FALSE(cell->msgView()->isUserInteractionEnabled());
    EXPECT_EQ(cell->seleteImage()->image(), cg::Image::named("icon_uncheck"));
  }
  // The type-8 card draws its own box and does not move.
  auto card = cellAt(1);
  auto sms = std::dynamic_pointer_cast<JQIMQxSMSMsgView>(card->msgView());
  ASSERT_TRUE(sms);
  EXPECT_FALSE(card->hasSeleteImage());
  EXPECT_TRUE(sms->hasSeleteImage());
  EXPECT_EQ(card->msgView()->frame().origin, cg::Point(0, 10));
  EXPECT_FALSE(card->msgView()->isUserInteractionEnabled());
  // Ticking: the cell's box, or the card's own.
  cellAt(0)->choseSeletedImageState(true);
  // The same call has to reach the card's own box. The hasSeleteImage check further down shows
  // that it did not create a second box in the cell.
  card->choseSeletedImageState(true);
  EXPECT_EQ(cellAt(0)->seleteImage()->image(), cg::Image::named("icon_checked"));
  EXPECT_EQ(sms->seleteImage()->image(), cg::Image::named("icon_checked"));
  EXPECT_FALSE(card->hasSeleteImage());
  driver().settle();
  jqimsb::writePng(driver(), "chat_cell_multiselect_ticked");
  // The box shows on screen: dark ink of its ring left of the bubble.
  const cg::Rect box = cellAt(2)->seleteImage()->convertRectToView(cellAt(2)->seleteImage()->bounds(), nullptr);
  EXPECT_TRUE(cellAt(2)->seleteImage()->image());
  // The box's window coordinates are used directly as pixel positions in this rendering.
  auto bmp = driver().renderScreen(1);
  // White adds up to 3 x 255 = 765, the largest possible sum, so the first pixel read can only
  // keep or lower it.
  int darkest = 765;
  // Half of the middle line is enough: going from the left edge to the centre crosses the ring
  // once.
  for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.midX()); ++x) {
    const cg::Pixel p = bmp->pixelAt(x, static_cast<int>(box.midY()));
    darkest = std::min(darkest, p.r + p.g + p.b);
  }
  // The limit is 705. The table's grey of 0.93 comes to about 237 per channel, or 711, so
  // background alone stays above the limit and only darker ink passes.
  EXPECT_LT(darkest, 3 * 235);
  // Back to the plain style: the boxes go, a new one starts unticked.
  select(false);
  EXPECT_FALSE(cellAt(0)->hasSeleteImage());
  EXPECT_EQ(cellAt(0)->msgView()->frame().origin, cg::Point(0, 0));
  EXPECT_TRUE(cellAt(0)->msgView()->isUserInteractionEnabled());
  EXPECT_FALSE(sms->hasSeleteImage());
  EXPECT_TRUE(card->msgView()->isUserInteractionEnabled());
  select(true);
  // Row 0 was ticked before the mode was left, so an unchecked image here proves that the old box
  // was dropped and not merely hidden.
  EXPECT_EQ(cellAt(0)->seleteImage()->image(), cg::Image::named("icon_uncheck"));
}

// Both messages are on channel 0, so the flag is set on their cells but must have no effect:
// frames stay equal and no box is made.
TEST_F(JQIMChatCellListTest, MultiSelectElsewhereChangesNothing) {
  auto text = ofType(0, 0);
  text->setText(std::string("普通聊天"));
  auto sms = richCard(6, 1, true, 0);
  show({text, sms}, false);
  const cg::Rect before0 = cellAt(0)->msgView()->frame(), before1 = cellAt(1)->msgView()->frame();
  select(true);
  EXPECT_EQ(cellAt(0)->msgView()->frame(), before0);
  EXPECT_EQ(cellAt(1)->msgView()->frame(), before1);
  EXPECT_FALSE(cellAt(0)->hasSeleteImage());
  EXPECT_FALSE(cellAt(1)->hasSeleteImage());
}

TEST_F(JQIMChatCellListTest, TheDeleteButtonFitsTheCardAndTextRows) {
  auto sms8 = richCard(8, 1, true);
  auto text = ofType(0, 2);
  auto picture = ofType(1, 2);
  show({sms8, text, picture}, false);
  struct Case {
    int64_t row;
    double y;       // -1: as the platform made it
    double inset;   // the row's height less this
  };
  // The short card is 111 high, so its button runs from 10 to 101, level with the card. The text
  // row trims 20 points at the bottom only, and the picture row keeps the full height.
  const std::vector<Case> cases = {{0, 10, 20}, {1, 0, 20}, {2, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(table->showSwipeActions({0, c.row}));
    driver().settle();
    auto cell = cellAt(c.row);
    ASSERT_TRUE(cell->isShowingActions());
    const double rowHeight = cell->bounds().height();
    std::vector<ui::Button*> buttons;
    // The button is made by the table, not by the cell class, so it is found by walking the views
    // for its title. Exactly one must turn up.
    driver().forEachView(cell.get(), [&](ui::View* v) {
      if (auto* b = dynamic_cast<ui::Button*>(v); b && b->currentTitle() == "Delete") buttons.push_back(b);
    });
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->frame().minY(), c.y);
    EXPECT_EQ(buttons[0]->frame().height(), rowHeight - c.inset);
    // A clear container keeps the strip that the shortened button leaves uncovered from showing as
    // a coloured band.
    EXPECT_EQ(buttons[0]->superviewPtr()->backgroundColor(), cg::Color::clear());
    if (c.row == 0) jqimsb::writePng(driver(), "chat_cell_swipe_delete");
    // The button still deletes.
    driver().tap(buttons[0]);
    driver().settle();
    EXPECT_EQ(rows->deleted.back(), c.row);
  }
}

}  // namespace
