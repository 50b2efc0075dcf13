#pragma once
// Shared by the quote view tests: the simulator with the quote view functions on loopback,
// the quote channel pointed at it, a key window on the test clock, answers made by hand,
// pixel probes and the PNG dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "SimMarket.h"
#include "SimPricePanel.h"
#include "SimQuoteViews.h"
#include "SimServer.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "kvxControlsTestSupport.h"
#include "kvxGCDDataSocket.h"
#include "kvxHqBaseView.h"
#include "kvxJYLoginInfo.h"
#include "kvxLevel2RightObj.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "kvxTechSetting.h"
#include "kvxThemeIndex.h"
#include "kvx_testing.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace qvtest {

using namespace std::chrono_literals;

inline const bool kReset = kvx::testing::registerReset("kvxQuoteViews", [] {
  g_nConnectMode.store(0);
  kvxAutoPushSwitch.store(0);
  kvxLevel2RightObj::resetForTests();
  kvxResetHKQuoteLevelCountForTests();
  kvxMobileInitParams::resetForTests();
  kvxResetResourceCachesForTests();
  kvxSetCurrentThemeIndex(0);
});

// A parsed answer with these fields (names upper-cased as the parser keeps them).
inline std::shared_ptr<kvxNewMSParse> answer(const ns::Dictionary& fields) {
  ns::Dictionary upper;
  for (auto& [k, v] : fields) upper.set(ns::uppercaseString(k), v);
  auto a = std::make_shared<kvxNewMSParse>();
  a->setDictvalue(std::move(upper));
  return a;
}

inline kvxStockInfoPtr stock(const std::string& code, int32_t kind) {
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode(code);
  s->setStockType(kind);
  return s;
}

// The limit only bounds a failure: on two busy cores a sanitized K-line fetch and its
// indicators can take longer than ten seconds.
inline bool until(const std::function<bool()>& pred, std::chrono::milliseconds limit = 30000ms) {
  return gcd::runMainLoopUntil(pred, limit);
}

// Whether some pixel inside r is close to the colour (rendered pictures are anti-aliased).
inline bool hasColour(const cg::BitmapContext& bmp, const cg::Rect& r, const cg::Color& c) {
  int red = static_cast<int>(c.r * 255 + 0.5), green = static_cast<int>(c.g * 255 + 0.5),
      blue = static_cast<int>(c.b * 255 + 0.5);
  for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(r.origin.y + r.size.height); ++y)
    for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(r.origin.x + r.size.width); ++x) {
      cg::Pixel p = bmp.pixelAtPoint(x + 0.5, y + 0.5);
      if (std::abs(p.r - red) < 24 && std::abs(p.g - green) < 24 && std::abs(p.b - blue) < 24) return true;
    }
  return false;
}

// A solid square image in the bundle's image folder (the screens' named images).
inline void writeBundleImage(const kvx::testing::TestBundle& bundle, const std::string& name, const cg::Color& c, double side = 20) {
  cg::BitmapContext bmp(cg::Size(side, side), 1);
  bmp.setFillColor(c);
  bmp.fillRect(cg::Rect(0, 0, side, side));
  auto png = bmp.pngData();
  bundle.write("kvx.bundle/image/" + name, std::string(png.begin(), png.end()));
  kvxResetResourceCachesForTests();
}

// The texts a drawing recorded, in order.
inline std::vector<std::string> recordedTexts(const cg::Context& ctx) {
  std::vector<std::string> out;
  for (const auto& r : ctx.recordsOf("text")) out.push_back(r.text);
  return out;
}
inline const cg::DrawRecord* recordedText(const cg::Context& ctx, const std::string& text) {
  for (const auto& r : ctx.records())
    if (r.op == "text" && r.text == text) return &r;
  return nullptr;
}

// Runs the view's drawRect into a recording bitmap of its size.
inline std::unique_ptr<cg::BitmapContext> drawRecorded(ui::View& v) {
  auto ctx = std::make_unique<cg::BitmapContext>(v.bounds().size, 1);
  ctx->setRecording(true);
  cg::pushContext(ctx.get());
  v.drawRect(v.bounds());
  cg::popContext();
  return ctx;
}

inline void writePng(ui::TestDriver& driver, const std::string& name) {
  if (auto pngFile = kvx::testing::pngPath(name)) driver.writeScreenPNG(*pngFile);
}

// Puts the device facts back when it goes (tests that play a tablet change them).
struct DeviceFactsGuard {
  dev::DeviceFacts saved = dev::facts();
  ~DeviceFactsGuard() { dev::setFacts(saved); }
};

// Counts the requests the channels send while it lives, by function number (the channels'
// will-send hook, called as a view sends): a check that a step sent nothing reads it at once,
// instead of waiting a while for the simulator to have received nothing.
class SentActions {
 public:
  SentActions() {
    kvxMoblieStockComm::setWillSendHook([this](const kvxMoblieStockComm&, ns::Dictionary& d) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++counts_[d.get("Action").stringValue()];
      return true;
    });
  }
  ~SentActions() { kvxMoblieStockComm::setWillSendHook(nullptr); }
  SentActions(const SentActions&) = delete;
  SentActions& operator=(const SentActions&) = delete;
  size_t count(int action) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = counts_.find(std::to_string(action));
    return it == counts_.end() ? 0 : it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, size_t> counts_;
};

// Counts the quote channel's connections.
struct ConnectProbe : ns::Object, kvxSocketDataDelegate {
  int connects = 0;
  std::optional<uint64_t> OnRecvMessage_andSession(int64_t event, const ns::Data&, int64_t) override {
    if (event == 2) ++connects;
    return 1;
  }
};

// The simulator with the quote view functions, the quote channel pointed at it, a window.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    market.setTime({20170322, 10, 31});
    ASSERT_TRUE(sim.start()) << sim.lastError();
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                     sim.address() + "\";\n\"kvxver\" = \"1.01.001\";\n");
    kvxResetResourceCachesForTests();
    g_nConnectMode.store(1);
  }
  // The server thread answers with the handlers of `views` and `pricePanel` until it stops;
  // members go in reverse order, so those would go first while a late request reached them.
  void TearDown() override { sim.stop(); }
  // Opens the quote channel and waits until its receivers were told.
  void connectQuoteChannel() {
    auto ch = kvxMoblieStockComm::getSharehqInstance();
    auto probe = std::make_shared<ConnectProbe>();
    ch->addObj(probe);
    ch->onInitGCDDataSocket();
    EXPECT_TRUE(until([&] { return probe->connects > 0; }));
    ch->removeObj(probe);
  }
  template <class T>
  std::shared_ptr<T> show(const cg::Rect& frame) {
    auto v = kvxHqBaseView::create<T>(frame);
    screen.window->addSubview(v);
    return v;
  }

  DeviceFactsGuard facts;
  kvxsim::Market market;
  kvxsim::Server sim;
  kvxsim::QuoteViews views{sim, market};
  kvxsim::PricePanel pricePanel{sim, market};
  kvxtest::Bundle bundle;
  uitest::Screen screen;
};

}  // namespace qvtest
