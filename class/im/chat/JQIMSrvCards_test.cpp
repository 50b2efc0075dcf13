// The service cards on a 375-point screen with their pictures from the HTTP test server:
// the article list's sizes, rows and taps; the single-article card's day, remark, sizes and
// tap; the template notice's styled description, sizes and tap; pictures only over http(s).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMBubbleTestSupport_test.h"
#include "JQIMColorHelper.h"
#include "JQIMDateHelper.h"
#include "JQIMSrvDtwMsgView.h"
#include "JQIMSrvRichMsgView.h"
#include "JQIMStringHelper.h"

namespace {

using jqimsb::rectNear;

// Builds the messages the card tests share. The server and host the tests use come with the
// fixture, so messages and pictures are made here and each test picks the view to show them in.
class JQIMSrvCardTest : public jqimbt::ServedBubbleScreen {
 protected:
  // The same text goes into both description fields because the single-article card reads
  // contentDescription and the template notice reads attrDescription. With an empty pic, picUrl
  // stays unset, which is how a test gets an article without a picture.
  JQIMSrvRichItemRef item(const std::string& title, const std::string& text, const std::string& pic = "") {
    auto i = std::make_shared<JQIMSrvRichItem>();
    i->title = title;
    i->contentDescription = text;
    i->attrDescription = text;
    i->url = std::string("https://news.kvx.test/a");
    if (!pic.empty()) i->picUrl = pic;
    return i;
  }
  // The name is used twice, as the last path part and in the query, so one call gives the full
  // address of one picture.
  std::string picture(const std::string& size, const std::string& name) const {
    return server->base() + "/files/picture/" + size + "/" + name + "?secret=ps-" + name;
  }
  // The id is made of the item count and the type, so two messages in one test differ in id when
  // either differs. Items are shared pointers: the tests compare what a tap hands on with the very
  // objects in msg->items().
  std::shared_ptr<JQIMSrvRichMessage> rich(std::vector<JQIMSrvRichItemRef> items, int64_t type = 6,
                                           const std::string& time = "2017-03-05T10:20:00.000+0800") {
    auto m = std::make_shared<JQIMSrvRichMessage>();
    m->setMessageId("rich-" + std::to_string(items.size()) + "-" + std::to_string(type));
    m->setType(type);
    m->setChannel(2);
    m->setState(1);
    m->setTime(time);
    m->setItems(std::make_shared<std::vector<JQIMSrvRichItemRef>>(std::move(items)));
    return m;
  }
  // The item's plain description is left empty and the markup goes into attrDescription alone, the
  // field the notice shows. The id follows the time, so notices with different times have
  // different ids.
  std::shared_ptr<JQIMSrvTmplMessage> tmpl(const std::string& html, const std::string& time) {
    auto m = std::make_shared<JQIMSrvTmplMessage>();
    m->setMessageId("tmpl-" + time);
    m->setType(JQIMMsgTypeTemplate);
    m->setChannel(2);
    m->setTime(time);
    auto i = item("成交回报", "");
    i->attrDescription = html;
    m->setItem(i);
    return m;
  }
  // True once no image view under root has an address still pending. It walks the tree with its
  // own stack, the root included. It does not tell whether a picture arrived, so the tests check
  // image() after waiting for it.
  static bool picturesIn(ui::View& root) {
    bool waiting = false;
    std::vector<ui::View*> stack{&root};
    while (!stack.empty()) {
      ui::View* v = stack.back();
      stack.pop_back();
      if (auto* iv = dynamic_cast<ui::ImageView*>(v); iv && !kits::WebImage::pendingURL(*iv).empty()) waiting = true;
      for (const auto& s : v->subviews()) stack.push_back(s.get());
    }
    return !waiting;
  }
};

TEST_F(JQIMSrvCardTest, TheArticleListsSizesAndRows) {
  struct Case {
    int articles;
    double table, bubble, row;
  };
  // The table is 125 points plus 60 for each article, and the bubble and its row are 16 higher:
  // four articles give 125 + 240 = 365 and 381. An empty list still has the 125.
  const std::vector<Case> cases = {{0, 125, 141, 141}, {1, 185, 201, 201}, {4, 365, 381, 381}};
  for (const auto& c : cases) {
    // Names the article count in a failure, since all three cases run through the same checks.
    SCOPED_TRACE(c.articles);
    std::vector<JQIMSrvRichItemRef> items;
    for (int i = 0; i < c.articles; ++i) items.push_back(item("文章" + std::to_string(i + 1), ""));
    auto msg = rich(items);
    EXPECT_EQ(JQIMSrvRichMsgView::heightForRow(*msg), c.row);
    // The bubble sits 20 points down, so the height asked for is the row plus those 20.
    auto bubble = show<JQIMSrvRichMsgView>(msg, 20, c.row + 20);
    EXPECT_TRUE(rectNear(bubble->tableView()->frame(), cg::Rect(18.75, 0, 337.5, c.table)));
    EXPECT_TRUE(rectNear(bubble->frame(), cg::Rect(0, 20, 337.5, c.bubble)));
    EXPECT_EQ(bubble->backgroundImageView()->frame(), cg::Rect(cg::Point(0, 0), bubble->frame().size));
    // The view writes its size back into the message.
    EXPECT_EQ(msg->size(), bubble->frame().size);
    EXPECT_EQ(bubble->tableView()->numberOfRowsInSection(0), c.articles);
    for (int r = 0; r < c.articles; ++r)
      EXPECT_EQ(bubble->tableView()->rectForRowAtIndexPath({0, r}).height(), r == 0 ? 185 : 60) << r;
    EXPECT_FALSE(bubble->headImageView()->superview());
    // Takes this round's bubble off the screen before the next case shows its own.
    bubble->removeFromSuperview();
  }
}

TEST_F(JQIMSrvCardTest, TappedArticlesAreHandedOn) {
  // The last article has no picture on purpose: it must keep the placeholder while the others load
  // theirs.
  auto msg = rich({item("今日早报：三大指数集体高开", "", picture("600x330", "blue-morning.png")),
                   item("本周新股申购一览", "", picture("80x80", "green-ipo.png")),
                   item("北向资金净流入超50亿元", "", picture("80x80", "red-north.png")),
                   item("没有图片的文章", "")});
  auto bubble = show<JQIMSrvRichMsgView>(msg, 20, 401);
  // The picture checks below need finished loads, so the test stops here when the wait runs out.
  ASSERT_TRUE(waitFor([&] { return picturesIn(*bubble); }));
  driver().advance(0.5);
  jqimsb::writePng(driver(), "chat_service_rich_list");
  auto* table = bubble->tableView().get();
  auto first = std::dynamic_pointer_cast<JQIMSrvRichMsgCell>(table->cellForRowAtIndexPath({0, 0}));
  auto fourth = std::dynamic_pointer_cast<JQIMSrvRichMsgCell>(table->cellForRowAtIndexPath({0, 3}));
  // A cell can be missing or of another class; stop here rather than follow a null pointer below.
  ASSERT_TRUE(first && fourth);
  // Layouts: the large first article, the list rows.
  EXPECT_TRUE(rectNear(first->picView()->frame(), cg::Rect(10, 10, 317.5, 165)));
  // The title lies over the foot of the picture: both end at 175, as 115 + 60 and as 10 + 165.
  // That is why it is white here and black in the list rows.
  EXPECT_TRUE(rectNear(first->titleLabel()->frame(), cg::Rect(10, 115, 317.5, 60)));
  EXPECT_EQ(first->titleLabel()->textColor(), cg::Color::white());
  EXPECT_TRUE(rectNear(fourth->titleLabel()->frame(), cg::Rect(10, 10, 267.5, 40)));
  EXPECT_TRUE(rectNear(fourth->picView()->frame(), cg::Rect(277.5, 10, 40, 40)));
  EXPECT_EQ(fourth->titleLabel()->textColor(), cg::Color::black());
  EXPECT_TRUE(first->picView()->image());
  // Having an image is not enough, as the placeholder is one too; it has to be a different one.
  EXPECT_NE(first->picView()->image(), cg::Image::named("default_imgbackground"));
  EXPECT_EQ(fourth->picView()->image(), cg::Image::named("default_imgbackground"));
  EXPECT_EQ(first->selectionStyle, ui::TableViewCellSelectionStyle::None);
  EXPECT_NE(fourth->selectionStyle, ui::TableViewCellSelectionStyle::None);
  // Taps.
  driver().tap(first.get());
  driver().settle();
  // A tap in the list sends the article's event alone. The single-article card and the template
  // notice send the message's click event before it.
  ASSERT_EQ(host->names(), std::vector<std::string>{"JQIMSrvTemplOnclick"});
  EXPECT_EQ(host->events[0].second.objectAs<JQIMSrvRichItem>(), (*msg->items())[0]);
  // The selection must be gone after the tap, on the cell and in the table, so that the row does
  // not stay marked.
  EXPECT_FALSE(first->isSelected());
  EXPECT_FALSE(table->indexPathForSelectedRow());
  auto third = table->cellForRowAtIndexPath({0, 2});
  driver().tap(third.get());
  driver().settle();
  // The events add up over the test, so the second tap's event is at index 1, and the size is
  // asserted before it is read.
  ASSERT_EQ(host->events.size(), 2u);
  EXPECT_EQ(host->events[1].second.objectAs<JQIMSrvRichItem>(), (*msg->items())[2]);
  EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(JQIMSrvCardTest, CardPicturesLoadOnlyOverHttp) {
  auto msg = rich({item("本地文件", "", "file:///etc/passwd"), item("FTP", "", "ftp://127.0.0.1/x.png")});
  // Two articles make a row of 185 + 60 + 16 = 261, plus the 20 above it.
  auto bubble = show<JQIMSrvRichMsgView>(msg, 20, 281);
  auto* table = bubble->tableView().get();
  for (int r = 0; r < 2; ++r) {
    auto cell = std::dynamic_pointer_cast<JQIMSrvRichMsgCell>(table->cellForRowAtIndexPath({0, r}));
    ASSERT_TRUE(cell);
    // Read straight after showing, without a wait: neither address may even become pending.
    EXPECT_TRUE(kits::WebImage::pendingURL(*cell->picView()).empty()) << r;
    EXPECT_EQ(cell->picView()->image(), cg::Image::named("default_imgbackground")) << r;
  }
  auto one = rich({item("单篇", "摘要", "file:///etc/passwd")}, 8);
  auto card = show<JQIMSrvDtwMsgView>(one, 20, 400);
  EXPECT_TRUE(kits::WebImage::pendingURL(*card->picView()).empty());
  // The single-article card passes no placeholder, so its picture area stays without an image,
  // where the list falls back to its default one.
  EXPECT_FALSE(card->picView()->image());
}

TEST_F(JQIMSrvCardTest, TheSingleArticleCard) {
  const std::string text = "两市成交额连续第三日突破万亿元，券商、半导体板块领涨，北向资金全天净流入超过50亿元。"
                           "机构认为，市场风险偏好有望继续回升。";
  // Two articles with different texts, so that showing or handing on the first one instead of the
  // last would fail.
  auto msg = rich({item("旧的一篇", "不显示"), item("今日早报：三大指数集体高开", text, picture("640x320", "blue-daily.png"))}, 8);
  auto card = show<JQIMSrvDtwMsgView>(msg, 20, 420);
  ASSERT_TRUE(waitFor([&] { return picturesIn(*card); }));
  driver().advance(0.5);
  jqimsb::writePng(driver(), "chat_service_single_article");
  // The last article shows.
  EXPECT_EQ(card->titleLabel()->text(), "今日早报：三大指数集体高开");
  EXPECT_EQ(card->timeLabel()->text(), "2017年03月05日");
  EXPECT_EQ(card->contentDescription()->text(), text);
  EXPECT_TRUE(card->picView()->image());
  // No remark: an empty footer, the arrow stays.
  EXPECT_EQ(card->bottomView()->text(), "");
  EXPECT_EQ(card->arrowView()->superviewPtr(), card->bottomView().get());
  EXPECT_TRUE(rectNear(card->arrowView()->frame(), cg::Rect(317.5 - 20, 10, 20, 20)));
  // Sizes.
  const double t = card->contentDescription()->sizeThatFits(cg::Size(317.5, 1e9)).height;
  EXPECT_TRUE(rectNear(card->contentDescription()->frame(), cg::Rect(10, 240, 317.5, t + 15)));
  const cg::Rect bg = card->backgroundImageView()->frame();
  // 50 down to the title's end, 30 for the time, 160 for the picture, t + 15 for the text and 41
  // for line and footer make t + 296. The view is 16 higher, t + 312.
  EXPECT_TRUE(rectNear(bg, cg::Rect(18.75, 0, 337.5, t + 296)));
  EXPECT_TRUE(rectNear(card->frame(), cg::Rect(0, 20, 337.5, t + 312)));
  EXPECT_EQ(msg->size(), card->frame().size);
  EXPECT_TRUE(rectNear(card->line()->frame(), cg::Rect(10, t + 256, 317.5, 1)));
  EXPECT_TRUE(rectNear(card->bottomView()->frame(), cg::Rect(10, t + 256, 317.5, 40)));
  // The row is measured at 300 points, 0.8 of the screen, and not at the label's 317.5, so t
  // cannot be used here.
  EXPECT_DOUBLE_EQ(JQIMSrvDtwMsgView::heightForRow(*msg),
                   JQIMStringHelper::sizeForFont(cg::Font::systemFont(14), cg::Size(300, 1e9), 1, text).height + 297);
  EXPECT_EQ(bg.height(), t + 296);
  EXPECT_EQ(card->backgroundImageView()->layer()->cornerRadius(), 5);
  // With a remark the footer shows it.
  msg->setMsgRemark(ns::Value("点击查看全文"));
  // Setting the same message again refreshes the card in place; the view does not watch the
  // message for changes.
  card->setMessage(msg);
  EXPECT_EQ(card->bottomView()->text(), "点击查看全文");
  // A tap: the message, then the last article.
  driver().tap(card->titleLabel().get());
  driver().settle();
  ASSERT_EQ(host->names(), (std::vector<std::string>{"JQIMMsgClickEvent", "JQIMSrvTemplOnclick"}));
  EXPECT_EQ(host->events[0].second.objectAs<JQIMMessage>(), msg);
  // The message has two articles, so index 1 is the last one, the one on show.
  EXPECT_EQ(host->events[1].second.objectAs<JQIMSrvRichItem>(), (*msg->items())[1]);
  // A long press on the card is the base's.
  driver().longPress(card->titleLabel().get());
  driver().settle();
  // The two tap events are still in the list, so the newest name is compared.
  EXPECT_EQ(host->names().back(), "JQIMMsgLongPress");
}

TEST_F(JQIMSrvCardTest, TheCardsDay) {
  struct Case {
    std::string time, day;
  };
  // 23:30 at +0000 is 07:30 of the next day at +0800, so the third case expects a device zone in
  // which the day has already changed. Unreadable and empty times fall back to today.
  const std::vector<Case> cases = {
      {"2017-03-05T10:20:00.000+0800", "2017年03月05日"},
      {"2019-12-30T23:59:59.000+0800", "2019年12月30日"},
      {"2019-12-30T23:30:00.000+0000", "2019年12月31日"},  // the device's own day
      {"not a time", JQIMDateHelper::formatDate(JQIMDateHelper::now(), "yyyy年MM月dd日")},
      {"", JQIMDateHelper::formatDate(JQIMDateHelper::now(), "yyyy年MM月dd日")},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMSrvCardDay(c.time), c.day) << c.time;
  auto notice = show<JQIMSrvTmplMsgView>(tmpl("x", "2019-12-30T10:00:00.000+0800"), 20, 200);
  EXPECT_EQ(notice->timeLabel()->text(), "2019年12月30日");
}

TEST_F(JQIMSrvCardTest, TheTemplateNotice) {
  // Covers bold, a break tag, both ways to set a colour, named and numbered entities, and two
  // elements that must leave no text: a script and an image.
  const std::string html =
      "<p>您的委托<b>已成交</b></p><p>证券：贵州茅台（600519）<br>成交价：<font color=\"#ff0000\">1500.00</font>元"
      "&nbsp;&amp;&#20803;</p><script>alert(1)</script><img src=\"http://127.0.0.1:1/x.png\">"
      "<span style=\"color: #2678bf\">请留意资金变动</span>";
  auto msg = tmpl(html, "2017-03-05T10:20:00.000+0800");
  auto notice = show<JQIMSrvTmplMsgView>(msg, 20, 260);
  driver().advance(0.5);
  jqimsb::writePng(driver(), "chat_service_template");
  EXPECT_EQ(notice->titleLabel()->text(), "成交回报");
  EXPECT_EQ(notice->timeLabel()->text(), "2017年03月05日");
  EXPECT_EQ(notice->bottomView()->text(), "");  // no remark
  ASSERT_TRUE(notice->contentDescription()->attributedText());
  const cg::AttributedString& d = *notice->contentDescription()->attributedText();
  // The closing and the opening p between two paragraphs make one line break together, and the
  // script's content is gone. &nbsp; stays a no-break space, and &#20803; becomes the same
  // character as the 元 before it.
  EXPECT_EQ(d.string(), "您的委托已成交\n证券：贵州茅台（600519）\n成交价：1500.00元\u00a0&元\n请留意资金变动");
  EXPECT_EQ(d.attributesAt(jqimct::utf16Find(d, "已成交")).font->weight(), cg::FontWeight::Bold);
  // Text before the b tag must not take its weight: styling starts where the tag stands.
  EXPECT_NE(d.attributesAt(jqimct::utf16Find(d, "您的")).font->weight(), cg::FontWeight::Bold);
  EXPECT_EQ(d.attributesAt(jqimct::utf16Find(d, "1500")).foregroundColor, cg::Color::red());
  // Text outside a coloured tag has the base colour, gray.
  EXPECT_EQ(d.attributesAt(jqimct::utf16Find(d, "证券")).foregroundColor, cg::Color::gray());
  EXPECT_EQ(d.attributesAt(jqimct::utf16Find(d, "请留意")).foregroundColor,
            JQIMColorHelper::stringToColor(std::string("#2678bf")));
  // Sizes: fitted description, card = that + 116.
  const cg::Rect desc = notice->contentDescription()->frame();
  EXPECT_EQ(desc.origin, cg::Point(10, 60));
  // The label's frame has 15 points more than the fitted text. Over 60 means that the label was
  // fitted anew, since drawView starts it at 60.
  const double h = desc.height() - 15;
  EXPECT_GT(h, 60);
  EXPECT_TRUE(rectNear(notice->backgroundImageView()->frame(), cg::Rect(18.75, 0, 337.5, h + 116)));
  EXPECT_TRUE(rectNear(notice->frame(), cg::Rect(0, 20, 337.5, h + 132)));
  EXPECT_TRUE(rectNear(notice->bottomView()->frame(), cg::Rect(10, h + 76, 317.5, 40)));
  // No font is passed because the attributed text carries its own. The width is 300, as for the
  // single-article card.
  EXPECT_DOUBLE_EQ(JQIMSrvTmplMsgView::heightForRow(*msg),
                   JQIMStringHelper::sizeForFont(std::nullopt, cg::Size(300, 1e9), 0, d).height + 157);
  // The footer starts as the remark's label, then shows the remark.
  auto bare = JQIMBaseMsgView::create<JQIMSrvTmplMsgView>(cg::Rect(0, 10, 375, 100), nullptr);
  EXPECT_EQ(bare->bottomView()->text(), "备注:");
  msg->setMsgRemark(ns::Value("备注：如有疑问请致电客服"));
  notice->setMessage(msg);
  EXPECT_EQ(notice->bottomView()->text(), "备注：如有疑问请致电客服");
  // A tap: the message, then the item.
  driver().tap(notice->titleLabel().get());
  driver().settle();
  ASSERT_EQ(host->names(), (std::vector<std::string>{"JQIMMsgClickEvent", "JQIMSrvTemplOnclick"}));
  EXPECT_EQ(host->events[1].second.objectAs<JQIMSrvRichItem>(), msg->item());
  // The markup fetched nothing.
  EXPECT_EQ(server->count("GET", "/x.png"), 0u);
}

TEST(JQIMSrvDescription, MarkupReadAsText) {
  cg::TextAttributes base;
  base.font = cg::Font::systemFont(14);
  struct Case {
    std::string html, text;
  };
  // An unknown entity and a lone & stay as written. In the line with 1 < 2 the part up to > has no
  // tag name, so it is put back as text, and an unclosed < keeps the rest of the input.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"  two   words \n here ", "two words here"},
      {"a<br/>b<br>c", "a\nb\nc"},
      {"<div>a</div><div>b</div>", "a\nb"},
      {"<ul><li>一</li><li>二</li></ul>", "一\n二"},
      {"&lt;b&gt; &quot;x&quot; &#x4E2D;&#25991; &bogus; &", "<b> \"x\" 中文 &bogus; &"},
      {"<!-- note -->seen<style>p{}</style>", "seen"},
      {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
      {"unclosed <b", "unclosed <b"},
      {"", ""},
  };
  // Compares the characters alone; the attributes are checked in the template notice's test.
  for (const auto& c : cases) EXPECT_EQ(JQIMSrvAttributedDescription(c.html, base).string(), c.text) << c.html;
}

}  // namespace
