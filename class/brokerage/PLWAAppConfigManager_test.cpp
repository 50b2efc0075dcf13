/*
 * Tests the configuration manager in two ways and then the pictures BtnImage draws. The ConfigTest
 * cases write small files of their own and watch which keys of the shared record change. The
 * shipped-documents test gathers the items of the home, catalogue and trade files into one list
 * and puts each through the same checks. The BtnImage test reads single pixels back from the drawn
 * segments.
 */
#include "PLWAAppConfigManager.h"

#include <gtest/gtest.h>

#include <set>

#include "BtnImage.h"
#include "PLWATestSupport_test.h"
#include "PLWAUtils.h"
#include "SimAccountOpening.h"
#include "foundation/FileManager.h"
#include "kvxPageRoutes.h"
#include "kvxRouterAllowList.h"
#include "kvxRouterStandIn_test.h"
#include "kvx_testing.h"

namespace {

struct ConfigTest : ::testing::Test {
  plwatest::Bundle bundle;
  PLWAAppConfigManager& manager() { return PLWAAppConfigManager::defaultAppConfigManager(); }
};

// Both texts carry "configVersion" but otherwise different keys, so loading one after the other
// shows one key overwritten and the others kept.
const char* kPLWAHome = R"({"configVersion": "h", "homeConfig": [{"itemType": "10", "items": [{"funcId": "1"}]}]})";
const char* kPLWATrade = R"({"configVersion": "t", "tradeConfig": {"normalTrade": {"itemList": [{"itemName": "普通"}]}}})";

TEST_F(ConfigTest, TradeAfterHomeKeepsTheHomeSections) {
  bundle.write("homeConfig.json", kPLWAHome);
  bundle.write("tradeconfig.json", kPLWATrade);
  auto home = manager().getFinacingHomeConfigInfo();
  ASSERT_TRUE(home);
  EXPECT_EQ(home->configVersion().text(), "h");
  auto trade = manager().getTradeConfigInfo();
  EXPECT_EQ(trade, home);  // the same record, refilled
  EXPECT_EQ(trade->configVersion().text(), "t");
  EXPECT_EQ(trade->homeConfig().size(), 1u);
  ASSERT_TRUE(trade->tradeConfig());
  EXPECT_EQ(trade->tradeConfig()->normalTrade()->itemList()[0]->itemName().text(), "普通");
  EXPECT_TRUE(manager().configModel());
}

TEST_F(ConfigTest, TheDocumentsCopyWins) {
  bundle.write("homeConfig.json", kPLWAHome);
  ASSERT_TRUE(ns::writeFile(PLWAUtils::getDocumentFilePath("homeConfig.json"),
                            std::string(R"({"configVersion": "docs", "homeConfig": []})")));
  auto home = manager().getFinacingHomeConfigInfo();
  EXPECT_EQ(home->configVersion().text(), "docs");
  // The bundle's copy has one section, so an empty list proves that its sections were not mixed
  // in.
  EXPECT_TRUE(home->homeConfig().empty());
  // The catalogue is always the bundle's.
  bundle.write("funcItem.json", R"({"itemName": "全部", "items": [{"funcId": "5"}]})");
  ASSERT_TRUE(ns::writeFile(PLWAUtils::getDocumentFilePath("funcItem.json"), std::string(R"({"itemName": "docs"})")));
  auto all = manager().getAllFuncMenu();
  EXPECT_EQ(all->itemName().text(), "全部");
  EXPECT_EQ(all->items().size(), 1u);
  // This compares addresses; the first record is still held, so the second cannot happen to reuse
  // its place.
  EXPECT_NE(manager().getAllFuncMenu(), all);  // a new record each time
}

TEST_F(ConfigTest, MissingOrBrokenFilesLeaveTheRecord) {
  auto none = manager().getFinacingHomeConfigInfo();  // no file at all
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->configVersion().isNull());
  EXPECT_TRUE(none->homeConfig().empty());
  bundle.write("homeConfig.json", kPLWAHome);
  // Gives the record version "h" and one section, the state each bad body below must leave alone.
  manager().getFinacingHomeConfigInfo();
  struct Case {
    const char* body;
    const char* what;
  } cases[] = {{"{broken", "no JSON"}, {"[1, 2]", "an array"}, {"\"text\"", "a fragment"}, {"", "empty"}};
  // The array and the fragment differ from the other two bodies in being valid JSON; they are
  // passed over because they are not dictionaries.
  for (const auto& c : cases) {
    bundle.write("homeConfig.json", c.body);
    auto again = manager().getFinacingHomeConfigInfo();
    EXPECT_EQ(again->configVersion().text(), "h") << c.what;
    EXPECT_EQ(again->homeConfig().size(), 1u) << c.what;
  }
  bundle.write("funcItem.json", "{broken");
  // The catalogue gets a new record at each call, so here a broken file means empty, not the items
  // of an earlier load.
  EXPECT_TRUE(manager().getAllFuncMenu()->items().empty());
}

// The shipped documents: the home sections 10 to 17, the trade menus and the catalogue, whose
// router links name numbers the router opens and whose pages and pictures exist.
TEST(PLWAShippedConfig, LinksNameRouterNumbersPagesAndPicturesThatExist) {
  systest::registerScreenFoldersOutsideStandIn();
  kvxRegisterPageScreenRoutes();  // the account-opening page's 8810
  auto& manager = PLWAAppConfigManager::defaultAppConfigManager();
  auto home = manager.getFinacingHomeConfigInfo();
  std::vector<int64_t> kinds;
  for (const auto& s : home->homeConfig()) kinds.push_back(s->itemType().intValue());
  // Comparing whole vectors also fixes the order and rules out a section given twice.
  EXPECT_EQ(kinds, (std::vector<int64_t>{10, 11, 12, 13, 14, 15, 16, 17}));
  std::vector<PLWAConfigItemDetailPtr> items;
  for (const auto& s : home->homeConfig())
    for (const auto& i : s->items()) items.push_back(i);
  auto all = manager.getAllFuncMenu();
  ASSERT_FALSE(all->items().empty());
  std::set<int64_t> catalogue;
  for (const auto& i : all->items()) {
    items.push_back(i);
    catalogue.insert(i->funcId().intValue());
  }
  // The news and dragon-tiger entries are native items of the catalogue.
  for (int64_t id : {10005, 10000}) {
    EXPECT_TRUE(catalogue.count(id)) << id;
    // Goes through the whole list, so a second entry with the same id would be checked too.
    for (const auto& i : all->items())
      if (i->funcId().intValue() == id) {
        EXPECT_EQ(i->funcType().intValue(), 1) << id;
      }
  }
  auto trade = manager.getTradeConfigInfo();
  ASSERT_TRUE(trade->tradeConfig());
  // The trade file is loaded into the record that already holds the home sections, so the eight
  // must still be there.
  EXPECT_EQ(trade->homeConfig().size(), 8u);
  for (const auto& menu : {trade->tradeConfig()->normalTrade(), trade->tradeConfig()->creditTrade()}) {
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->itemList().empty());
    for (const auto& g : menu->itemList())
      for (const auto& i : g->items()) items.push_back(i);
  }
  const auto site = kvx::testing::sourceDir() / "resources" / "kvx.bundle" / "site";
  for (const auto& i : items) {
    const std::string link = i->linkUrl().stringValue();
    // Added to the failure messages, so that a failing item can be found by its title and link.
    const std::string what = i->title().stringValue() + " " + link;
    EXPECT_TRUE(i->funcType().intValue() == 1 || i->funcType().intValue() == 2) << what;
    EXPECT_TRUE(cg::Image::named(i->defImg().stringValue())) << what;
    // Only the two ids that goToVCWithItem opens without a link may leave it empty.
    if (link.empty()) {
      EXPECT_TRUE(i->funcId().intValue() == 10005 || i->funcId().intValue() == 10000) << what;
      continue;
    }
    std::string page = link;
    if (link.rfind("http://action:", 0) == 0) {
      const int64_t number = ns::textIntegerValue(link.substr(14));
      EXPECT_EQ(kvxOutsideAccessOf(number), kvxOutsideAccess::Screen) << what;
      auto url = link.find("url=");
      // A router link that names no page has nothing further to look up.
      if (url == std::string::npos) continue;
      page = link.substr(url + 4);
      // The account-opening screen's page is on the account-opening site (the demo's routes).
      if (number == 8810) {
        EXPECT_EQ(page.substr(0, page.find('?')), kvxsim::kSimKhIndexPath) << what;
        continue;
      }
    }
    page = page.substr(0, page.find('?'));
    // Also guards the next line: substr(1) would throw on an empty page. The leading "/" has to go
    // there because joining an absolute path to site would discard site.
    ASSERT_EQ(page.rfind('/', 0), 0u) << what;
    EXPECT_TRUE(std::filesystem::is_regular_file(site / page.substr(1))) << what;
  }
}

// Segment backgrounds at scale 2: the rounded ends leave their corners clear.
TEST(BtnImage, CornersAndBorders) {
  const cg::Rect r(0, 0, 40, 20);
  const cg::Color fill = cg::Color::red(), border = cg::Color::blue();
  struct Probe {
    double x, y;  // points
    // No colour means the pixel must be fully clear; a colour means fully opaque in that colour.
    std::optional<cg::Color> ink;
  };
  struct Case {
    const char* name;
    cg::ImagePtr image;
    std::vector<Probe> probes;
  } cases[] = {
      {"leftNormal", BtnImage::leftNormal(r, fill), {{0.2, 0.2, std::nullopt}, {0.2, 19.8, std::nullopt}, {39.8, 0.2, fill}, {39.8, 19.8, fill}, {20, 10, fill}}},
      {"rightNormal", BtnImage::rightNormal(r, fill), {{39.8, 0.2, std::nullopt}, {39.8, 19.8, std::nullopt}, {0.2, 0.2, fill}, {0.2, 19.8, fill}}},
      {"middleNormal", BtnImage::middleNormal(r, fill), {{0.2, 0.2, fill}, {39.8, 19.8, fill}}},
      {"leftSelect", BtnImage::leftSelect(r, fill, border), {{0.2, 0.2, std::nullopt}, {39.8, 10, border}, {20, 0.5, border}, {20, 10, fill}}},
      {"rightSelect", BtnImage::rightSelect(r, fill, border), {{39.8, 19.8, std::nullopt}, {0.2, 10, border}, {20, 10, fill}}},
      {"middleSelect", BtnImage::middleSelect(r, fill), {{20, 10, std::nullopt}}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.image) << c.name;
    EXPECT_DOUBLE_EQ(c.image->scale(), 2) << c.name;
    EXPECT_EQ(c.image->pixelWidth(), 80) << c.name;
    EXPECT_EQ(c.image->pixelHeight(), 40) << c.name;
    for (const auto& p : c.probes) {
      // Points times two, cut to whole pixels: 0.2 gives pixel 0, 39.8 gives 79 and 19.8 gives 39,
      // the outermost pixels of the 80 by 40 picture.
      cg::Pixel px = c.image->pixelAt(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
      if (!p.ink) {
        EXPECT_EQ(px.a, 0) << c.name << " at " << p.x << "," << p.y;
      } else {
        EXPECT_EQ(px.a, 255) << c.name << " at " << p.x << "," << p.y;
        // Red and blue are enough to tell the red fill from the blue border.
        EXPECT_EQ(px.r, static_cast<uint8_t>(p.ink->r * 255)) << c.name << " at " << p.x << "," << p.y;
        EXPECT_EQ(px.b, static_cast<uint8_t>(p.ink->b * 255)) << c.name << " at " << p.x << "," << p.y;
      }
    }
  }
  // The outline of the selected middle segment.
  auto outline = BtnImage::middleSelect(r, fill);
  // The middle of the top edge and of the left edge. The test asks only for some ink, so a partly
  // covered edge pixel passes, while the table above requires the centre to be clear.
  EXPECT_GT(outline->pixelAt(40, 0).a, 0);
  EXPECT_GT(outline->pixelAt(0, 20).a, 0);
  // Only the size counts.
  auto moved = BtnImage::leftNormal(cg::Rect(100, 50, 40, 20), fill);
  // A shape drawn at the origin (100, 50) would miss the 40 by 20 point picture, and its centre
  // pixel would differ.
  EXPECT_EQ(moved->pixelAt(40, 20), BtnImage::leftNormal(r, fill)->pixelAt(40, 20));
  // A rectangle without width gives no picture at all.
  EXPECT_FALSE(BtnImage::leftNormal(cg::Rect(0, 0, 0, 10), fill));
}

}  // namespace
