// The result editor: both sides' forms, the number grouped 3-3-4-4-4 and sent without
// spaces, the 22-character stop of tags 10086 and 10087, the warnings of a read without the
// side's items, the required fields on confirm, the address growing in 1 s, and the page
// call: exactly "iddate"/"policeorg" or the six portrait keys, read with the page's \'
// convention (also with ', ", \ and Chinese, in the web engine), handed to the container
// that opened the capture, then back to the container.
#include "ISIDReaderResultViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "foundation/Json.h"
#include "kvxBase64.h"
#include "kvxCameraTestSupport_test.h"
#include "ui/ProgressOverlay.h"

namespace {

using camtest::Screen;

kits::IDCardResult read(std::map<std::string, std::string> items, bool emblem) {
  return {kvxIDCardDemo::picture(emblem), std::move(items)};
}

// The fields as the page reads its third argument: every \' a double quote again.
ns::Dictionary pageFields(const std::string& json) {
  std::string text = json;
  for (size_t at = text.find("\\'"); at != std::string::npos; at = text.find("\\'", at + 1)) text.replace(at, 2, "\"");
  auto parsed = ns::parseJson(text);
  EXPECT_TRUE(parsed) << text << " " << parsed.error;
  return parsed ? parsed.value->dictionary() : ns::Dictionary();
}

struct EditorTest : ::testing::Test {
  camtest::Bundle bundle;
  std::unique_ptr<Screen> screen;
  std::shared_ptr<ISIDReaderResultViewController> editor;
  std::shared_ptr<camtest::Page> page = std::make_shared<camtest::Page>();

  void show(const std::string& side, std::map<std::string, std::string> items, double w = 375, double h = 667) {
    camtest::useScreenSize(w, h);
    screen.reset();
    screen = std::make_unique<Screen>();
    editor = ISIDReaderResultViewController::initWithDictionary(read(std::move(items), side == "1"));
    editor->setPositivePic(side);
    editor->setPageHost(page);
    // The scan below it, whose back item the scan titles "返回".
    auto scan = std::make_shared<ui::ViewController>();
    scan->navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("返回");
    screen->nav->pushViewController(scan, false);
    screen->nav->pushViewController(editor, false);
    screen->driver.settle();
  }
  std::string overlayText() const {
    auto o = ui::ProgressOverlay::current();
    return o ? o->status() : std::string();
  }
};

TEST_F(EditorTest, ThePortraitSideShowsItsFieldsWithTheNumberGrouped) {
  show("0", kvxIDCardDemo::items(false));
  EXPECT_EQ(editor->title(), "身份证信息校对");
  EXPECT_EQ(editor->nameText->text(), "样例");
  EXPECT_EQ(editor->idNumberText->text(), "990 101 2000 0101 0011");
  EXPECT_EQ(editor->idNumberText->tag(), 10086);
  EXPECT_EQ(editor->idNumberText->keyboardType, ui::KeyboardType::NumberPad);
  EXPECT_EQ(editor->addressText->text(), "示范省演示市样例路1号");
  EXPECT_FALSE(editor->issuingAuthorityText);
  EXPECT_TRUE(screen->driver.findByText("请修改身份信息与证件一致"));
  EXPECT_TRUE(screen->driver.findByText("核对无误"));
  const double V = 375;
  EXPECT_EQ(editor->originImageView->frame(), cg::Rect(0, 0, V, V / 1.8));
  EXPECT_EQ(editor->originImageView->image(), editor->originImage);
  // The rows below the address follow its fitted height; the panel ends 40 below "号码".
  const cg::Rect a = editor->addressText->frame();
  EXPECT_EQ(editor->idNumberText->frame().minY(), a.maxY());
  EXPECT_EQ(editor->wbackview->frame().height(), a.maxY() + 40);
  EXPECT_EQ(editor->comfiBtn->frame().minY(), editor->wbackview->frame().maxY() + 20);
  EXPECT_FALSE(ui::ProgressOverlay::isVisible());
  screen->png("idcard_editor_portrait");
}

// 核对无误 reads as an enabled button: its title against the blue drawn under it has a
// contrast of at least 3:1 (the rule for large text).
TEST_F(EditorTest, TheConfirmButtonsTitleStandsOutFromItsBlue) {
  show("0", kvxIDCardDemo::items(false));
  auto bmp = screen->driver.renderScreen(1);
  const cg::Rect b = editor->comfiBtn->convertRectToView(editor->comfiBtn->bounds(), nullptr);
  const cg::Pixel under = bmp->pixelAt(static_cast<int>(b.minX()) + 8, static_cast<int>(b.midY()));
  auto title = editor->comfiBtn->titleColorForState(ui::ControlStateNormal);
  ASSERT_TRUE(title);
  auto luminance = [](double r, double g, double b) {
    auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const double lt = luminance(title->r, title->g, title->b);
  const double lb = luminance(under.r / 255.0, under.g / 255.0, under.b / 255.0);
  EXPECT_GE((std::max(lt, lb) + 0.05) / (std::min(lt, lb) + 0.05), 3.0);
}

TEST_F(EditorTest, TheEmblemSideShowsAuthorityAndValidity) {
  show("1", kvxIDCardDemo::items(true));
  EXPECT_EQ(editor->issuingAuthorityText->text(), "示范市公安局演示分局");
  EXPECT_EQ(editor->validDateText->text(), "2020.01.01-2040.01.01");
  EXPECT_EQ(editor->validDateText->tag(), 10087);
  EXPECT_EQ(editor->wbackview->frame().height(), 80);
  EXPECT_FALSE(editor->nameText);
  screen->png("idcard_editor_emblem");
}

TEST_F(EditorTest, NumbersAreGroupedOnlyAtEighteenCharacters) {
  struct Case {
    std::string in, shown;
  } cases[] = {{"110101199001011234", "110 101 1990 0101 1234"},
               {"11010119900101123X", "110 101 1990 0101 123X"},
               {"110101900101123", "110101900101123"},
               {"11010119900101123", "11010119900101123"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(ISIDReaderResultViewController::formatCardNum(c.in), c.shown) << c.in;
}

TEST_F(EditorTest, TaggedFieldsStopAtTwentyTwoCharactersOthersDoNot) {
  show("0", kvxIDCardDemo::items(false));
  editor->idNumberText->setText("");
  screen->driver.type(editor->idNumberText.get(), std::string(23, '1'));
  EXPECT_EQ(editor->idNumberText->text(), std::string(22, '1'));
  editor->nameText->setText("");
  screen->driver.type(editor->nameText.get(), std::string(30, 'a'));
  EXPECT_EQ(editor->nameText->text().size(), 30u);
  show("1", kvxIDCardDemo::items(true));
  editor->validDateText->setText("");
  screen->driver.type(editor->validDateText.get(), std::string(25, '2'));
  EXPECT_EQ(editor->validDateText->text(), std::string(22, '2'));
}

TEST_F(EditorTest, AReadWithoutTheSidesItemsWarns) {
  struct Case {
    std::string side;
    std::map<std::string, std::string> items;
    std::string warning;
  } cases[] = {
      {"1", {}, "请使用身份证反面重新扫描!"},
      {"1", {{"kCardItem7", "2020.01.01-2040.01.01"}}, ""},
      {"0", {}, "请使用身份证正面重新扫描!"},
      {"0", kvxIDCardDemo::items(true), "请使用身份证正面重新扫描!"},  // the other side's items only
      {"0", {{"kCardItem2", "女"}}, ""},
  };
  for (const auto& c : cases) {
    ui::ProgressOverlay::dismiss();
    show(c.side, c.items);
    EXPECT_EQ(overlayText(), c.warning) << c.side;
    if (!c.warning.empty()) {
      EXPECT_EQ(ui::ProgressOverlay::current()->kind(), ui::ProgressOverlay::Kind::Error);
    }
  }
}

TEST_F(EditorTest, ConfirmingWithAnEmptyRequiredFieldSendsNothing) {
  show("0", kvxIDCardDemo::items(false));
  editor->nameText->setText("");
  screen->driver.tap(editor->comfiBtn.get());
  EXPECT_EQ(overlayText(), "身份证信息不能为空!");
  EXPECT_TRUE(page->scripts.empty());
  EXPECT_EQ(screen->nav->topViewController(), editor);
  show("1", {{"kCardItem15", "示范市公安局"}});
  screen->driver.tap(editor->comfiBtn.get());
  EXPECT_EQ(overlayText(), "身份证信息不能为空!");
  EXPECT_TRUE(page->scripts.empty());
}

TEST_F(EditorTest, ConfirmSendsExactlyTheSidesKeysAndReturnsToTheContainer) {
  show("1", kvxIDCardDemo::items(true));
  screen->driver.tap(editor->comfiBtn.get());
  ASSERT_EQ(page->scripts.size(), 1u);
  screen->driver.advance(1);
  EXPECT_EQ(screen->nav->topViewController(), screen->root);
  const std::string& script = page->scripts[0];
  ASSERT_EQ(script.rfind("getImageByOCR(\"", 0), 0u);
  // The picture: a 702 x 540 JPEG, Base64 without line breaks.
  const size_t end = script.find('"', 15);
  auto jpeg = kvxdataFromBase64String(script.substr(15, end - 15));
  ASSERT_TRUE(jpeg);
  auto picture = cg::Image::fromData(*jpeg);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 702);
  EXPECT_EQ(picture->pixelHeight(), 540);
  EXPECT_EQ(script.find('\n'), std::string::npos);
  EXPECT_EQ(script.substr(end, 5), "\",\"1\"");

  std::map<std::string, std::string> fields{{"iddate", "2020.01.01-2040.01.01"}, {"policeorg", "示范市公安局演示分局"}};
  auto sent = pageFields(ISIDReaderResultViewController::DataTOjsonString(fields, true));
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent.get("iddate").stringValue(), "2020.01.01-2040.01.01");
  EXPECT_EQ(sent.get("policeorg").stringValue(), "示范市公安局演示分局");

  // The portrait side: six keys, the number without spaces, missing items as empty texts.
  show("0", {{"kCardItem0", "110101199001011234"}, {"kCardItem1", "张三"}, {"kCardItem5", "北京市"}});
  auto dict = editor->changeDict("0");
  ASSERT_TRUE(dict);
  auto portrait = pageFields(ISIDReaderResultViewController::DataTOjsonString(*dict, false));
  EXPECT_EQ(portrait.size(), 6u);
  EXPECT_EQ(portrait.get("idno").stringValue(), "110101199001011234");
  EXPECT_EQ(portrait.get("custname").stringValue(), "张三");
  EXPECT_EQ(portrait.get("native").stringValue(), "北京市");
  for (const char* k : {"birthday", "sex", "ethnicname"}) {
    ASSERT_TRUE(portrait.contains(k)) << k;
    EXPECT_EQ(portrait.get(k).stringValue(), "");
  }
}

TEST_F(EditorTest, TheJsonKeepsQuotesBackslashesAndChineseThroughThePagesConvention) {
  const std::string tricky = "a'b\"c\\d\\'e 中文";
  std::map<std::string, std::string> fields{{"iddate", tricky}, {"policeorg", "\\"}};
  const std::string json = ISIDReaderResultViewController::DataTOjsonString(fields, true);
  EXPECT_EQ(json.find('\n'), std::string::npos);
  EXPECT_EQ(json.find('\r'), std::string::npos);
  EXPECT_EQ(json.find('"'), std::string::npos);
  auto sent = pageFields(json);
  EXPECT_EQ(sent.get("iddate").stringValue(), tricky);
  EXPECT_EQ(sent.get("policeorg").stringValue(), "\\");
}

// The page's getImageByOCR in the web engine: what it is given, read as the page reads it.
struct EnginePage : kvxIDCardPageHost {
  std::shared_ptr<web::WebView> web;
  void ImageByOCR(const std::string& script) override { web->evaluateJavaScript(script); }
};

TEST_F(EditorTest, APageFunctionInTheWebEngineGetsPictureSideAndFields) {
  if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
  show("0", {{"kCardItem0", "110101199001011234"}, {"kCardItem1", "O'Neil \"小\" \\ 李"}, {"kCardItem5", "路'1\"号\\"}});
  auto host = std::make_shared<EnginePage>();
  host->web = std::make_shared<web::WebView>(cg::Rect(0, 0, 320, 200));
  host->web->loadHTMLString(
      "<html><body><script>var got = null;"
      "function getImageByOCR(pic, side, json) {"
      "  var data = JSON.parse(json.replace(/\\\\'/g, '\"'));"
      "  got = JSON.stringify({n: pic.length, head: pic.substr(0, 4), side: side, data: data});"
      "}</script></body></html>",
      "http://127.0.0.1/");
  ASSERT_TRUE(web::WebView::waitFor([&] { return !host->web->isLoading(); }, 20));
  editor->setPageHost(host);
  screen->driver.tap(editor->comfiBtn.get());
  std::string got;
  ASSERT_TRUE(web::WebView::waitFor([&] {
    got = host->web->stringByEvaluatingJavaScriptFromString("got === null ? '' : got");
    return !got.empty();
  }, 20));
  auto parsed = ns::parseJson(got);
  ASSERT_TRUE(parsed) << got;
  const ns::Dictionary d = parsed.value->dictionary();
  EXPECT_EQ(d.get("side").stringValue(), "0");
  EXPECT_EQ(d.get("head").stringValue(), "/9j/");  // a JPEG
  EXPECT_GT(d.get("n").integerValue(), 1000);
  const ns::Dictionary data = d.get("data").dictionary();
  EXPECT_EQ(data.size(), 6u);
  EXPECT_EQ(data.get("custname").stringValue(), "O'Neil \"小\" \\ 李");
  EXPECT_EQ(data.get("native").stringValue(), "路'1\"号\\");
  EXPECT_EQ(data.get("idno").stringValue(), "110101199001011234");
}

TEST_F(EditorTest, ALongAddressGrowsTheFormInOneSecond) {
  show("0", kvxIDCardDemo::items(false));
  const double before = editor->addressText->frame().height();
  const double buttonBefore = editor->comfiBtn->frame().minY();
  const double contentBefore = editor->scrollView->contentSize().height;
  screen->driver.type(editor->addressText.get(), "第二行的地址很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长");
  EXPECT_GT(editor->addressText->frame().height(), before);
  screen->driver.advance(1.1);
  EXPECT_GT(editor->comfiBtn->frame().minY(), buttonBefore);
  EXPECT_EQ(editor->idNumberText->frame().minY(), editor->addressText->frame().maxY());
  EXPECT_GT(editor->scrollView->contentSize().height, contentBefore);
  // A line break ends editing and is not inserted.
  const std::string text = editor->addressText->text();
  editor->addressText->becomeFirstResponder();
  editor->addressText->insertText("\n");
  EXPECT_EQ(editor->addressText->text(), text);
  EXPECT_FALSE(editor->addressText->isFirstResponder());
}

}  // namespace
