// The row models and the three settings cells: the layout of every item type, reuse, the
// web picture's placeholder, the actions, and a picture of the rows to $KVX_PNG_DIR.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "JQIMFounctionCell.h"
#include "JQIMMoreInformationCell.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "JQIMSettingItem.h"
#include "graphics/Text.h"
#include "kvx_test_queues.h"
#include "net/HttpClient.h"
#include "net/TestServers.h"

namespace {

// The usual cell size of these tests. The expected frames are written as fractions of it, in the
// same way as the layout rules, so a failure points to the rule that moved.
constexpr double kSrW = 320, kSrH = 44;

// Measures with the label's own text and font, so expected widths follow the fonts at hand instead
// of fixed numbers.
double srTextWidth(const ui::Label& l) { return cg::sizeWithFont(l.text(), l.font()).width; }

// A cell of 320 × 44 showing the item, laid out.
std::shared_ptr<JQIMFounctionCell> srCell(const JQIMSettingItem::Ptr& item, double width = kSrW,
                                          bool arrow = false) {
  // The order matters: size and arrow are set before the item, and the layout runs last, because
  // the frames depend on all three. With an arrow the right margin is 32 instead of 10. The
  // explicit layout lets a test read frames without a window or a run loop.
  auto cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Default, "set");
  cell->setFrame(cg::Rect(0, 0, width, kSrH));
  if (arrow) cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
  cell->setItem(item);
  cell->layoutIfNeeded();
  return cell;
}

// Which parts show: t title, s subtitle, m main picture, p sub picture, b button, w switch.
std::string srShown(const JQIMFounctionCell& c) {
  // The letters are added in a fixed order, so a whole state compares as one string, such as "tp"
  // for a title and a sub picture. Only the hidden flags are read, and the strip's pictures are
  // not covered.
  std::string out;
  if (!c.titleLabel()->isHidden()) out += "t";
  if (!c.subTitleLabel()->isHidden()) out += "s";
  if (!c.mainImageView()->isHidden()) out += "m";
  if (!c.subImageView()->isHidden()) out += "p";
  if (!c.button()->isHidden()) out += "b";
  if (!c.cSwitch()->isHidden()) out += "w";
  return out;
}

// A picture server whose answer waits until it is let go.
class SrSlowPicture {
 public:
  // The picture is a plain red 4 × 4 square, which a test can tell from the placeholder by one
  // pixel.
  SrSlowPicture()
      : png_(cg::Image::withColor(cg::Color(1, 0, 0), {4, 4})->pngData()), server_([this](int fd) { serve(fd); }) {}
  // Lets waiting requests go, since serve() would otherwise loop for good when a test ends early
  // on a failed assertion.
  ~SrSlowPicture() { release(); }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server_.port()) + path; }
  // One way only: nothing sets the flag back, so requests that come after it are answered at once.
  void release() { released_ = true; }
  // Every request that reached it has had its answer (sent, or tried to a client gone).
  bool answeredAll() const { return asked_.load() == answered_.load(); }

 private:
  // Reads the request head byte by byte up to the blank line, or until the connection ends, then
  // polls every 5 ms for the release. It has to run apart from the test's thread, which is the one
  // that calls release().
  void serve(int fd) {
    // Counted before any waiting, so a request that is held back already makes asked_ and
    // answered_ differ.
    ++asked_;
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head += c;
    while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The head and the picture go out as one string. Content-Length gives the picture's byte
    // count, so the client can tell where the body ends.
    net::testing::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  std::to_string(png_.size()) + "\r\nConnection: close\r\n\r\n" +
                                  std::string(png_.begin(), png_.end()));
    // Raised only after sendAll has returned, so equal counts mean that no answer is still being
    // written.
    ++answered_;
  }
  std::vector<uint8_t> png_;
  // Atomic, like the counters, because the test's thread and the serving side use them at the same
  // time.
  std::atomic<bool> released_{false};
  std::atomic<int> asked_{0}, answered_{0};
  // Must stay the last member: it is constructed after the state that serve() reads and is
  // destroyed before it.
  net::testing::LoopbackServer server_;
};

}  // namespace

TEST(JQIMSettingItem, ConstructorsStoreTheirArgumentsOnly) {
  using I = JQIMSettingItem;
  // One row for each factory call, with the value expected in each field. Fields a factory has no
  // argument for must come out empty, which catches an argument stored in the wrong place.
  struct Case {
    const char* name;
    I::Ptr item;
    int64_t type;
    const char *subTitle, *imageName, *subImageURL, *cssClass;
    // True when the variant holds something other than std::monostate. The strip and the address
    // rows expect false, because their pictures live in other fields.
    bool hasSubImage;
  };
  const Case cases[] = {
      {"title", I::initWithTitle("t"), 0, "", "", "", "", false},
      {"type", I::initWithTitle("t", 6), 6, "", "", "", "", false},
      {"subtitle", I::initWithTitle("t", std::string("s")), 0, "s", "", "", "", false},
      {"subtitle type", I::initWithTitle("t", "s", 3), 3, "s", "", "", "", false},
      {"image name", I::initWithTitle_imageName("t", "im_icon_room"), 0, "", "im_icon_room", "", "", false},
      {"sub picture", I::initWithTitle_subImage("t", std::string("p")), 0, "", "", "", "", true},
      {"sub picture type", I::initWithTitle_subImage("t", std::string("p"), 4), 4, "", "", "", "", true},
      {"strip", I::initWithTitle_subImages("t", {"a", "b"}), 2, "", "", "", "", false},
      {"four", I::initWithTitle("t", "s", "i", std::string("p")), 0, "s", "i", "", "", true},
      {"designated", I::initWithTitle("t", "s", "i", std::string("p"), 1), 1, "s", "i", "", "", true},
      {"address", I::initWithTitle_subImageURL("t", "s", "i", "http://h/p.png", 4), 4, "s", "i", "http://h/p.png", "",
       false},
      {"style class", I::initWithTitle_cssClass("t", ".IMIconRoom"), 0, "", "", "", ".IMIconRoom", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.item->title(), "t");
    EXPECT_EQ(c.item->type(), c.type);
    EXPECT_EQ(c.item->subTitle(), c.subTitle);
    EXPECT_EQ(c.item->imageName(), c.imageName);
    EXPECT_EQ(c.item->subImageURL(), c.subImageURL);
    EXPECT_EQ(c.item->cssClass(), c.cssClass);
    EXPECT_EQ(!std::holds_alternative<std::monostate>(c.item->subImage()), c.hasSubImage);
  }
  // The strip's names have no column in the table, so they are checked here on their own.
  EXPECT_EQ(I::initWithTitle_subImages("t", {"a", "b"})->subImages(), (std::vector<std::string>{"a", "b"}));
}

TEST(JQIMSettingGroup, RowsInOrderUpToTheFirstMissingOne) {
  auto a = JQIMSettingItem::initWithTitle("a"), b = JQIMSettingItem::initWithTitle("b");
  // The null in third place ends the list, so the valid "c" after it must not appear.
  auto g = JQIMSettingGroup::initWithHeaderTitle("head", std::nullopt, {a, b, nullptr, JQIMSettingItem::initWithTitle("c")});
  EXPECT_EQ(g->headerTitle(), std::optional<std::string>("head"));
  EXPECT_FALSE(g->footerTitle());
  EXPECT_EQ(g->itemsCount(), 2);
  EXPECT_EQ(g->itemAtIndex(0), a);
  EXPECT_EQ(g->itemAtIndex(1), b);
  // Null because index 2 lies past the two stored rows, not because a null row was kept.
  EXPECT_EQ(g->itemAtIndex(2), nullptr);
  EXPECT_EQ(g->itemAtIndex(-1), nullptr);
  // The count follows the rows.
  g->items().push_back(JQIMSettingItem::initWithTitle("d"));
  // Read after a row was pushed straight into items(); a count kept from building the group would
  // still say 2.
  EXPECT_EQ(g->itemsCount(), 3);
  EXPECT_EQ(JQIMSettingGroup::initWithHeaderTitle(std::nullopt, std::nullopt, {})->itemsCount(), 0);
}

TEST(JQIMFounctionCell, EachTypeLaidOutByItsRule) {
  jqimsb::Bundle bundle;
  using I = JQIMSettingItem;
  // The shared measures for a 320 × 44 cell: left margin m = 16, right margin R = 10 without an
  // arrow, and for the main picture top = 9.68 - 0.5 = 9.18 and side = 24.64.
  const double m = 0.05 * kSrW, R = 10, top = 0.22 * kSrH - 0.5, side = 0.56 * kSrH;

  {  // Type 0: picture at the left, subtitle left of the far-right picture.
    SCOPED_TRACE("type 0");
    auto c = srCell(I::initWithTitle("清空会话", "副标题", "im_icon_contact", std::string("im_icon_room")));
    EXPECT_EQ(srShown(*c), "tsmp");
    EXPECT_TRUE(c->mainImageView()->image());
    EXPECT_TRUE(c->subImageView()->image());
    EXPECT_TRUE(jqimsb::rectNear(c->mainImageView()->frame(), cg::Rect(m, top, side, side)));
    // The title starts one margin after the picture: 16 + 24.64 + 16 = 56.64.
    EXPECT_TRUE(jqimsb::rectNear(c->titleLabel()->frame(), cg::Rect(2 * m + side, top, srTextWidth(*c->titleLabel()), side)));
    const double s = 0.74 * kSrH;
    // The side is 0.74 × 44 = 32.56, so the left edge is 320 - 10 - 32.56 = 277.44.
    EXPECT_TRUE(jqimsb::rectNear(c->subImageView()->frame(), cg::Rect(kSrW - R - s, 0.13 * kSrH, s, s)));
    const double w = srTextWidth(*c->subTitleLabel());
    // The subtitle is placed from the right: it ends 0.2 m = 3.2 before the picture, at x =
    // 274.24, and its own text width gives the start.
    EXPECT_TRUE(jqimsb::rectNear(c->subTitleLabel()->frame(), cg::Rect(kSrW - R - s - 0.2 * m - w, 0, w, kSrH)));
    EXPECT_EQ(c->titleLabel()->textAlignment(), cg::TextAlignment::Left);
    EXPECT_FALSE(c->subImageView()->clipsToBounds());
    EXPECT_EQ(c->backgroundColor(), std::optional<cg::Color>(cg::Color::white()));
    EXPECT_EQ(c->leftFreeSpace(), static_cast<float>(m));
  }
  {  // Type 0 with a disclosure arrow and no picture: R is 32; the title is cut at 45 %.
    SCOPED_TRACE("type 0, arrow");
    // Sixty wide letters need far more than the 0.45 × 320 = 144 points allowed, so the cap
    // decides the title's width and not the text.
    auto c = srCell(I::initWithTitle(std::string(60, 'W'), "值"), kSrW, true);
    EXPECT_EQ(srShown(*c), "ts");
    EXPECT_DOUBLE_EQ(c->titleLabel()->frame().minX(), m);
    EXPECT_DOUBLE_EQ(c->titleLabel()->frame().width(), 0.45 * kSrW);
    // With the arrow the right margin grows to 32, so the subtitle ends at 288.
    EXPECT_DOUBLE_EQ(c->subTitleLabel()->frame().maxX(), kSrW - 32);
  }
  {  // Type 1: a small picture left of the subtitle, or at the edge without one.
    SCOPED_TRACE("type 1");
    auto c = srCell(I::initWithTitle("标题", "副标题", "", std::string("im_icon_room"), 1));
    const double w = srTextWidth(*c->subTitleLabel()), s = 0.4 * kSrH;
    EXPECT_TRUE(jqimsb::rectNear(c->subTitleLabel()->frame(), cg::Rect(kSrW - R - w, 0, w, kSrH)));
    // The side is 0.4 × 44 = 17.6, and a gap of 0.1 m = 1.6 parts the picture from the subtitle.
    EXPECT_TRUE(jqimsb::rectNear(c->subImageView()->frame(), cg::Rect(kSrW - R - w - 0.1 * m - s, 0.3 * kSrH, s, s)));
    // The empty subtitle is hidden and takes its gap with it, so the picture moves to 320 - 10 -
    // 17.6 = 292.4.
    auto bare = srCell(I::initWithTitle("标题", "", "", std::string("im_icon_room"), 1));
    EXPECT_EQ(srShown(*bare), "tp");
    EXPECT_TRUE(jqimsb::rectNear(bare->subImageView()->frame(), cg::Rect(kSrW - R - s, 0.3 * kSrH, s, s)));
  }
  {  // Type 2 with a subtitle: title up to 70, subtitle at the next free x.
    SCOPED_TRACE("type 2, subtitle");
    auto c = srCell(I::initWithTitle("一个很长很长很长的标题", "说明", 2));
    EXPECT_DOUBLE_EQ(c->titleLabel()->frame().width(), 70);
    // The start is 16 + 70 + 11.2 = 97.2. The width is the fixed 45 % of the row, 144, and not the
    // text's own width.
    EXPECT_TRUE(jqimsb::rectNear(c->subTitleLabel()->frame(), cg::Rect(m + 70 + 0.7 * m, 0, 0.45 * kSrW, kSrH)));
  }
  {  // Type 3: the button across the row; clear, no highlight, no lines.
    SCOPED_TRACE("type 3");
    auto c = srCell(I::initWithTitle("退出登录[alice]", JQIMSettingItemTypeButton));
    // The title label counts as shown beside the button, although the caption the user presses is
    // the button's own.
    EXPECT_EQ(srShown(*c), "tb");
    // For this cell the button covers x from 12.8 to 307.2 and the top 36.08 of the 44 points.
    EXPECT_TRUE(jqimsb::rectNear(c->button()->frame(), cg::Rect(0.04 * kSrW, 0, 0.92 * kSrW, 0.82 * kSrH)));
    EXPECT_EQ(c->button()->titleForState(ui::ControlStateNormal), std::optional<std::string>("退出登录[alice]"));
    EXPECT_EQ(c->backgroundColor(), std::optional<cg::Color>(cg::Color::clear()));
    EXPECT_EQ(c->selectionStyle, ui::TableViewCellSelectionStyle::None);
    EXPECT_TRUE(c->topLine()->isHidden());
    EXPECT_TRUE(c->bottomLine()->isHidden());
    // An empty title keeps the caption and the white background.
    c->setItem(I::initWithTitle("", JQIMSettingItemTypeButton));
    c->layoutIfNeeded();
    EXPECT_EQ(srShown(*c), "b");
    EXPECT_EQ(c->button()->titleForState(ui::ControlStateNormal), std::optional<std::string>("退出登录[alice]"));
    EXPECT_EQ(c->backgroundColor(), std::optional<cg::Color>(cg::Color::white()));
  }
  {  // Type 4: a rounded picture, 1.1 R from the edge.
    SCOPED_TRACE("type 4");
    auto c = srCell(I::initWithTitle_subImage("头像", std::string("im_icon_userDefault"), JQIMSettingItemTypeRounded));
    const double s = 0.76 * kSrH;
    // The side is 0.76 × 44 = 33.44 and the left edge 320 - 11 - 33.44 = 275.56. The corner radius
    // below needs the clipping to cut the picture.
    EXPECT_TRUE(jqimsb::rectNear(c->subImageView()->frame(), cg::Rect(kSrW - 1.1 * R - s, 0.12 * kSrH, s, s)));
    EXPECT_TRUE(c->subImageView()->clipsToBounds());
    EXPECT_DOUBLE_EQ(c->subImageView()->layer()->cornerRadius(), 5);
  }
  {  // Type 5: the title across the whole row, centred.
    SCOPED_TRACE("type 5");
    auto c = srCell(I::initWithTitle("居中", JQIMSettingItemTypeCentred));
    EXPECT_TRUE(jqimsb::rectNear(c->titleLabel()->frame(), cg::Rect(0, 0, kSrW, kSrH)));
    EXPECT_EQ(c->titleLabel()->textAlignment(), cg::TextAlignment::Center);
  }
  {  // Type 6: the switch's centre at the edge less R less its width / 1.7, no highlight.
    SCOPED_TRACE("type 6");
    for (bool arrow : {false, true}) {
      auto c = srCell(I::initWithTitle("自动登录", JQIMSettingItemTypeSwitch), kSrW, arrow);
      EXPECT_EQ(srShown(*c), "tw");
      const double r = arrow ? 32 : 10;
      // 51 / 1.7 is 30, so the centre lies at x = 280, or at 258 with the arrow.
      EXPECT_NEAR(c->cSwitch()->center().x, kSrW - r - 51 / 1.7, 1e-6);
      EXPECT_NEAR(c->cSwitch()->center().y, kSrH / 2, 1e-6);
      EXPECT_EQ(c->selectionStyle, ui::TableViewCellSelectionStyle::None);
    }
  }
}

// The number of pictures shown follows from the row's width alone, so the same ten names are laid
// out at four widths.
TEST(JQIMFounctionCell, AStripShowsOnlyThePicturesThatFit) {
  jqimsb::Bundle bundle;
  std::vector<std::string> ten(10, "im_icon_room");
  struct Case {
    double width;
    size_t shown;
  };
  // next free x = 1.7 m + 70; side 28.6; shown = floor(1.1 (0.89 W − x) / side).
  const Case cases[] = {{200, 3}, {320, 7}, {700, 10}, {60, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    auto cell = srCell(JQIMSettingItem::initWithTitle_subImages("相册", ten), c.width);
    // A view exists for each name, including those that don't fit. The assertion stops the test
    // here because the loop indexes ten entries.
    ASSERT_EQ(cell->subImageViews().size(), 10u);
    const double x = 1.7 * 0.05 * c.width + 70, s = 0.65 * kSrH;
    size_t shown = 0;
    for (size_t i = 0; i < 10; ++i) {
      const auto& v = cell->subImageViews()[i];
      EXPECT_EQ(v->superview().get(), cell->contentView());
      EXPECT_TRUE(v->image());
      // Hidden pictures are checked too: they keep their place in the row, each 1.1 sides after
      // the one before.
      EXPECT_TRUE(jqimsb::rectNear(v->frame(), cg::Rect(x + 1.1 * s * static_cast<double>(i), (kSrH - s) / 2, s, s)));
      if (!v->isHidden()) ++shown;
      // The visible pictures must be the first ones without gaps; the count alone would not show
      // that.
      EXPECT_EQ(v->isHidden(), i >= c.shown) << i;
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(JQIMFounctionCell, AReusedCellShowsOnlyItsNewItem) {
  jqimsb::Bundle bundle;
  auto c = srCell(JQIMSettingItem::initWithTitle_subImages("相册", {"im_icon_room", "im_icon_room"}));
  // A copy of the list, which keeps the two strip views alive after the cell drops them, so their
  // superview can still be read.
  auto old = c->subImageViews();
  ASSERT_EQ(old.size(), 2u);
  c->setItem(JQIMSettingItem::initWithTitle("清空会话", "副", "im_icon_contact", std::string("im_icon_room")));
  c->layoutIfNeeded();
  EXPECT_TRUE(c->subImageViews().empty());
  // Emptying the cell's list isn't enough: the old views must also leave the content view, or they
  // would be drawn under the new item.
  for (const auto& v : old) EXPECT_EQ(v->superview(), nullptr);
  // Only a title: every other part is hidden.
  c->setItem(JQIMSettingItem::initWithTitle("意见反馈"));
  c->layoutIfNeeded();
  EXPECT_EQ(srShown(*c), "t");
  EXPECT_EQ(c->titleLabel()->text(), "意见反馈");
  // Nothing at all: every part hidden, no layout of parts.
  c->setItem(nullptr);
  c->layoutIfNeeded();
  EXPECT_EQ(srShown(*c), "");
  // Pictures given as bytes or as a decoded picture.
  auto red = cg::Image::withColor(cg::Color(1, 0, 0), {4, 4});
  auto png = red->pngData();
  c->setItem(JQIMSettingItem::initWithTitle_subImage("字节", ns::Data(png.begin(), png.end())));
  // Checked straight after setItem, with no run loop in between, so bytes must be decoded within
  // the call.
  ASSERT_TRUE(c->subImageView()->image());
  EXPECT_GT(c->subImageView()->image()->pixelAt(0, 0).r, 250);
  c->setItem(JQIMSettingItem::initWithTitle_subImage("图", red));
  // A decoded picture is handed on as it is: the comparison is on the pointer, not on the pixels.
  EXPECT_EQ(c->subImageView()->image(), red);
}

TEST(JQIMFounctionCell, AWebPictureShowsThePlaceholderUntilItArrives) {
  jqimsb::Bundle bundle;
  uitest::Screen s;
  SrSlowPicture server;
  auto placeholder = JQIMSourceHelper::getImage("im_icon_userDefault");
  ASSERT_TRUE(placeholder);
  auto c = srCell(JQIMSettingItem::initWithTitle_subImage("头像", JQIMImageURL{server.url("/head.png")},
                                                          JQIMSettingItemTypeRounded));
  s.window->addSubview(c);
  s.driver.settle();
  // The server holds its answer until release(), so this moment is certain to come before the web
  // picture and not a race.
  ASSERT_TRUE(c->subImageView()->image());
  // Compared by size and one pixel, so the test doesn't rely on the cell holding the very same
  // image object.
  EXPECT_EQ(c->subImageView()->image()->size(), placeholder->size());
  EXPECT_EQ(c->subImageView()->image()->pixelAt(10, 10), placeholder->pixelAt(10, 10));
  server.release();
  // The callback can only run while the main loop turns, hence the wait of at most ten seconds.
  // Green is tested along with red because a white pixel would pass on red alone.
  ASSERT_TRUE(gcd::runMainLoopUntil(
      [&] { return c->subImageView()->image() && c->subImageView()->image()->pixelAt(0, 0).r > 250 &&
                   c->subImageView()->image()->pixelAt(0, 0).g < 5; },
      std::chrono::seconds(10)));
  // A picture that arrives after the cell moved on is not shown.
  SrSlowPicture late;
  c->setItem(JQIMSettingItem::initWithTitle_subImage("头像", JQIMImageURL{late.url("/late.png")}, 4));
  // Replaces the item while the first fetch is still held back, so an answer to it can only come
  // when the cell already shows another picture.
  c->setItem(JQIMSettingItem::initWithTitle_subImage("本地", std::string("im_icon_room"), 4));
  auto local = c->subImageView()->image();
  late.release();
  // Once the answer went out, the transfer ended and what it put on the main queue ran.
  ASSERT_TRUE(gcd::runMainLoopUntil(
      [&] { return late.answeredAll() && net::HttpClient::shared().runningCount() == 0; }, std::chrono::seconds(10)));
  // The transfer may have queued its last work on the main queue just before it ended. Without
  // this step the check below could pass merely because that work had not run yet.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  // Same pointer as before the release, so the late picture neither replaced the local one nor
  // caused it to be loaded again.
  EXPECT_EQ(c->subImageView()->image(), local);
}

TEST(JQIMFounctionCell, ButtonOnTouchDownSwitchOnChange) {
  jqimsb::Bundle bundle;
  uitest::Screen s;
  auto button = srCell(JQIMSettingItem::initWithTitle("退出登录", JQIMSettingItemTypeButton));
  auto toggle = srCell(JQIMSettingItem::initWithTitle("自动登录", JQIMSettingItemTypeSwitch));
  // srCell places both cells at the origin; they are moved apart so that each touch lands on one
  // cell only.
  button->setFrame(cg::Rect(0, 100, kSrW, kSrH));
  toggle->setFrame(cg::Rect(0, 200, kSrW, kSrH));
  s.window->addSubview(button);
  s.window->addSubview(toggle);
  int pressed = 0, switched = 0;
  button->addTarget(&pressed, [&](ui::Control&, const ui::Event*) { ++pressed; });
  toggle->addTarget(&switched, [&](ui::Control&, const ui::Event*) { ++switched; });
  s.driver.settle();
  // Pressing and lifting are sent separately, because a plain tap could not show at which of the
  // two the action fires.
  auto t = s.driver.touchDown(ui::TestDriver::screenCenter(button->button().get()));
  EXPECT_EQ(pressed, 1);  // before the finger lifts
  s.driver.touchUp(t);
  // Lifting the finger must not fire the action a second time.
  EXPECT_EQ(pressed, 1);
  s.driver.tap(toggle->cSwitch().get());
  EXPECT_EQ(switched, 1);
  EXPECT_TRUE(toggle->cSwitch()->isOn());
  // The screen sets the state; that is no change of the user's.
  toggle->cSwitch()->setOn(false);
  // Still 1 after setOn, so a screen can load a stored setting into the switch without its own
  // handler running.
  EXPECT_EQ(switched, 1);
}

TEST(JQIMFounctionCell, StylingSetters) {
  auto c = srCell(JQIMSettingItem::initWithTitle("t", "s"));
  c->setTitleFontSize(20);
  c->setSubTitleFontSize(11);
  c->setTitleFontColor(cg::Color::red());
  c->setSubTitleFontColor(cg::Color::blue());
  c->setButtonTitleColor(cg::Color::green());
  c->setButtonBackgroundGColor(cg::Color::black());
  EXPECT_DOUBLE_EQ(c->titleLabel()->font().pointSize(), 20);
  EXPECT_DOUBLE_EQ(c->subTitleLabel()->font().pointSize(), 11);
  EXPECT_EQ(c->titleLabel()->textColor(), cg::Color::red());
  EXPECT_EQ(c->subTitleLabel()->textColor(), cg::Color::blue());
  EXPECT_EQ(c->button()->titleColorForState(ui::ControlStateNormal), std::optional<cg::Color>(cg::Color::green()));
  // The pressed colour is separate: setting the title colour to green leaves it light grey.
  EXPECT_EQ(c->button()->titleColorForState(ui::ControlStateHighlighted),
            std::optional<cg::Color>(cg::Color::lightGray()));
  EXPECT_EQ(c->button()->backgroundColor(), std::optional<cg::Color>(cg::Color::black()));
}

// One cell is reused for all cases, so going from type 3 to type 6 also proves that the arrow is
// taken away again.
TEST(JQIMMoreInformationCell, ArrowOnlyForTypeThreeAndABareTitleKeepsTheRest) {
  auto c = std::make_shared<JQIMMoreInformationCell>();
  c->setFrame(cg::Rect(0, 0, kSrW, kSrH));
  struct Case {
    int64_t type;
    bool arrow;
    double descriptionWidth;
  };
  // The last case repeats type 3 by its name and must stay last, because the bare title check
  // after the loop needs a cell that has just shown that type. The description ends 15 before the
  // right edge, or 30 with the arrow: 305 and 290 wide.
  for (const auto& k : {Case{0, false, kSrW - 15}, Case{3, true, kSrW - 30}, Case{6, false, kSrW - 15},
                        Case{JQIMSettingItemTypeButton, true, kSrW - 30}}) {
    SCOPED_TRACE(k.type);
    c->setItem(JQIMSettingItem::initWithTitle("地区", "上海", k.type));
    EXPECT_EQ(c->accessoryType == ui::TableViewCellAccessoryType::DisclosureIndicator, k.arrow);
    // No layout pass is asked for here, so the frames must be right as soon as setItem has
    // returned.
    EXPECT_TRUE(jqimsb::rectNear(c->nameLabel()->frame(), cg::Rect(20, 0, kSrW - 20, kSrH)));
    EXPECT_TRUE(jqimsb::rectNear(c->descriptionLabel()->frame(), cg::Rect(0, 0, k.descriptionWidth, kSrH)));
    EXPECT_EQ(c->descriptionLabel()->text(), "上海");
    EXPECT_EQ(c->descriptionLabel()->textAlignment(), cg::TextAlignment::Right);
    EXPECT_TRUE(jqimsb::rectNear(c->bottomLine()->frame(), cg::Rect(0, kSrH - 0.5, kSrW, 0.5)));
  }
  // After a type-3 item, a bare title: no item, no description; frame and arrow stay.
  c->setTitle("备注");
  c->layoutIfNeeded();
  EXPECT_FALSE(c->item());
  EXPECT_EQ(c->nameLabel()->text(), "备注");
  EXPECT_EQ(c->descriptionLabel()->text(), "");
  // Still 290 wide from the type 3 item: setTitle clears the texts and the item but leaves the
  // geometry alone.
  EXPECT_TRUE(jqimsb::rectNear(c->descriptionLabel()->frame(), cg::Rect(0, 0, kSrW - 30, kSrH)));
  EXPECT_EQ(c->accessoryType, ui::TableViewCellAccessoryType::DisclosureIndicator);
}

TEST(JQIMPersonalInformationCell, NameAndAManyLineDescription) {
  auto c = std::make_shared<JQIMPersonalInformationCell>();
  c->setFrame(cg::Rect(0, 0, kSrW, 60));
  c->setItem(JQIMSettingItem::initWithTitle("签名", "第一行\n第二行"));
  c->layoutIfNeeded();
  EXPECT_TRUE(jqimsb::rectNear(c->nameLabel()->frame(), cg::Rect(15, 0, kSrW, 60)));
  // The description starts at two fifths of the row, x = 128, and is 192 - 10 = 182 wide, so it
  // ends 10 before the edge.
  EXPECT_TRUE(jqimsb::rectNear(c->descriptionLabel()->frame(), cg::Rect(kSrW * 2 / 5, 0, kSrW * 3 / 5 - 10, 60)));
  // Zero lines means no limit, which lets the text with the line break show in full.
  EXPECT_EQ(c->descriptionLabel()->numberOfLines(), 0);
  EXPECT_EQ(c->descriptionLabel()->text(), "第一行\n第二行");
  EXPECT_TRUE(jqimsb::rectNear(c->bottomLine()->frame(), cg::Rect(0, 59.5, kSrW, 0.5)));
  EXPECT_DOUBLE_EQ(c->bottomLine()->alpha(), 0.4);
}

// Every row type on the grouped grey of a settings screen, to $KVX_PNG_DIR.
TEST(JQIMFounctionCell, PictureOfEveryRowType) {
  jqimsb::Bundle bundle;
  uitest::Screen s;
  s.window->setBackgroundColor(cg::Color::rgb255(239, 239, 244));
  using I = JQIMSettingItem;
  // Each row is an item and whether it has an arrow. The pixel checks below find rows by position:
  // 1 and 4 have arrows, 3 is the button and the last is the switch. Keep those places when adding
  // rows.
  const std::vector<std::pair<I::Ptr, bool>> rows = {
      {I::initWithTitle("清空会话", "副标题", "im_icon_contact", std::string("im_icon_room")), false},
      {I::initWithTitle("消息通知", "已开启", "", std::string("im_icon_room"), 1), true},
      {I::initWithTitle_subImages("相册", std::vector<std::string>(10, "im_icon_group")), false},
      {I::initWithTitle("退出登录[alice]", JQIMSettingItemTypeButton), false},
      {I::initWithTitle_subImage("头像", std::string("im_icon_userDefault"), 4), true},
      {I::initWithTitle("居中的标题", JQIMSettingItemTypeCentred), false},
      {I::initWithTitle("自动登录", JQIMSettingItemTypeSwitch), false},
  };
  std::vector<std::shared_ptr<JQIMFounctionCell>> cells;
  double y = 20;
  for (const auto& [item, arrow] : rows) {
    auto c = srCell(item, 375, arrow);
    // srCell lays the cell out at the origin, so it is moved to its place here; the size stays the
    // same.
    c->setFrame(cg::Rect(0, y, 375, kSrH));
    if (item->type() == JQIMSettingItemTypeSwitch) c->cSwitch()->setOn(true);
    s.window->addSubview(c);
    cells.push_back(c);
    // The 10 points between rows let the grey background show, so a row starts every 54 points.
    y += kSrH + 10;
  }
  s.driver.settle();
  jqimsb::writePng(s.driver, "im-settings-rows");
  // The button row: the grey shows beside the white button (the row itself is clear).
  const double by = 20 + 3 * (kSrH + 10);
  // The button starts at 0.04 × 375 = 15, so x = 5 lies beside it and x = 30, used below, inside
  // it.
  auto grey = jqimsb::pixelAt(s.driver, 5, by + 10);
  EXPECT_EQ(grey.r, 239);
  EXPECT_EQ(grey.b, 244);
  auto button = jqimsb::pixelAt(s.driver, 30, by + 10);
  EXPECT_EQ(button.r, 255);
  EXPECT_EQ(button.b, 255);
  // Below the button (82 % of the row) the grey again.
  EXPECT_EQ(jqimsb::pixelAt(s.driver, 187, by + kSrH - 3).r, 239);
  // Other rows are white at their left edge.
  EXPECT_EQ(jqimsb::pixelAt(s.driver, 5, 20 + 10).r, 255);
  // The rows with an arrow draw it in the last 33 points.
  auto screen = s.driver.renderScreen(1);
  for (int row : {1, 4}) {
    int ink = 0;
    // Row 1 starts at 74 and row 4 at 236.
    const int top = 20 + row * static_cast<int>(kSrH + 10);
    for (int x = 342; x < 375; ++x)
      for (int yy = top; yy < top + static_cast<int>(kSrH); ++yy) ink += screen->pixelAt(x, yy).r < 200 ? 1 : 0;
    // Counts pixels darker than 200 in red. The white row and the grey of 239 both stay above
    // that, so only something drawn there, the arrow, can raise the count.
    EXPECT_GT(ink, 0) << row;
  }
  // The switch is on: its track is not white.
  auto sw = cells.back()->cSwitch();
  // A point 10 in from the switch's left end at half its height, converted to screen coordinates.
  // With the switch on, the knob sits at the other end, so the track's colour is what gets read.
  cg::Point c = sw->convertPointToView(cg::Point{10, sw->bounds().height() / 2}, nullptr);
  auto track = jqimsb::pixelAt(s.driver, c.x, c.y);
  EXPECT_FALSE(track.r == 255 && track.g == 255 && track.b == 255);
}
