#include "kvxKeyboardView.h"

#include <gtest/gtest.h>

#include <set>

#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"
#include "kvxSelector.h"
#include "kvxUITextField.h"

namespace {
using kvxtest::readSource;

// The shipped layout and background in the test's bundle.
struct KeyboardBundle : kvxtest::Bundle {
  KeyboardBundle() {
    write("kvx.bundle/plist/kvxStockKeyboardView.plist",
          readSource("resources/kvx.bundle/plist/kvxStockKeyboardView.plist"));
    write("kvx.bundle/image/KVXKeyBoardBg.png", readSource("resources/kvx.bundle/image/KVXKeyBoardBg.png"));
  }
};

// The owner of a field, answering the position keys by name.
class KeyOwner : public ns::Object {
 public:
  std::string className() const override { return "KeyboardTestOwner"; }
  std::vector<int64_t> keys;
};
[[maybe_unused]] const bool kOwnerKeys =
    kvxRegisterSelector("KeyboardTestOwner", "kvxDidKeyboardViewClicked:", [](ns::Object& self, const ns::Array& a) {
      auto key = a.empty() ? nullptr : a[0].objectAs<ui::View>();
      static_cast<KeyOwner&>(self).keys.push_back(key ? key->tag() : -1);
      return ns::Value();
    });

class Page : public ns::Object, public kvxKeyboardPageDelegate {
 public:
  std::vector<std::string> scripts;
  void kvxStringByEvaluatingJavaScriptFromString(const std::string& s) override { scripts.push_back(s); }
};

struct KeyboardScreen : uitest::Screen {
  KeyboardBundle bundle;
  std::shared_ptr<KeyOwner> owner = std::make_shared<KeyOwner>();
  std::shared_ptr<kvxUITextField> field;
  std::shared_ptr<kvxUITextField> focus(const std::string& property) {
    field = kvxUITextField::initWithProperty(property);
    field->setKvxdelegate(owner);
    window->addSubview(field);
    driver.settle();
    driver.tap(field.get());
    driver.settle();
    return field;
  }
  kvxKeyboardView& keyboard() { return *kvxKeyboardView::shareKeyboardView(); }
  // Among the keys only: the keyboard itself carries the default tag 0.
  ui::Button* key(int64_t tag) {
    for (auto& v : keyboard().subviews())
      if (v->tag() == tag) return dynamic_cast<ui::Button*>(v.get());
    return nullptr;
  }
  void press(int64_t tag) {
    ui::Button* k = key(tag);
    ASSERT_NE(k, nullptr) << tag;
    driver.tap(k);
  }
};
}  // namespace

TEST(CustomKeyboard, IsTheInputViewOfANumberField) {
  KeyboardScreen s;
  auto f = s.focus("type=isnumber");
  ASSERT_TRUE(f->usesCustomKeyboard());
  EXPECT_EQ(f->inputView(), kvxKeyboardView::shareKeyboardView());
  EXPECT_EQ(s.keyboard().textView(), f);
  EXPECT_EQ(s.keyboard().keyboardViewType(), kvxKeyboardIsNumber);
  EXPECT_EQ(s.keyboard().superview().get(), ui::Application::shared().keyboardWindow());
  s.press(902);
  EXPECT_FALSE(f->isFirstResponder());
  EXPECT_EQ(s.keyboard().textView(), nullptr);
  EXPECT_EQ(s.keyboard().kvxDelegate(), nullptr);
}

TEST(CustomKeyboard, ABoundFieldAndItsKeyboardAreReleasedWhenTheScreenLetsGo) {
  uitest::Screen s;
  KeyboardBundle bundle;
  std::weak_ptr<ui::View> field, keyboard;
  {
    auto k = kvxKeyboardView::CreateKeyboard();
    ASSERT_TRUE(k);
    auto f = std::make_shared<ui::TextField>(cg::Rect(10, 100, 200, 30));
    f->setInputView(k);
    k->setTextView(f);
    s.window->addSubview(f);
    s.driver.settle();
    s.driver.tap(f.get());
    s.driver.settle();
    ASSERT_TRUE(f->isFirstResponder());
    field = f;
    keyboard = k;
  }
  ASSERT_FALSE(field.expired());  // the screen still shows it
  field.lock()->removeFromSuperview();
  s.driver.settle();
  EXPECT_TRUE(field.expired());
  EXPECT_TRUE(keyboard.expired());
}

TEST(CustomKeyboard, KeysDoNothingOnceTheBoundFieldIsGone) {
  KeyboardScreen s;
  s.focus("type=isnumber");
  auto& k = s.keyboard();
  {
    auto gone = std::make_shared<ui::TextField>(cg::Rect(0, 0, 100, 30));
    gone->setText("12");
    k.setTextView(gone);
    ASSERT_EQ(k.textView(), gone);
  }
  EXPECT_EQ(k.textView(), nullptr);
  for (int64_t tag : {5, 901, 904, 902, 908}) {
    ui::Button* key = s.key(tag);
    ASSERT_NE(key, nullptr) << tag;
    k.onButtonPressed(*key);
    EXPECT_FALSE(k.CanInsert(*key)) << tag;
  }
  k.onClick123();
  EXPECT_EQ(s.field->text(), "");  // the field on screen was unbound, so it gets nothing
}

TEST(CustomKeyboard, WithoutItsLayoutTheFieldKeepsThePlatformKeyboard) {
  uitest::Screen s;
  kvxtest::Bundle empty;
  EXPECT_EQ(kvxKeyboardView::shareKeyboardView(), nullptr);
  EXPECT_EQ(kvxKeyboardView::CreateKeyboard(), nullptr);
  auto f = kvxUITextField::initWithProperty("type=isnumber");
  EXPECT_FALSE(f->usesCustomKeyboard());
  EXPECT_EQ(f->inputView(), nullptr);
}

TEST(CustomKeyboard, DecimalInsertionRules) {
  struct Case {
    const char* before;
    int64_t key;
    const char* after;
  };
  const Case cases[] = {
      {"", 901, "0."},     {"0.", 5, "0.5"},    {"1.2", 505, "1.20"}, {"1.25", 3, "1.25"},
      {"12.", 505, "12.00"}, {"3.5", 901, "3.5"}, {"0", 5, "5"},        {"", 504, "0"},
      {"0", 0, "0"},       {"12", 3, "123"},    {"7", 504, "700"},    {"1.", 504, "1.00"},
  };
  KeyboardScreen s;
  auto f = s.focus("type=isnumber&stocknum|dotvalue=2");
  for (const auto& c : cases) {
    f->setText(c.before);
    s.press(c.key);
    EXPECT_EQ(f->text(), c.after) << "'" << c.before << "' + key " << c.key;
  }
}

TEST(CustomKeyboard, OutsideDecimalModeTitlesGoInUnchanged) {
  KeyboardScreen s;
  auto f = s.focus("type=stocknum");
  for (int64_t k : {0, 0, 504, 505, 901, 901}) s.press(k);
  EXPECT_EQ(f->text(), "0000000..");
  // Without the position keys the placeholder under them types its own title.
  s.keyboard().setKeyboardViewType(0);
  s.press(600);
  EXPECT_EQ(f->text(), "0000000..600");
  s.press(904);
  EXPECT_EQ(f->text(), "0000000..60");
}

TEST(CustomKeyboard, PositionKeysReachTheOwnerByName) {
  KeyboardScreen s;
  auto f = s.focus("type=stocknum");
  for (int64_t k : {500, 501, 502, 503}) s.press(k);
  EXPECT_EQ(s.owner->keys, (std::vector<int64_t>{500, 501, 502, 503}));
  EXPECT_EQ(f->text(), "");
}

TEST(CustomKeyboard, TypeBitsShowAndEnableKeys) {
  KeyboardScreen s;
  s.focus("type=stocknum");
  auto& k = s.keyboard();
  for (auto* b : {k.pBtnAll.get(), k.pBtnTwo.get(), k.pBtnThree.get(), k.pBtnFour.get(), k.pBtn00.get(),
                  k.pBtn000.get()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isHidden());
  }
  // The quarter key covers the switch key, one fifth of the keyboard wide.
  EXPECT_EQ(k.pBtnFour->frame().origin, s.key(908)->frame().origin);
  EXPECT_DOUBLE_EQ(k.pBtnFour->frame().size.width, k.bounds().size.width / 5);
  k.setKeyboardViewType(0);
  EXPECT_TRUE(k.pBtnAll->isHidden());
  EXPECT_TRUE(k.pBtn000->isHidden());
  EXPECT_TRUE(s.key(908)->isEnabled());
  k.setKeyboardViewType(kvxKeyboardNoAbc);
  EXPECT_FALSE(s.key(908)->isEnabled());
  EXPECT_TRUE(s.key(901)->isEnabled());
  k.setKeyboardViewType(kvxKeyboardNoDot);
  EXPECT_TRUE(s.key(908)->isEnabled());
  EXPECT_FALSE(s.key(901)->isEnabled());
}

// A price or a sum of money is typed on digits, the point and the zeros: the code prefix keys
// are gone, and a tap where "600" stood types nothing. The code field keeps them.
TEST(CustomKeyboard, ANumberFieldHasNoCodePrefixKeys) {
  KeyboardScreen s;
  auto price = s.focus("type=noabc&isnumber|dotvalue=2");
  auto& k = s.keyboard();
  for (int64_t t : {600, 601, 603}) EXPECT_TRUE(s.key(t)->isHidden()) << t;
  ASSERT_NE(k.pBtn00, nullptr);
  EXPECT_FALSE(k.pBtn00->isHidden());
  EXPECT_FALSE(k.pBtn000->isHidden());
  EXPECT_TRUE(k.pBtnAll->isHidden());
  s.driver.tapAt(ui::TestDriver::screenCenter(s.key(600)));
  EXPECT_EQ(price->text(), "");
  for (int64_t t : {1, 0, 901, 5}) s.press(t);
  EXPECT_EQ(price->text(), "10.5");
  price->resignFirstResponder();
  auto code = s.focus("type=nodot");
  for (int64_t t : {600, 601, 603}) EXPECT_FALSE(s.key(t)->isHidden()) << t;
  s.press(600);
  EXPECT_EQ(code->text(), "600");
}

TEST(CustomKeyboard, ShuffleMovesTheDigitsAndTheirHomesComeBack) {
  KeyboardScreen s;
  s.focus("type=isnumber");
  auto& k = s.keyboard();
  std::map<int64_t, cg::Rect> home;
  for (int64_t t = 0; t <= 9; ++t) home[t] = s.key(t)->frame();
  ASSERT_EQ(k.dictNumberRect.size(), 10u);
  for (int64_t t = 0; t <= 9; ++t) EXPECT_DOUBLE_EQ(home[t].size.width, k.bounds().size.width / 5);

  bool moved = false;
  std::set<int64_t> seen;
  for (int round = 0; round < 20 && !moved; ++round) {
    k.setKeyboardViewType(kvxKeyboardShuffle);
    s.driver.settle();  // a layout pass under the shuffle keeps the recorded homes
    std::set<std::pair<double, double>> places;
    for (int64_t t = 0; t <= 9; ++t) {
      places.insert({s.key(t)->frame().origin.x, s.key(t)->frame().origin.y});
      if (s.key(t)->frame() != home[t]) moved = true;
    }
    EXPECT_EQ(places.size(), 10u);  // a permutation of the home places
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(k.dictNumberRect.size(), 10u);
  k.setKeyboardViewType(0);
  for (int64_t t = 0; t <= 9; ++t) EXPECT_EQ(s.key(t)->frame(), home[t]) << t;
}

TEST(CustomKeyboard, ShuffleReachesEveryPlaceForEveryDigit) {
  KeyboardScreen s;
  s.focus("type=isnumber");
  auto& k = s.keyboard();
  std::map<int64_t, std::set<std::pair<double, double>>> placesOf;
  for (int round = 0; round < 400; ++round) {
    k.setKeyboardViewType(kvxKeyboardShuffle);
    for (int64_t t = 0; t <= 9; ++t) placesOf[t].insert({s.key(t)->frame().origin.x, s.key(t)->frame().origin.y});
  }
  // The old shuffle never moved the first key of each five; every digit now goes anywhere.
  for (int64_t t = 0; t <= 9; ++t) EXPECT_EQ(placesOf[t].size(), 10u) << t;
}

TEST(CustomKeyboard, PageModeCallsThePageAndClosesOnConfirmOrClose) {
  uitest::Screen s;
  KeyboardBundle bundle;
  for (int64_t closing : {903, 902}) {
    auto page = std::make_shared<Page>();
    auto k = kvxKeyboardView::CreateKeyboard();
    ASSERT_TRUE(k);
    EXPECT_NE(k, kvxKeyboardView::shareKeyboardView());
    k->setTag(kvxPageKeyboardTag);
    k->setKvxDelegate(page);
    k->setKeyboardViewType(0);
    k->setNsInputID("price");
    k->setNsCallBack("onKey");
    cg::Rect screen = ui::Screen::mainScreen().bounds();
    k->setFrame(cg::Rect(0, screen.size.height - 216, screen.size.width, 216));
    s.window->addSubview(k);
    s.driver.settle();
    s.driver.tap(k->viewWithTag(5));
    s.driver.tap(k->viewWithTag(904));
    EXPECT_EQ(page->scripts, (std::vector<std::string>{"onKey('price','5');", "onKey('price','904');"}));
    s.driver.tap(k->viewWithTag(closing));
    EXPECT_EQ(page->scripts.size(), 2u);
    EXPECT_EQ(s.window->viewWithTag(kvxPageKeyboardTag), nullptr);
    EXPECT_EQ(k->kvxDelegate(), nullptr);
    EXPECT_TRUE(k->nsInputID.empty());
    EXPECT_TRUE(k->nsCallBack.empty());
  }
}

TEST(CustomKeyboard, PageScriptTakesOnlyAnIdentifierAndQuotesTheInput) {
  struct Case {
    const char* callback;
    const char* input;
    const char* script;
  };
  const Case cases[] = {
      {"onKey", "price", "onKey('price','5');"},
      {"_k$1", "", "_k$1('','5');"},
      {"onKey", "a'b", "onKey('a\\'b','5');"},
      {"onKey", "x');alert(1);('", "onKey('x\\');alert(1);(\\'','5');"},
      {"onKey", "a\\b\n</script>", "onKey('a\\\\b\\n\\x3c/script>','5');"},
      {"alert(1);onKey", "price", ""},
      {"window.onKey", "price", ""},
      {"1abc", "price", ""},
      {"", "price", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kvxKeyboardView::pageScript(c.callback, c.input, 5), c.script) << c.callback;

  uitest::Screen s;
  KeyboardBundle bundle;
  auto page = std::make_shared<Page>();
  auto k = kvxKeyboardView::CreateKeyboard();
  k->setKvxDelegate(page);
  k->setNsCallBack("evil();onKey");
  k->setFrame(cg::Rect(0, 400, 375, 216));
  s.window->addSubview(k);
  s.driver.settle();
  s.driver.tap(k->viewWithTag(5));
  EXPECT_TRUE(page->scripts.empty());
}

TEST(CustomKeyboard, PageModeCloseWithoutTheTaggedViewDoesNothing) {
  uitest::Screen s;
  KeyboardBundle bundle;
  auto page = std::make_shared<Page>();
  auto k = kvxKeyboardView::CreateKeyboard();
  k->setKvxDelegate(page);
  k->setFrame(cg::Rect(0, 400, 375, 216));
  s.window->addSubview(k);  // not tagged 39305
  s.driver.settle();
  s.driver.tap(k->viewWithTag(903));
  EXPECT_EQ(k->superview(), s.window);
  EXPECT_EQ(k->kvxDelegate(), page);
}

TEST(CustomKeyboardPicture, NumberKeyboardUnderATextField) {
  KeyboardScreen s;
  auto label = std::make_shared<ui::Label>(cg::Rect(10, 80, 90, 30));
  label->setText("委托价格");
  s.window->addSubview(label);
  auto f = kvxUITextField::initWithProperty("rect=100,80,260,30|type=isnumber&stocknum|placeholder=请输入价格");
  s.window->addSubview(f);
  s.driver.settle();
  s.driver.tap(f.get());
  s.press(1);
  s.press(2);
  s.press(901);
  s.press(5);
  EXPECT_EQ(f->text(), "12.5");
  s.driver.settle();
  auto bmp = s.driver.renderScreen(1);
  ASSERT_TRUE(bmp);
  auto path = kvx::testing::appHome() / "number_keyboard.png";
  ASSERT_TRUE(bmp->writePNG(path.string()));
  if (const char* keep = std::getenv("KVX_PICTURE_DIR")) bmp->writePNG(std::string(keep) + "/number_keyboard.png");

  // The keyboard fills the bottom of the screen; the confirm key is blue, keys are white.
  cg::Rect screen = ui::Screen::mainScreen().bounds();
  cg::Rect kb = s.keyboard().convertRectToView(s.keyboard().bounds(), nullptr);
  EXPECT_DOUBLE_EQ(kb.origin.y + kb.size.height, screen.size.height);
  cg::Rect confirm = s.key(902)->convertRectToView(s.key(902)->bounds(), nullptr);
  cg::Pixel p = bmp->pixelAtPoint(confirm.origin.x + 5, confirm.origin.y + 5);
  EXPECT_LT(p.r, 40);
  EXPECT_GT(p.b, 200);
  cg::Rect seven = s.key(7)->convertRectToView(s.key(7)->bounds(), nullptr);
  p = bmp->pixelAtPoint(seven.origin.x + 5, seven.origin.y + 5);
  EXPECT_GT(p.r, 240);
  EXPECT_GT(p.g, 240);
}

TEST(CustomKeyboard, TallPhoneAddsTheHomeStripOnce) {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.screenSize = {375, 812}; });
  KeyboardScreen s;
  auto f = s.focus("type=isnumber");
  EXPECT_EQ(s.keyboard().frame().size.height, 250);
  // The platform sets the frame again at every show: the height stays.
  s.press(903);
  s.driver.tap(f.get());
  EXPECT_EQ(s.keyboard().frame().size.height, 250);
  cg::Rect kb = s.keyboard().convertRectToView(s.keyboard().bounds(), nullptr);
  EXPECT_EQ(kb.origin.y, 812 - 250);
}
