// The chat's photo picker on the folder photo library: opened as the chat's tools open it
// (at most 5, several), the album list and the grid it lands in, ticking up to the maximum,
// drag selection, the preview with its unticks, the hand-over under the busy overlay and
// the callback; and its pieces (the grid cell, the send bar, the preview pager) alone.
#include "JQIMImagePickerViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JQIMAlbumGroupViewController.h"
#include "JQIMImageFooterView.h"
#include "JQIMImageLayerUtil.h"
#include "JQIMImagePickerSet.h"
#include "JQIMImageSelectCell.h"
#include "JQIMImageSelectView.h"
#include "JQIMImageSelectViewController.h"
#include "JQIMMulImageBrowserView.h"
#include "JQIMMulImageBrowserViewController.h"
#include "JQIMPictureTestSupport_test.h"
#include "JQIMRouterEvent.h"
#include "JQMMulBrowserCell.h"
#include "dispatch/Clock.h"
#include "foundation/NotificationCenter.h"

namespace {

using jqimpt::photoColour;
using jqimpt::putPhoto;

constexpr const char* kRoll = "相机胶卷";

class JQIMImagePickerTest : public jqimpt::PictureScreen {
 protected:
  void SetUp() override {
    jqimpt::PictureScreen::SetUp();
    JQIMImagePickerSet::resetForTests();
  }
  void TearDown() override {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    jqimpt::PictureScreen::TearDown();
  }

  // The roll with n photos named 01.png.. (oldest first), a video as the fourth when asked,
  // and a second album of two.
  void fillLibrary(int n, bool video = false) {
    for (int i = 1; i <= n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d.%s", i, video && i == 4 ? "mp4" : "png");
      if (video && i == 4) {
        const auto dir = jqimpt::fs::path(kits::AssetsLibrary::libraryFolder()) / kRoll;
        jqimpt::fs::create_directories(dir);
        std::ofstream(dir / name) << "film";
      } else {
        putPhoto(kRoll, name, photoColour(i));
      }
    }
    putPhoto("截屏", "01.png", cg::Color::gray(), 60, 120);
    putPhoto("截屏", "02.png", cg::Color::gray(), 60, 120);
  }

  // Advances the test clock (and real time for the background reads) until it holds.
  bool pump(const std::function<bool()>& pred, int steps = 400) {
    for (int i = 0; i < steps; ++i) {
      if (pred()) return true;
      if (waitFor(pred, 0.005)) return true;  // checked after each main-queue task
      driver().advance(0.05);
    }
    return pred();
  }

  // Presents the picker as the chat's tools do; lands where it lands.
  std::shared_ptr<JQIMImagePickerViewController> open(int64_t max = 5, bool several = true) {
    auto picker = std::make_shared<JQIMImagePickerViewController>();
    picker->setMaxAllowSelect(max);
    if (!several) picker->setAllowsMultipleSelection(false);
    picker->setImageCallBck([this](const JQIMPhotoArrayRef& photos) {
      ++callbacks;
      handed = photos;
      overlayAtCallback = JQIMImageLayerUtil::shareInstance()->isShown();
    });
    root->presentViewController(picker, true);
    driver().advance(0.6);
    driver().settle();
    return picker;
  }
  // The grid screen on top, once its photos came.
  std::shared_ptr<JQIMImageSelectViewController> grid(const std::shared_ptr<JQIMImagePickerViewController>& picker) {
    std::shared_ptr<JQIMImageSelectViewController> g;
    pump([&] {
      g = std::dynamic_pointer_cast<JQIMImageSelectViewController>(picker->topViewController());
      return g && !g->dataSource().empty();
    });
    driver().settle();
    return g;
  }
  std::shared_ptr<JQIMImageSelectCell> cellAt(JQIMImageSelectView& v, size_t i) {
    return std::dynamic_pointer_cast<JQIMImageSelectCell>(
        v.collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(static_cast<int64_t>(i), 0)));
  }
  // Every cell of the grid shows its thumbnail.
  bool thumbnailsIn(JQIMImageSelectView& v) {
    for (const auto& c : v.collectionView()->visibleCells()) {
      auto cell = std::dynamic_pointer_cast<JQIMImageSelectCell>(c);
      if (cell && cell->model() && !cell->model()->isVideoType() && !cell->photoImageView()->image()) return false;
    }
    return true;
  }
  void tick(JQIMImageSelectView& v, size_t i) {
    auto cell = cellAt(v, i);
    ASSERT_TRUE(cell && cell->checkBox()) << i;
    driver().tap(cell->checkBox().get());
    driver().settle();
  }
  // The ticked photos by their place in the grid (-1: not in it).
  static std::vector<int> ticked(JQIMImageSelectView& v) { return placesOf(v.dataSource(), v.selectedSource()->items); }
  static std::vector<int> placesOf(const std::vector<JQIMPhotoModelRef>& in, const std::vector<JQIMPhotoModelRef>& list) {
    std::vector<int> out;
    for (const auto& p : list) {
      auto it = std::find(in.begin(), in.end(), p);
      out.push_back(it == in.end() ? -1 : static_cast<int>(it - in.begin()));
    }
    return out;
  }
  static bool badgeShows(JQIMImageFooterView& f, const std::string& n) {
    return !f.photoCount()->isHidden() && f.photoCount()->text() == n;
  }

  int callbacks = 0;
  JQIMPhotoArrayRef handed;
  bool overlayAtCallback = false;
};

// ---- the picker ----

TEST_F(JQIMImagePickerTest, OpenedByTheChatToolsItLandsInTheRollAtItsNewestPhotos) {
  fillLibrary(30);
  auto picker = open();
  auto set = JQIMImagePickerSet::shareInstance();
  EXPECT_EQ(set->maxAllowSelect(), 5);
  EXPECT_TRUE(set->allowsMultipleSelection());
  auto g = grid(picker);
  ASSERT_TRUE(g);
  EXPECT_EQ(root->presentedViewController(), picker);
  // The album list is one step back.
  ASSERT_EQ(picker->viewControllers().size(), 2u);
  auto list = std::dynamic_pointer_cast<JQIMAlbumGroupViewController>(picker->viewControllers()[0]);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), "相册");
  ASSERT_EQ(list->dataSource().size(), 2u);
  EXPECT_EQ(list->dataSource()[0]->albumName(), kRoll);
  EXPECT_EQ(list->dataSource()[0]->photoCount(), 30);
  EXPECT_EQ(g->title(), kRoll);
  EXPECT_TRUE(driver().findByText("< 相册"));
  // Scrolled to the newest: the last photo's cell shows, the first's does not.
  auto& v = *g->imageSelectView();
  ASSERT_EQ(v.dataSource().size(), 30u);
  EXPECT_GT(v.collectionView()->contentOffset().y, 0);
  EXPECT_EQ(v.collectionView()->contentOffset(), v.collectionView()->maximumContentOffset());
  EXPECT_TRUE(cellAt(v, 29));
  EXPECT_FALSE(cellAt(v, 0));
  // Four a row, 5 apart.
  auto a = cellAt(v, 28), b = cellAt(v, 29);
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(b->frame().minX() - a->frame().maxX(), 5, 0.01);
  EXPECT_NEAR(a->frame().width(), (375 - 15) / 4.0, 0.01);
  // The bar under the grid, nothing ticked: its buttons off.
  ASSERT_TRUE(v.footerView());
  EXPECT_TRUE(v.footerView()->photoCount()->isHidden());
  EXPECT_FALSE(v.footerView()->confirmButton()->isEnabled());
  EXPECT_FALSE(v.footerView()->previewButton()->isEnabled());
  ASSERT_TRUE(pump([&] { return thumbnailsIn(v); }));
  driver().settle();
  // Three ticked: the badge says 3; the boxes tick in the picker's blue.
  for (size_t i : {26u, 27u, 29u}) tick(v, i);
  EXPECT_TRUE(badgeShows(*v.footerView(), "3"));
  EXPECT_TRUE(v.footerView()->confirmButton()->isEnabled());
  EXPECT_EQ(ticked(v), (std::vector<int>{26, 27, 29}));
  jqimsb::writePng(driver(), "chat_picker_grid");
  const cg::Point badge = ui::TestDriver::screenCenter(v.footerView()->photoCount().get());
  const cg::Pixel red = jqimsb::pixelAt(driver(), badge.x - 6, badge.y - 6);
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g, 60);
  EXPECT_LT(red.b, 60);
  auto on = cellAt(v, 27), off = cellAt(v, 28);
  EXPECT_TRUE(on->checkBox()->isSelected());
  EXPECT_FALSE(off->checkBox()->isSelected());
  const cg::Point tickAt = ui::TestDriver::screenCenter(on->checkBox().get());
  const cg::Pixel tickPixel = jqimsb::pixelAt(driver(), tickAt.x, tickAt.y + 6);
  const cg::Pixel emptyBox = jqimsb::pixelAt(driver(), ui::TestDriver::screenCenter(off->checkBox().get()).x,
                                              ui::TestDriver::screenCenter(off->checkBox().get()).y + 6);
  EXPECT_NE(tickPixel, emptyBox);
}

TEST_F(JQIMImagePickerTest, ASixthTickIsRefusedWithTheMaximumsAlert) {
  fillLibrary(12);
  auto g = grid(open());
  ASSERT_TRUE(g);
  auto& v = *g->imageSelectView();
  for (size_t i = 0; i < 5; ++i) tick(v, i);
  EXPECT_TRUE(badgeShows(*v.footerView(), "5"));
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  tick(v, 6);
  auto alert = alertTitled("最多只允许选择5张图");
  ASSERT_TRUE(alert);
  ASSERT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "知道了");
  EXPECT_FALSE(v.dataSource()[6]->isSelected());
  EXPECT_FALSE(cellAt(v, 6)->checkBox()->isSelected());
  EXPECT_EQ(ticked(v).size(), 5u);
  EXPECT_TRUE(badgeShows(*v.footerView(), "5"));
  driver().tap(driver().findByText("知道了"));
  driver().advance(0.5);
  driver().settle();
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  // Unticking one makes room again.
  tick(v, 2);
  EXPECT_TRUE(badgeShows(*v.footerView(), "4"));
  tick(v, 6);
  EXPECT_TRUE(v.dataSource()[6]->isSelected());
  EXPECT_EQ(ticked(v).back(), 6);
}

TEST_F(JQIMImagePickerTest, ADragAfterAThirdOfASecondTicksWhatItPassesOnceInOrder) {
  fillLibrary(12, true);
  auto g = grid(open());
  ASSERT_TRUE(g);
  auto& v = *g->imageSelectView();
  // The grid lists photos only: the video is not in it.
  ASSERT_EQ(v.dataSource().size(), 11u);
  for (const auto& p : v.dataSource()) EXPECT_FALSE(p->isVideoType());
  auto at = [&](size_t i) { return ui::TestDriver::screenCenter(cellAt(v, i).get()); };
  auto t = driver().touchDown(at(0));
  driver().advance(0.35);
  auto moveTo = [&](cg::Point p) {
    const cg::Point from = t->windowLocation;
    for (int s = 1; s <= 4; ++s) {
      driver().touchMove(t, cg::Point(from.x + (p.x - from.x) * s / 4, from.y + (p.y - from.y) * s / 4));
      driver().advance(0.02);
    }
  };
  // Along the first row: each once, in the order passed.
  moveTo(cg::Point(at(0).x + 5, at(0).y + 5));
  moveTo(at(1));
  moveTo(at(2));
  moveTo(at(3));
  EXPECT_EQ(ticked(v), (std::vector<int>{0, 1, 2, 3}));
  // Back over the third: unticked.
  moveTo(at(2));
  EXPECT_EQ(ticked(v), (std::vector<int>{0, 1, 3}));
  EXPECT_FALSE(cellAt(v, 2)->checkBox()->isSelected());
  EXPECT_TRUE(badgeShows(*v.footerView(), "3"));
  // Down the second row from its right end: it stops at five without a word.
  for (size_t i : {7u, 6u, 5u, 4u}) moveTo(at(i));
  driver().touchUp(t);
  driver().settle();
  EXPECT_EQ(ticked(v), (std::vector<int>{0, 1, 3, 7, 6}));
  EXPECT_FALSE(v.dataSource()[5]->isSelected());
  EXPECT_FALSE(cellAt(v, 5)->checkBox()->isSelected());
  EXPECT_TRUE(badgeShows(*v.footerView(), "5"));
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  for (size_t i : {0u, 1u, 3u, 6u, 7u}) EXPECT_TRUE(cellAt(v, i)->checkBox()->isSelected()) << i;
  // The press ended: a new one on a photo the last drag toggled toggles it again.
  auto t2 = driver().touchDown(at(6));
  driver().advance(0.35);
  driver().touchMove(t2, cg::Point(at(6).x + 4, at(6).y + 4));
  driver().advance(0.02);
  driver().touchUp(t2);
  driver().settle();
  EXPECT_EQ(ticked(v), (std::vector<int>{0, 1, 3, 7}));
  // A plain tap on a photo ticks nothing.
  driver().tap(cellAt(v, 9).get());
  driver().settle();
  EXPECT_EQ(ticked(v), (std::vector<int>{0, 1, 3, 7}));
}

TEST_F(JQIMImagePickerTest, CancelClosesWithoutAResult) {
  fillLibrary(6);
  for (bool onList : {false, true}) {
    auto picker = open();
    auto g = grid(picker);
    ASSERT_TRUE(g);
    tick(*g->imageSelectView(), 1);
    if (onList) {
      driver().tap(driver().findByText("< 相册"));
      driver().advance(0.6);
      driver().settle();
      ASSERT_EQ(picker->viewControllers().size(), 1u);
    }
    driver().tap(driver().findByText("取消"));
    driver().advance(0.6);
    driver().settle();
    EXPECT_FALSE(root->presentedViewController()) << onList;
  }
  EXPECT_EQ(callbacks, 0);
}

TEST_F(JQIMImagePickerTest, SendingReadsTheFullPicturesUnderTheOverlayThenCallsBackAndCloses) {
  fillLibrary(8);
  auto picker = open();
  auto g = grid(picker);
  ASSERT_TRUE(g);
  auto& v = *g->imageSelectView();
  tick(v, 5);
  tick(v, 2);
  const auto chosen = v.selectedSource()->items;
  driver().tap(v.footerView()->confirmButton().get());
  // The overlay at once, over the picker.
  EXPECT_TRUE(JQIMImageLayerUtil::shareInstance()->isShown());
  EXPECT_EQ(JQIMImageLayerUtil::shareInstance()->tipLabel()->text(), "图片处理中");
  EXPECT_TRUE(JQIMImageLayerUtil::shareInstance()->contentView()->isDescendantOfView(picker->view().get()));
  ASSERT_TRUE(pump([&] { return callbacks > 0; }));
  EXPECT_EQ(callbacks, 1);
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed, v.selectedSource());
  EXPECT_EQ(handed->items, chosen);
  // Each chosen photo's full-screen picture was made before the hand-over.
  for (const auto& p : handed->items) {
    auto full = p->originImage();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), p->asset()->fullScreenImage()->size());
  }
  ASSERT_TRUE(pump([&] { return !root->presentedViewController() && !JQIMImageLayerUtil::shareInstance()->isShown(); }));
  // A second confirmation of the same list hands nothing more.
  ns::NotificationCenter::defaultCenter().postNotificationName("JQIMImagePickerCloseEvent", ns::Value(handed));
  driver().advance(1);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(JQIMImagePickerTest, EveryPhotoUntickedInThePreviewSendsAnEmptyList) {
  fillLibrary(8);
  auto picker = open();
  auto g = grid(picker);
  ASSERT_TRUE(g);
  auto& v = *g->imageSelectView();
  tick(v, 0);
  tick(v, 1);
  driver().tap(v.footerView()->previewButton().get());
  driver().advance(0.6);
  driver().settle();
  auto preview = std::dynamic_pointer_cast<JQIMMulImageBrowserViewController>(picker->topViewController());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->selectedArray(), v.selectedSource());
  EXPECT_EQ(preview->model(), g->model());
  EXPECT_EQ(preview->title(), "1/2");
  pump([&] {
    auto c = preview->browserView()->collectionView()->visibleCells();
    auto page = c.empty() ? nullptr : std::dynamic_pointer_cast<JQMMulBrowserCell>(c.front());
    return page && page->imageView()->image();
  });
  driver().settle();
  jqimsb::writePng(driver(), "chat_picker_preview_in_picker");
  driver().tap(preview->checkBox().get());
  preview->didScrollToPage(2);
  driver().tap(preview->checkBox().get());
  driver().settle();
  EXPECT_EQ(preview->disSelectArray()->count(), 2u);
  // The preview's own send button, enabled though nothing is ticked any more.
  auto send = preview->browserView()->footerView()->confirmButton();
  EXPECT_TRUE(send->isEnabled());
  driver().tap(send.get());
  ASSERT_TRUE(pump([&] { return callbacks > 0; }));
  ASSERT_TRUE(handed);
  EXPECT_TRUE(handed->items.empty());
  ASSERT_TRUE(pump([&] { return !root->presentedViewController(); }));
}

TEST_F(JQIMImagePickerTest, StayingOnTheAlbumListOutlivesThePickerThatAskedForIt) {
  fillLibrary(4);
  {
    auto first = open();
    first->setShowAblumList(true);
    first->dismissViewControllerAnimated(false);
    driver().settle();
  }
  // A later picker, not told: it stays on the list too.
  auto picker = open();
  auto list = std::dynamic_pointer_cast<JQIMAlbumGroupViewController>(picker->topViewController());
  ASSERT_TRUE(list);
  ASSERT_TRUE(pump([&] { return list->dataSource().size() == 2; }));
  driver().advance(0.6);
  driver().settle();
  EXPECT_EQ(picker->viewControllers().size(), 1u);
  // The rows: poster, name, count.
  auto row = std::dynamic_pointer_cast<JQIMAlbumViewCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->nameLabel()->text(), "截屏");
  EXPECT_EQ(row->countLabel()->text(), "2");
  EXPECT_TRUE(row->thumbView()->image());
  jqimsb::writePng(driver(), "chat_picker_albums");
  // A row opens its album, animated.
  driver().tap(row.get());
  driver().advance(0.6);
  auto g = grid(picker);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->title(), "截屏");
  EXPECT_EQ(g->dataSource().size(), 2u);
}

TEST_F(JQIMImagePickerTest, ARefusedOrEmptyLibraryLeavesTheListEmpty) {
  for (bool refused : {true, false}) {
    kits::PhotoLibrary::setAuthorizationStatusForTesting(refused ? kits::PhotoAuthorizationStatus::Denied
                                                                 : kits::PhotoAuthorizationStatus::Authorized);
    auto picker = open();
    // A second of the test clock, all the library's answers handled: the list as it stays.
    quiet();
    gcd::TestClock().advance(gcd::seconds(1));
    driver().settle();
    ASSERT_EQ(picker->viewControllers().size(), 1u) << refused;
    auto list = std::dynamic_pointer_cast<JQIMAlbumGroupViewController>(picker->topViewController());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->dataSource().empty()) << refused;
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0) << refused;
    picker->dismissViewControllerAnimated(false);
    driver().settle();
  }
  EXPECT_EQ(callbacks, 0);
}

TEST_F(JQIMImagePickerTest, InSingleSelectionATapChoosesThePhotoAndOpensItsPreview) {
  fillLibrary(6);
  auto picker = open(5, false);
  EXPECT_EQ(JQIMImagePickerSet::shareInstance()->maxAllowSelect(), 1);
  auto g = grid(picker);
  ASSERT_TRUE(g);
  auto& v = *g->imageSelectView();
  EXPECT_FALSE(v.footerView());
  EXPECT_FALSE(cellAt(v, 0)->checkBox());
  driver().tap(cellAt(v, 3).get());
  driver().advance(0.6);
  driver().settle();
  auto preview = std::dynamic_pointer_cast<JQIMMulImageBrowserViewController>(picker->topViewController());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->selectedArray()->items, std::vector<JQIMPhotoModelRef>{v.dataSource()[3]});
  EXPECT_FALSE(preview->checkBox());
  EXPECT_EQ(preview->title(), "1/1");
  // Back, another photo: it replaces the first choice.
  driver().tap(driver().findByText("< " + std::string(kRoll)));
  driver().advance(0.6);
  driver().settle();
  driver().tap(cellAt(v, 1).get());
  driver().advance(0.6);
  driver().settle();
  EXPECT_EQ(v.selectedSource()->items, std::vector<JQIMPhotoModelRef>{v.dataSource()[1]});
  EXPECT_FALSE(v.dataSource()[3]->isSelected());
  // "取消" in the preview closes the picker.
  driver().tap(driver().findByText("取消"));
  driver().advance(0.6);
  driver().settle();
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_EQ(callbacks, 0);
}

// ---- the pieces ----

TEST_F(JQIMImagePickerTest, TheBarsCountHidesTheBadgeAtNoneAndEnablesAtSome) {
  struct Case {
    int64_t n;
    bool shown;
  };
  for (const Case c : {Case{0, false}, Case{3, true}, Case{0, false}, Case{12, true}}) {
    JQIMImageFooterView f(cg::Rect(0, 0, 375, 44));
    f.setCount(c.n);
    EXPECT_EQ(!f.photoCount()->isHidden(), c.shown) << c.n;
    EXPECT_EQ(f.photoCount()->text(), std::to_string(c.n));
    EXPECT_EQ(f.previewButton()->isEnabled(), c.shown) << c.n;
    EXPECT_EQ(f.confirmButton()->isEnabled(), c.shown) << c.n;
  }
  JQIMImageFooterView f(cg::Rect(0, 0, 375, 44));
  EXPECT_EQ(f.previewButton()->frame(), cg::Rect(10, 2, 50, 40));
  EXPECT_EQ(f.confirmButton()->frame(), cg::Rect(300, 7, 60, 30));
  EXPECT_EQ(f.photoCount()->frame(), cg::Rect(348, 2, 20, 20));
  EXPECT_EQ(f.previewButton()->titleForState(ui::ControlStateNormal), "预览");
  EXPECT_EQ(f.confirmButton()->titleForState(ui::ControlStateNormal), "发送");
}

TEST_F(JQIMImagePickerTest, ACellTicksPhotosButNotVideosAndOnlyWhenSeveralMayBeTicked) {
  fillLibrary(5, true);
  kits::AssetsLibrary library;
  std::vector<JQIMPhotoModelRef> photos;
  library.enumerateGroups(
      [&](const kits::AssetsGroupPtr& group) {
        if (group && group->name() == kRoll)
          for (const auto& a : group->assets()) photos.push_back(std::make_shared<JQIMPhotoModel>(a));
      },
      nullptr);
  ASSERT_TRUE(pump([&] { return photos.size() == 5; }));
  struct Delegate : JQIMImageSelectCellDelegate {
    std::vector<std::pair<JQIMPhotoModelRef, bool>> calls;
    void photo(const JQIMPhotoModelRef& m, bool s) override { calls.emplace_back(m, s); }
  };
  auto delegate = std::make_shared<Delegate>();
  JQIMImagePickerSet::shareInstance()->setAllowsMultipleSelection(true);
  auto cell = std::make_shared<JQIMImageSelectCell>(cg::Rect(0, 0, 90, 90));
  cell->setDelegate(delegate);
  ASSERT_TRUE(cell->checkBox());
  EXPECT_EQ(cell->checkBox()->frame(), cg::Rect(55, 0, 35, 35));
  EXPECT_EQ(cell->checkBox()->imageEdgeInsets, cg::EdgeInsets(5, 5, 5, 5));
  EXPECT_TRUE(cell->checkBox()->imageForState(ui::ControlStateNormal));
  EXPECT_TRUE(cell->checkBox()->imageForState(ui::ControlStateSelected));
  photos[1]->setIsSelected(true);
  cell->setModel(photos[1]);
  EXPECT_TRUE(cell->checkBox()->isSelected());
  EXPECT_FALSE(cell->checkBox()->isHidden());
  cell->doCheck();
  EXPECT_FALSE(photos[1]->isSelected());
  EXPECT_FALSE(cell->checkBox()->isSelected());
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_EQ(delegate->calls[0], std::make_pair(photos[1], false));
  cell->setModel(photos[3]);  // the video
  EXPECT_TRUE(cell->checkBox()->isHidden());
  // A late thumbnail of the photo the cell showed before never lands on the next one.
  cell->setModel(photos[0]);
  cell->setModel(photos[2]);
  ASSERT_TRUE(pump([&] { return cell->photoImageView()->image() != nullptr; }));
  quiet();  // the earlier photo's thumbnail has been made and handed to the main queue
  EXPECT_EQ(cell->photoImageView()->image(), photos[2]->thumbImage());
  EXPECT_NE(cell->photoImageView()->image(), photos[0]->thumbImage());
  EXPECT_EQ(cell->photoImageView()->contentMode(), ui::ContentMode::ScaleAspectFill);
  // Single selection: no box at all.
  JQIMImagePickerSet::shareInstance()->setAllowsMultipleSelection(false);
  JQIMImageSelectCell single(cg::Rect(0, 0, 90, 90));
  EXPECT_FALSE(single.checkBox());
}

class JQIMImagePreviewTest : public JQIMImagePickerTest {
 protected:
  // A preview of five chosen photos pushed on a navigation stack over a list screen.
  void SetUp() override {
    JQIMImagePickerTest::SetUp();
    JQIMImagePickerSet::shareInstance()->setAllowsMultipleSelection(true);
    chosen = std::make_shared<JQIMPhotoArray>();
    for (int i = 0; i < 5; ++i) {
      auto p = std::make_shared<JQIMPhotoModel>();
      p->setOriginImage(jqimpt::plainPicture(photoColour(i * 2 + 1), 300, i == 4 ? 900 : 200));
      p->setIsSelected(true);
      chosen->items.push_back(p);
    }
    under = std::make_shared<ui::ViewController>();
    under->setTitle(kRoll);
    nav = std::make_shared<ui::NavigationController>(under);
    ui::setRootViewController(*screen.window, nav);
    driver().settle();
  }
  std::shared_ptr<JQIMMulImageBrowserViewController> push() {
    auto preview = std::make_shared<JQIMMulImageBrowserViewController>();
    preview->setSelectedArray(chosen);
    nav->pushViewController(preview, true);
    driver().advance(0.6);
    pump([&] { return pageShowsPicture(*preview, 0); });
    driver().settle();
    return preview;
  }
  std::shared_ptr<JQMMulBrowserCell> page(JQIMMulImageBrowserViewController& p, int64_t i) {
    return std::dynamic_pointer_cast<JQMMulBrowserCell>(
        p.browserView()->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(i, 0)));
  }
  bool pageShowsPicture(JQIMMulImageBrowserViewController& p, int64_t i) {
    auto c = page(p, i);
    return c && c->imageView()->image();
  }
  void swipeLeft(JQIMMulImageBrowserViewController& p) {
    driver().swipe(p.browserView()->collectionView().get(), ui::TestDriver::Direction::Left, 200, 0.15);
    driver().advance(1);
    driver().settle();
  }

  JQIMPhotoArrayRef chosen;
  ui::ViewControllerPtr under;
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(JQIMImagePreviewTest, SwipingToTheThirdOfFiveTitlesItThreeOfFive) {
  auto preview = push();
  EXPECT_EQ(preview->title(), "1/5");
  EXPECT_EQ(preview->currentModel(), chosen->items[0]);
  ASSERT_TRUE(preview->checkBox());
  EXPECT_TRUE(preview->checkBox()->isSelected());
  ASSERT_EQ(preview->navigationItem()->rightBarButtonItems.size(), 2u);
  EXPECT_EQ(preview->view()->backgroundColor(), cg::Color::black());
  // The pager: the screen's size at y 5, one page a photo, the send bar at the bottom.
  auto& pager = *preview->browserView();
  EXPECT_EQ(pager.collectionView()->frame().minY(), 5);
  EXPECT_EQ(pager.collectionView()->frame().width(), pager.bounds().width());
  EXPECT_TRUE(pager.collectionView()->pagingEnabled);
  EXPECT_EQ(pager.footerView()->frame(), cg::Rect(0, pager.bounds().height() - 44, pager.bounds().width(), 44));
  EXPECT_TRUE(pager.footerView()->previewButton()->isHidden());
  // The picture fits the page's width, centred.
  auto first = page(*preview, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->imageView()->image(), chosen->items[0]->originImage());
  const double w = first->bounds().width();
  EXPECT_EQ(first->imageView()->frame().width(), w);
  EXPECT_NEAR(first->imageView()->frame().height(), w * 2 / 3, 0.01);
  EXPECT_NEAR(first->imageView()->frame().midY(), first->scrollView()->frame().midY(), 0.01);
  jqimsb::writePng(driver(), "chat_picker_preview");
  // Unticked on the first page, then two pages on: the third's own state.
  driver().tap(preview->checkBox().get());
  EXPECT_FALSE(chosen->items[0]->isSelected());
  swipeLeft(*preview);
  EXPECT_EQ(preview->title(), "2/5");
  swipeLeft(*preview);
  EXPECT_EQ(preview->title(), "3/5");
  EXPECT_EQ(preview->currentModel(), chosen->items[2]);
  EXPECT_TRUE(preview->checkBox()->isSelected());
  // A scroll position before the first page is not reported.
  auto cv = pager.collectionView();
  cv->setContentOffset(cg::Point(-40, 0), false);
  pager.scrollViewDidEndDecelerating(*cv);
  EXPECT_EQ(preview->title(), "3/5");
}

TEST_F(JQIMImagePreviewTest, PhotosUntickedHereLeaveTheSelectionWhenThePreviewEnds) {
  auto preview = push();
  driver().tap(preview->checkBox().get());  // the first
  preview->didScrollToPage(2);
  driver().tap(preview->checkBox().get());  // the second
  preview->didScrollToPage(4);
  driver().tap(preview->checkBox().get());  // the fourth, then again: kept
  driver().tap(preview->checkBox().get());
  const auto all = chosen->items;
  EXPECT_EQ(placesOf(all, preview->disSelectArray()->items), (std::vector<int>{0, 1}));
  EXPECT_EQ(chosen->count(), 5u);  // not before the preview ends
  driver().tap(driver().findByText("< " + std::string(kRoll)));
  driver().advance(0.6);
  driver().settle();
  EXPECT_EQ(nav->topViewController(), under);
  EXPECT_EQ(placesOf(all, chosen->items), (std::vector<int>{2, 3, 4}));
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_DOUBLE_EQ(nav->navigationBar()->alpha(), 1);
}

TEST_F(JQIMImagePreviewTest, ConfirmingPostsTheCloseEventWithTheRest) {
  JQIMPhotoArrayRef posted;
  int posts = 0;
  ns::NotificationCenter::defaultCenter().addObserver(
      this,
      [&](const ns::Notification& n) {
        ++posts;
        posted = JQIMPhotoArray::from(n.object);
      },
      "JQIMImagePickerCloseEvent");
  auto preview = push();
  const auto all = chosen->items;
  preview->didScrollToPage(3);
  driver().tap(preview->checkBox().get());
  driver().tap(preview->browserView()->footerView()->confirmButton().get());
  EXPECT_EQ(posts, 1);
  ASSERT_EQ(posted, chosen);
  EXPECT_EQ(placesOf(all, posted->items), (std::vector<int>{0, 1, 3, 4}));
}

TEST_F(JQIMImagePreviewTest, ATapHidesTheBarsAndTheNextShowsThem) {
  auto preview = push();
  auto& footer = *preview->browserView()->footerView();
  auto tapPage = [&] {
    driver().tapAt(cg::Point(187, 330));
    driver().advance(0.6);
    driver().settle();
  };
  tapPage();
  EXPECT_TRUE(footer.isHidden());
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
  jqimsb::writePng(driver(), "chat_picker_preview_bare");
  tapPage();
  EXPECT_FALSE(footer.isHidden());
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
  EXPECT_DOUBLE_EQ(nav->navigationBar()->alpha(), 0.8);
  // The pager passes the new state up as a boolean.
  struct Catcher : ui::View, JQIMRouterEventResponder {
    Catcher() : ui::View(cg::Rect(0, 0, 375, 667)) {}
    std::vector<ns::Value> infos;
    bool routerEventWithName(const std::string& name, const ns::Value& info) override {
      if (name == "JQIMImageBrowersHideNavBarEvent") infos.push_back(info);
      return true;
    }
  };
  auto catcher = std::make_shared<Catcher>();
  auto pager = JQIMMulImageBrowserView::create(cg::Rect(0, 0, 375, 667));
  catcher->addSubview(pager);
  pager->routerEventWithName("JQIMImageBrowersHideNavBarEvent", ns::Value());
  pager->routerEventWithName("JQIMImageBrowersHideNavBarEvent", ns::Value());
  ASSERT_EQ(catcher->infos.size(), 2u);
  EXPECT_TRUE(catcher->infos[0].boolValue());
  EXPECT_FALSE(catcher->infos[1].boolValue());
}

TEST_F(JQIMImagePreviewTest, ATallPictureScrollsWithinItsPage) {
  auto preview = push();
  preview->browserView()->collectionView()->scrollToItemAtIndexPath(ui::IndexPath::forItem(4, 0), false);
  driver().settle();
  ASSERT_TRUE(pump([&] { return pageShowsPicture(*preview, 4); }));
  auto last = page(*preview, 4);
  const double w = last->bounds().width();
  EXPECT_EQ(last->imageView()->frame(), cg::Rect(0, 0, w, w * 3));
  EXPECT_EQ(last->scrollView()->contentSize().height, w * 3);
}

}  // namespace
