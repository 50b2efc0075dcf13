// The shipped form files, built from the app's own resources, and one drawn to PNG with a
// drop list open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/Bundle.h"
#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"
#include "kvxResourcePath.h"
#include "kvxThemeIndex.h"
#include "kvxUIBaseControlsView.h"
#include "kvxUIDroplistView.h"
#include "kvxUIVCBaseView.h"

namespace {
// Points the bundle at the shipped resources for one test.
struct ShippedResources {
  ShippedResources() {
    ::setenv("KVX_BUNDLE_DIR", (std::string(KVX_SOURCE_DIR) + "/resources").c_str(), 1);
    ns::Bundle::resetForTests();
    kvxResetResourceCachesForTests();
  }
  ~ShippedResources() {
    ::unsetenv("KVX_BUNDLE_DIR");
    ns::Bundle::resetForTests();
    kvxResetResourceCachesForTests();
  }
};

using kvxtest::hasColour;
}  // namespace

TEST(ShippedForms, CarryTheTagsTheScreensUse) {
  ShippedResources shipped;
  struct Case {
    const char* form;
    std::vector<int64_t> tags;
  } cases[] = {
      {"kvxUIAddAccount", {5000, 1000, 2000, 3000, 4000, 4001, 6000}},
      {"kvxUITradeChangePW", {1000, 2000, 2001, 2002, 4000}},
      {"kvxUIWudangSetting", {4998, 4999, 5000, 5001, 5002, 5003, 5004, 5013, 5017, 5021, 5022, 5026}},
  };
  for (const auto& c : cases) {
    auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 375, 600));
    form->setTableConfig(c.form);
    ASSERT_FALSE(form->tablelist.empty()) << c.form;
    for (int64_t tag : c.tags) EXPECT_TRUE(form->getViewWithTag(tag)) << c.form << " " << tag;
  }
  auto panel = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 200, 400));
  panel->setTableConfig("kvxUIWudangSetting");
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(panel->getCellWithFlag("KVXSALE" + std::to_string(i))) << i;
  EXPECT_TRUE(panel->getCellWithFlag("KVXLine"));
}

TEST(ShippedForms, CommunicationPasswordRowShowsOnRequest) {
  ShippedResources shipped;
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 375, 600));
  form->setTableConfig("kvxUIAddAccount");
  auto* row = form->getCellWithFlag("KVXTXMM");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->isHidden());
  form->SetImageHidenFlag("KVXTXMM", true);
  form->OnRefreshTableView();
  EXPECT_FALSE(form->getCellWithFlag("KVXTXMM")->isHidden());
}

TEST(ShippedForms, AddAccountFormWithTheCompanyListOpen) {
  ShippedResources shipped;
  kvxSetCurrentThemeIndex(1);
  uitest::Screen s;
  auto owner = std::make_shared<kvxtest::Recorder>();
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 64, 375, 603));
  form->setKvxDelegate(owner);
  form->setTableConfig("kvxUIAddAccount");
  s.window->addSubview(form);
  form->setComBoxData(std::vector<std::string>{"KVX证券", "东方证券", "南方证券", "北方证券"},
                      std::vector<std::string>{"0001", "0002", "0003", "0004"}, 0, 5000);
  form->setEditorText("10086001", std::nullopt, 3000);
  s.driver.settle();
  auto* list = dynamic_cast<kvxUIDroplistView*>(form->getViewWithTag(5000).get());
  ASSERT_NE(list, nullptr);
  s.driver.tap(list->textbtn ? static_cast<ui::View*>(list->textbtn.get()) : list);
  s.driver.advance(1);
  ASSERT_TRUE(list->isListShown());
  EXPECT_EQ(list->listView->superview().get(), form.get());  // hosted by the form, above the rows below
  cg::Rect listRect = list->listView->convertRectToView(list->listView->bounds(), nullptr);
  cg::Rect textRect = list->convertRectToView(list->bounds(), nullptr);
  EXPECT_NEAR(listRect.origin.x, textRect.origin.x, 1);
  EXPECT_GT(listRect.size.height, list->fCellHeight());
  EXPECT_EQ(owner->log.back(), "showlist");

  auto bmp = s.driver.renderScreen(1);
  ASSERT_TRUE(bmp);
  auto path = kvx::testing::appHome() / "form_add_account.png";
  ASSERT_TRUE(bmp->writePNG(path.string()));
  EXPECT_TRUE(std::filesystem::exists(path));
  // The red add button is drawn below the list.
  auto* button = form->getViewWithTag(6000).get();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(hasColour(*bmp, button->convertRectToView(button->bounds(), nullptr), 230, 60, 60));
}
