// The branch profile card: its height computed once (the all-missing 223 points on 375 and
// its two frames), the tag flow of both rows, the placeholders, the layout of every area,
// a second configuration, the two taps through the driver; and the profile screen as far
// as its card over loopback, drawn for a person.
#include "ZRLBusinessHallTopCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LNetWork.h"
#include "WinnersTestSupport_test.h"
#include "ZRLBusinessHallVController.h"
#include "ZRLSynergyBusinessVController.h"
#include "ZRLWinnersScreens.h"

namespace {

struct TapRecorder : ZRLBusinessHallTopCellDelegate {
  int details = 0, questions = 0;
  ZRLBusinessHallTopCell* last = nullptr;
  void BusinessHallTopCellLookDetailBtnDidClickWithView(ZRLBusinessHallTopCell& c) override {
    ++details;
    last = &c;
  }
  void BusinessHallTopCellLookQuestionBtnDidClickWithView(ZRLBusinessHallTopCell& c) override {
    ++questions;
    last = &c;
  }
};

std::shared_ptr<ZRLBusinessHallTopModel> bhModel(std::optional<std::string> showName, std::optional<std::string> leader,
                                                 std::optional<std::string> hotTopic,
                                                 std::optional<std::string> greatBattle) {
  auto m = std::make_shared<ZRLBusinessHallTopModel>();
  m->setShowName(std::move(showName));
  m->setLeader(std::move(leader));
  m->setHotTopic(std::move(hotTopic));
  m->setGreatBattle(std::move(greatBattle));
  return m;
}

const char* kSevenLeaders = "东湖居士,江南一叶,北岸老刘,西山散人,南巷阿明,城东小马,湖畔老王";

std::vector<std::string> bhTexts(const ui::View& row) {
  std::vector<std::string> out;
  for (const auto& v : row.subviews())
    if (auto* l = dynamic_cast<ui::Label*>(v.get())) out.push_back(l->text());
  return out;
}

class BusinessHallCard : public WinnersFixture {
 protected:
  void TearDown() override {
    LNetWork::resetForTests();
    WinnersFixture::TearDown();
  }
  // A cell shown in the window below the bar, laid out with the model.
  std::shared_ptr<ZRLBusinessHallTopCell> show(const std::shared_ptr<ZRLBusinessHallTopModel>& m) {
    auto cell = std::make_shared<ZRLBusinessHallTopCell>(ui::TableViewCellStyle::Default, "ZRLBusinessHallTopCellID");
    const double h = m ? m->cellHeight() : 100;
    cell->setFrame(cg::Rect(0, 64, 375, h));
    cell->setBusinessHallTopModel(m);
    window->addSubview(cell);
    driver->settle();
    return cell;
  }
};

TEST_F(BusinessHallCard, TheAllMissingCardIs223PointsHighOn375) {
  auto m = std::make_shared<ZRLBusinessHallTopModel>();
  EXPECT_DOUBLE_EQ(m->cellHeight(), 223);
  EXPECT_EQ(m->topViewF(), cg::Rect(0, 0, 375, 64));
  EXPECT_EQ(m->middleF(), cg::Rect(0, 64.5, 375, 110));
  // Kept: a later change of the fields changes neither the height nor the frames.
  m->setLeader(kSevenLeaders);
  m->setShowName("海岳证券上海世纪大道");
  m->setGreatBattle("一战成名");
  EXPECT_DOUBLE_EQ(m->cellHeight(), 223);
  EXPECT_EQ(m->middleF(), cg::Rect(0, 64.5, 375, 110));
  // The empty text counts as missing, in the height as in the card.
  EXPECT_DOUBLE_EQ(bhModel("", "", "", "")->cellHeight(), 223);
}

TEST_F(BusinessHallCard, TheHeightFollowsTheNameTheTagRowsAndTheBattle) {
  const double nameH = ZRLBusinessHallNameHeight(std::string("海岳证券上海世纪大道"));
  ASSERT_GT(nameH, 0);
  EXPECT_DOUBLE_EQ(bhModel("海岳证券上海世纪大道", std::nullopt, std::nullopt, std::nullopt)->cellHeight(),
                   nameH + 15 + 29 + 0.5 + 110 + 0.5 + 38 + 10);
  // One trader: one tag, no growth; a crowd on two lines: 20 points more (s(14) + s(6)).
  EXPECT_DOUBLE_EQ(bhModel(std::nullopt, "东湖居士", std::nullopt, std::nullopt)->cellHeight(), 223);
  auto crowd = bhModel(std::nullopt, kSevenLeaders, std::nullopt, std::nullopt);
  EXPECT_DOUBLE_EQ(crowd->cellHeight(), 243);
  EXPECT_EQ(crowd->topViewF().height(), 84);
  // Themes grow the middle area by their lines; the battle by its height less s(10).
  const ZRLTagFlow themes =
      ZRLBusinessHallThemeFlow(std::string("新能源汽车,人工智能,5G通信,芯片,锂电池,光伏,军工,医药"));
  ASSERT_GT(themes.growth, 0);
  auto themed =
      bhModel(std::nullopt, std::nullopt, "新能源汽车,人工智能,5G通信,芯片,锂电池,光伏,军工,医药", std::nullopt);
  EXPECT_DOUBLE_EQ(themed->cellHeight(), 223 + themes.growth);
  EXPECT_EQ(themed->middleF().height(), 110 + themes.growth);
  const std::string battle = "2017年2月连续三日买入龙头个股，首日即封涨停，次日高开后分批卖出，三个交易日获利约18%。";
  const double battleH = ZRLBusinessHallBattleHeight(battle);
  ASSERT_GT(battleH, 14);
  EXPECT_DOUBLE_EQ(bhModel(std::nullopt, std::nullopt, std::nullopt, battle)->cellHeight(), 223 + battleH - 10);
}

TEST_F(BusinessHallCard, TheTagFlow) {
  const cg::Font font = cg::Font::systemFont(10);
  // Empty parts make tags of the extra width alone; a missing field none.
  ZRLTagFlow f = ZRLBusinessHallTagFlow(std::string("甲,,乙,"), 241, font, 4, 14, 6);
  ASSERT_EQ(f.parts, (std::vector<std::string>{"甲", "", "乙", ""}));
  EXPECT_DOUBLE_EQ(f.frames[1].width(), 4);
  EXPECT_DOUBLE_EQ(f.frames[1].minX(), f.frames[0].maxX() + 6);
  EXPECT_DOUBLE_EQ(f.growth, 0);
  EXPECT_TRUE(ZRLBusinessHallTagFlow(std::nullopt, 241, font, 4, 14, 6).frames.empty());
  EXPECT_TRUE(ZRLBusinessHallTagFlow(std::string(), 241, font, 4, 14, 6).frames.empty());
  // The last tag never wraps, however far it reaches; an earlier one that leaves less room
  // than its own width sends the next to a new line at x 0, and nothing is shortened.
  const std::string wide = "东湖居士东湖居士东湖居士东湖居士东湖居士东湖居士";
  f = ZRLBusinessHallTagFlow(wide, 241, font, 4, 14, 6);
  ASSERT_EQ(f.frames.size(), 1u);
  EXPECT_GT(f.frames[0].maxX(), 241);
  EXPECT_DOUBLE_EQ(f.growth, 0);
  f = ZRLBusinessHallTagFlow(wide + "," + wide, 241, font, 4, 14, 6);
  ASSERT_EQ(f.frames.size(), 2u);
  EXPECT_EQ(f.frames[1].origin, cg::Point(0, 20));
  EXPECT_DOUBLE_EQ(f.frames[1].width(), f.frames[0].width());
  EXPECT_DOUBLE_EQ(f.growth, 20);
  // The rule uses the placed tag's width: a narrow tag after a wide one stays on its line
  // while there is room for another like it.
  f = ZRLBusinessHallTagFlow(std::string("甲,乙,丙"), 241, font, 4, 14, 6);
  for (size_t k = 1; k < f.frames.size(); ++k) EXPECT_DOUBLE_EQ(f.frames[k].minY(), 0);
}

TEST_F(BusinessHallCard, AnEmptyProfileShowsItsPlaceholders) {
  auto m = std::make_shared<ZRLBusinessHallTopModel>();
  auto cell = show(m);
  EXPECT_EQ(cell->titleL()->text(), "--");
  EXPECT_EQ(cell->presentPersonL()->text(), "代表人物:  --");
  EXPECT_DOUBLE_EQ(cell->presentPersonL()->frame().width(), 80);
  // The tag row keeps the x of the s(50) caption.
  EXPECT_DOUBLE_EQ(cell->presentPersonV()->frame().minX(), cell->titleL()->frame().minX() + 50 + 5);
  EXPECT_TRUE(cell->presentPersonV()->subviews().empty());
  for (auto* l : {cell->fundL(), cell->operateTimesL(), cell->commonWayL(), cell->buyStatusL()})
    EXPECT_EQ(l->text(), "--");
  EXPECT_EQ(cell->hotThemeTipL()->text(), "热衷题材:  --");
  EXPECT_DOUBLE_EQ(cell->hotThemeTipL()->frame().width(), 80);
  EXPECT_DOUBLE_EQ(cell->hotThemeContentV()->frame().minX(), 15 + 59);
  EXPECT_EQ(cell->classicalEventL()->text(), "无");
  EXPECT_DOUBLE_EQ(cell->classicalEventL()->frame().height(), 14);
  EXPECT_EQ(cell->salesL()->text(), "协同营业部: 0个");
  EXPECT_EQ(cell->lookDeatilL()->text(), "查看详情");
  // The areas: top 64, half a point, middle 110, the strip 38, the grey gap 10.
  EXPECT_EQ(cell->topV()->frame(), cg::Rect(0, 0, 375, 64));
  EXPECT_EQ(cell->middleV()->frame(), cg::Rect(0, 64.5, 375, 110));
  EXPECT_EQ(cell->bottomV()->frame(), cg::Rect(0, 174.5, 375, 38));
  EXPECT_EQ(cell->contentV()->frame(), cg::Rect(0, 0, 375, 212));
  EXPECT_EQ(cell->fgLine3()->frame(), cg::Rect(0, 212.5, 375, 10));
  EXPECT_EQ(cell->questionImg()->frame(), cg::Rect(375 - 45, 5, 45, 25));
  EXPECT_TRUE(cell->questionImg()->image());
  // No model: an empty one is kept, the card as it was.
  cell->setBusinessHallTopModel(nullptr);
  ASSERT_TRUE(cell->businessHallTopModel());
  EXPECT_NE(cell->businessHallTopModel(), m);
  EXPECT_EQ(cell->titleL()->text(), "--");
}

TEST_F(BusinessHallCard, AFilledProfileAndASecondConfiguration) {
  auto m = bhModel("海岳证券上海世纪大道", kSevenLeaders, "新能源汽车,人工智能,5G通信", "三日获利约18%");
  m->setFundSize("亿元级");
  m->setOpRate("高频");
  m->setNormalMethod("打板");
  m->setGoodAtShape("首板");
  m->setXtNum(4);
  auto cell = show(m);
  EXPECT_EQ(cell->titleL()->text(), "海岳证券上海世纪大道");
  EXPECT_EQ(cell->presentPersonL()->text(), "代表人物:");
  EXPECT_DOUBLE_EQ(cell->presentPersonL()->frame().width(), 50);
  const auto leaders = bhTexts(*cell->presentPersonV());
  ASSERT_EQ(leaders.size(), 7u);
  EXPECT_EQ(leaders.front(), "东湖居士");
  EXPECT_DOUBLE_EQ(cell->presentPersonV()->frame().height(), 14 + 20);
  auto* tag = dynamic_cast<ui::Label*>(cell->presentPersonV()->subviews().back().get());
  ASSERT_TRUE(tag);
  EXPECT_DOUBLE_EQ(tag->frame().minY(), 20);
  EXPECT_TRUE(wtSameColour(tag->textColor(), "e2666d"));
  EXPECT_DOUBLE_EQ(tag->layer()->borderWidth(), 0.5);
  EXPECT_EQ(cell->fundL()->text(), "亿元级");
  EXPECT_EQ(cell->operateTimesL()->text(), "高频");
  EXPECT_EQ(cell->commonWayL()->text(), "打板");
  EXPECT_EQ(cell->buyStatusL()->text(), "首板");
  EXPECT_EQ(cell->hotThemeTipL()->text(), "热衷题材:");
  EXPECT_EQ(bhTexts(*cell->hotThemeContentV()), (std::vector<std::string>{"新能源汽车", "人工智能", "5G通信"}));
  EXPECT_TRUE(cell->hotThemeContentV()->subviews().front()->backgroundColor());
  EXPECT_EQ(cell->classicalEventL()->text(), "三日获利约18%");
  EXPECT_EQ(cell->salesL()->text(), "协同营业部: 4个");
  EXPECT_EQ(cell->topV()->frame(), m->topViewF());
  EXPECT_EQ(cell->middleV()->frame(), m->middleF());
  EXPECT_DOUBLE_EQ(cell->fgLine3()->frame().maxY(), m->cellHeight() - 0.5);
  png("winners_profile_card_model");

  // The same cell again: only the second model's themes and traders, its placeholders back.
  auto other = bhModel(std::nullopt, "南巷阿明", "芯片", std::nullopt);
  cell->setBusinessHallTopModel(other);
  EXPECT_EQ(bhTexts(*cell->hotThemeContentV()), (std::vector<std::string>{"芯片"}));
  EXPECT_EQ(bhTexts(*cell->presentPersonV()), (std::vector<std::string>{"南巷阿明"}));
  EXPECT_EQ(cell->titleL()->text(), "--");
  EXPECT_EQ(cell->classicalEventL()->text(), "无");
  EXPECT_EQ(cell->fundL()->text(), "--");
  // A theme row set to the empty text: no tags and the caption's "  --".
  cell->setBusinessHallTopModel(bhModel("甲", "乙", "", "丙"));
  EXPECT_TRUE(cell->hotThemeContentV()->subviews().empty());
  EXPECT_EQ(cell->hotThemeTipL()->text(), "热衷题材:  --");
}

TEST_F(BusinessHallCard, TheStripAnywhereAndTheQuestionMarkReachTheDelegate) {
  auto cell = show(bhModel("甲", "乙", "丙", "丁"));
  auto recorder = std::make_shared<TapRecorder>();
  // Without a delegate a tap does nothing.
  driver->tap(cell->salesL());
  cell->setDelegate(recorder);
  driver->tap(cell->salesL());
  EXPECT_EQ(recorder->details, 1);
  const cg::Rect strip = onScreen(cell->bottomV());
  driver->tapAt(cg::Point(strip.minX() + 3, strip.midY()));
  driver->tapAt(cg::Point(strip.midX() + 20, strip.minY() + 2));
  driver->tap(cell->lookDetailImg());
  EXPECT_EQ(recorder->details, 4);
  EXPECT_EQ(recorder->questions, 0);
  driver->tap(cell->questionImg());
  EXPECT_EQ(recorder->questions, 1);
  EXPECT_EQ(recorder->last, cell.get());
  // The figures around it are no strip.
  driver->tap(cell->fundL());
  EXPECT_EQ(recorder->details, 4);
  EXPECT_EQ(recorder->questions, 1);
}

TEST_F(BusinessHallCard, TheProfileScreenShowsTheCardOfTheSimulatorsBranch) {
  ZRLWinnersRegisterScreens();
  const auto& branch = kvxsim::WinnersData::branches()[0];
  auto vc = ZRLWinnersMakeScreen("ZRLBusinessHallVController", host);
  ASSERT_TRUE(vc);
  ZRLWinnersTell(vc, "setBusinessName:", ns::Value(branch.storeName));
  auto profile = std::dynamic_pointer_cast<ZRLBusinessHallVController>(vc);
  ASSERT_TRUE(profile);
  {
    // Before its answer the title is the placeholder (held: a quick answer would race it).
    auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersRecordPath);
    nav->pushViewController(profile, false);
    driver->settle();
    EXPECT_EQ(profile->titleL()->text(), "--");
  }
  ASSERT_TRUE(until([&] { return profile->replies() == 1; }));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersRecordPath).back().value("name"), branch.storeName);
  EXPECT_EQ(profile->titleL()->text(), branch.showName);
  auto* cell = driver->find<ZRLBusinessHallTopCell>(profile->view().get());
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->titleL()->text(), branch.showName);
  // The demo's first branch: seven traders on two lines, its themes, a battle, synergy mates.
  EXPECT_EQ(cell->presentPersonV()->subviews().size(), 7u);
  EXPECT_FALSE(cell->hotThemeContentV()->subviews().empty());
  EXPECT_NE(cell->classicalEventL()->text(), "无");
  EXPECT_EQ(cell->salesL()->text(), "协同营业部: " + std::to_string(winners.synergy(branch.storeName).size()) + "个");
  EXPECT_DOUBLE_EQ(profile->tableView()->rectForRowAtIndexPath({0, 0}).height(),
                   profile->businessHallTopModel()->cellHeight());
  // What a person sees: the red outlined traders and the yellow themes.
  const cg::Rect traders = onScreen(cell->presentPersonV());
  EXPECT_GT(near(traders, "e2666d", 40), 40u);
  EXPECT_GT(near(onScreen(cell->hotThemeContentV()), "f4ce46"), 200u);
  EXPECT_GT(near(onScreen(cell->fgLine3()), "f7f7f7", 4), 1000u);
  png("winners_profile_card");
  // A strip tap opens the synergy branches of this branch, titled with its display name.
  driver->tap(cell->salesL());
  auto synergy = std::dynamic_pointer_cast<ZRLSynergyBusinessVController>(nav->topViewController());
  ASSERT_TRUE(synergy);
  EXPECT_EQ(synergy->businessName(), branch.storeName);
  EXPECT_EQ(synergy->showName(), branch.showName);
  EXPECT_EQ(synergy->zrlDelegate(), host);
}

TEST_F(BusinessHallCard, AFailedProfileChangesNothing) {
  ZRLWinnersRegisterScreens();
  winners.refuse(kvxsim::kSimWinnersRecordPath, "服务维护中");
  auto profile = ZRLBusinessHallVController::shareVCWithZRLDelegate(host);
  profile->setBusinessName(kvxsim::WinnersData::branches()[0].storeName);
  nav->pushViewController(profile, false);
  driver->settle();
  ASSERT_TRUE(until([&] { return profile->replies() == 1; }));
  EXPECT_EQ(profile->titleL()->text(), "--");
  EXPECT_FALSE(profile->businessHallTopModel());
  EXPECT_DOUBLE_EQ(profile->tableView()->rectForRowAtIndexPath({0, 0}).height(), 0);
}

}  // namespace
