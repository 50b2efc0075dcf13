// The input bar's panels alone: the paged grid of the bottom-panel base (pages and first
// entries by list length, missing tables), the tools panel's four actions through the photo
// picker and the camera (refused, photo, video, conversion failure, cancel), the emoji panel
// and the voice panel on the recorder stand-in; and the two text widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "JQIMEmotionView.h"
#include "JQIMImagePickerViewController.h"
#include "JQIMInputBarTestSupport_test.h"
#include "JQIMLayerUtils.h"
#include "JQIMRecordView.h"
#include "JQIMTextView.h"
#include "JQIMToolBarBottomBaseView.h"
#include "JQIMToolView.h"
#include "foundation/FileManager.h"
#include "kits/AssetsLibrary.h"
#include "ui/Alert.h"

namespace {

namespace fs = std::filesystem;

// A panel that draws one named section of the table.
class SectionPanel : public JQIMToolBarBottomBaseView {
 public:
  using JQIMToolBarBottomBaseView::JQIMToolBarBottomBaseView;
  // Must be set before initData, which looks up this key.
  std::string section;
  void initData() override { drawView(getConfigDataByKey(section)); }
};

// For n = 2 this gives {'keys':['k0','k1',],'values':['v0','v1',]}. The comma after the last item
// stays, so the tests count on the plist writer accepting it.
std::string entriesLiteral(int n) {
  std::string keys, values;
  for (int i = 0; i < n; ++i) {
    keys += "'k" + std::to_string(i) + "',";
    values += "'v" + std::to_string(i) + "',";
  }
  return "{'keys':[" + keys + "],'values':[" + values + "]}";
}

// The tags of the cells in page order (left to right, top to bottom).
std::vector<int64_t> cellTags(const JQIMToolBarBottomBaseView& panel) {
  std::vector<std::pair<cg::Point, int64_t>> cells;
  // Only plain views count as cells; other kinds of subview are left out of the tags.
  for (const auto& v : panel.scrollView()->subviews())
    if (v->className() == "UIView") cells.emplace_back(v->frame().origin, v->tag());
  std::vector<int64_t> out;
  for (const auto& [p, t] : cells) out.push_back(t);
  return out;
}

class JQIMGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lengths sit around page limits. A 2 x 4 page holds 8, so g8 just fills one and g9 spills
    // one entry over; a 3 x 7 page holds 21, so g60 leaves its third page short and g64 needs a
    // fourth for a single entry. 'odd' has lists of unequal length, and 'bad' has a string for its
    // keys and no values.
    ASSERT_TRUE(jqimsb::writePlist(bundle.assets() / "JQIMToolBar.plist",
                                   "{'g8':" + entriesLiteral(8) + ",'g9':" + entriesLiteral(9) + ",'g60':" +
                                       entriesLiteral(60) + ",'g64':" + entriesLiteral(64) +
                                       ",'odd':{'keys':['a','b','c'],'values':['x']},'bad':{'keys':'a'}}",
                                   false));
  }
  std::shared_ptr<SectionPanel> panel(const std::string& section, int64_t rows, int64_t cols) {
    auto p = std::make_shared<SectionPanel>(cg::Rect(0, 0, 320, 200));
    p->section = section;
    // Rows and columns have to be in place before initData draws the grid.
    p->setRow(rows);
    p->setCloum(cols);
    p->initData();
    return p;
  }
  jqimsb::Bundle bundle{jqimsb::Assets{}};
  uitest::Screen screen;
};

// The page count is the list length divided by rows times columns, rounded up: 9 / 8 gives 2, 60 /
// 21 gives 3 and 64 / 21 gives 4. The second page's first tag equals the page size, 8 or 21, and
// -1 marks a list that fits on one page.
TEST_F(JQIMGridTest, PagesStartFromTheFirstEntryWhateverTheListsLength) {
  struct Case {
    const char* section;
    int64_t rows, cols, pages, firstTag, secondPageFirstTag, cells;
  } cases[] = {
      {"g8", 2, 4, 1, 0, -1, 8},
      {"g9", 2, 4, 2, 0, 8, 9},
      {"g60", 3, 7, 3, 0, 21, 60},
      {"g64", 3, 7, 4, 0, 21, 64},
  };
  for (const auto& c : cases) {
    auto p = panel(c.section, c.rows, c.cols);
    EXPECT_EQ(p->pageCount(), c.pages) << c.section;
    auto tags = cellTags(*p);
    // Asserted rather than expected, because front() and back() below must not be read from an
    // empty list.
    ASSERT_EQ(static_cast<int64_t>(tags.size()), c.cells) << c.section;
    EXPECT_EQ(tags.front(), c.firstTag) << c.section;
    EXPECT_EQ(tags.back(), c.cells - 1) << c.section << ": every entry is reachable";
    EXPECT_NEAR(p->scrollView()->contentSize().width, 320.0 * static_cast<double>(c.pages), 1e-9) << c.section;
    ASSERT_TRUE(p->pageControl()) << c.section;
    EXPECT_EQ(p->pageControl()->numberOfPages(), c.pages) << c.section;
    // In a panel 200 high the page control starts at 200 - 35 = 165 and is 30 high, which leaves 5
    // below it.
    EXPECT_TRUE(jqimsb::rectNear(p->pageControl()->frame(), cg::Rect(0, 165, 320, 30))) << c.section;
    if (c.secondPageFirstTag >= 0) {
      ui::View* second = p->scrollView()->viewWithTag(c.secondPageFirstTag);
      ASSERT_NE(second, nullptr);
      EXPECT_NEAR(second->frame().minX(), 320, 1e-9) << c.section << ": the second page's first cell";
      EXPECT_NEAR(second->frame().minY(), 0, 1e-9);
    }
  }
  // Cells are a column wide and as high as wide (or the panel less 30 in one column).
  auto p = panel("g9", 2, 4);
  // Entry 5 in four columns is the second cell of the second row, and a column is 320 / 4 = 80
  // wide.
  EXPECT_TRUE(jqimsb::rectNear(p->scrollView()->viewWithTag(5)->frame(), cg::Rect(80, 80, 80, 80)));
  auto one = panel("g9", 1, 1);
  // One row and one column make a page of each entry, so entry 1 starts at x = 320, and its height
  // is 200 - 30 = 170 instead of its width.
  EXPECT_TRUE(jqimsb::rectNear(one->scrollView()->viewWithTag(1)->frame(), cg::Rect(320, 0, 320, 170)));
  // The page control has to go at once, on a panel that is already drawn.
  one->setIsShowPageCount(false);
  EXPECT_EQ(one->pageControl(), nullptr);
}

// An unknown key and a table of the wrong shape must both leave the panel without any subview, not
// with an empty scroll view.
TEST_F(JQIMGridTest, MissingTablesGiveAnEmptyPanel) {
  for (const char* section : {"none", "bad"}) {
    auto p = panel(section, 3, 7);
    EXPECT_EQ(p->scrollView(), nullptr) << section;
    EXPECT_EQ(p->pageControl(), nullptr) << section;
    EXPECT_TRUE(p->subviews().empty()) << section;
  }
  // Three keys and one value give one pair; the keys without a value are dropped.
  EXPECT_EQ(JQIMToolBarBottomBaseView::getConfigDataByKey("odd").size(), 1u) << "pairs as far as both lists go";
  // The file was read just above, so an empty answer now shows that each lookup goes back to the
  // file. Then a file that is no plist must give the same empty answer.
  fs::remove(bundle.assets() / "JQIMToolBar.plist");
  EXPECT_TRUE(JQIMToolBarBottomBaseView::getConfigDataByKey("g8").empty());
  bundle.put("JQIMToolBar.plist", "not a list");
  EXPECT_TRUE(JQIMToolBarBottomBaseView::getConfigDataByKey("g8").empty());
}

class JQIMPanelsTest : public jqimib::InputBarScreen {
 protected:
  void TearDown() override {
    // The layer is one shared object, so a test that leaves it showing would affect the next one.
    JQIMLayerUtils::resetForTests();
    jqimib::InputBarScreen::TearDown();
  }
  std::shared_ptr<JQIMToolView> tools() {
    const double w = chat->bounds().width();
    // The height has room for two rows of square cells, each a quarter of the width, and 30 below
    // them.
    auto t = JQIMToolBarBottomBaseView::create<JQIMToolView>(cg::Rect(0, 300, w, w / 2 + 30));
    chat->addSubview(t);
    driver().settle();
    return t;
  }
  // The grid's cell of an entry (the scroll view itself has tag 0 too).
  static ui::View* cell(JQIMToolBarBottomBaseView& p, int64_t i) {
    // Image views are passed over because a view's tag is 0 unless set, so one of them could pass
    // for entry 0.
    for (const auto& v : p.scrollView()->subviews())
      if (v->tag() == i && v->className() != "UIImageView") return v.get();
    return nullptr;
  }
  // Null both when nothing is presented and when the presented screen is of another kind, such as
  // the photo picker.
  std::shared_ptr<ui::ImagePickerController> camera() {
    return std::dynamic_pointer_cast<ui::ImagePickerController>(root->presentedViewController());
  }
};

// The position in the grid decides the action: 0 opens the album, 1 the camera for a photo, 2
// sends the location and 3 opens the camera for a video.
TEST_F(JQIMPanelsTest, ToolsActByPosition) {
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Authorized);
  auto t = tools();
  ASSERT_EQ(t->dataArray().size(), 4u);
  EXPECT_EQ(t->pageCount(), 1);
  const double cw = chat->bounds().width() / 4;
  EXPECT_TRUE(jqimsb::rectNear(cell(*t, 2)->frame(), cg::Rect(2 * cw, 0, cw, cw)));
  auto* icon = dynamic_cast<ui::ImageView*>(cell(*t, 1)->subviews().at(0).get());
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(jqimsb::rectNear(icon->frame(), cg::Rect(0.2 * cw, 3, 0.65 * cw, 0.65 * cw)));
  EXPECT_NE(icon->image(), nullptr);
  auto* caption = dynamic_cast<ui::Label*>(cell(*t, 1)->subviews().at(1).get());
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), "拍照");

  driver().tap(cell(*t, 2));
  ASSERT_EQ(names(), std::vector<std::string>{"JQIMSendLocationEvent"});
  EXPECT_TRUE(chat->events[0].second.isNull());
  // Calls the handler directly, since the four entries end at position 3 and no cell could be
  // tapped for 4.
  t->item(*cell(*t, 2), 4);
  EXPECT_EQ(chat->events.size(), 1u) << "a fifth position does nothing";

  // The album: the chat's photo picker for at most five, its pictures raised.
  driver().tap(cell(*t, 0));
  auto picker = std::dynamic_pointer_cast<JQIMImagePickerViewController>(root->presentedViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->maxAllowSelect(), 5);
  auto photos = std::make_shared<JQIMPhotoArray>();
  // A blank model is enough here, as the test only compares the list's pointer with the one that
  // arrives in the event.
  photos->items.push_back(std::make_shared<JQIMPhotoModel>());
  ASSERT_TRUE(picker->imageCallBck());
  picker->imageCallBck()(photos);
  ASSERT_EQ(names().back(), "JQIMImageSelectedEvent");
  EXPECT_EQ(JQIMPhotoArray::from(chat->events.back().second), photos);
  // The bar puts the panel away while the picker covers the chat: the pictures still reach
  // the chat, from the view that held the panel.
  root->dismissViewControllerAnimated(false);
  driver().settle();
  driver().tap(cell(*t, 0));
  picker = std::dynamic_pointer_cast<JQIMImagePickerViewController>(root->presentedViewController());
  ASSERT_NE(picker, nullptr);
  t->removeFromSuperview();
  // The last event already has the expected name from the first round, so only a higher count
  // proves that a new one came.
  const size_t before = chat->events.size();
  picker->imageCallBck()(photos);
  ASSERT_EQ(chat->events.size(), before + 1);
  EXPECT_EQ(names().back(), "JQIMImageSelectedEvent");
  EXPECT_EQ(JQIMPhotoArray::from(chat->events.back().second), photos);
}

// The camera is reported as available, so the refused authorization alone has to stop both camera
// entries, photo and video.
TEST_F(JQIMPanelsTest, ARefusedCameraShowsOnlyTheAlert) {
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Denied);
  kits::Camera::setAvailableForTesting(true);
  auto t = tools();
  driver().tap(cell(*t, 1));
  driver().tap(cell(*t, 3));
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(names().empty());
  auto alerts = ui::AlertView::visibleAlerts();
  // front() below needs at least one alert.
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.front()->message, "需要启用您的相机\n请启用相机-设置/隐私/相机");
  // The list of visible alerts is not tied to this test's window, so they are closed before the
  // test ends.
  for (auto& a : alerts) a->dismissWithClickedButtonIndex(0, false);
}

TEST_F(JQIMPanelsTest, APhotoIsSentAndSavedToTheAlbumAsJpeg) {
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Authorized);
  kits::Camera::setAvailableForTesting(true);
  ui::ImagePickerController::setCameraAvailableForTesting(true);
  auto scene = cg::Image::withColor(cg::Color(0.9, 0.2, 0.2, 1), cg::Size(64, 48));
  ui::ImagePickerController::setCameraSceneForTesting(scene);
  // The counter is static and may already hold saves from earlier tests, so the check below looks
  // for one more than this value.
  const int saved = kits::AssetsLibrary::savedCountForTesting();
  auto t = tools();
  driver().tap(cell(*t, 1));
  auto cam = camera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->sourceType, ui::ImagePickerSourceType::Camera);
  EXPECT_EQ(cam->cameraDevice, ui::ImagePickerCameraDevice::Rear);
  EXPECT_EQ(cam->cameraCaptureMode, ui::ImagePickerCameraCaptureMode::Photo);
  EXPECT_EQ(cam->videoQuality, ui::ImagePickerQualityType::Type640x480);
  EXPECT_EQ(t->isVideo(), 0);
  // Gives the presentation time to finish before the shutter is tapped.
  driver().advance(1);
  png("JQIMToolView_camera");
  driver().tap(cam->shutterButton().get());
  // No waiting here: the event must be raised by the time the tap returns, while the save to the
  // album may still be running.
  ASSERT_EQ(names(), std::vector<std::string>{"JQIMSendPhotoEvent"});
  auto msg = chat->events[0].second.objectAs<JQIMImageMessage>();
  ASSERT_NE(msg, nullptr);
  EXPECT_TRUE(msg->isSender());
  ASSERT_NE(msg->originImage(), nullptr);
  EXPECT_EQ(msg->originImage()->size(), scene->size());
  EXPECT_NE(msg->thumbImage(), nullptr);
  EXPECT_EQ(t->imagePicker(), nullptr) << "released after its answer";
  // The save finishes in the background, so the clock is pumped until the counter moves.
  ASSERT_TRUE(pump([&] { return kits::AssetsLibrary::savedCountForTesting() == saved + 1; }));
  driver().advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

// Follows one recording from the picker's answer to the message: the layer shows during the
// conversion, the message points to the converted file, and the original is gone afterwards.
TEST_F(JQIMPanelsTest, AVideoIsConvertedUnderTheLayerAndTheRecordingRemoved) {
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Authorized);
  kits::Camera::setAvailableForTesting(true);
  auto t = tools();
  driver().tap(cell(*t, 3));
  auto cam = camera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->mediaTypes, std::vector<std::string>{ui::kImagePickerMediaTypeMovie});
  EXPECT_EQ(cam->cameraCaptureMode, ui::ImagePickerCameraCaptureMode::Video);
  EXPECT_EQ(cam->videoQuality, ui::ImagePickerQualityType::Medium);
  EXPECT_DOUBLE_EQ(cam->videoMaximumDuration, 20);
  EXPECT_EQ(t->isVideo(), 1);
  driver().advance(1);
  // The file holds plain text, not a real movie, which lets the result be compared byte for byte.
  const std::string recorded = ns::temporaryDirectory() + "/take1.mov";
  ns::FileManager::createDirectory(ns::temporaryDirectory(), true);
  ASSERT_TRUE(ns::writeFile(recorded, std::string("movie bytes")));
  ui::ImagePickerMediaInfo info;
  info.mediaType = ui::kImagePickerMediaTypeMovie;
  info.mediaURL = recorded;
  cam->finishPickingForTesting(info);
  auto layer = JQIMLayerUtils::instance();
  // Checked before any pumping, so the layer has to be up as soon as the picker answers.
  EXPECT_TRUE(layer->isShowing());
  EXPECT_EQ(layer->hud()->labelText(), "视频编码中");
  ASSERT_TRUE(pump([&] { return !names().empty(); }));
  ASSERT_EQ(names(), std::vector<std::string>{"JQIMVideoSelectedEvent"});
  auto msg = chat->events[0].second.objectAs<JQIMVideoMessage>();
  ASSERT_NE(msg, nullptr);
  EXPECT_TRUE(msg->isEncoding());
  EXPECT_TRUE(msg->isSender());
  // The path is optional and is dereferenced in the checks that follow.
  ASSERT_TRUE(msg->localUrl());
  EXPECT_TRUE(ns::FileManager::fileExists(*msg->localUrl()));
  EXPECT_EQ(*ns::FileManager::contentsAtPath(*msg->localUrl()), ns::Data({'m', 'o', 'v', 'i', 'e', ' ', 'b', 'y', 't', 'e', 's'}));
  EXPECT_NE(msg->localUrl()->find(*msg->fileName()), std::string::npos) << "under the message's file name";
  // Nothing is pumped after the event was seen, so removing the recording and hiding the layer
  // must already be done by then.
  EXPECT_FALSE(ns::FileManager::fileExists(recorded)) << "the recording is removed";
  EXPECT_FALSE(layer->isShowing());
  driver().advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(JQIMPanelsTest, AFailedConversionRaisesNothingAndACancelIsLogged) {
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Authorized);
  kits::Camera::setAvailableForTesting(true);
  // The failure is forced in the exporter, so the recording itself need not be broken.
  kits::MediaAsset::setExportOutcomeForTesting(kits::ExportStatus::Failed);
  auto t = tools();
  driver().tap(cell(*t, 3));
  driver().advance(1);
  const std::string recorded = ns::temporaryDirectory() + "/take2.mov";
  ns::FileManager::createDirectory(ns::temporaryDirectory(), true);
  ASSERT_TRUE(ns::writeFile(recorded, std::string("movie")));
  ui::ImagePickerMediaInfo info;
  info.mediaType = ui::kImagePickerMediaTypeMovie;
  info.mediaURL = recorded;
  camera()->finishPickingForTesting(info);
  auto layer = JQIMLayerUtils::instance();
  // No event marks a failed conversion, so the test waits for the layer to disappear instead.
  ASSERT_TRUE(pump([&] { return !layer->isShowing(); }));
  driver().advance(1);
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(ns::FileManager::fileExists(recorded)) << "the source is kept when nothing was converted";

  // Capturing starts only now, which keeps lines from the failed conversion out of the count.
  jqimct::LogLines log;
  driver().tap(cell(*t, 1));
  ASSERT_NE(camera(), nullptr);
  driver().advance(1);
  camera()->cancelForTesting();
  EXPECT_EQ(log.count("取消"), 1);
  // A cancel has to release the picker just as a finished photo does.
  EXPECT_EQ(t->imagePicker(), nullptr);
  driver().advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(names().empty());
}

TEST_F(JQIMPanelsTest, EmojiPanelRaisesClickDeleteAndSend) {
  const double w = chat->bounds().width();
  // Three rows of square cells a seventh of the width each, and a strip of 40 for the send button.
  auto e = JQIMToolBarBottomBaseView::create<JQIMEmotionView>(cg::Rect(0, 200, w, w * 3 / 7 + 40));
  chat->addSubview(e);
  driver().settle();
  EXPECT_EQ(e->row(), 3);
  EXPECT_EQ(e->cloum(), 7);
  // A page holds 3 * 7 = 21 cells, exactly 20 emoji and the delete key.
  EXPECT_EQ(e->pageCount(), 1) << "20 emoji and the delete key";
  // The button spans from w - 80 to w - 10, and 35 of the strip's 40 in height, leaving 5 at the
  // bottom.
  EXPECT_TRUE(jqimsb::rectNear(e->sendButton()->frame(), cg::Rect(w - 80, e->bounds().height() - 40, 70, 35)));
  EXPECT_EQ(e->sendButton()->superviewPtr(), e.get()) << "over every page";
  png("JQIMEmotionView");
  auto* first = dynamic_cast<ui::Button*>(cell(*e, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->imageEdgeInsets, cg::EdgeInsets(8, 8, 8, 8));
  driver().tap(first);
  // Tags start at 0, so 20 is the last cell of the page, the delete key.
  driver().tap(cell(*e, 20));
  driver().tap(e->sendButton().get());
  ASSERT_EQ(names(), (std::vector<std::string>{"JQIMEmotionClickEvent", "JQIMEmotionDeleteEvent", "JQIMEmotionSendEvent"}));
  // The event carries both forms of the emoji: the picture's file name as value and the bracketed
  // text as key.
  EXPECT_EQ(chat->events[0].second.ifDictionary()->get("value").stringValue(), "1.gif");
  EXPECT_EQ(chat->events[0].second.ifDictionary()->get("key").stringValue(), "[微笑]");
  EXPECT_EQ(chat->events[1].second.ifDictionary()->get("key").stringValue(), "delete");
  EXPECT_TRUE(chat->events[2].second.isNull());
}

// The plain TEST below has no fixture to take the cell helper from. A null result means that no
// subview carries the tag, which is how the gap is recognised.
ui::View* JQIMPanelsTest_cell(JQIMToolBarBottomBaseView& p, int64_t i) {
  for (const auto& v : p.scrollView()->subviews())
    if (v->tag() == i) return v.get();
  return nullptr;
}

TEST(JQIMEmotionPanel, AMissingPictureLeavesAGapThatRaisesNothing) {
  jqimsb::Bundle bundle{jqimsb::Assets{}};
  // The second entry names gone.gif, which is not among the files copied below, so its cell cannot
  // be drawn.
  ASSERT_TRUE(jqimsb::writePlist(bundle.assets() / "JQIMToolBar.plist",
                                 "{'emotion':{'keys':['[微笑]','[大笑]','delete'],'values':['1.gif','gone.gif','"
                                 "im_emotion_delete']}}",
                                 false));
  for (const char* f : {"1.gif", "im_emotion_delete@2x.png"}) bundle.copyShipped(f);
  uitest::Screen screen;
  auto host = std::make_shared<jqimct::EventHost>();
  host->setFrame(cg::Rect(0, 0, 375, 667));
  screen.window->addSubview(host);
  auto e = JQIMToolBarBottomBaseView::create<JQIMEmotionView>(cg::Rect(0, 400, 375, 375 * 3 / 7.0 + 40));
  host->addSubview(e);
  screen.driver.settle();
  EXPECT_NE(JQIMPanelsTest_cell(*e, 0), nullptr);
  // The entry after the gap keeps tag 2: a missing picture must not move later entries up.
  EXPECT_EQ(JQIMPanelsTest_cell(*e, 1), nullptr);
  ASSERT_NE(JQIMPanelsTest_cell(*e, 2), nullptr);
  const double cw = 375 / 7.0;
  // A column is 375 / 7, about 53.6 wide, so this hits x = 80.4 and y = 426.8, the middle of the
  // second cell in the first row, where the missing emoji would be.
  screen.driver.tapAt(cg::Point(cw * 1.5, 400 + cw / 2));
  EXPECT_TRUE(host->events.empty());
  screen.driver.tap(JQIMPanelsTest_cell(*e, 2));
  EXPECT_EQ(host->names(), std::vector<std::string>{"JQIMEmotionDeleteEvent"});
}

TEST(JQIMTextWidgets, PlaceholderOnlyWhileEmptyAndTheUnderline) {
  uitest::Screen screen;
  auto tv = std::make_shared<JQIMTextView>(cg::Rect(10, 100, 300, 80));
  tv->setFont(cg::Font::systemFont(16));
  tv->setPlaceHolder("请输入申请理由");
  // Red stands out from the rest of the text view, so the placeholder can be found by counting
  // pixels.
  tv->setPlaceHolderColor(cg::Color(0.9, 0.1, 0.1, 1));
  screen.window->addSubview(tv);
  auto field = JQIMTextField::create(cg::Rect(10, 220, 300, 40));
  EXPECT_FALSE(field->showUnderline());
  EXPECT_EQ(field->maxLimitLength(), 100);
  field->setText("kvxdemo");
  field->setShowUnderline(true);
  field->setUnderlineColor(cg::Color(0.1, 0.3, 0.9, 1));
  screen.window->addSubview(field);
  screen.driver.settle();
  jqimsb::writePng(screen.driver, "JQIMTextWidgets");
  // Counts red pixels in the text view's frame, x from 10 to 309 and y from 100 to 179. Rendering
  // at scale 1 makes pixels and points the same, so the frame's numbers serve as loop limits.
  auto redRows = [&] {
    auto bmp = screen.driver.renderScreen(1);
    int n = 0;
    for (int y = 100; y < 180; ++y)
      for (int x = 10; x < 310; ++x) {
        auto p = bmp->pixelAt(x, y);
        // The placeholder's red is about 230 with green and blue near 26. A white background also
        // has high red, so the limits on green and blue are what rule it out.
        n += p.r > 180 && p.g < 100 && p.b < 100;
      }
    return n;
  };
  // The limit is low on purpose of tolerance: the exact number depends on how the font draws the
  // glyphs.
  EXPECT_GT(redRows(), 20);
  // The placeholder goes as soon as there is text, and comes back once it is emptied.
  screen.driver.type(tv.get(), "你好");
  screen.driver.settle();
  EXPECT_EQ(redRows(), 0);
  // Two characters were typed, so it takes two deletions to empty the view.
  tv->deleteBackward();
  tv->deleteBackward();
  screen.driver.settle();
  EXPECT_GT(redRows(), 20);
  // The underline: the field's last pixel row in its colour.
  const double scale = ui::Screen::mainScreen().scale();
  auto bmp = screen.driver.renderScreen(scale);
  // The field runs from y = 220 to 260, so at scale 2 its last pixel row is 260 * 2 - 1 = 519.
  auto p = bmp->pixelAt(static_cast<int>(150 * scale), static_cast<int>(260 * scale) - 1);
  EXPECT_TRUE(p.b > 180 && p.r < 80) << int(p.r) << "," << int(p.g) << "," << int(p.b);
  // Two points above the bottom edge the colour must be gone, which shows a thin line and not a
  // filled field.
  auto above = bmp->pixelAt(static_cast<int>(150 * scale), static_cast<int>(258 * scale));
  EXPECT_FALSE(above.b > 180 && above.r < 80);
  // The return key ends editing.
  screen.driver.tap(field.get());
  // Confirms that the field was being edited, since otherwise the check after the return key would
  // prove nothing.
  EXPECT_TRUE(field->isFirstResponder());
  field->pressReturn();
  EXPECT_FALSE(field->isFirstResponder());
}

}  // namespace
