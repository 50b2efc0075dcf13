// The account list, its cells and row model, the account details with the photo source sheet
// and the head-image screen: through the ui driver, with alice logged in on the test prosody
// and the head picture going to the HTTP test server's "/HeadFile" and 1003002.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "JQFriendListSetViewController.h"
#include "JQIMAccountDeatilViewController.h"
#include "JQIMAccountModel.h"
#include "JQIMAccountStyle1TableViewCell.h"
#include "JQIMAccountStyle2TableViewCell.h"
#include "JQIMAccountTableViewController.h"
#include "JQIMAccountTestSupport_test.h"
#include "JQIMChangeFaceViewController.h"
#include "JQIMFounctionCell.h"
#include "JQIMModifyNameController.h"
#include "JQIMSourceHelper.h"
#include "kits/AssetsLibrary.h"
#include "kvxSelector.h"

namespace {

using jqimat::AccountScreenTest;
using jqimat::pictureURL;
using jqimat::plainPhoto;
namespace fs = std::filesystem;

// Checks that the choice goes by whether an optional is set, not by whether its text is empty, and
// that the overload for a user record follows the same rule.
TEST(JQIMAccountModel, TheHeadAddressFallsBackOnlyForAnUnsetThumbnail) {
  using O = std::optional<std::string>;
  struct Case {
    O thumb, original;
    const char* url;
  };
  // The third row is the telling one: O("") holds a value, so the result is the empty text
  // although "/h/a.jpg" is there. A choice made on emptiness would return "/h/a.jpg" and fail only
  // in this row.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, ""}, {std::nullopt, O("/h/a.jpg"), "/h/a.jpg"},
      {O(""), O("/h/a.jpg"), ""},       {O("/h/a_t.jpg"), O("/h/a.jpg"), "/h/a_t.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMAccountHeadURL(c.thumb, c.original), c.url) << c.url;
  // The record always holds a thumbnail text: an empty one gives no picture.
  JQIMUser user;
  user.setOriginalPhotoUrl(std::string("/h/a.jpg"));
  EXPECT_EQ(JQIMAccountHeadURL(user), "");
}

// The cells on their own, in a table on a key window.
class JQIMAccountCellTest : public ::testing::Test, public ui::TableViewDataSource {
 protected:
  // The key window and its root view must exist before a cell is shown, because shown() adds the
  // cell to the root view. The table is there to be handed to cellWithTableView.
  void SetUp() override {
    root = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, root);
    table = std::make_shared<ui::TableView>(cg::Rect(0, 0, 375, 400), ui::TableViewStyle::Plain);
    root->view()->addSubview(table);
    screen.driver.settle();
  }
  // The cells under test come from shown(), so the data source methods answer with no rows and no
  // cell.
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 0; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return nullptr; }
  template <class T>
  std::shared_ptr<T> shown(const JQIMAccountModelRef& row) {
    // Works for a cell class with a static cellWithTableView and a setDatamodle. The cell is
    // placed in the root view by hand at 375 x 44, and the frames expected in the tests are worked
    // out from that size.
    auto cell = T::cellWithTableView(*table);
    cell->setFrame(cg::Rect(0, 0, 375, 44));
    cell->setDatamodle(row);
    root->view()->addSubview(cell);
    screen.driver.settle();
    return cell;
  }

  // Members are built in this order and destroyed in reverse, so the bundle is there before the
  // screen and outlives it.
  jqimsb::Bundle bundle;
  uitest::Screen screen;
  ui::ViewControllerPtr root;
  std::shared_ptr<ui::TableView> table;
};

// One cell is filled again and again while the row changes, so each setDatamodle has to undo what
// the step before left: hidden flags, text and picture. A cell that only set what the new row has
// would fail here.
TEST_F(JQIMAccountCellTest, StyleOneShowsTheTextThenThePictureThenTheAddressElseTheEmptyRoundView) {
  auto photo = plainPhoto(cg::Color::blue(), 30, 30);
  auto row = std::make_shared<JQIMAccountModel>();
  row->lefttitle = "头像";
  row->righttitle = "小艾";
  row->imageDta = photo;
  // Text, picture in memory and picture name are all set at once; the text showing alone therefore
  // proves its precedence and not just that the others were absent.
  row->rightimagename = "default_imgbackground";
  auto cell = shown<JQIMAccountStyle1TableViewCell>(row);
  EXPECT_EQ(cell->leftTitle()->text(), "头像");
  EXPECT_FALSE(cell->rightTitle()->isHidden());
  EXPECT_EQ(cell->rightTitle()->text(), "小艾");
  EXPECT_TRUE(cell->rightImage()->isHidden());
  // Without a text the picture in memory wins over the address.
  row->righttitle.clear();
  // The row object was changed in place, so it is set again to make the cell show the new values.
  cell->setDatamodle(row);
  EXPECT_TRUE(cell->rightTitle()->isHidden());
  EXPECT_FALSE(cell->rightImage()->isHidden());
  EXPECT_EQ(cell->rightImage()->image(), photo);
  // A bare picture name: the app picture of that name, as placeholder.
  row->imageDta = nullptr;
  cell->setDatamodle(row);
  ASSERT_TRUE(cell->rightImage()->image());
  EXPECT_EQ(cell->rightImage()->image(), cg::Image::named("default_imgbackground"));
  // Nothing for the right side (a reused cell): the default head, no other row's text.
  row->righttitle = "小艾";
  // Puts a text back on the cell first. Without this step the title would still be hidden from the
  // checks above, and a cell that leaves an old text showing would pass the bare row below.
  cell->setDatamodle(row);
  auto bare = std::make_shared<JQIMAccountModel>();
  bare->lefttitle = "头像";
  cell->setDatamodle(bare);
  EXPECT_EQ(cell->leftTitle()->text(), "头像");
  EXPECT_TRUE(cell->rightTitle()->isHidden());
  EXPECT_FALSE(cell->rightImage()->isHidden());
  EXPECT_EQ(cell->rightImage()->image(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  // Compares pointers: the cell hands back the very row it was given, not an equal copy.
  EXPECT_EQ(cell->datamodle(), bare);
  // Layout: both titles from x 20, 40 narrower; the round view 70 from the right edge.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell->leftTitle()->frame(), cg::Rect(20, 0, 335, 44));
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell->rightTitle()->frame(), cg::Rect(20, 0, 335, 44));
  // The 7 is (44 - 30) / 2, which centres the view in the cell's height, and x is 375 - 70 = 305.
  // The corner radius of 15 is half the side, so the square is drawn as a circle.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell->rightImage()->frame(), cg::Rect(305, 7, 30, 30));
  EXPECT_EQ(cell->rightImage()->layer()->cornerRadius(), 15);
  EXPECT_EQ(cell->selectionStyle, ui::TableViewCellSelectionStyle::None);
  EXPECT_EQ(cell->reuseIdentifier(), "JQIMAccountStyle1TableViewCell");
}

TEST_F(JQIMAccountCellTest, StyleTwoShowsItsIconAndTitleWithTheArrow) {
  auto row = std::make_shared<JQIMAccountModel>();
  row->lefttitle = "消息开关设置";
  row->leftimagename = "default_imgbackground";
  auto cell = shown<JQIMAccountStyle2TableViewCell>(row);
  EXPECT_EQ(cell->name()->text(), "消息开关设置");
  EXPECT_EQ(cell->ico()->image(), cg::Image::named("default_imgbackground"));
  EXPECT_EQ(cell->accessoryType, ui::TableViewCellAccessoryType::DisclosureIndicator);
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell->ico()->frame(), cg::Rect(10, 7, 30, 30));
  // The title starts at 10 + 30 + 10 = 50, past the icon and a gap, and its width of 375 - 50 - 10
  // = 315 leaves 10 free at the right.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell->name()->frame(), cg::Rect(50, 0, 315, 44));
  // The message-switch row's picture is the app's.
  row->leftimagename = "a.png";
  EXPECT_TRUE(shown<JQIMAccountStyle2TableViewCell>(row)->ico()->image());
  // A missing picture leaves the red icon.
  row->leftimagename = "none.png";
  auto other = shown<JQIMAccountStyle2TableViewCell>(row);
  EXPECT_EQ(other->ico()->image(), nullptr);
  // With no image to cover it the icon's own background shows, so the view is still visible in its
  // place.
  EXPECT_EQ(other->ico()->backgroundColor(), cg::Color::red());
}

// ---- the account list ----

class JQIMAccountListTest : public AccountScreenTest {
 protected:
  // The screen is made from its class name, as text, so this also checks that the name leads to
  // this class: an object of another type turns null in the cast.
  std::shared_ptr<JQIMAccountTableViewController> openList() {
    return push(std::dynamic_pointer_cast<JQIMAccountTableViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMAccountTableViewController")));
  }
  // The pointer is borrowed from the table's cell and must not be used after the cell has gone. It
  // is null when row 0 has no cell or a cell of another class.
  static JQIMAccountStyle1TableViewCell* headCell(JQIMAccountTableViewController& list) {
    return dynamic_cast<JQIMAccountStyle1TableViewCell*>(list.tableView()->cellForRowAtIndexPath({0, 0}).get());
  }
};

TEST_F(JQIMAccountListTest, ShowsTheHeadPictureTheShownNameAndTheSwitchEntry) {
  const std::string thumb = pictureURL("blue1");
  // The thumbnail is blue and the full-size picture green, so the colour drawn later tells which
  // address was loaded.
  login("小艾", thumb, pictureURL("green1"));
  auto list = openList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->navigationItem()->title, "设置");
  ASSERT_EQ(list->dataSource().size(), 3u);
  EXPECT_EQ(list->dataSource()[0][0]->lefttitle, "头像");
  EXPECT_EQ(list->dataSource()[0][0]->rightimagename, thumb);
  EXPECT_EQ(list->dataSource()[1][0]->righttitle, "小艾");
  EXPECT_EQ(list->dataSource()[2][0]->leftimagename, "a.png");
  auto* head = headCell(*list);
  ASSERT_TRUE(head);
  // The default head until the picture has come.
  const auto placeholder = JQIMSourceHelper::getImage("im_icon_userDefault");
  // The picture comes from the server some time later and the default head is an image too.
  // Waiting only for a non-null image would end at once on the default head, and the pixel check
  // would read the wrong picture.
  ASSERT_TRUE(waitFor([&] { return head->rightImage()->image() && head->rightImage()->image() != placeholder; }));
  EXPECT_EQ(head->accessoryType, ui::TableViewCellAccessoryType::DisclosureIndicator);
  EXPECT_TRUE(showsText("小艾"));
  EXPECT_TRUE(showsText("消息开关设置"));
  // The thumbnail (blue) is shown, not the full-size picture.
  const cg::Rect r = head->rightImage()->convertRectToView(head->rightImage()->bounds(), nullptr);
  auto p = jqimsb::pixelAt(driver(), r.midX(), r.midY());
  // Strong blue with little green cannot come from the green full-size picture.
  EXPECT_GT(p.b, 150);
  EXPECT_LT(p.g, 100);
  writePng("account-list");

  // "姓名" does nothing; "消息开关设置" pushes the message switches.
  driver().tap(driver().findByText("小艾"));
  driver().advance(1);
  // The time advanced above would let a push finish, so the list still being on top means that the
  // tap started none.
  EXPECT_EQ(nav->topViewController(), list);
  driver().tap(driver().findByText("消息开关设置"));
  driver().advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<JQFriendListSetViewController>(nav->topViewController()));
  EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed);
}

// No thumbnail: the default head (grey), neither the full-size picture nor a bare red disc.
TEST_F(JQIMAccountListTest, AnEmptyThumbnailShowsTheDefaultHeadEvenWithAFullSizeOne) {
  login("小艾", "", pictureURL("green2"));
  auto list = openList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->dataSource()[0][0]->rightimagename, "");
  auto* head = headCell(*list);
  ASSERT_TRUE(head);
  driver().advance(1);
  EXPECT_EQ(head->rightImage()->image(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  EXPECT_FALSE(head->rightImage()->isHidden());
  const cg::Rect r = head->rightImage()->convertRectToView(head->rightImage()->bounds(), nullptr);
  auto p = jqimsb::pixelAt(driver(), r.midX(), r.midY() + 10);
  // Grey has nearly equal channels. Two differences below 30 rule out both the red background,
  // where red is far above green, and the green full-size picture, where green is far above blue.
  EXPECT_LT(std::abs(p.r - p.g), 30) << int(p.r) << "," << int(p.g) << "," << int(p.b);
  EXPECT_LT(std::abs(p.g - p.b), 30) << int(p.r) << "," << int(p.g) << "," << int(p.b);
}

// Follows a new picture the whole way: head row, sheet, album picker, confirm, upload and back.
// The list's row must then hold the address the server gave instead of the "blue3" one it was
// opened with.
TEST_F(JQIMAccountListTest, ANewHeadPictureShowsOnReturn) {
  login("", pictureURL("blue3"));
  auto list = openList();
  ASSERT_TRUE(list);
  // No nickname: the shown name is the user id.
  EXPECT_EQ(list->dataSource()[1][0]->righttitle, "alice");
  driver().tap(driver().findByText("头像"));
  driver().advance(1);
  auto face = std::dynamic_pointer_cast<JQIMChangeFaceViewController>(nav->topViewController());
  ASSERT_TRUE(face);
  EXPECT_TRUE(face->hidesBottomBarWhenPushed);
  // Called directly instead of tapping the row. It brings up the photo source sheet, which the
  // next line presses; the sending itself waits for "确认".
  face->uploadImage();
  // Button 1 is the album and button 0 the camera.
  face->photoSource()->sheet()->pressButtonAtIndex(1);
  driver().advance(1);
  ASSERT_TRUE(face->photoSource()->currentPicker());
  ui::ImagePickerMediaInfo info;
  info.mediaType = ui::kImagePickerMediaTypeImage;
  // Both pictures are the same here, since this test is about the address coming back and not
  // about which of the two is sent.
  info.originalImage = info.editedImage = plainPhoto(cg::Color::green());
  face->photoSource()->currentPicker()->finishPickingForTesting(info);
  driver().advance(1);
  driver().tap(driver().findByText("确认"));
  // The pop must wait for this text: leaving earlier would check the list while the upload is
  // still under way.
  ASSERT_TRUE(waitFor([&] { return showsText("上传成功"); }));
  nav->popViewControllerAnimated(false);
  driver().advance(3);
  EXPECT_EQ(list->dataSource()[0][0]->rightimagename, sim->base() + "/h/head_t.jpg");
}

// ---- the account details ----

class JQIMAccountDetailsTest : public AccountScreenTest {
 protected:
  // The base may skip the test, and a skip leaves only the function it is called in, so
  // IsSkipped() has to be asked before going on. Camera presence and permission are static
  // settings; setting them for each test keeps one test's choice from reaching the next.
  void SetUp() override {
    AccountScreenTest::SetUp();
    if (IsSkipped()) return;
    ui::ImagePickerController::setCameraAvailableForTesting(true);
    kits::CaptureDevice::setAuthorizationForTesting(kits::CameraAuthorization::Authorized);
  }
  std::shared_ptr<JQIMAccountDeatilViewController> openDetails() {
    return push(std::dynamic_pointer_cast<JQIMAccountDeatilViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMAccountDeatilViewController")));
  }
  // Borrowed from the table like the list's head cell, and null when the row's cell is not a
  // JQIMFounctionCell.
  JQIMFounctionCell* cellAt(JQIMAccountDeatilViewController& d, int64_t row) {
    return dynamic_cast<JQIMFounctionCell*>(d.tableView()->cellForRowAtIndexPath({0, row}).get());
  }
  // Taps the head row and chooses the sheet's button.
  void choose(JQIMAccountDeatilViewController& d, int64_t button) {
    driver().tap(driver().findByText("头像"));
    driver().advance(1);
    // A failed ASSERT leaves only this helper, not the test that called it, so tests that go on to
    // use the picker check it themselves where that matters.
    ASSERT_TRUE(d.photoSource()->sheet());
    ASSERT_TRUE(d.photoSource()->sheet()->isVisible());
    d.photoSource()->sheet()->pressButtonAtIndex(button);
    // Gives the sheet time to go and the picker time to come up before the caller looks at either.
    driver().advance(1);
  }
  // The two pictures are passed separately so that a test can give them different colours and tell
  // which one was used.
  static ui::ImagePickerMediaInfo picked(const cg::ImagePtr& original, const cg::ImagePtr& edited) {
    ui::ImagePickerMediaInfo info;
    info.mediaType = ui::kImagePickerMediaTypeImage;
    info.originalImage = original;
    info.editedImage = edited;
    return info;
  }
};

TEST_F(JQIMAccountDetailsTest, ShowsTheThumbnailAndTheNicknameOrTheDefaultsAndTheSheet) {
  login("小艾", pictureURL("blue4"));
  auto d = openDetails();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->navigationItem()->title, "个人信息");
  ASSERT_EQ(d->setGroups().size(), 1u);
  auto head = d->setGroups()[0]->itemAtIndex(0);
  EXPECT_EQ(head->type(), JQIMSettingItemTypeRounded);
  // std::get throws when the item holds the other kind of picture, so this line checks that the
  // row has an address and not the name of an app picture, as well as the address itself.
  EXPECT_EQ(std::get<JQIMImageURL>(head->subImage()).url, pictureURL("blue4"));
  EXPECT_EQ(d->setGroups()[0]->itemAtIndex(1)->subTitle(), "小艾");
  EXPECT_EQ(d->tableView()->rectForRowAtIndexPath({0, 0}).height(), 60);
  EXPECT_EQ(d->tableView()->rectForRowAtIndexPath({0, 1}).height(), 50);
  EXPECT_EQ(d->tableView()->style(), ui::TableViewStyle::Plain);
  ASSERT_TRUE(waitFor([&] { return cellAt(*d, 0)->subImageView()->image() != nullptr; }));
  driver().tap(driver().findByText("头像"));
  driver().advance(1);
  auto sheet = d->photoSource()->sheet();
  ASSERT_TRUE(sheet && sheet->isVisible());
  ASSERT_EQ(sheet->numberOfButtons(), 3);
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "拍照上传");
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "相册上传");
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
  writePng("account-details-sheet");
  // The cancel button is found through the sheet's own index, and pressing it must present no
  // picker.
  sheet->pressButtonAtIndex(sheet->cancelButtonIndex());
  driver().advance(1);
  EXPECT_FALSE(nav->presentedViewController());
}

TEST_F(JQIMAccountDetailsTest, WithoutPictureOrNicknameShowsTheDefaultHeadAndTheId) {
  login("", "");
  auto d = openDetails();
  ASSERT_TRUE(d);
  // Without a picture the item holds a plain string, the name of an app picture, where the test
  // above finds a JQIMImageURL.
  EXPECT_EQ(std::get<std::string>(d->setGroups()[0]->itemAtIndex(0)->subImage()), "im_icon_userDefault");
  EXPECT_EQ(d->setGroups()[0]->itemAtIndex(1)->subTitle(), "alice");
  EXPECT_TRUE(showsText("alice"));
  writePng("account-details");
}

TEST_F(JQIMAccountDetailsTest, AnUnusableCameraGivesTheTipAndNoPicker) {
  login();
  auto d = openDetails();
  ASSERT_TRUE(d);
  struct Case {
    kits::CameraAuthorization status;
    bool camera;
    bool picker;
  };
  using A = kits::CameraAuthorization;
  // A picker needs both a camera and a permission that is not refused. The third row has the
  // permission but no camera and still gives the permission tip; the fourth, with the question not
  // yet answered, is let through to the picker.
  const std::vector<Case> cases = {{A::Denied, true, false},      {A::Restricted, true, false},
                                   {A::Authorized, false, false}, {A::NotDetermined, true, true},
                                   {A::Authorized, true, true}};
  for (size_t i = 0; i < cases.size(); ++i) {
    // Both settings are made before the sheet's button is pressed, and in each round, so no round
    // runs with the values of the one before.
    kits::CaptureDevice::setAuthorizationForTesting(cases[i].status);
    ui::ImagePickerController::setCameraAvailableForTesting(cases[i].camera);
    choose(*d, 0);
    if (!cases[i].picker) {
      // The index in the message names the row of the table that failed.
      EXPECT_TRUE(showsText("没有调用相机的权限，请到设置中打开")) << i;
      EXPECT_FALSE(nav->presentedViewController()) << i;
      // Lets the tip go away; otherwise the next refused round could find this round's text and
      // pass without showing its own.
      driver().advance(3);
      continue;
    }
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(nav->presentedViewController());
    ASSERT_TRUE(picker) << i;
    EXPECT_EQ(picker->sourceType, ui::ImagePickerSourceType::Camera) << i;
    EXPECT_EQ(picker->cameraDevice, ui::ImagePickerCameraDevice::Rear) << i;
    EXPECT_TRUE(picker->allowsEditing) << i;
    // The picker covers the screen, so it has to be gone before the next round taps the head row
    // again.
    picker->cancelForTesting();
    driver().advance(1);
    EXPECT_FALSE(nav->presentedViewController()) << i;
    EXPECT_FALSE(d->photoSource()->currentPicker()) << i;
  }
}

TEST_F(JQIMAccountDetailsTest, APickUploadsTheEditedPhotoAtOnceAndTheRowShowsTheNewAddress) {
  // Covers the whole chain after a pick: overlay, file upload, registration of the addresses, then
  // the row and the login user's record.
  login("小艾", pictureURL("blue5"));
  auto d = openDetails();
  ASSERT_TRUE(d);
  choose(*d, 1);
  auto picker = d->photoSource()->currentPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType, ui::ImagePickerSourceType::PhotoLibrary);
  EXPECT_EQ(nav->presentedViewController(), picker);
  {
    // The upload is kept in flight while the screen is looked at.
    auto held = sim->hold("HeadFile");
    // The untouched picture is red and the edited one green, so the colour found in the request
    // body shows which was sent.
    picker->finishPickingForTesting(picked(plainPhoto(cg::Color::red()), plainPhoto(cg::Color::green())));
    driver().settle();
    // Holding the answer back makes this check certain: with a quick answer the overlay could be
    // gone before it is looked for. The hold ends with the block, and only then can the upload
    // finish.
    EXPECT_TRUE(showsText("正在上传..."));
  }
  ASSERT_TRUE(waitFor([&] { return showsText("上传成功"); }));
  EXPECT_FALSE(showsText("正在上传..."));
  // The row takes the server's thumbnail address, not the picked picture itself.
  EXPECT_EQ(std::get<JQIMImageURL>(d->setGroups()[0]->itemAtIndex(0)->subImage()).url, sim->base() + "/h/head_t.jpg");
  // The picker went and was dropped.
  driver().advance(1);
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_FALSE(d->photoSource()->currentPicker());
  // One JPEG of the edited photo to "/HeadFile", then the addresses to 1003002.
  auto heads = sim->requests("/HeadFile");
  ASSERT_EQ(heads.size(), 1u);
  const std::string& body = heads[0].body;
  // A JPEG starts with the bytes FF D8 FF, which finds the picture behind whatever the request
  // body has in front of it.
  const size_t jpeg = body.find("\xFF\xD8\xFF");
  // Must stop the test here, as npos added to begin() below would point far outside the body.
  ASSERT_NE(jpeg, std::string::npos);
  // Takes everything from the marker to the end of the body; a JPEG carries its own end marker, so
  // bytes behind it are not part of the picture.
  auto uploaded = cg::Image::fromData(std::vector<uint8_t>(body.begin() + static_cast<long>(jpeg), body.end()));
  ASSERT_TRUE(uploaded);
  auto px = uploaded->pixelAt(10, 10);
  // JPEG is lossy, so pure green comes back only roughly as 0, 255, 0. The limits allow for that
  // and still rule out the red picture.
  EXPECT_GT(px.g, 200);
  EXPECT_LT(px.r, 60);
  auto reg = calls("1003002");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].fields()["username"], "alice");
  EXPECT_EQ(reg[0].fields()["thumbpic"], sim->base() + "/h/head_t.jpg");
  // The record in memory must change too, since the account rows read their address from the login
  // user.
  EXPECT_EQ(im->loginUser()->thumbPhotoUrl(), sim->base() + "/h/head_t.jpg");
}

TEST_F(JQIMAccountDetailsTest, AFailedUploadKeepsThePictureAndNoPhotoUploadsNothing) {
  login("小艾", pictureURL("blue6"));
  auto d = openDetails();
  ASSERT_TRUE(d);
  // Only the registration call is scripted to fail, so the error comes after the file step. The
  // screen shows its own "上传失败", and the row must keep the old address although a picture was
  // sent.
  sim->script(R"({"1003002": {"json": {"error_no": "-5", "error_info": "头像保存失败", "results": []}}})");
  choose(*d, 1);
  d->photoSource()->currentPicker()->finishPickingForTesting(picked(plainPhoto(cg::Color::red()), plainPhoto(cg::Color::green())));
  ASSERT_TRUE(waitFor([&] { return showsText("上传失败"); }));
  EXPECT_EQ(std::get<JQIMImageURL>(d->setGroups()[0]->itemAtIndex(0)->subImage()).url, pictureURL("blue6"));
  // Lets the failure text go before the second half looks at the screen.
  driver().advance(3);
  // A picker that returned no photo: no overlay, nothing sent.
  sim->clearLog();
  // The log was emptied just before; the upload from the first half would otherwise still be
  // counted in the check for no requests.
  choose(*d, 1);
  // Both pictures are null: the picker finishes as after a pick, yet there is nothing to send.
  d->photoSource()->currentPicker()->finishPickingForTesting(picked(nullptr, nullptr));
  driver().settle();
  EXPECT_FALSE(showsText("正在上传..."));
  driver().advance(1);
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_TRUE(sim->requests("/HeadFile").empty());
}

// The two sources share one photo source object, so a cancelled album picker must not be handed
// out again when the camera is chosen.
TEST_F(JQIMAccountDetailsTest, AfterACancelTheOtherSourceIsUsed) {
  login();
  auto d = openDetails();
  ASSERT_TRUE(d);
  choose(*d, 1);
  auto album = d->photoSource()->currentPicker();
  ASSERT_TRUE(album);
  EXPECT_EQ(album->sourceType, ui::ImagePickerSourceType::PhotoLibrary);
  album->cancelForTesting();
  driver().advance(1);
  EXPECT_FALSE(d->photoSource()->currentPicker());
  choose(*d, 0);
  auto camera = d->photoSource()->currentPicker();
  ASSERT_TRUE(camera);
  // The test still holds the album picker, so its memory cannot have been given to a new object;
  // different pointers really mean a new picker.
  EXPECT_NE(camera, album);
  EXPECT_EQ(camera->sourceType, ui::ImagePickerSourceType::Camera);
  // The camera's shutter answers with its picture, which is uploaded.
  camera->takePicture();
  ASSERT_TRUE(waitFor([&] { return showsText("上传成功"); }));
}

TEST_F(JQIMAccountDetailsTest, TheNicknameRowOpensTheEditorWhichWritesItsNameBack) {
  login("小艾");
  auto d = openDetails();
  ASSERT_TRUE(d);
  // The name change is answered with error number 0, which lets the editor save and leave.
  sim->script(R"({"1003028": {"json": {"error_no": "0", "error_info": "", "results": []}}})");
  driver().tap(driver().findByText("小艾"));
  driver().advance(1);
  auto editor = std::dynamic_pointer_cast<JQIMModifyNameController>(nav->topViewController());
  ASSERT_TRUE(editor);
  // Pushed screens show a back button without a title.
  ASSERT_TRUE(d->navigationItem()->backBarButtonItem);
  EXPECT_EQ(d->navigationItem()->backBarButtonItem->title, "");
  // The field already holds "小艾", and typing adds to it, which gives the "小艾老师" expected below.
  driver().type(editor->textField().get(), "老师");
  editor->saveItem()->press();
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() == d; }));
  // The item behind the row already has the new name when the editor has gone; the drawn text is
  // checked only after the return has had time to finish.
  EXPECT_EQ(d->setGroups()[0]->itemAtIndex(1)->subTitle(), "小艾老师");
  driver().advance(1);
  EXPECT_TRUE(showsText("小艾老师"));
}

// ---- the head-image screen ----

class JQIMChangeFaceTest : public AccountScreenTest {
 protected:
  std::shared_ptr<JQIMChangeFaceViewController> openFace() {
    return push(std::dynamic_pointer_cast<JQIMChangeFaceViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMChangeFaceViewController")));
  }
  // Stops before "确认", as on this screen a pick is only kept and shown. The untouched picture is
  // red whatever the caller passes, so finding the caller's photo afterwards proves that the
  // edited one is taken.
  void pick(JQIMChangeFaceViewController& f, const cg::ImagePtr& photo) {
    driver().tap(driver().findByText("头像"));
    driver().advance(1);
    f.photoSource()->sheet()->pressButtonAtIndex(1);
    driver().advance(1);
    ASSERT_TRUE(f.photoSource()->currentPicker());
    ui::ImagePickerMediaInfo info;
    info.mediaType = ui::kImagePickerMediaTypeImage;
    info.originalImage = plainPhoto(cg::Color::red());
    info.editedImage = photo;
    f.photoSource()->currentPicker()->finishPickingForTesting(info);
    driver().advance(1);
  }
  static JQIMAccountStyle1TableViewCell* headCell(JQIMChangeFaceViewController& f) {
    return dynamic_cast<JQIMAccountStyle1TableViewCell*>(f.tableView()->cellForRowAtIndexPath({0, 0}).get());
  }
};

// Takes the screen through its states in one run: confirm with nothing picked, pick, a cancelled
// second pick, and two confirms. Each step relies on what the one before left, so their order
// matters.
TEST_F(JQIMChangeFaceTest, KeepsThePickUntilConfirmedAndUploadsOnEveryConfirm) {
  login("小艾", "");
  auto f = openFace();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->navigationItem()->title, "更换头像");
  EXPECT_EQ(f->tableView()->rectForRowAtIndexPath({0, 0}).height(), 45);
  // No head picture and no pick: the default head.
  EXPECT_EQ(headCell(*f)->rightImage()->image(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  // Confirming without a pick.
  driver().tap(driver().findByText("确认"));
  driver().settle();
  EXPECT_TRUE(showsText("上传失败,请选择图片后重试"));
  EXPECT_FALSE(showsText("正在上传..."));
  // Without a pick the confirm must end before the overlay and the request, not merely report a
  // failure afterwards.
  EXPECT_TRUE(sim->requests("/HeadFile").empty());
  driver().advance(3);

  auto green = plainPhoto(cg::Color::green(), 200, 200);
  pick(*f, green);
  // The same image object, not a copy, is kept and is also the one the cell shows.
  EXPECT_EQ(f->seleteimage(), green);
  EXPECT_EQ(headCell(*f)->rightImage()->image(), green);
  EXPECT_FALSE(f->photoSource()->currentPicker());
  EXPECT_TRUE(sim->requests("/HeadFile").empty());
  writePng("change-face-chosen");
  // A second picker cancelled keeps the pick.
  driver().tap(driver().findByText("头像"));
  driver().advance(1);
  f->photoSource()->sheet()->pressButtonAtIndex(1);
  driver().advance(1);
  f->photoSource()->currentPicker()->cancelForTesting();
  driver().advance(1);
  // A cancel drops the picker but must leave the earlier choice alone, or the confirm below would
  // have nothing to send.
  EXPECT_EQ(f->seleteimage(), green);
  EXPECT_EQ(headCell(*f)->rightImage()->image(), green);

  {
    // The upload is kept in flight while the screen is looked at.
    auto held = sim->hold("HeadFile");
    driver().tap(driver().findByText("确认"));
    driver().settle();
    EXPECT_TRUE(showsText("正在上传..."));
  }
  ASSERT_TRUE(waitFor([&] { return showsText("上传成功"); }));
  EXPECT_EQ(nav->topViewController(), f);
  // The first "上传成功" has to be gone before the second confirm. If it were still showing, the wait
  // below would end at once and the counts could be read before the second upload was done.
  driver().advance(3);
  driver().tap(driver().findByText("确认"));
  ASSERT_TRUE(waitFor([&] { return showsText("上传成功"); }));
  // The photo is still kept after a success, so a confirm without a new pick sends the file and
  // registers the addresses again: two of each.
  EXPECT_EQ(sim->requests("/HeadFile").size(), 2u);
  EXPECT_EQ(calls("1003002").size(), 2u);
}

TEST_F(JQIMChangeFaceTest, TheAlbumPickerListsTheLibraryAndItsCropGivesTheSquare) {
  login("小艾", "");
  // The folder library: a wide orange photo in the saved photos, a blue one in an album.
  const fs::path library = kits::AssetsLibrary::libraryFolder();
  // Each folder under the library is an album. The two photos differ in colour, so the one that
  // was tapped can be told from the result.
  for (const auto& [album, colour] : {std::pair{std::string(kits::kSavedPhotosAlbumName), cg::Color(1, 0.55, 0, 1)},
                                      std::pair{std::string("旅行"), cg::Color::blue()}}) {
    fs::create_directories(library / album);
    ASSERT_TRUE(plainPhoto(colour, 400, 200)->writePNG((library / album / "1.png").string()));
  }
  auto f = openFace();
  ASSERT_TRUE(f);
  driver().tap(driver().findByText("头像"));
  driver().advance(1);
  f->photoSource()->sheet()->pressButtonAtIndex(1);
  driver().advance(1);
  auto picker = f->photoSource()->currentPicker();
  ASSERT_TRUE(picker);
  // One photo from each album: the picker lists the whole library, not just the saved photos.
  ASSERT_EQ(picker->photoButtons().size(), 2u);
  writePng("change-face-album");
  driver().tap(picker->photoButtons()[0].get());
  // The tap on a photo does not finish the pick; it leads to the crop step, and only "选取" hands
  // the picture over.
  ASSERT_TRUE(picker->isEditingPhoto());
  writePng("change-face-crop");
  driver().tap(driver().findByText("选取"));
  driver().advance(1);
  ASSERT_TRUE(f->seleteimage());
  // The photo is 400 x 200, so the square crop takes the full short side: 200 x 200, neither
  // squeezed nor enlarged.
  EXPECT_EQ(f->seleteimage()->pixelWidth(), 200);
  EXPECT_EQ(f->seleteimage()->pixelHeight(), 200);
  // Orange has full red and the album's blue has none, so this tells that the first button was the
  // saved photo.
  EXPECT_GT(f->seleteimage()->pixelAt(100, 100).r, 200);
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_EQ(headCell(*f)->rightImage()->image(), f->seleteimage());
}

TEST_F(JQIMChangeFaceTest, AFailedUploadKeepsThePhotoForAnotherTry) {
  login("小艾", pictureURL("blue7"));
  auto f = openFace();
  ASSERT_TRUE(f);
  // The head picture has come (not only the default head it shows meanwhile).
  const auto placeholder = JQIMSourceHelper::getImage("im_icon_userDefault");
  // The cell is asked for again on each try. The wait also makes sure that the old picture has
  // arrived before the pick, so it cannot arrive later and cover the new one.
  ASSERT_TRUE(waitFor([&] {
    auto shown = headCell(*f)->rightImage()->image();
    return shown && shown != placeholder;
  }));
  auto green = plainPhoto(cg::Color::green(), 200, 200);
  pick(*f, green);
  sim->script(R"({"1003002": {"json": {"error_no": "-5", "error_info": "头像保存失败", "results": []}}})");
  driver().tap(driver().findByText("确认"));
  ASSERT_TRUE(waitFor([&] { return showsText("上传失败"); }));
  EXPECT_EQ(f->seleteimage(), green);
  // After a failure the cell must not fall back to the "blue7" picture still on record, because
  // the kept photo is what the next confirm sends.
  EXPECT_EQ(headCell(*f)->rightImage()->image(), green);
  driver().advance(3);
  sim->script("");
  driver().tap(driver().findByText("确认"));
  // No new pick was made in between, so this success is only possible with the photo kept from the
  // failed try.
  ASSERT_TRUE(waitFor([&] { return showsText("上传成功"); }));
}

}  // namespace

namespace {

TEST(JQFriendListSetViewController, APlatformRowBecomesAUserWithItsReminderState) {
  struct Case {
    ns::Dictionary row;
    const char* id;
    const char* name;
    const char* head;
    bool on;
  };
  // Only the text "0" means that reminders are on. The text "1", the number 0 and a missing state
  // all give off, as the last three rows show; names and head addresses that are missing become
  // empty texts.
  const std::vector<Case> cases = {
      {ns::Dictionary{{"subBztype", "adviser01"}, {"cnick_name", "王明"}, {"headImageUrl", "/h/w.jpg"}, {"state", "0"}, {"id", "7"}},
       "adviser01", "王明", "/h/w.jpg", true},
      {ns::Dictionary{{"subBztype", "news"}, {"cnick_name", "资讯"}, {"state", "1"}, {"id", 8}}, "news", "资讯", "", false},
      {ns::Dictionary{{"subBztype", "x"}, {"state", 0}}, "x", "", "", false},
      {ns::Dictionary{{"subBztype", "y"}}, "y", "", "", false},
  };
  for (const auto& c : cases) {
    auto u = JQFriendListSetViewController::userOfRow(c.row);
    EXPECT_EQ(u->userID(), c.id);
    EXPECT_EQ(u->userName(), c.name) << c.id;
    // The one name in the row fills both the user name and the remark.
    EXPECT_EQ(u->remark(), c.name) << c.id;
    EXPECT_EQ(u->thumbPhotoUrl(), c.head) << c.id;
    EXPECT_EQ(u->isAcceptPush(), c.on) << c.id;
    // The row's id is carried along in the extra data, as the text "7" or the number 8 alike; in
    // the rows without one, two missing values are compared.
    EXPECT_EQ(u->userExt().get("msgtypeid"), c.row.get("id")) << c.id;
  }
}

// Runs without the account fixture, so there is no login and no test server to answer the request
// for the rows. The screen must still finish loading with its heading and an empty table.
TEST(JQFriendListSetViewController, AFailedRequestShowsTheHeadingWithoutRows) {
  jqimsb::Bundle bundle;
  uitest::Screen screen;
  auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  ui::setRootViewController(*screen.window, nav);
  // Has to come before the screen is made by name below.
  JQIMRegisterScreens();
  auto set = std::dynamic_pointer_cast<JQFriendListSetViewController>(
      kvxCreateObjectAs<ui::ViewController>("JQFriendListSetViewController"));
  ASSERT_TRUE(set);
  nav->pushViewController(set, false);
  // The end of the request reaches the screen through the main loop, so the loop is really run,
  // for up to five seconds, and the screen is settled on each try before the heading is looked
  // for.
  ASSERT_TRUE(gcd::runMainLoopUntil(
      [&] {
        screen.driver.settle();
        return screen.driver.findByText("消息提醒设置") != nullptr;
      },
      std::chrono::seconds(5)));
  screen.driver.advance(1);
  EXPECT_EQ(set->navigationItem()->title, "消息设置");
  // The heading alone could also stand over old or half-filled rows, so the data and the table's
  // own row count are both checked to be empty.
  EXPECT_TRUE(set->friendlistsetview()->userData().empty());
  EXPECT_EQ(set->friendlistsetview()->tableview()->numberOfRowsInSection(0), 0);
}

}  // namespace
