// The contact card's views on their own: the tag cloud, the profile header, the tag view of
// the tag editor and the profile's information view, on a key window with the test clock
// and the shipped messaging pictures and styles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMColorHelper.h"
#include "chat/JQIMImageBrowserView.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMPersonImperssView.h"
#include "JQIMPersonalInfoHeaderView.h"
#include "JQIMPersonalInfomationController.h"
#include "JQIMPersonalInformationView.h"
#include "JQIMPersonalLableView.h"
#include "chat/JQIMRouterEvent.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "graphics/Text.h"

namespace jqimccv {

using Item = JQIMPersonImperssView::Item;

// Makes one tag. The factory takes no id, so it is set afterwards; the default 0 is for tests in
// which ids play no part. Mind the order: the count comes before the id.
Item tag(const std::string& word, int64_t number, int64_t id = 0, bool selected = false) {
  auto t = JQIMPersonaImperssItem::personaImperssItemName(word, number, selected);
  t->labelid = id;
  return t;
}

// Lists the buttons in the order of the subviews, which is the order of the tags, and passes over
// other views. The pointers do not own the buttons, so fetch the list again after the cloud was
// filled anew.
std::vector<ui::Button*> buttonsOf(ui::View& v) {
  std::vector<ui::Button*> out;
  for (const auto& s : v.subviews())
    if (auto* b = dynamic_cast<ui::Button*>(s.get())) out.push_back(b);
  return out;
}

// The width a tag button should have: its caption in the 16 point system font plus 30 in all. A
// caption 32 wide gives a button of 62. Measuring here keeps the tests independent of the actual
// font.
double captionWidth(const std::string& text) { return cg::sizeWithFont(text, cg::Font::systemFont(16)).width + 30; }

// Takes the named events that climb to it.
class EventCatcher : public ui::View, public JQIMRouterEventResponder {
 public:
  using ui::View::View;
  // Returning true reports the event as taken. Names and infos are appended together, so the same
  // index in both lists belongs to one event.
  bool routerEventWithName(const std::string& name, const ns::Value& info) override {
    names.push_back(name);
    infos.push_back(info);
    return true;
  }
  std::vector<std::string> names;
  std::vector<ns::Value> infos;
};

class JQIMContactCardViewTest : public ::testing::Test {
 protected:
  // The catcher fills the window, and the views under test are put inside it. An event they raise
  // climbs the chain of superviews and so arrives at the catcher.
  void SetUp() override {
    root = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, root);
    catcher = std::make_shared<EventCatcher>(screen.window->bounds());
    root->view()->addSubview(catcher);
    screen.driver.settle();
  }
  // The tip layers are reached through static calls and outlive a fixture, so a tip left by one
  // test could be found by the next.
  void TearDown() override { JQIMLayerUtils::resetForTests(); }
  // True when the text is on a view that can really be seen. It climbs from the found view to the
  // window, and one hidden or almost transparent parent (alpha below 0.01) is enough for false.
  // With no match the loop does not run and the result is false as well.
  bool showsText(const std::string& text) {
    ui::View* found = screen.driver.findByText(text);
    for (ui::View* v = found; v; v = v->superviewPtr())
      if (v->isHidden() || v->alpha() < 0.01) return false;
    return found != nullptr;
  }
  // Starts with height 0, as settingLabel works out the height that the tags need and returns it.
  // Tests that tap a tag set the frame from that result first. With both gaps at 10, one row takes
  // up 40: the button's 30 plus 10.
  std::shared_ptr<JQIMPersonImperssView> cloud(double width, bool clickable) {
    auto c = std::make_shared<JQIMPersonImperssView>(cg::Rect(0, 0, width, 0));
    c->setHorizontalSpace(10);
    c->setVerticalSpace(10);
    c->setIsPersonImerssButtonNeedClick(clickable);
    catcher->addSubview(c);
    return c;
  }
  // A card with fixed texts, 12 likes and the given kind, which decides what the header and the
  // rows show. The tags are optional, and none means an empty list.
  static std::shared_ptr<JQIMFriend> card(int64_t kind, std::vector<Item> labels = {}) {
    auto f = std::make_shared<JQIMFriend>();
    f->setUserID("bob");
    f->name = "李顾问";
    f->setUserDescription("稳健投资");
    f->likenum = 12;
    f->uniquetype = kind;
    f->labels = std::move(labels);
    f->telephone = "95521";
    return f;
  }

  // The order of these members counts. C++ builds them from top to bottom and destroys them in
  // reverse, so the bundle is there before the window and its views and goes after them.
  jqimsb::Bundle bundle;
  uitest::Screen screen;
  ui::ViewControllerPtr root;
  std::shared_ptr<EventCatcher> catcher;
};

TEST_F(JQIMContactCardViewTest, CaptionsCountOnlyAboveOneWithNumbersOn) {
  struct Case {
    int64_t number;
    bool hasNumber;
    const char* caption;
  };
  // Counts of 0 and 1 give the bare word, and 3 gives "(3)" as long as numbers are switched on.
  const std::vector<Case> cases = {{1, true, "专业"}, {0, true, "专业"}, {3, true, "专业(3)"}, {3, false, "专业"}};
  for (const auto& c : cases) {
    auto v = cloud(365, false);
    v->settingLabel({tag("专业", c.number)}, c.hasNumber);
    auto buttons = buttonsOf(*v);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->currentTitle(), c.caption);
    // The width is measured on the full caption, so "专业(3)" makes a wider button than "专业".
    EXPECT_DOUBLE_EQ(buttons[0]->frame().width(), captionWidth(c.caption));
    EXPECT_DOUBLE_EQ(buttons[0]->frame().height(), 30);
    EXPECT_DOUBLE_EQ(buttons[0]->layer()->cornerRadius(), 5);
  }
}

TEST_F(JQIMContactCardViewTest, TagsWrapIntoRowsAndTheHeightCountsThem) {
  auto v = cloud(200, false);
  // Without tags the height is 0, not one empty row. The callers add the result to fixed heights
  // and rely on that.
  EXPECT_DOUBLE_EQ(v->settingLabel({}, true), 0);
  EXPECT_TRUE(v->subviews().empty());

  // Three short tags: the third no longer fits the first row.
  const double h = v->settingLabel({tag("专业", 1), tag("耐心细致", 1), tag("靠谱", 1)}, true);
  auto b = buttonsOf(*v);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_DOUBLE_EQ(b[0]->frame().minX(), 10);
  EXPECT_DOUBLE_EQ(b[0]->frame().minY(), 0);
  // The second tag starts after the left gap, the first button and one more gap. With a first
  // button 62 wide that would be 10 + 62 + 10 = 82.
  EXPECT_DOUBLE_EQ(b[1]->frame().minX(), 10 + captionWidth("专业") + 10);
  EXPECT_DOUBLE_EQ(b[1]->frame().minY(), 0);
  // Guards the test itself: the third tag wraps only if it really does not fit in 200, and that
  // depends on the font. If this fails, change the sample words and not the layout.
  ASSERT_GT(b[1]->frame().maxX() + 10 + captionWidth("靠谱") + 10, 200);
  EXPECT_DOUBLE_EQ(b[2]->frame().minX(), 10);
  EXPECT_DOUBLE_EQ(b[2]->frame().minY(), 40);
  // Two rows of 30 with a gap of 10 under each, the last one included, give 80.
  EXPECT_DOUBLE_EQ(h, 2 * 40);

  // A first tag wider than the view less both gaps starts on the second row.
  const double h2 = v->settingLabel({tag("一个非常非常长的印象标签文字", 1)}, true);
  b = buttonsOf(*v);
  ASSERT_EQ(b.size(), 1u);
  // The row it did not fit stays empty but is still counted, so a single tag gives the same 80 as
  // two rows do.
  EXPECT_DOUBLE_EQ(b[0]->frame().minY(), 40);
  EXPECT_DOUBLE_EQ(h2, 80);
}

TEST_F(JQIMContactCardViewTest, SelectedStyleAndBack) {
  auto v = cloud(365, true);
  v->settingLabel({tag("专业", 1, 1, true), tag("耐心", 1, 2)}, false);
  auto b = buttonsOf(*v);
  ASSERT_EQ(b.size(), 2u);
  ASSERT_TRUE(b[0]->backgroundColor());
  EXPECT_EQ(*b[0]->backgroundColor(), *JQIMColorHelper::stringToColor(std::string("#27acfd")));
  EXPECT_EQ(b[0]->titleColorForState(ui::ControlStateNormal), cg::Color::white());
  EXPECT_EQ(b[0]->titleColorForState(ui::ControlStateSelected), cg::Color::white());
  // The tick hangs over the corner: at (-10, -10) with a size of 20 by 20, one quarter of it lies
  // inside the button. Clipping would cut off the other three quarters.
  EXPECT_FALSE(b[0]->clipsToBounds());
  auto* mark = b[0]->viewWithTagAs<ui::ImageView>(JQIMPersonImperssView::kSelectedMarkTag);
  ASSERT_TRUE(mark);
  EXPECT_TRUE(mark->image());
  EXPECT_PRED_FORMAT2(uitest::RectsNear, mark->frame(), cg::Rect(-10, -10, 20, 20));
  // The mark belongs to the selected tag alone, and its view tag is how the code finds it again to
  // remove it.
  EXPECT_FALSE(b[1]->viewWithTag(JQIMPersonImperssView::kSelectedMarkTag));

  // Works on the button itself, without the cloud or the item. It has to undo each part of the
  // selected style: the mark, the white title and the blue background.
  JQIMPersonImperssView::btnUnselectStyle(*b[0]);
  EXPECT_FALSE(b[0]->viewWithTag(JQIMPersonImperssView::kSelectedMarkTag));
  EXPECT_EQ(b[0]->titleColorForState(ui::ControlStateNormal), cg::Color::black());
  EXPECT_EQ(*b[0]->backgroundColor(), cg::Color::clear());
}

TEST_F(JQIMContactCardViewTest, ATapFlipsTheTagAndCallsTheBlockOnce) {
  auto v = cloud(365, true);
  std::vector<std::string> told;
  v->setPersonImperssButtonClickBlock([&](ui::Button&, const Item& t) { told.push_back(t->description()); });
  // The inner call fills the cloud and returns its height, which then becomes the frame. Left at
  // height 0, the cloud would not cover its own buttons for the tap.
  v->setFrame(cg::Rect(0, 0, 365, v->settingLabel({tag("专业", 2, 1), tag("耐心", 1, 2)}, false)));
  screen.driver.settle();
  screen.driver.tap(buttonsOf(*v)[0]);
  // The text is word, id, count: the tag was made with count 2 and id 1, which gives "专业-1-2".
  EXPECT_EQ(told, std::vector<std::string>{"专业-1-2"});
  EXPECT_TRUE(v->personImperssData()[0]->isSelected);
  EXPECT_TRUE(buttonsOf(*v)[0]->viewWithTag(JQIMPersonImperssView::kSelectedMarkTag));
  // The second tap takes the choice back and is reported too. The block learns of both directions
  // and has to read isSelected to tell them apart.
  screen.driver.tap(buttonsOf(*v)[0]);
  EXPECT_EQ(told.size(), 2u);
  EXPECT_FALSE(v->personImperssData()[0]->isSelected);

  // Not clickable: taps change nothing.
  auto still = cloud(365, false);
  still->setPersonImperssButtonClickBlock([&](ui::Button&, const Item&) { told.push_back("x"); });
  still->setFrame(cg::Rect(0, 0, 365, still->settingLabel({tag("专业", 1)}, false)));
  screen.driver.settle();
  screen.driver.tap(buttonsOf(*still)[0]);
  EXPECT_EQ(told.size(), 2u);
  EXPECT_FALSE(still->personImperssData()[0]->isSelected);
}

TEST_F(JQIMContactCardViewTest, HeaderShowsTheCardAndCustomersGetNoTagsNorLikes) {
  struct Case {
    int64_t kind;
    bool tags;
  };
  // Kinds 1 and 2 have tags and likes, 3 and 4 have neither.
  for (const Case c : {Case{2, true}, Case{1, true}, Case{3, false}, Case{4, false}}) {
    auto header = JQIMPersonalInfoHeaderView::personalInfoHeaderView();
    header->setFrame(cg::Rect(0, 0, 375, 180));
    catcher->addSubview(header);
    header->setFriend(card(c.kind));
    EXPECT_EQ(header->nameLabel()->text(), "李顾问");
    EXPECT_EQ(header->desLabel()->text(), "稳健投资");
    // The count is set for customers too; what differs for them is that the button is hidden.
    EXPECT_EQ(header->likeButton()->currentTitle(), "12");
    EXPECT_EQ(header->likeButton()->isHidden(), !c.tags) << c.kind;
    // The tag container is removed from the header and not just hidden, so its superview is the
    // thing to check. For the header to be used again with another kind it must be put back, which
    // the end of this test covers.
    EXPECT_EQ(header->labelContentView()->superviewPtr() == header.get(), c.tags) << c.kind;
    EXPECT_TRUE(header->iconImageView()->image());
    header->removeFromSuperview();
  }
  // One header shown a customer, then an adviser: the tags and likes come back.
  auto header = JQIMPersonalInfoHeaderView::personalInfoHeaderView();
  header->setFriend(card(3));
  header->setFriend(card(2));
  EXPECT_FALSE(header->likeButton()->isHidden());
  EXPECT_EQ(header->labelContentView()->superviewPtr(), header.get());
}

TEST_F(JQIMContactCardViewTest, HeaderTagsLikeTipAndLabellingEvent) {
  auto header = JQIMPersonalInfoHeaderView::personalInfoHeaderView();
  header->setFrame(cg::Rect(0, 0, 375, 180));
  catcher->addSubview(header);
  header->setFriend(card(2));
  // The header does not work out this height by itself here; 40 is what one row of tags needs.
  header->setImpressHeight(40);
  const std::vector<Item> tags = {tag("专业", 3), tag("耐心", 1)};
  header->setImpressArray(tags, false);
  // Filled twice on purpose. If the old cloud were not removed, the count below would be 2 and two
  // sets of tags would lie on top of each other.
  header->setImpressArray(tags, false);
  // One cloud in the container, made anew each time.
  int clouds = 0;
  for (const auto& s : header->impressView()->subviews()) clouds += dynamic_cast<JQIMPersonImperssView*>(s.get()) != nullptr;
  EXPECT_EQ(clouds, 1);
  EXPECT_EQ(buttonsOf(*header->personImperssView())[0]->currentTitle(), "专业(3)");
  // The width comes from the screen and not from the header's own frame.
  EXPECT_DOUBLE_EQ(header->personImperssView()->frame().width(), ui::Screen::mainScreen().bounds().width() - 10);
  screen.driver.settle();

  // Another user's like button says nothing here; labelling raises the event with the tags.
  screen.driver.tap(header->likeButton().get());
  screen.driver.advance(0.5);
  EXPECT_FALSE(showsText("自己不能给自己点赞"));
  screen.driver.tap(header->labeingButton().get());
  ASSERT_EQ(catcher->names, std::vector<std::string>{"JQIMLabelingButtonClickEvent"});
  ASSERT_EQ(catcher->infos[0].array().size(), 2u);
  // The event carries the same item objects the header was given, not copies. Whoever receives
  // them must copy them before changing them.
  EXPECT_EQ(catcher->infos[0].array()[0].objectAs<JQIMPersonaImperssItem>(), tags[0]);

  // The own profile: no labelling button, and the like button's tip.
  header->setImpressArray(tags, true);
  EXPECT_FALSE(header->labeingButton()->superviewPtr());
  screen.driver.settle();
  screen.driver.tap(header->likeButton().get());
  screen.driver.advance(0.5);
  EXPECT_TRUE(showsText("自己不能给自己点赞"));
}

TEST_F(JQIMContactCardViewTest, AHeadTapOpensTheViewerOnlyWithAnAddress) {
  auto header = JQIMPersonalInfoHeaderView::personalInfoHeaderView();
  header->setFrame(cg::Rect(0, 0, 375, 90));
  catcher->addSubview(header);
  auto f = card(3);
  // This card has no picture address. The head still shows an image, but a tap on it must not open
  // an empty viewer.
  header->setFriend(f);
  screen.driver.settle();
  screen.driver.tap(header->iconImageView().get());
  screen.driver.advance(1);
  EXPECT_FALSE(screen.driver.findByClass("JQIMImageBrowserView"));

  f->setThumbPhotoUrl("http://127.0.0.1:9/t.png");
  // The address was put on the same card object, and handing the card over again makes the header
  // take it up.
  header->setFriend(f);
  screen.driver.settle();
  screen.driver.tap(header->iconImageView().get());
  screen.driver.advance(1);
  auto* browser = dynamic_cast<JQIMImageBrowserView*>(screen.driver.findByClass("JQIMImageBrowserView"));
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->orgImagUrl(), "http://127.0.0.1:9/t.png");
  // The viewer is added to the window itself, next to the root view and not inside the header, so
  // it can cover the whole screen.
  EXPECT_EQ(browser->superviewPtr(), screen.window.get());
}

class JQIMLableViewTest : public JQIMContactCardViewTest {
 protected:
  // Makes the tag view with the friend's tags on top and the tags on offer below. Settling
  // afterwards gives the chips their places before a test taps them.
  std::shared_ptr<JQIMPersonalLableView> lableView(std::vector<Item> has, std::vector<Item> available) {
    auto v = std::make_shared<JQIMPersonalLableView>(cg::Rect(0, 0, 375, 603));
    catcher->addSubview(v);
    v->setHasPersonImpressArray(std::move(has), std::move(available));
    screen.driver.settle();
    return v;
  }
  // Looks up the chip by its place at the time of the call, because a vote can replace the
  // buttons. A pointer kept from an earlier tap might be stale.
  void tapChip(JQIMPersonalLableView& v, size_t i) {
    screen.driver.tap(buttonsOf(*v.availableCloud())[i]);
    screen.driver.settle();
  }
  // Writes the tags as "word:count", so one comparison checks the order, the words and the counts.
  static std::vector<std::string> described(const std::vector<Item>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i->personaImperss + ":" + std::to_string(i->number));
    return out;
  }
};

TEST_F(JQIMLableViewTest, VotesEnterCountAndLeave) {
  // The same word is in both lists with id 1, but the counts differ: 2 is what the friend has, and
  // the 0 on offer is no vote yet.
  auto v = lableView({tag("专业", 2, 1)}, {tag("专业", 0, 1), tag("耐心", 0, 2)});
  tapChip(*v, 1);  // new: enters with 1, no count shown
  EXPECT_EQ(described(v->hasPersonImpressArray()), (std::vector<std::string>{"专业:2", "耐心:1"}));
  EXPECT_EQ(buttonsOf(*v->hasCloud())[1]->currentTitle(), "耐心");
  tapChip(*v, 0);  // existing: counts up
  EXPECT_EQ(described(v->hasPersonImpressArray()), (std::vector<std::string>{"专业:3", "耐心:1"}));
  EXPECT_EQ(buttonsOf(*v->hasCloud())[0]->currentTitle(), "专业(3)");
  // This chip was chosen above, so the tap withdraws the vote. 耐心 falls from 1 to 0 and leaves the
  // friend's list instead of staying with nothing.
  tapChip(*v, 1);  // the only vote taken back: it leaves
  EXPECT_EQ(described(v->hasPersonImpressArray()), (std::vector<std::string>{"专业:3"}));
  // From 3 back to 2: the votes of others remain, so the tag stays. Voting and taking back ends
  // where it began.
  tapChip(*v, 0);
  EXPECT_EQ(described(v->hasPersonImpressArray()), (std::vector<std::string>{"专业:2"}));

  // Taking back a vote for a tag the friend does not have changes nothing.
  auto unknown = tag("靠谱", 0, 9, true);
  v->setHasPersonImpressArray({tag("专业", 2, 1)}, {unknown});
  screen.driver.settle();
  tapChip(*v, 0);
  EXPECT_EQ(described(v->hasPersonImpressArray()), (std::vector<std::string>{"专业:2"}));
}

TEST_F(JQIMLableViewTest, PanelsAreTheirCloudsPlusSeventyAndTheScrollGrows) {
  auto v = lableView({}, {});
  // A panel is 70 higher than its cloud. An empty cloud has height 0, which leaves 70.
  EXPECT_DOUBLE_EQ(v->hasPersonaImpressContent()->frame().height(), 70);
  EXPECT_DOUBLE_EQ(v->notHavePersonaImpressContent()->frame().height(), 70);
  EXPECT_EQ(v->hasPersonaImperssTitle()->text(), "已有标签");
  EXPECT_EQ(v->notHavePersonaImperssTitle()->text(), "请选择要贴标签");
  EXPECT_DOUBLE_EQ(v->notHavePersonaImperssTitle()->frame().minY(), v->hasPersonaImpressContent()->frame().maxY() + 10);
  const double emptyHeight = v->scrollView()->contentSize().height;
  // The scrollable height ends exactly at the foot of the second panel and so has to be set again
  // whenever a panel grows.
  EXPECT_DOUBLE_EQ(emptyHeight, v->notHavePersonaImpressContent()->frame().maxY());

  std::vector<Item> many;
  for (int i = 0; i < 40; ++i) many.push_back(tag("标签" + std::to_string(i), 0, i));
  v->setHasPersonImpressArray({tag("专业", 2, 100)}, many);
  const double h2 = v->availableCloud()->frame().height();
  // Forty tags need more than three rows of 40, which makes sure that the wrapping really plays a
  // part in the checks below.
  EXPECT_GT(h2, 3 * 40);
  EXPECT_DOUBLE_EQ(v->notHavePersonaImpressContent()->frame().height(), h2 + 70);
  // One tag is one row: 40 + 70 = 110.
  EXPECT_DOUBLE_EQ(v->hasPersonaImpressContent()->frame().height(), 40 + 70);
  EXPECT_GT(v->scrollView()->contentSize().height, v->scrollView()->frame().height());
  EXPECT_DOUBLE_EQ(v->scrollView()->contentSize().height, v->notHavePersonaImpressContent()->frame().maxY());
}

class JQIMInfoViewTest : public JQIMContactCardViewTest {
 protected:
  // The size leaves 543 for the table above the 60 of the bottom bar. Whose profile it is gets set
  // after the view is in place, so setIsSelf has to rearrange a view that is already built.
  std::shared_ptr<JQIMPersonalInformationView> infoView(bool isSelf = false) {
    auto v = JQIMPersonalInformationView::create(cg::Rect(0, 0, 375, 603));
    catcher->addSubview(v);
    v->setIsSelf(isSelf);
    return v;
  }
  // Reduces the data to its titles, section by section, so that one comparison covers both the
  // grouping and the order.
  static std::vector<std::vector<std::string>> titles(const JQIMPersonalInformationView& v) {
    std::vector<std::vector<std::string>> out;
    for (const auto& section : v.dataSource()) {
      out.emplace_back();
      for (const auto& item : section) out.back().push_back(item->title());
    }
    return out;
  }
};

TEST_F(JQIMInfoViewTest, RowsByUniqueType) {
  using T = std::vector<std::vector<std::string>>;
  const T staff = {{"电话", "员工编号", "一般证券业务证书编号"}, {"营销人员角色", "营业部名称", "执业地域范围"}};
  const T adviser = {{"营业部", "学历", "电话"}, {"执业岗位", "从业年限", "执业证书编号"}};
  const T signedCustomer = {{"性别", "电话"}, {"签约时间", "签约级别", "投资风格类型", "开户日期", "开户营业部"}};
  const T customer = {{"性别", "电话"}, {"签约时间", "开户日期", "开户营业部"}};
  struct Case {
    int64_t kind;
    T rows;
  };
  // Six kinds share four layouts: 1 and 5 are laid out alike, and so are 2 and 6. Kind 3 is 4
  // without the level and the risk type. For 0 and 7 a new view stays without sections.
  const std::vector<Case> cases = {{1, staff}, {5, staff}, {2, adviser}, {6, adviser}, {4, signedCustomer},
                                   {3, customer}, {0, {}}, {7, {}}};
  for (const auto& c : cases) {
    auto v = infoView();
    v->setFriend(card(c.kind));
    EXPECT_EQ(titles(*v), c.rows) << c.kind;
    EXPECT_EQ(v->tableView()->numberOfSections(), static_cast<int64_t>(c.rows.size()));
    v->removeFromSuperview();
  }
  // A card of another kind keeps the rows the view had.
  auto v = infoView();
  v->setFriend(card(3));
  // An unknown kind does not clear the table: the customer rows from the line before remain. The
  // loop above could not show this, as it takes a new view for each kind.
  v->setFriend(card(0));
  EXPECT_EQ(titles(*v), customer);
  // The value is the card's field.
  v->setFriend(card(2));
  // Section 0, row 2 is the telephone in the adviser's layout, and the card helper sets it to
  // 95521.
  EXPECT_EQ(v->dataSource()[0][2]->subTitle(), "95521");
}

TEST_F(JQIMInfoViewTest, TheHeaderGrowsWithTheTags) {
  auto v = infoView();
  EXPECT_DOUBLE_EQ(v->headerView()->frame().height(), 90);
  EXPECT_DOUBLE_EQ(v->tableView()->frame().height(), 603 - 60);
  ASSERT_TRUE(v->bottomView()->superviewPtr());
  EXPECT_PRED_FORMAT2(uitest::RectsNear, v->bottomView()->frame(), cg::Rect(0, 543, 375, 60));
  v->setFriend(card(2));
  // An adviser without tags: 140 plus nothing. The base is 50 more than the 90 the header has
  // before a card is set.
  EXPECT_DOUBLE_EQ(v->headerView()->frame().height(), 140);
  v->setFriend(card(2, {tag("专业", 3), tag("耐心", 1)}));
  // Both tags fit in one row, so the header is 40 + 140 = 180.
  EXPECT_DOUBLE_EQ(v->headerView()->frame().height(), 40 + 140);
  EXPECT_DOUBLE_EQ(v->headerView()->impressHeight(), 40);
  // The resized header must still be the one the table has as its header view.
  EXPECT_EQ(v->tableView()->tableHeaderView(), v->headerView().get());
  // A customer gets a fresh header without tags.
  auto before = v->headerView();
  v->setFriend(card(3));
  EXPECT_NE(v->headerView(), before);
  EXPECT_DOUBLE_EQ(v->headerView()->frame().height(), 90);
  EXPECT_TRUE(v->headerView()->likeButton()->isHidden());
}

TEST_F(JQIMInfoViewTest, TheOwnProfileHasNoButtonsAndItsTableReachesTheBottom) {
  auto v = infoView(true);
  EXPECT_FALSE(v->bottomView()->superviewPtr());
  // The table gets back the 60 of the bar that was removed and fills the full 603.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, v->tableView()->frame(), cg::Rect(0, 0, 375, 603));
}

TEST_F(JQIMInfoViewTest, BottomButtonsRaiseTheirEvents) {
  auto v = infoView();
  screen.driver.settle();
  screen.driver.tap(v->bottomView()->sendMessageButton().get());
  screen.driver.tap(v->bottomView()->dialPhoneButton().get());
  // The receiver matches these names letter by letter, so their spelling, "Dail" included, is part
  // of the contract between the view and its screen.
  EXPECT_EQ(catcher->names, (std::vector<std::string>{"JQIMPersonalSendMesBtnClick", "JQIMPersonalDailPhoneBtnClick"}));
  EXPECT_EQ(v->bottomView()->sendMessageButton()->currentTitle(), "发送消息");
}

// Needs no window and no fixture, since telURL is static and works on the text alone.
TEST(JQIMPersonalInfomationController, DialsOnlyAPhoneNumber) {
  struct Case {
    const char* number;
    const char* url;  // nullptr: refused
  };
  // The accepted numbers consist of digits, spaces, +, -, * and #, where a space becomes %20 and #
  // becomes %23. The refused ones have no digit at all, like "-+", or contain some other
  // character. That covers "%" too, so text that is already escaped, such as "12%34", is refused
  // and not escaped a second time.
  const std::vector<Case> cases = {
      {"95521", "tel:95521"},
      {"+86 21-6888 8888", "tel:+86%2021-6888%208888"},
      {"*123#", "tel:*123%23"},
      {"", nullptr},
      {"   ", nullptr},
      {"-+", nullptr},
      {"95521;rm", nullptr},
      {"123/../x", nullptr},
      {"tel:110", nullptr},
      {"12%34", nullptr},
  };
  for (const auto& c : cases) {
    auto url = JQIMPersonalInfomationController::telURL(c.number);
    if (c.url)
      EXPECT_EQ(url.value_or("(refused)"), c.url) << c.number;
    else
      EXPECT_FALSE(url) << c.number;
  }
}

}  // namespace jqimccv
