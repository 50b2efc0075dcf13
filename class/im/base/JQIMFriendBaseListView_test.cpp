// The people list base: its layout, the letter sections built on "friendQueue" (in call
// order, the last list winning), the headers and the index, hiding the search bar, and its
// search overlay over the owner's answers. Pictures of a list and of a search to $KVX_PNG_DIR.
#include "JQIMFriendBaseListView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "JQIMFounctionCell.h"
#include "JQIMFriendSearchView.h"
#include "JQIMHelper.h"
#include "JQUIHelper.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "JQIMUITableViewCell.h"
#include "JQViewTheme.h"
#include "ui/TextInput.h"

namespace {

const cg::Rect kFrame(0, 64, 375, 667);

JQIMUserRef fblUser(const std::string& id, const std::string& remark) {
  auto u = std::make_shared<JQIMUser>();
  u->setUserID(id);
  u->setNickName(remark);
  u->setRemark(remark);
  return u;
}

// The owner: finds people by a part of the shown name, records the chosen ones.
class FblOwner : public JQIMFriendSearchDelegate {
 public:
  JQIMUserList people;
  std::vector<std::string> asked;
  JQIMUserList chosen;
  std::optional<JQIMUserList> textDidChange(const std::string& text) override {
    asked.push_back(text);
    JQIMUserList out;
    for (const auto& u : people)
      if (JQIMHelper::getShowNameWithUser(*u).find(text) != std::string::npos) out.push_back(u);
    return out;
  }
  void toChat(const JQIMUserRef& user) override { chosen.push_back(user); }
};

// An owner that does not search.
class FblMuteOwner : public JQIMFriendSearchDelegate {};

// A subclass as the real lists are: entry rows, its own cells, a footer text; it records the
// section sizes of every rebuild.
class FblList : public JQIMFriendBaseListView {
 public:
  static std::shared_ptr<FblList> make(const cg::Rect& frame, const std::shared_ptr<JQIMFriendSearchDelegate>& owner) {
    auto view = create<FblList>(frame, owner);
    view->setSetGroup(JQIMHelper::getFriensListItemsGroup());
    return view;
  }
  using JQIMFriendBaseListView::JQIMFriendBaseListView;
  std::vector<std::vector<size_t>> rebuilds;
  void reloadData(const std::optional<JQIMUserList>& users) override {
    JQIMFriendBaseListView::reloadData(users);
    if (users) footLabel()->setText(users->empty() ? "暂无联系人" : std::to_string(users->size()) + "位联系人");
  }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
    if (ip.section == 0) {
      auto cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Default, "entry");
      cell->setItem(setGroup()->itemAtIndex(ip.row));
      return cell;
    }
    auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(table.dequeueReusableCellWithIdentifier("friend"));
    if (!cell) cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "friend");
    JQIMUserRef user = userAtIndexPath(ip);
    cell->title()->setText(user ? JQIMHelper::getShowNameWithUser(*user) : "");
    cell->headView()->setImage(JQIMSourceHelper::getImage("im_icon_userDefault"));
    return cell;
  }

 protected:
  void sectionsDidReload() override {
    std::vector<size_t> sizes;
    for (const auto& s : dataList()) sizes.push_back(s.size());
    rebuilds.push_back(sizes);
  }
};

class JQIMFriendBaseListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    holder = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, holder);
    owner = std::make_shared<FblOwner>();
    list = FblList::make(kFrame, owner);
    holder->view()->addSubview(list);
    screen.driver.settle();
  }
  // Reloads and pumps until the sections of this call are in.
  void reload(const JQIMUserList& users) {
    const size_t before = list->rebuilds.size();
    list->reloadData(users);
    waitForRebuilds(before + 1);
  }
  void waitForRebuilds(size_t n) {
    ASSERT_TRUE(gcd::runMainLoopUntil([&] { return list->rebuilds.size() >= n; }, std::chrono::seconds(10)));
    screen.driver.settle();
  }
  std::string header(int64_t s) {
    auto* label = dynamic_cast<ui::Label*>(list->tableView()->headerViewForSection(s));
    return label ? label->text() : "<none>";
  }
  // Editing starts on the bar, then the text goes in as typed.
  void type(const std::string& text) {
    list->searchBar()->textField()->becomeFirstResponder();
    list->searchBar()->setText(text);
    screen.driver.settle();
  }
  ui::Button* indexButton(size_t i) {
    ui::View* index = list->tableView()->sectionIndexView();
    if (!index || i >= index->subviews().size()) return nullptr;
    return dynamic_cast<ui::Button*>(index->subviews()[i].get());
  }
  static JQIMUserList people() {
    return {fblUser("zs", "张三"), fblUser("ls", "李四"), fblUser("aq", "阿强"),  fblUser("n9", "9号"),
            fblUser("bob", "Bob"), fblUser("ly", "刘洋"), fblUser("an", "安娜"), fblUser("wz", "王者")};
  }
  jqimsb::Bundle bundle;
  uitest::Screen screen;
  std::shared_ptr<ui::ViewController> holder;
  std::shared_ptr<FblOwner> owner;
  std::shared_ptr<FblList> list;
};

TEST_F(JQIMFriendBaseListTest, BuildsTheBarTheTableTheFooterAndTheOverlay) {
  auto base = JQIMFriendBaseListView::initWithFrame(kFrame, owner);
  EXPECT_EQ(base->setGroup()->itemsCount(), 0);
  EXPECT_FALSE(base->setGroup()->headerTitle());
  EXPECT_FALSE(base->setGroup()->footerTitle());
  EXPECT_TRUE(base->dataList().empty());
  EXPECT_TRUE(base->sectionTitle().empty());
  EXPECT_EQ(base->tableView()->numberOfSections(), 1);
  EXPECT_EQ(base->friendQueue()->label(), "friendQueue");
  EXPECT_EQ(base->delegate(), owner);

  EXPECT_TRUE(jqimsb::rectNear(list->searchBar()->frame(), cg::Rect(0, 0, 375, 44)));
  EXPECT_EQ(list->searchBar()->superview().get(), list.get());
  EXPECT_EQ(list->searchBar()->placeholder(), "搜索");
  EXPECT_TRUE(jqimsb::rectNear(list->tableView()->frame(), cg::Rect(0, 44, 375, 667 - 108)));
  EXPECT_DOUBLE_EQ(list->tableView()->rowHeight, 55);
  EXPECT_EQ(list->tableView()->separatorStyle, ui::TableViewCellSeparatorStyle::None);
  EXPECT_EQ(cssClassesOf(list->tableView()), std::vector<std::string>{".IMBground"});
  EXPECT_EQ(list->tableView()->tableFooterView(), list->footLabel().get());
  EXPECT_TRUE(jqimsb::rectNear(list->footLabel()->frame(), cg::Rect(0, list->footLabel()->frame().y(), 375, 50)));
  EXPECT_EQ(list->footLabel()->textAlignment(), cg::TextAlignment::Center);
  EXPECT_DOUBLE_EQ(list->footLabel()->font().pointSize(), 15);
  EXPECT_EQ(list->tableView()->sectionIndexColor, cg::Color::gray());
  // The overlay serves the bar over the table, for the list's owner; shown only while editing.
  auto overlay = list->searchController();
  EXPECT_TRUE(jqimsb::rectNear(overlay->frame(), list->tableView()->frame()));
  EXPECT_EQ(overlay->searchBar(), list->searchBar());
  EXPECT_EQ(list->searchBar()->delegate().get(), static_cast<ui::SearchBarDelegate*>(overlay.get()));
  EXPECT_EQ(overlay->searchDelegate(), owner);
  EXPECT_FALSE(overlay->line()->isHidden());
  EXPECT_FALSE(overlay->superview());
  // Entry rows only, before any list came.
  EXPECT_EQ(list->tableView()->numberOfSections(), 1);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
}

TEST_F(JQIMFriendBaseListTest, LettersHeadTheirSectionsAndTheOthersComeLast) {
  reload(people());
  // Entry rows, then A (阿强, 安娜), B, L (李四, 刘洋), W, Z, then "#" (9号).
  const std::vector<std::string> titles{ui::TableViewIndexSearch, "A", "B", "L", "W", "Z", "#"};
  EXPECT_EQ(list->sectionTitle(), titles);
  EXPECT_EQ(list->sectionIndexTitlesForTableView(*list->tableView()), titles);
  ASSERT_EQ(list->tableView()->numberOfSections(), 7);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
  EXPECT_EQ(list->rebuilds.back(), (std::vector<size_t>{2, 1, 2, 1, 1, 1}));
  EXPECT_EQ(list->userAtIndexPath({6, 0})->userID(), "n9");
  EXPECT_EQ(list->userAtIndexPath({0, 0}), nullptr);
  EXPECT_EQ(list->userAtIndexPath({2, 1}), nullptr);
  EXPECT_EQ(list->footLabel()->text(), "8位联系人");
  // Section 0 has no header; the others "  X" in 20 points on "#EFEFF4".
  EXPECT_EQ(list->heightForHeaderInSection(*list->tableView(), 0), std::optional<double>(0));
  EXPECT_EQ(list->viewForHeaderInSection(*list->tableView(), 0), nullptr);
  EXPECT_EQ(header(1), "  A");
  EXPECT_EQ(header(2), "  B");
  auto last = std::dynamic_pointer_cast<ui::Label>(list->viewForHeaderInSection(*list->tableView(), 6));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->text(), "  #");
  // The light skin's search grey ("#EFEFF4"); another skin's own.
  EXPECT_EQ(last->backgroundColor(), std::optional<cg::Color>(JQUIHelper::colorWithHexString("#EFEFF4")));
  EXPECT_EQ(cssClassesOf(last), (std::vector<std::string>{".IMListTitle", ".IMSearchBground"}));
  for (int64_t s = 1; s < 7; ++s)
    EXPECT_DOUBLE_EQ(list->tableView()->rectForHeaderInSection(s).height(), 20) << s;
  // The index as built by the table: the search symbol then the letters.
  ASSERT_NE(indexButton(6), nullptr);
  EXPECT_EQ(indexButton(1)->titleForState(ui::ControlStateNormal), std::optional<std::string>("A"));
  EXPECT_EQ(indexButton(6)->titleForState(ui::ControlStateNormal), std::optional<std::string>("#"));
  jqimsb::writePng(screen.driver, "im_friend_base_list");
  // The bar's grey around its white field; a grey header band, white rows.
  const cg::Pixel bar = jqimsb::pixelAt(screen.driver, 3, 64 + 3), field = jqimsb::pixelAt(screen.driver, 100, 64 + 22);
  EXPECT_EQ(bar.r, 0xEF); EXPECT_EQ(bar.b, 0xF4);
  EXPECT_EQ(field.r, 0xFF);
  const double headerY = 64 + 44 + list->tableView()->rectForHeaderInSection(1).midY();
  EXPECT_EQ(jqimsb::pixelAt(screen.driver, 300, headerY).b, 0xF4);
}

TEST_F(JQIMFriendBaseListTest, AnEmptyListLeavesTheEntryRowsAndTheSearchSymbol) {
  reload(people());
  reload({});
  EXPECT_EQ(list->tableView()->numberOfSections(), 1);
  EXPECT_EQ(list->sectionTitle(), std::vector<std::string>{ui::TableViewIndexSearch});
  EXPECT_TRUE(list->dataList().empty());
  EXPECT_EQ(list->tableView()->headerViewForSection(0), nullptr);
  EXPECT_EQ(list->footLabel()->text(), "暂无联系人");
}

TEST_F(JQIMFriendBaseListTest, TheIndexScrollsToALetterOrToTheSearchBar) {
  JQIMUserList many;
  for (const char* letter : {"A", "B", "C", "D", "E", "F"})
    for (int i = 0; i < 5; ++i) many.push_back(fblUser(std::string(letter) + std::to_string(i), std::string(letter) + "x" + std::to_string(i)));
  reload(many);
  auto table = list->tableView();
  ASSERT_NE(indexButton(2), nullptr);
  // "A" is the first letter group, below the four entry rows: not section 0.
  screen.driver.tap(indexButton(1));
  EXPECT_DOUBLE_EQ(table->contentOffset().y, table->rectForSection(1).minY());
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 4 * 55);
  screen.driver.tap(indexButton(3));
  EXPECT_DOUBLE_EQ(table->contentOffset().y, table->rectForSection(3).minY());
  // The search symbol brings the bar's place into view and picks no section.
  screen.driver.tap(indexButton(0));
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
  EXPECT_EQ(list->sectionForSectionIndexTitle(*table, ui::TableViewIndexSearch, 0), -1);
  EXPECT_EQ(list->sectionForSectionIndexTitle(*table, "C", 3), 3);
}

TEST_F(JQIMFriendBaseListTest, ReloadsAreBuiltInCallOrderAndTheLastOneWins) {
  JQIMUserList big;
  for (int i = 0; i < 3000; ++i) big.push_back(fblUser("u" + std::to_string(i), "Z" + std::to_string(i)));
  const JQIMUserList small{fblUser("a", "Amy"), fblUser("b", "Ben")};
  list->reloadData(big);
  list->reloadData(small);
  // Nothing is swapped before the queue answered.
  EXPECT_TRUE(list->dataList().empty());
  waitForRebuilds(2);
  ASSERT_EQ(list->rebuilds.size(), 2u);
  EXPECT_EQ(list->rebuilds[0], std::vector<size_t>{3000});
  EXPECT_EQ(list->rebuilds[1], (std::vector<size_t>{1, 1}));
  EXPECT_EQ(list->tableView()->numberOfSections(), 3);
  EXPECT_EQ(list->sectionTitle(), (std::vector<std::string>{ui::TableViewIndexSearch, "A", "B"}));
}

TEST_F(JQIMFriendBaseListTest, NothingToReloadOnlyReloadsTheTable) {
  reload(people());
  const auto sections = list->dataList();
  // The entry rows change behind the table's back.
  list->setGroup()->items().resize(1);
  list->reloadData(std::nullopt);
  // At once, on the main thread; the sections and the footer stay.
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
  gcd::sync(list->friendQueue(), [] {});
  screen.driver.settle();
  EXPECT_EQ(list->rebuilds.size(), 1u);
  EXPECT_EQ(list->dataList(), sections);
  EXPECT_EQ(list->footLabel()->text(), "8位联系人");
}

TEST_F(JQIMFriendBaseListTest, HidingTheSearchBarLetsTheTableStartAtTheTop) {
  list->hideSearchBar();
  EXPECT_FALSE(list->searchBar()->superview());
  EXPECT_TRUE(jqimsb::rectNear(list->tableView()->frame(), cg::Rect(0, 0, 375, 667 - 64)));
  // The search symbol still scrolls to the top.
  reload(people());
  list->tableView()->setContentOffset({0, 100});
  EXPECT_EQ(list->sectionForSectionIndexTitle(*list->tableView(), ui::TableViewIndexSearch, 0), -1);
  EXPECT_DOUBLE_EQ(list->tableView()->contentOffset().y, 0);
}

TEST_F(JQIMFriendBaseListTest, AHighlightedFriendRowBecomesTheSelectedUser) {
  reload(people());
  auto table = list->tableView();
  auto touch = screen.driver.touchDown(ui::TestDriver::screenCenter(table->cellForRowAtIndexPath({2, 0}).get()));
  screen.driver.touchCancel(touch);
  ASSERT_TRUE(list->selectUser());
  EXPECT_EQ(list->selectUser()->userID(), "bob");
  // An entry row leaves it.
  touch = screen.driver.touchDown(ui::TestDriver::screenCenter(table->cellForRowAtIndexPath({0, 1}).get()));
  screen.driver.touchCancel(touch);
  EXPECT_EQ(list->selectUser()->userID(), "bob");
}

TEST_F(JQIMFriendBaseListTest, AListGoneBeforeItsSectionsCameIsLeftAlone) {
  auto queue = list->friendQueue();
  std::weak_ptr<FblList> weak = list;
  list->reloadData(people());
  list->removeFromSuperview();
  list.reset();
  gcd::sync(queue, [] {});
  screen.driver.settle();
  EXPECT_TRUE(weak.expired());
}

TEST_F(JQIMFriendBaseListTest, TheOverlayListsTheOwnersAnswersAndHandsBackTheChosenOne) {
  owner->people = people();
  reload(owner->people);
  type("李");
  auto overlay = list->searchController();
  EXPECT_EQ(overlay->superview().get(), list.get());
  EXPECT_EQ(owner->asked, std::vector<std::string>{"李"});
  ASSERT_EQ(overlay->resultSource().size(), 1u);
  screen.window->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(overlay->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->title()->text(), "李四");
  EXPECT_DOUBLE_EQ(cell->title()->font().pointSize(), 15.5);
  EXPECT_EQ(cell->selectionStyle, ui::TableViewCellSelectionStyle::None);
  EXPECT_EQ(cell->contentView()->tag(), 0);
  type("a");
  EXPECT_EQ(overlay->resultSource().size(), 0u);
  EXPECT_EQ(overlay->tipLabel()->text(), "无搜索结果");
  type("四");
  jqimsb::writePng(screen.driver, "im_friend_base_list_search");
  // The overlay closes first (the text goes), then the owner gets the person.
  overlay->didSelectRowAtIndexPath(*overlay->tableView(), {0, 0});
  EXPECT_FALSE(overlay->superview());
  EXPECT_EQ(list->searchBar()->text(), "");
  ASSERT_EQ(owner->chosen.size(), 1u);
  EXPECT_EQ(owner->chosen[0]->userID(), "ls");
  // An empty text takes the results away.
  type("李");
  type("");
  EXPECT_FALSE(overlay->tableView()->superview());
}

TEST_F(JQIMFriendBaseListTest, WithoutAnAnsweringOwnerNothingIsFound) {
  for (bool mute : {true, false}) {
    SCOPED_TRACE(mute ? "an owner that does not search" : "no owner");
    std::shared_ptr<JQIMFriendSearchDelegate> other;
    if (mute) other = std::make_shared<FblMuteOwner>();
    auto lonely = FblList::make(kFrame, other);
    holder->view()->addSubview(lonely);
    lonely->searchBar()->textField()->becomeFirstResponder();
    lonely->searchBar()->setText("李");
    screen.driver.settle();
    EXPECT_TRUE(lonely->searchController()->resultSource().empty());
    EXPECT_EQ(lonely->searchController()->tipLabel()->text(), "无搜索结果");
    lonely->searchController()->resetView();
    lonely->removeFromSuperview();
  }
}

}  // namespace
