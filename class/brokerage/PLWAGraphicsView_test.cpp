/*
 * Checks the card on its own, the card through the router, and the QR encoder. The fixture
 * registers the card and the routes, then catches share messages at the application's hook and
 * keeps their payloads in a list that the router test reads after settling. Picture sizes are
 * compared with the frames that rendering itself has laid out.
 */
#include "PLWAGraphicsView.h"

#include "KVXUIBaseVCMsg.h"
#include "PLWABrokerageRoutes.h"
#include "kvxBase64.h"
#include "kvxSystermTestSupport_test.h"
#include "ui/Window.h"
#include "kvx_test_png.h"

namespace {

struct CardTest : systest::RouterFixture {
  std::vector<ns::Dictionary> shared;
  void SetUp() override {
    systest::RouterFixture::SetUp();
    PLWAGraphicsView::registerByName();
    kvxRegisterBrokerageScreenRoutes();
    // The share panel's row (10055) is the share folder's: the payload is read where the
    // router first asks, at the application's hook.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      // Other messages pass unrecorded, so the later count of one speaks for share payloads alone.
      if (a.at(0).integerValue() == 10055)
        shared.push_back(GetDictFromParam(a.at(1).stringValue(), true).value_or(ns::Dictionary()));
      return ns::Value(0);
    });
  }
  static ns::Dictionary content(const std::string& body) {
    ns::Dictionary d;
    d.set("title", ns::Value("沪指收复3000点"));
    d.set("time", ns::Value("2026-12-17 15:00"));
    d.set("content", ns::Value(body));
    return d;
  }
};

TEST_F(CardTest, ThePictureEndsTenPointsBelowTheQRCodeHoweverLongTheText) {
  const cg::Rect screenBounds = ui::Screen::mainScreen().bounds();
  // One sentence, then twelve: the body's height changes while the 10 points below the QR code
  // must not.
  for (size_t lines : {1u, 12u}) {
    std::string body;
    for (size_t i = 0; i < lines; ++i) body += "市场情绪回暖，成交量温和放大，板块轮动加快。";
    auto card = std::make_shared<PLWAGraphicsView>(screenBounds);
    card->viewContent(content(body));
    auto image = card->graphicsImage();
    ASSERT_TRUE(image);
    // Read after graphicsImage, since that call runs the layout that sets the frames.
    const cg::Rect qr = card->qrCodeImageView()->frame();
    EXPECT_GT(qr.origin.y, card->contextText()->frame().origin.y + card->contextText()->frame().size.height);
    EXPECT_DOUBLE_EQ(image->size().height, qr.origin.y + qr.size.height + 10) << lines;
    EXPECT_DOUBLE_EQ(image->size().width, screenBounds.size.width);
    EXPECT_EQ(image->pixelWidth(), static_cast<int>(screenBounds.size.width * ui::Screen::mainScreen().scale()));
    if (lines == 12) {
      if (auto pngFile = kvx::testing::pngPath("share_card")) image->writePNG(*pngFile);
    }
  }
  // A missing text shows empty; nothing fails.
  auto card = std::make_shared<PLWAGraphicsView>(screenBounds);
  card->viewContent(ns::Dictionary());
  EXPECT_EQ(card->titleText()->text(), "");
  EXPECT_TRUE(card->graphicsImage());
}

TEST_F(CardTest, TheRoutersShareCardSendsTheCardsPictureAsTheSharePayload) {
  // The parameters are percent-encoded and joined by a double ampersand; the title decodes to 沪指.
  send(8821, ns::Value("title=%E6%B2%AA%E6%8C%87&&time=15%3A00&&content=%E5%9B%9E%E6%9A%96"));
  settle();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].find("contenttype")->stringValue(), "1");
  auto jpeg = kvxdataFromBase64String(shared[0].find("image")->stringValue());
  ASSERT_TRUE(jpeg);
  auto picture = cg::Image::fromData(*jpeg);
  ASSERT_TRUE(picture);
  // Size times scale compares pixels, whatever scale the decoded JPEG is given.
  EXPECT_DOUBLE_EQ(picture->size().width * picture->scale(), ui::Screen::mainScreen().bounds().size.width * ui::Screen::mainScreen().scale());
}

TEST(PLWAQRCode, EncodesAndScalesByModule) {
  auto qr = PLWAQRCodeImage("https://a.example/x", 3);
  ASSERT_TRUE(qr);
  // A version-2 code (25 modules) with the quiet zone: 33 modules of 3 points.
  EXPECT_DOUBLE_EQ(qr->size().width, 99);
  EXPECT_EQ(qr->pixelAt(0, 0), (cg::Pixel{255, 255, 255, 255}));
  // pixelAt counts pixels and the bitmap has 2 per point, so point 13 is pixel 26, inside the
  // first module, which covers points 12 to 15.
  EXPECT_EQ(qr->pixelAt(2 * 13, 2 * 13), (cg::Pixel{0, 0, 0, 255}));  // the finder's corner
}

}  // namespace
