// kvxapp in its real window on the test's display (xvfb-run when there is none), driven
// through the window's own SDL event queue by the program's steps: a trade from the login
// through the order form and the order to its withdrawal against the embedded simulator,
// each screen's texts checked; and the same screens drawn both ways, the window's pixels
// (read back from its renderer) against the headless rendering at the same scale: the same
// texts present, ink where the other has it, the same colours at probed points; and at
// scale 2 a page as sharp as the window's own texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dispatch/Clock.h"
#include "graphics/Image.h"
#include "kvxAppTestSupport_test.h"
#include "kvxChildServers.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Where a route's outputs go: <name>-<mode>.png and .txt.
struct Checkpoints {
  const kvxAppRun& app;
  std::string mode;
  std::string png(const std::string& name) const { return app.png("window-test-" + name + "-" + mode); }
  std::string texts(const std::string& name) const {
    return (app.home() / ("window-test-" + name + "-" + mode + ".txt")).string();
  }
  // The steps that write both outputs of a checkpoint.
  std::vector<std::string> at(const std::string& name) const {
    return {"--screenshot", png(name), "--dump-text", texts(name)};
  }
  std::string read(const std::string& name) const { return kvxAppRun::read(texts(name)); }
  std::shared_ptr<cg::Image> image(const std::string& name) const { return cg::Image::fromFile(png(name)); }
};

// The route from the first start to a trade and its withdrawal (points of the screen):
// the disclaimer, 交易, 买入, the login; the code; the price stepped down six times at
// once; the quantity; 立即买入 and its confirmation; 撤单, the new order's row, 撤单 and its
// confirmation. What the server answers is waited for by the text it brings (the form's
// holdings by their last row); the moves the screens make then (pushes, the keyboard
// going) end in the settle before each output.
// Whether the demo server's seeded day orders are still open: kvxsim places them in the last
// session begun, and they lapse at its close (15:00 Beijing time).
bool seededOrdersOpen() {
  const std::time_t t = static_cast<std::time_t>(gcd::now()) + 8 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  const int minute = tm.tm_hour * 60 + tm.tm_min;
  return tm.tm_wday != 0 && tm.tm_wday != 6 && minute >= 9 * 60 + 31 && minute < 15 * 60;
}

std::vector<std::string> tradeRoute(const Checkpoints& c) {
  std::vector<std::string> r = kvxHomeShown;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  add(kvxTradeLoginAsked);
  add(c.at("login"));
  add(kvxTradeLogin("880001"));
  add({"--wait-for", "资金账号:88**01", "--wait-for", "星源网络"});
  add(c.at("order-form"));
  add({"--tap", "120,127", "--type", "600000", "--wait-for", "600000(示范银行)", "--wait-for", "A880001001 股东账户"});
  add(c.at("order-code"));
  for (int i = 0; i < 6; ++i) add({"--tap", "22,245"});
  add({"--tap", "120,309", "--type", "100"});
  add(c.at("order-stepped"));
  add({"--tap", "120,390", "--wait-for", "确认买入该证券?"});
  add(c.at("order-confirm"));
  add({"--tap", "107,424", "--wait-for", "委托成功,合同号:1001"});
  add(c.at("order-placed"));
  // The open orders (the new one, with the seeded 901 and 902 while their session trades)
  // come in one answer.
  add({"--tap", "187,370", "--wait-gone", "委托成功", "--tap", "187,85", "--wait-for", "1001"});
  add(c.at("withdraw-list"));
  // The row chosen; 撤单 waited for (it shows already) lets the choice settle before its tap.
  add({"--tap", "@1001", "--wait-for", "撤单", "--tap", "312,645", "--wait-for", "确定要对该委托进行撤单处理么?"});
  add(c.at("withdraw-confirm"));
  // The list asks again half a second after the answer, on a timer nothing pending announces:
  // its answer is waited for by the withdrawn order's row going (the alert that names the
  // order stays, so the row's cell by its whole text).
  add({"--tap", "@确定", "--wait-for", "撤单成功,合同号:1001", "--wait-gone", "@1001"});
  add(c.at("withdrawn"));
  return r;
}

// The detail's day K-line panes (points): its candles, its volumes, the averages over them.
const cg::Rect kDayKCandles(40, 290, 335, 150), kDayKVolumes(40, 460, 335, 50), kDayKAverages(60, 270, 300, 18);

// Waits until each area is drawn as the checks read it (--wait-ink).
std::vector<std::string> inkWaits(const std::vector<cg::Rect>& areas) {
  std::vector<std::string> r;
  for (const auto& a : areas) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", a.minX(), a.minY(), a.width(), a.height());
    r.insert(r.end(), {"--wait-ink", text});
  }
  return r;
}

// The watch list's 示范银行, its detail, a sideways drag on the intraday chart and one on
// the day K-line each way (to today's bar, then back through the history), a long press on
// it, one on the header, back to the tabs and the mine tab's page (a hybrid page).
std::vector<std::string> detailRoute(const Checkpoints& c) {
  // The detail by its 删自选, the day K-line by its candles, volumes and averages drawn (the
  // intraday chart's 叠加 gone says only that the chart was switched), the next stock by its
  // name; what a drag or a press moves settles before each output.
  std::vector<std::string> r = kvxHomeShown;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  add(kvxWatchList);
  add({"--tap", "100,220", "--wait-for", "删自选"});
  add(c.at("detail"));
  add({"--drag", "300,330,100,330"});
  add(c.at("detail-chart-dragged"));
  add({"--tap", "155,250", "--wait-gone", "叠加"});
  add(inkWaits({kDayKCandles, kDayKVolumes, kDayKAverages}));
  add(c.at("detail-dayK"));
  add({"--drag", "300,360,80,360"});
  add(c.at("detail-dayK-dragged"));
  add({"--drag", "60,330,320,330"});
  add(c.at("detail-dayK-back"));
  // The finger held on the chart: its cross and the bar's values while it is down.
  add({"--press", "200,340", "--wait", "1.5"});
  add(c.at("detail-dayK-held"));
  add({"--lift"});
  add({"--long-press", "200,340"});
  add(c.at("detail-dayK-cross"));
  add({"--wheel", "200,340,3"});
  add(c.at("detail-dayK-wheel"));
  add({"--tap", "265,250"});
  add(c.at("detail-monthK"));
  add({"--tap", "337,250", "--wait-for", "5分钟", "--tap", "@5分钟", "--wait-gone", "@5分钟", "--press", "200,340",
       "--wait", "1.5"});
  add(c.at("detail-m5-held"));
  add({"--lift"});
  add({"--drag", "300,120,60,120", "--wait-for", "海岳银行"});
  add(c.at("detail-paged"));
  add({"--tap", "22,42", "--wait-for", "+添加自选股", "--tap", "279,645", "--wait-for",
       "银证转账"});  // the page, drawn
  add(c.at("hybrid-mine"));
  // Another tab and back: the page given up while away shows as it was.
  add({"--tap", "93,645", "--wait-gone", "银证转账", "--tap", "279,645", "--wait-for", "银证转账"});
  add(c.at("hybrid-mine-again"));
  return r;
}

// 交易's 银证转账 menu: 证券转卡 behind the login, its available money from the demo ledger;
// back to the menu and 资金内转, the paying and receiving accounts.
std::vector<std::string> custodyRoute(const Checkpoints& c) {
  std::vector<std::string> r = kvxHomeShown;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  add({"--tap",    "155,645",     "--wait-for", "融资融券",   "--tap",    "@银证转账",  "--wait-for",
       "证券转卡", "--tap",       "@证券转卡",  "--wait-for", "登 录",    "--tap",      "150,103",
       "--type",   "880001",      "--tap",      "150,150",    "--type",   "111111",     "--tap",
       "187,236",  "--wait-gone", "登 录",      "--wait-for", "可转金额", "--wait-for", "88**01"});
  add(c.at("custody-to-card"));
  add({"--tap", "22,42", "--wait-gone", "可转金额", "--tap", "@资金内转", "--wait-for", "转入账号", "--wait-for",
       "可转金额"});
  add(c.at("custody-internal"));
  return r;
}

// 首页's 龙虎榜, its date box, a drag on the day wheel of the date sheet, 确定; then the
// information tab, a column's first headline and the article's 返回. Each screen is waited
// for by a text it shows: a day's list by its rows' codes (it empties while the day is
// asked for), the article by its last paragraph, drawn by the web engine.
std::vector<std::string> wheelRoute(const Checkpoints& c) {
  // The home screen builds its parts again as their answers come (a tap meanwhile can land
  // on a tile that is being replaced): its last parts, then the tile where its title shows.
  std::vector<std::string> r = kvxHomeShown;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  // A day's list is waited for past its request's deadline (the news service's 60 s, no
  // setting naming another): a demo server on busy cores may take its time over the first
  // list of a day; a list that never comes is said by the app at that deadline and still
  // ends the run.
  const std::string listWait = "90";
  add({"--tap", "@龙虎榜", "--wait-for", "上榜股票", "--wait-for", ".SH", "--within", listWait});
  add(c.at("winners"));
  // The output's settle lets the wheel's fling come to rest before 确定 is tapped.
  add({"--tap", "309,224", "--wait-for", "选择上榜日期", "--drag", "312,540,312,612"});
  add(c.at("winners-wheel"));
  add({"--tap", "343,445", "--wait-for", ".SH", "--within", listWait});
  add(c.at("winners-other-day"));
  // Monday at 10:00 the column's newest headline is that morning's (09:20).
  add({"--tap", "22,42", "--wait-for", "龙虎榜", "--tap", "217,645", "--wait-for",
       "央行开展逆回购操作 维护流动性合理充裕", "--tap", "150,165", "--wait-for", "平抑资金面波动"});
  // A stock the article names (its chip), and back: the article is there as it was left.
  add({"--tap", "85,425", "--wait-for", "分时", "--tap", "22,42", "--wait-for", "平抑资金面波动"});
  add(c.at("zx-article"));
  // The article gone (its last paragraph), the column's headline again.
  add({"--tap", "40,118", "--wait-gone", "平抑资金面波动", "--wait-for", "央行开展逆回购操作 维护流动性合理充裕"});
  add(c.at("zx-back"));
  return r;
}

// 行情, 自选, its editor; the first row's handle dragged below the last row; the first row's
// delete question (cancelled); back to the watch list and its first row's detail.
std::vector<std::string> watchOrderRoute(const Checkpoints& c) {
  std::vector<std::string> r = kvxHomeShown;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  add(kvxWatchList);
  add({"--tap", "307,42", "--wait-for", "拖动"});
  add(c.at("editor"));
  add({"--drag", "352,120,352,300"});
  add(c.at("editor-dragged"));
  add({"--tap", "20,120", "--wait-for", "确定删除该股票?"});
  add(c.at("editor-delete"));
  // The first row is an index now: its detail, once the list is gone, has no 删自选.
  add({"--tap", "267,380", "--wait-gone", "确定删除该股票?", "--tap", "22,42", "--wait-for", "+添加自选股", "--tap",
       "100,120", "--wait-gone", "+添加自选股"});
  add(c.at("watch-first-detail"));
  return r;
}

// 我要定制 from the home grid: 买入 long-pressed (edit mode) and dragged, still down, onto
// the third slot, then let go.
std::vector<std::string> itemEditorRoute(const Checkpoints& c) {
  std::vector<std::string> r = kvxHomeShown;
  r.insert(r.end(), {"--tap", "262,487", "--wait-for", "更多服务", "--press", "50,150", "--wait-for", "完成", "--move",
                     "230,150", "--wait", "1", "--lift"});
  const auto out = c.at("editor-moved");
  r.insert(r.end(), out.begin(), out.end());
  return r;
}

// The shown list date: the first "yyyy-mm-dd" line of a text dump.
std::string shownDay(const std::string& text) {
  for (const auto& l : lines(text))
    if (l.size() == 10 && l[4] == '-' && l[7] == '-') return l;
  return "";
}

// From the first start to 消息中心: the disclaimer, 行情, its logo.
const std::vector<std::string> kIntoMessages = [] {
  std::vector<std::string> r = kvxHomeShown;
  for (const char* s : {"--tap", "93,645", "--wait-for", "涨幅榜", "--tap", "32,42", "--wait-for", "消息中心",
                        "--wait-for", "投资顾问王明"})
    r.push_back(s);
  return r;
}();

// From the tab bar into messaging and back, in the window with its keyboard: 行情's logo, the
// adviser's chat, a question typed and sent with the return key, the contacts, and back to
// 行情 with its tab bar.
std::vector<std::string> messagingRoute(const Checkpoints& c) {
  std::vector<std::string> r = kIntoMessages;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  add(c.at("messages"));
  add({"--tap", "@投资顾问王明", "--wait-for", "成交放量", "--tap", "150,642", "--type", "今天适合加仓吗\n",
       "--wait-for", "收到“今天适合加仓吗”。我是投资顾问王明"});
  add(c.at("chat-sent"));
  add({"--tap", "22,42", "--wait-for", "消息中心", "--tap", "290,42", "--wait-for", "申请与通知", "--wait-for",
       "聊天室列表"});
  add(c.at("contacts"));
  // The contacts' bare back arrow, then 消息中心's.
  add({"--tap", "14,42", "--wait-for", "消息中心", "--tap", "22,42", "--wait-for", "涨幅榜"});
  add(c.at("back-on-quotes"));
  return r;
}

// The adviser's chat: his first text's menu and 复制, the input, the window's paste key and
// return; the voice key (over the keyboard) and the microphone held 2.5 s; a press of 0.3 s.
std::vector<std::string> chatRoute(const Checkpoints& c) {
  std::vector<std::string> r = kIntoMessages;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  // The adviser's row by its name: the rows' order follows what the servers delivered first.
  add({"--tap", "@投资顾问王明", "--long-press", "@成交放量，券商有行情，注意节奏。", "--wait-for", "复制"});
  add(c.at("chat-menu"));
  add({"--tap", "@复制", "--wait-gone", "复制", "--tap", "150,642", "--paste"});
  add(c.at("chat-pasted"));
  add({"--type", "\n", "--wait-for", "收到“成交放量，券商有行情，注意节奏。”"});
  add(c.at("chat-paste-sent"));
  add({"--tap", "24,425", "--wait-for", "按住 说话", "--long-press", "187,557,2.5", "--wait-for", "收到“[语音]”"});
  add(c.at("chat-voice"));
  add({"--long-press", "187,557,0.3", "--wait-for", "录音时间太短"});
  add(c.at("chat-voice-short"));
  return r;
}

// The price field's text: the line after the code field's "600000(示范银行)".
double shownPrice(const std::string& texts) {
  auto ls = lines(texts);
  for (size_t i = 0; i + 1 < ls.size(); ++i)
    if (ls[i] == "600000(示范银行)") return std::atof(ls[i + 1].c_str());
  return -1;
}

// --- pixels ---------------------------------------------------------------------------

// channelDistance and inkIn: kvxAppTestSupport_test.h.
using kvxapptest::channelDistance;
using kvxapptest::inkIn;

// The share of 25-point cells where both pictures agree on holding ink or not.
double inkAgreement(const cg::Image& a, const cg::Image& b, std::string& where) {
  int same = 0, all = 0;
  for (double y = 0; y + 25 <= 667; y += 25)
    for (double x = 0; x + 25 <= 375; x += 25) {
      const cg::Rect cell(x, y, 25, 25);
      const bool inkA = inkIn(a, cell) >= 6, inkB = inkIn(b, cell) >= 6;
      ++all;
      if (inkA == inkB)
        ++same;
      else
        where += "(" + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
                 (inkA ? " window" : " headless") + ") ";
    }
  return all ? static_cast<double>(same) / all : 0;
}

// Texts without digits (prices and times move between runs) of one dump missing in the other.
std::vector<std::string> staticTextsMissing(const std::string& from, const std::string& in) {
  std::vector<std::string> missing;
  const auto there = lines(in);
  for (const auto& l : lines(from)) {
    if (l.empty() || std::any_of(l.begin(), l.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (std::find(there.begin(), there.end(), l) == there.end()) missing.push_back(l);
  }
  return missing;
}

// How sharp the area's edges are: of the steps between horizontal neighbours that show an
// edge (a tenth of the area's contrast), the share that cross half of it in one pixel. A
// picture drawn at half the scale and enlarged has none.
double edgeSharpness(const cg::Image& img, const cg::Rect& area) {
  // A PNG read back is one pixel a point: the scale is in its width.
  const double s = img.pixelWidth() / 375.0;
  const int x0 = static_cast<int>(area.minX() * s), x1 = std::min(img.pixelWidth(), static_cast<int>(area.maxX() * s));
  const int y0 = static_cast<int>(area.minY() * s), y1 = std::min(img.pixelHeight(), static_cast<int>(area.maxY() * s));
  auto luma = [&](int x, int y) {
    const cg::Pixel p = img.pixelAt(x, y);
    return (p.r * 30 + p.g * 59 + p.b * 11) / 100;
  };
  int lo = 255, hi = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) lo = std::min(lo, luma(x, y)), hi = std::max(hi, luma(x, y));
  const int contrast = hi - lo;
  int edges = 0, sharp = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x + 1 < x1; ++x) {
      const int step = std::abs(luma(x + 1, y) - luma(x, y));
      if (step * 10 <= contrast) continue;
      ++edges;
      sharp += step * 2 > contrast;
    }
  return edges ? static_cast<double>(sharp) / edges : 0;
}

// Per point column of the band (points y0..y1), the pixels in a candle's colour: the up red
// or the down cyan of the dark theme.
std::vector<int> candleColumns(const cg::Image& img, double y0, double y1) {
  const double s = img.scale();
  std::vector<int> out(375, 0);
  for (int x = 0; x < 375; ++x)
    for (double y = y0; y < y1; y += 1) {
      const cg::Pixel p = img.pixelAt(static_cast<int>(x * s), static_cast<int>(y * s));
      out[static_cast<size_t>(x)] += (p.r > 180 && p.g < 110 && p.b < 110) || (p.r < 110 && p.g > 170 && p.b > 190);
    }
  return out;
}

// The shift (points, -8..8) that best lays the second profile over the first.
int bestColumnShift(const std::vector<int>& a, const std::vector<int>& b) {
  auto score = [&](int d) {
    long sum = 0;
    for (int x = 10; x < 365; ++x) sum += std::min(a[static_cast<size_t>(x)], b[static_cast<size_t>(x + d)]);
    return sum;
  };
  // No shift wins a tie.
  int best = 0;
  long bestScore = score(0);
  for (int d = -8; d <= 8; ++d)
    if (const long s = score(d); s > bestScore) bestScore = s, best = d;
  return best;
}

struct Region {
  const char* what;
  cg::Rect area;
};

// The window's picture of a screen against the headless one: the same texts present, ink
// in the named regions of both, most cells alike, the same colours at the probes.
void expectSameScreen(const Checkpoints& window, const Checkpoints& headless, const std::string& name,
                      const std::vector<Region>& regions, const std::vector<cg::Point>& probes) {
  SCOPED_TRACE(name);
  const std::string wt = window.read(name), ht = headless.read(name);
  ASSERT_FALSE(wt.empty());
  ASSERT_FALSE(ht.empty());
  EXPECT_TRUE(staticTextsMissing(ht, wt).empty()) << ::testing::PrintToString(staticTextsMissing(ht, wt));
  EXPECT_TRUE(staticTextsMissing(wt, ht).empty()) << ::testing::PrintToString(staticTextsMissing(wt, ht));
  auto w = window.image(name), h = headless.image(name);
  ASSERT_TRUE(w && h);
  ASSERT_EQ(w->pixelWidth(), h->pixelWidth());
  ASSERT_EQ(w->pixelHeight(), h->pixelHeight());
  for (const auto& r : regions) {
    EXPECT_GE(inkIn(*h, r.area), kvxInkShown) << r.what << " (headless)";
    EXPECT_GE(inkIn(*w, r.area), kvxInkShown) << r.what << " (window)";
  }
  std::string where;
  EXPECT_GE(inkAgreement(*w, *h, where), 0.95) << where;
  for (const auto& p : probes) {
    const cg::Pixel a = w->pixelAt(static_cast<int>(p.x * w->scale()), static_cast<int>(p.y * w->scale()));
    const cg::Pixel b = h->pixelAt(static_cast<int>(p.x * h->scale()), static_cast<int>(p.y * h->scale()));
    EXPECT_LE(channelDistance(a, b), 12) << "at " << p.x << "," << p.y;
  }
}

// The window mode at a scale.
kvxAppRunMode windowAt(int scale) {
  kvxAppRunMode mode;
  mode.window = true;
  mode.env = {"KVX_SCALE=" + std::to_string(scale)};
  return mode;
}

// One run of a route in the window and one headless at the window's scale, with the display
// (web views run the engine both ways).
struct BothWays {
  kvxAppRun windowRun{"window-home"}, headlessRun{"headless-home"};
  Checkpoints window{windowRun, "window"}, headless{headlessRun, "headless"};
  // env: more environment for both apps (a moment of their own).
  void run(const std::function<std::vector<std::string>(const Checkpoints&)>& route,
           const std::vector<std::string>& env = {}) {
    kvxAppRunMode w = windowAt(1);
    w.env.insert(w.env.end(), env.begin(), env.end());
    kvxAppRunMode h;
    h.display = true;
    h.env = {"KVX_SCALE=1"};
    h.env.insert(h.env.end(), env.begin(), env.end());
    ASSERT_TRUE(windowRun.start(route(window), w));
    ASSERT_TRUE(headlessRun.start(route(headless), h));
    ASSERT_EQ(windowRun.wait(300), 0) << windowRun.output();
    ASSERT_EQ(headlessRun.wait(300), 0) << headlessRun.output();
  }
};

bool haveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// The demo server killed under a logged-in user (the test does it once the route has
// written "armed") and started again on its port (once it has written "restart"): the order
// and the withdraw list tell the channel is down, the quote list and a stock detail opened
// meanwhile say their data is not current, and the detail comes back by itself with the
// server. The route gives the test three seconds for the kill.
std::vector<std::string> deadServerRoute(const Checkpoints& c) {
  const std::string down = "网络连接断开!行情数据未更新";
  std::vector<std::string> r = kvxHomeShown;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  add(kvxTradeLoginAsked);
  add(kvxTradeLogin("880001"));
  add({"--wait-for", "资金账号:88**01"});
  add({"--tap", "120,127", "--type", "600000", "--wait-for", "600000(示范银行)", "--wait-for", "A880001001 股东账户"});
  add({"--tap", "120,309", "--type", "100", "--screenshot", c.png("armed"), "--wait", "3"});
  add({"--tap", "120,390", "--wait-for", "确认买入该证券?", "--tap", "107,424", "--wait-for", "委托未发送"});
  add(c.at("order-dead"));
  add({"--tap", "@确定", "--wait-gone", "委托未发送", "--tap", "187,85", "--wait-for", "网络连接断开!"});
  add(c.at("withdraw-dead"));
  add({"--tap", "187,370", "--wait-gone", "网络连接断开!", "--tap", "187,645", "--wait-for", "网络连接断开!"});
  add(c.at("refresh-dead"));
  add({"--tap", "187,370", "--wait-gone", "网络连接断开!", "--tap", "22,42", "--wait-for", "融资融券", "--tap",
       "93,645", "--wait-for", down, "--wait-for", "涨幅榜"});
  add(c.at("quotes-dead"));
  add({"--tap", "60,239", "--wait-for", "盘口", "--wait-for", down});
  add(c.at("detail-dead"));
  add({"--screenshot", c.png("restart"), "--wait-gone", down, "--wait-for", "今开:"});
  add(c.at("detail-back"));
  return r;
}

// The trade login, then 我的: its page's 退出登录 asks, 确定 logs the account out and says
// so, the page shows the account gone, and the trade tab's 卖出 asks for the login again.
std::vector<std::string> mineLogoutRoute(const Checkpoints& c) {
  std::vector<std::string> r = kvxHomeShown;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  add(kvxTradeLoginAsked);
  add(kvxTradeLogin("880001"));
  add({"--wait-for", "资金账号:88**01"});
  add({"--tap", "22,42", "--wait-for", "融资融券", "--tap", "279,645", "--wait-for", "资金账号 88**01"});
  add(c.at("mine-in"));
  add({"--tap", "187,424", "--wait-for", "确定退出当前登录账号？"});
  add(c.at("mine-logout-ask"));
  add({"--tap", "@确定", "--wait-for", "账号退出成功!"});
  add(c.at("mine-logout-done"));
  add({"--tap", "@确定", "--wait-gone", "账号退出成功!", "--wait-for", "未登录"});
  add(c.at("mine-out"));
  add({"--tap", "155,645", "--wait-for", "融资融券", "--tap", "56,130", "--wait-for", "登 录"});
  add(c.at("login-again"));
  return r;
}

// 历史成交 by taps: the begin's year wheel dragged back (the end stays), 确定 lists that
// range; the end's year wheel dragged back past the begin (the begin stays), 确定 refused.
std::vector<std::string> historyRoute(const Checkpoints& c) {
  std::vector<std::string> r = kvxHomeShown;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  add(kvxTradeLoginAsked);
  add(kvxTradeLogin("880001"));
  add({"--wait-for", "资金账号:88**01"});
  add({"--tap", "337,85", "--wait-for", "历史成交", "--tap", "@历史成交", "--wait-for", "一周", "--wait-for",
       "成交编号"});
  add(c.at("history-week"));
  // The picker slides in under the date bar; the wheel's answer to a drag settles in a second.
  add({"--tap", "64,119", "--wait", "1", "--drag", "62,457,62,493", "--wait", "1"});
  add(c.at("history-begin-picked"));
  add({"--tap", "328,119", "--wait", "2"});
  add(c.at("history-range"));
  add({"--tap", "215,119", "--wait", "1", "--drag", "62,420,62,530", "--wait", "1"});
  add(c.at("history-end-picked"));
  add({"--tap", "328,119", "--wait-for", "请重新选择日期!"});
  add(c.at("history-refused"));
  return r;
}

// The two date buttons' texts (yyyy-MM-dd) of a checkpoint, and its list's dates (yyyyMMdd).
std::vector<std::string> shownDates(const std::string& text, size_t length) {
  std::vector<std::string> out;
  for (const auto& l : lines(text))
    if (l.size() == length && l.rfind("20", 0) == 0 && l.find_first_not_of("0123456789-") == std::string::npos)
      out.push_back(l);
  return out;
}

void runDeadServer(const kvxAppRunMode& mode, const std::string& tag) {
  kvxAppRun app("dead-server-" + tag);
  const Checkpoints c{app, tag};
  const uint16_t port = kvxFreeLoopbackPort();
  ASSERT_NE(port, 0);
  std::error_code ec;
  const std::string prog = kvxAppRun::simulatorProgram();
  const std::vector<std::string> argv{prog, std::to_string(port), "--site",
                                      (kvx::testing::sourceDir() / "resources" / "kvx.bundle" / "site").string()};
  kvxChildServer sim("kvxsim");
  ASSERT_TRUE(sim.start(argv)) << sim.error();
  ASSERT_TRUE(sim.waitForPort(port, 30000));
  std::vector<std::string> args{"--server", "127.0.0.1:" + std::to_string(port)};
  const auto route = deadServerRoute(c);
  args.insert(args.end(), route.begin(), route.end());
  auto written = [](const std::string& f) { return std::filesystem::exists(f); };
  for (const char* marker : {"armed", "restart"}) std::filesystem::remove(c.png(marker), ec);
  ASSERT_TRUE(app.start(args, mode));
  ASSERT_TRUE(kvxPollUntil([&] { return written(c.png("armed")); }, 150)) << app.output();
  sim.stop();
  ASSERT_TRUE(kvxPollUntil([&] { return written(c.png("restart")); }, 200)) << app.output();
  kvxChildServer again("kvxsim");
  ASSERT_TRUE(again.start(argv)) << again.error();
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string order = c.read("order-dead");
  EXPECT_TRUE(has(order, "网络连接断开!委托未发送")) << order;
  EXPECT_FALSE(has(order, "委托结果未知")) << order;
  EXPECT_FALSE(has(order, "委托成功")) << order;
  EXPECT_TRUE(has(c.read("withdraw-dead"), "网络连接断开!"));
  EXPECT_TRUE(has(c.read("refresh-dead"), "网络连接断开!"));
  const std::string quotes = c.read("quotes-dead");
  EXPECT_TRUE(has(quotes, "网络连接断开!行情数据未更新")) << quotes;
  EXPECT_TRUE(has(quotes, "涨幅榜")) << quotes;
  EXPECT_TRUE(has(c.read("detail-dead"), "网络连接断开!行情数据未更新"));
  const std::string back = c.read("detail-back");
  EXPECT_FALSE(has(back, "网络连接断开!")) << back;
  EXPECT_TRUE(has(back, "今开:")) << back;
}

}  // namespace

TEST(kvxappWindow, AKilledServerIsToldAsSuchAndTheQuotesComeBackWithIt) {
  kvxAppRunMode headless;
  runDeadServer(headless, "headless");
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run): the window run skipped";
  runDeadServer(windowAt(1), "window");
}

TEST(kvxappWindow, HistoryDatesAreTheUsersAndABeginAfterTheEndIsRefused) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  BothWays both;
  both.run(historyRoute);
  for (const Checkpoints* c : {&both.window, &both.headless}) {
    SCOPED_TRACE(c->mode);
    const auto week = shownDates(c->read("history-week"), 10);
    const auto begun = shownDates(c->read("history-begin-picked"), 10);
    const auto ended = shownDates(c->read("history-end-picked"), 10);
    ASSERT_EQ(week.size(), 2u) << c->read("history-week");
    ASSERT_EQ(begun.size(), 2u) << c->read("history-begin-picked");
    ASSERT_EQ(ended.size(), 2u) << c->read("history-end-picked");
    EXPECT_LT(begun[0], week[0]);   // an earlier begin
    EXPECT_EQ(begun[1], week[1]);   // the end where it was
    EXPECT_EQ(ended[0], begun[0]);  // the begin where it was
    EXPECT_LT(ended[1], begun[0]);  // the end now before it
    // The longer range lists more of the past trades than the week.
    EXPECT_GT(shownDates(c->read("history-range"), 8).size(), shownDates(c->read("history-week"), 8).size());
    EXPECT_TRUE(has(c->read("history-refused"), "开始日期不能大于结束日期!")) << c->read("history-refused");
  }
}

TEST(kvxappWindow, MinesLogoutAsksLogsOutAndSaysSoAsHeadless) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  BothWays both;
  both.run(mineLogoutRoute);
  for (const Checkpoints* c : {&both.window, &both.headless}) {
    SCOPED_TRACE(c->mode);
    EXPECT_TRUE(has(c->read("mine-logout-ask"), "确定退出当前登录账号？")) << c->read("mine-logout-ask");
    EXPECT_TRUE(has(c->read("mine-logout-done"), "账号退出成功!")) << c->read("mine-logout-done");
    EXPECT_TRUE(has(c->read("login-again"), "交易登录")) << c->read("login-again");
    // The page: 退出登录 while logged in, gone after; 登录 back on the card.
    auto in = c->image("mine-in"), out = c->image("mine-out");
    ASSERT_TRUE(in && out);
    const cg::Rect logout(150, 410, 75, 30), login(300, 95, 70, 30);
    EXPECT_GT(inkIn(*in, logout), 100);
    EXPECT_EQ(inkIn(*out, logout), 0);
    EXPECT_EQ(inkIn(*in, login), 0);
    EXPECT_GT(inkIn(*out, login), 100);
  }
  expectSameScreen(both.window, both.headless, "mine-in",
                   {{"account", cg::Rect(80, 108, 120, 24)}, {"logout", cg::Rect(150, 410, 75, 30)}},
                   {{187, 110}, {187, 560}, {360, 40}});
}

// 交易, 查询, 资金查询 through the login to the funds, then back twice at once (the second
// while the first one's slide runs), three times: each time the trade page and the window
// draws what the headless rendering draws.
std::vector<std::string> fundsTwoBacksRoute(const Checkpoints& c) {
  std::vector<std::string> r = kvxHomeShown;
  auto add = [&](std::vector<std::string> more) { r.insert(r.end(), more.begin(), more.end()); };
  add({"--tap", "155,645", "--wait-for", "融资融券"});
  for (int round = 0; round < 3; ++round) {
    add({"--tap", "@查询", "--wait-for", "资金查询", "--tap", "@资金查询"});
    if (round == 0)
      add({"--wait-for", "登 录", "--tap", "150,103", "--type", "880001", "--tap", "150,150", "--type", "111111",
           "--tap", "187,236"});
    add({"--wait-for", "人民币"});
    add(c.at("funds-" + std::to_string(round)));
    add({"--tap", "22,42", "--tap", "22,42", "--wait-for", "融资融券", "--wait-gone", "币种"});
    add(c.at("two-backs-" + std::to_string(round)));
  }
  return r;
}

TEST(kvxappWindow, TwoQuickBacksFromTheFundsLeaveTheWindowDrawingAsHeadless) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  BothWays both;
  both.run(fundsTwoBacksRoute);
  for (int round = 0; round < 3; ++round) {
    const std::string n = std::to_string(round);
    SCOPED_TRACE("round " + n);
    for (const char* t : {"币种", "人民币", "资金余额"})
      EXPECT_TRUE(has(both.window.read("funds-" + n), t)) << t << "\n" << both.window.read("funds-" + n);
    EXPECT_TRUE(has(both.window.read("two-backs-" + n), "融资融券")) << both.window.read("two-backs-" + n);
    expectSameScreen(both.window, both.headless, "funds-" + n,
                     {{"title", cg::Rect(130, 30, 115, 26)}, {"currency row", cg::Rect(0, 100, 375, 40)}},
                     {{187, 300}, {60, 85}, {187, 15}});
    // The trade page: its title and first entries, and nothing of the query list in the top
    // left where a frozen frame kept the funds' 币种.
    expectSameScreen(both.window, both.headless, "two-backs-" + n, {{"title", cg::Rect(130, 30, 115, 26)}},
                     {{15, 12}, {100, 86}, {187, 300}, {60, 645}});
  }
}

TEST(kvxappWindow, ATradeFromTheLoginToItsWithdrawalAndEachScreenAsHeadless) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  BothWays both;
  both.run(tradeRoute);
  const Checkpoints& w = both.window;
  // The trade login: its title and button (the placeholders are checked in its pixels).
  const std::string login = w.read("login");
  for (const char* t : {"交易登录", "登 录"})
    EXPECT_TRUE(has(login, t)) << t << "\n" << login;
  // The order form, its title and account line, the book's labels, the steps.
  const std::string form = w.read("order-form");
  for (const char* t : {"委托交易", "资金账号:88**01", "退出登录", "卖五", "买五", "涨停:", "跌停:", "0.01", "100"})
    EXPECT_TRUE(has(form, t)) << t << "\n" << form;
  // The code fills the form; six quick taps on "−0.01" step the price six times.
  const std::string code = w.read("order-code");
  EXPECT_TRUE(has(code, "600000(示范银行)")) << code;
  EXPECT_TRUE(has(code, "A880001001 股东账户")) << code;
  const double before = shownPrice(code), after = shownPrice(w.read("order-stepped"));
  ASSERT_GT(before, 1);
  EXPECT_NEAR(before - after, 0.06, 1e-6) << before << " -> " << after;
  const std::string confirm = w.read("order-confirm");
  EXPECT_TRUE(has(confirm, "确认买入该证券?")) << confirm;
  EXPECT_TRUE(has(confirm, "委托数量: 100")) << confirm;
  // The demo server takes the order (1001, after its two open orders 901 and 902).
  const std::string placed = w.read("order-placed");
  EXPECT_TRUE(has(placed, "委托成功,合同号:1001")) << placed;
  const auto list = lines(w.read("withdraw-list"));
  for (const char* t : {"合同号", "1001", "撤单"})
    EXPECT_NE(std::find_if(list.begin(), list.end(), [&](const std::string& l) { return has(l, t); }), list.end()) << t;
  // The seeded day orders are withdrawable while their session trades; outside it they lapsed.
  for (const char* t : {"901", "902"})
    EXPECT_EQ(std::find(list.begin(), list.end(), t) != list.end(), seededOrdersOpen()) << t;
  EXPECT_TRUE(has(w.read("withdraw-confirm"), "确定要对该委托进行撤单处理么?"));
  const std::string withdrawn = w.read("withdrawn");
  EXPECT_TRUE(has(withdrawn, "撤单成功,合同号:1001")) << withdrawn;
  const auto left = lines(withdrawn);
  EXPECT_EQ(std::find(left.begin(), left.end(), "1001"), left.end()) << withdrawn;

  // The window draws what the headless rendering draws.
  expectSameScreen(w, both.headless, "login",
                   {{"title", cg::Rect(130, 30, 115, 26)}, {"back arrow", cg::Rect(8, 30, 25, 26)},
                    {"account placeholder", cg::Rect(18, 94, 140, 20)},
                    {"password placeholder", cg::Rect(18, 140, 110, 20)}},
                   {{300, 300}, {100, 236}, {300, 90}, {187, 10}});
  expectSameScreen(w, both.headless, "order-form",
                   {{"title", cg::Rect(140, 26, 95, 24)}, {"account line", cg::Rect(120, 48, 140, 14)},
                    {"sell labels", cg::Rect(238, 136, 28, 110)}, {"buy labels", cg::Rect(238, 268, 28, 116)},
                    {"limit labels", cg::Rect(4, 262, 34, 18)}, {"step labels", cg::Rect(4, 250, 34, 14)},
                    {"code placeholder", cg::Rect(60, 116, 120, 22)}},
                   {{120, 390}, {20, 240}, {187, 15}});
  expectSameScreen(w, both.headless, "withdraw-list",
                   {{"codes", cg::Rect(112, 150, 75, 24)}, {"names", cg::Rect(204, 150, 80, 24)},
                    {"directions", cg::Rect(330, 150, 45, 24)}, {"column titles", cg::Rect(0, 110, 375, 20)}},
                   {{187, 500}, {60, 645}, {187, 15}});
}

// The custody forms opened by taps: each titled, the money they may move the ledger's.
TEST(kvxappWindow, TheCustodyFormsFromTheTradeMenuAreTitledWithTheLedgersMoneyAsHeadless) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  BothWays both;
  both.run(custodyRoute);
  for (const Checkpoints* c : {&both.window, &both.headless}) {
    SCOPED_TRACE(c->mode);
    const std::string toCard = c->read("custody-to-card"), internal = c->read("custody-internal");
    for (const char* t : {"证券转卡", "可转金额", "转账金额", "资金密码", "88**01"})
      EXPECT_TRUE(has(toCard, t)) << t << "\n" << toCard;
    for (const char* t : {"资金内转", "转出账号", "转入账号", "可转金额"})
      EXPECT_TRUE(has(internal, t)) << t << "\n" << internal;
  }
  // Both forms show one figure, the window's as the headless one's.
  auto money = [](const std::string& texts) {
    const auto all = lines(texts);
    auto at = std::find(all.begin(), all.end(), "可转金额");
    return at != all.end() && at + 1 != all.end() ? *(at + 1) : std::string();
  };
  const std::string figure = money(both.window.read("custody-to-card"));
  EXPECT_NE(figure.find('.'), std::string::npos) << both.window.read("custody-to-card");
  EXPECT_EQ(money(both.headless.read("custody-to-card")), figure);
  EXPECT_EQ(money(both.window.read("custody-internal")), figure);
  expectSameScreen(both.window, both.headless, "custody-to-card",
                   {{"title", cg::Rect(140, 28, 95, 26)}, {"labels", cg::Rect(35, 80, 65, 250)}},
                   {{187, 15}, {187, 400}});
}

TEST(kvxappWindow, TheDetailKeepsAChartDragAndAHybridPageDrawsAsHeadless) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  BothWays both;
  both.run(detailRoute);
  const Checkpoints& w = both.window;
  // A sideways drag on the chart keeps the stock; the same drag on the header pages on.
  for (const char* name : {"detail", "detail-chart-dragged", "detail-dayK", "detail-dayK-dragged", "detail-dayK-back",
                           "detail-dayK-cross", "detail-dayK-wheel", "detail-monthK"}) {
    const auto ls = lines(w.read(name));
    ASSERT_GE(ls.size(), 2u) << name;
    EXPECT_EQ(ls[0], "示范银行") << name;
    EXPECT_EQ(ls[1], "600000") << name;
  }
  // Dragged to the right, the K-line shows older bars; a long press gives the bar's values.
  for (const Checkpoints* c : {&both.window, &both.headless}) {
    SCOPED_TRACE(c->mode);
    auto today = c->image("detail-dayK"), back = c->image("detail-dayK-back");
    ASSERT_TRUE(today && back);
    int changed = 0;
    for (int y = 290; y < 420; y += 2)
      for (int x = 10; x < 365; x += 2)
        changed += channelDistance(today->pixelAt(static_cast<int>(x * today->scale()), static_cast<int>(y * today->scale())),
                                   back->pixelAt(static_cast<int>(x * back->scale()), static_cast<int>(y * back->scale()))) > 60;
    EXPECT_GT(changed, 300);
    // The press lifted, the cross and the bar's values are gone: no line left at x 200
    // through the candles, the tabs back over the chart.
    auto cross = c->image("detail-dayK-cross");
    ASSERT_TRUE(cross);
    auto at = [](const cg::Image& im, double x, double y) {
      return im.pixelAt(static_cast<int>(x * im.scale()), static_cast<int>(y * im.scale()));
    };
    int line = 0;
    for (int y = 300; y < 400; y += 2) {
      int best = 0;
      for (int x = 195; x <= 205; ++x) best = std::max(best, channelDistance(at(*cross, x, y), at(*back, x, y)));
      line += best > 60;
    }
    EXPECT_LT(line, 10);
    int strip = 0;
    for (int y = 237; y < 262; ++y)
      for (int x = 0; x < 375; x += 2) strip += channelDistance(at(*cross, x, y), at(*back, x, y)) > 90;
    EXPECT_LT(strip, 100);
    // The wheel over the chart zooms it as a pinch would: wider bars, other candles.
    auto wheeled = c->image("detail-dayK-wheel");
    ASSERT_TRUE(wheeled);
    int zoomed = 0;
    for (int y = 290; y < 420; y += 2)
      for (int x = 10; x < 365; x += 2) zoomed += channelDistance(at(*wheeled, x, y), at(*cross, x, y)) > 60;
    EXPECT_GT(zoomed, 300);
    // The monthly chart's few years of bars fill the pane: candles in its right quarter too.
    auto month = c->image("detail-monthK");
    ASSERT_TRUE(month);
    const cg::Pixel ground = at(*month, 300, 282);
    int right = 0;
    for (int x = 250; x < 330; ++x) {
      int best = 0;
      for (int y = 290; y < 420; y += 2) best = std::max(best, channelDistance(at(*month, x, y), ground));
      right += best > 80;
    }
    EXPECT_GT(right, 30);
  }
  // While the finger is held the cross gives the bar under it, the same bar in the window as
  // headless (its strip's values alike, the candles at the same columns); a minute bar's time
  // reads its date and its clock apart ("12-28 11:30", not "122811:30").
  auto stripValue = [](const std::string& texts, const std::string& title) {
    const auto ls = lines(texts);
    for (size_t i = 0; i + 1 < ls.size(); ++i)
      if (ls[i] == title) return ls[i + 1];
    return std::string();
  };
  // (Which bar lies under the finger depends on how far the window's drag before it scrolled
  // the chart, a bar more or less than headless with the events' timing: each run's strip is
  // read for itself.)
  for (const char* title : {"时:", "开:", "高:", "低:", "收:"})
    for (const Checkpoints* c : {&both.window, &both.headless})
      EXPECT_FALSE(stripValue(c->read("detail-dayK-held"), title).empty()) << c->mode << " " << title;
  const std::regex minuteTime("[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]");
  // A five-minute bar is stamped with its period's end, and its volume has its unit.
  const std::regex fiveMinutes(".* [0-2][0-9]:[0-5][05]");
  for (const Checkpoints* c : {&both.window, &both.headless}) {
    const std::string time = stripValue(c->read("detail-m5-held"), "时:");
    EXPECT_TRUE(std::regex_match(time, minuteTime)) << c->mode << ": " << time;
    EXPECT_TRUE(std::regex_match(time, fiveMinutes)) << c->mode << ": " << time;
    const std::string volume = stripValue(c->read("detail-m5-held"), "量:");
    EXPECT_TRUE(volume.size() > 3 && volume.compare(volume.size() - 3, 3, "手") == 0) << c->mode << ": " << volume;
  }
  const auto paged = lines(w.read("detail-paged"));
  ASSERT_GE(paged.size(), 2u);
  EXPECT_EQ(paged[0], "海岳银行");
  expectSameScreen(w, both.headless, "detail",
                   {{"title", cg::Rect(140, 26, 95, 24)}, {"tiles", cg::Rect(0, 150, 375, 80)},
                    {"chart tabs", cg::Rect(0, 238, 375, 24)}, {"bar", cg::Rect(0, 630, 375, 30)}},
                   {{187, 15}, {187, 575}});
  expectSameScreen(w, both.headless, "detail-dayK",
                   {{"candles", kDayKCandles}, {"volumes", kDayKVolumes}, {"averages", kDayKAverages}},
                   {{187, 15}, {187, 245}});
  // The press leaves the K-line where it was, in the window as headless: the candles' columns
  // after it lie where they lay before it, and where the headless run has them (a shift of
  // the bars by a press shows as a best match away from 0).
  const auto candles = [](const cg::Image& im) { return candleColumns(im, 290, 420); };
  for (const Checkpoints* c : {&both.window, &both.headless}) {
    auto back = c->image("detail-dayK-back"), pressed = c->image("detail-dayK-cross");
    ASSERT_TRUE(back && pressed);
    EXPECT_EQ(bestColumnShift(candles(*back), candles(*pressed)), 0) << c->mode << ": the press moved the bars";
  }
  expectSameScreen(w, both.headless, "detail-dayK-cross", {{"candles", kDayKCandles}, {"volumes", kDayKVolumes}},
                   {{187, 15}, {187, 245}});
  // After the press the cross and its strip are gone (the window's picture of that moment is
  // held to the headless one by the checks above: no line left through the candles).
  const auto crossTexts = lines(both.headless.read("detail-dayK-cross"));
  EXPECT_EQ(std::find(crossTexts.begin(), crossTexts.end(), "开:"), crossTexts.end());
  // The mine tab's page is drawn by the web engine, as sharp in the window as headless.
  const std::vector<Region> minePage{{"account", cg::Rect(80, 88, 80, 40)},
                                     {"rows", cg::Rect(12, 180, 80, 130)},
                                     {"settings", cg::Rect(12, 348, 60, 24)}};
  expectSameScreen(w, both.headless, "hybrid-mine", minePage, {{187, 110}, {187, 500}, {360, 40}});
  // Back from another tab, the mine tab's page is the one left, both ways.
  expectSameScreen(w, both.headless, "hybrid-mine-again", minePage, {{187, 110}, {187, 500}, {360, 40}});
  for (const Checkpoints* c : {&both.window, &both.headless}) {
    SCOPED_TRACE(c->mode);
    EXPECT_TRUE(staticTextsMissing(c->read("hybrid-mine"), c->read("hybrid-mine-again")).empty());
    auto left = c->image("hybrid-mine"), back = c->image("hybrid-mine-again");
    ASSERT_TRUE(left && back);
    std::string where;
    EXPECT_GE(inkAgreement(*left, *back, where), 0.97) << where;
  }
}

// The watch list's order changed by a drag of the window's own events, as headless: the
// row dragged from the top goes last, the delete question (titled with the stock, drawn
// alike both ways) is the new first row's, and the watch list's first row is that security.
TEST(kvxappWindow, AWatchListRowDraggedByItsHandleMovesAsHeadless) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  BothWays both;
  both.run(watchOrderRoute);
  for (const Checkpoints* c : {&both.window, &both.headless}) {
    SCOPED_TRACE(c->mode);
    EXPECT_TRUE(has(c->read("editor"), "拖动")) << c->read("editor");
    const std::string question = c->read("editor-delete");
    EXPECT_TRUE(has(question, "确定删除该股票?")) << question;
    const auto detail = lines(c->read("watch-first-detail"));
    ASSERT_FALSE(detail.empty());
    EXPECT_EQ(detail[0], "深证成指");
  }
  expectSameScreen(both.window, both.headless, "editor-dragged",
                   {{"header", cg::Rect(0, 64, 375, 30)}, {"rows", cg::Rect(40, 94, 200, 204)},
                    {"handles", cg::Rect(330, 94, 40, 204)}},
                   {{187, 400}});
  expectSameScreen(both.window, both.headless, "editor-delete", {{"stock", cg::Rect(60, 270, 255, 36)}}, {{187, 330}});
}

// A chosen item dragged in the window as headless: it takes the third slot, and every item of
// both grids keeps its mark, the chosen ones their red minus, the others their green plus.
TEST(kvxappWindow, AnItemDraggedInTheEditorLeavesEveryMarkAsHeadless) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  BothWays both;
  both.run(itemEditorRoute);
  for (const Checkpoints* c : {&both.window, &both.headless}) {
    SCOPED_TRACE(c->mode);
    EXPECT_TRUE(has(c->read("editor-moved"), "买入")) << c->read("editor-moved");
    auto img = c->image("editor-moved");
    ASSERT_TRUE(img);
    const double k = img->scale();
    // The first row's icons: 卖出, 持仓, then 买入's green before 撤单.
    const cg::Pixel icons[] = {{232, 96, 58, 255}, {120, 90, 220, 255}, {38, 176, 120, 255}, {240, 160, 40, 255}};
    for (int slot = 0; slot < 4; ++slot)
      EXPECT_LE(channelDistance(img->pixelAt(static_cast<int>((33 + 92.5 * slot) * k), static_cast<int>(122 * k)),
                                icons[slot]),
                40)
          << "icon " << slot;
    // A mark's ring, left of its cross, on each slot's top right (two rows of four a grid).
    for (int grid = 0; grid < 2; ++grid)
      for (int slot = 0; slot < 8; ++slot) {
        const double x = 71 + 92.5 * (slot % 4), y = (grid ? 351 : 117) + 87 * (slot / 4);
        const cg::Pixel p = img->pixelAt(static_cast<int>(x * k), static_cast<int>(y * k));
        const cg::Pixel want = grid ? cg::Pixel{38, 176, 120, 255} : cg::Pixel{200, 37, 44, 255};
        EXPECT_LE(channelDistance(p, want), 40)
            << (grid ? "更多服务 " : "我的定制 ") << slot << " at " << x << "," << y;
      }
  }
  expectSameScreen(both.window, both.headless, "editor-moved",
                   {{"chosen", cg::Rect(10, 109, 355, 164)}, {"more", cg::Rect(10, 343, 355, 164)}}, {{352, 438}});
}

// The date sheet's wheel follows a drag of the window's own events as headless: another
// day is shown and asked for; an article of the information tab is left by its 返回.
TEST(kvxappWindow, TheDateWheelFollowsADragAndAnArticleIsLeftAsHeadless) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  BothWays both;
  // The drag turns the day wheel three days back from the newest list's day: from a
  // Friday's that is a Tuesday with its list, from a Tuesday's a Saturday without one. The
  // apps run on a Monday morning of their own (the newest list Friday's), whatever the day.
  both.run(wheelRoute, {"KVX_CLOCK=2026-12-28T10:00"});
  for (const Checkpoints* c : {&both.window, &both.headless}) {
    SCOPED_TRACE(c->mode);
    const std::string first = shownDay(c->read("winners"));
    ASSERT_FALSE(first.empty()) << c->read("winners");
    EXPECT_TRUE(has(c->read("winners-wheel"), "选择上榜日期"));
    const std::string other = shownDay(c->read("winners-other-day"));
    ASSERT_FALSE(other.empty()) << c->read("winners-other-day");
    EXPECT_LT(other, first);  // dragged down: an earlier day
  }
  expectSameScreen(both.window, both.headless, "winners-wheel",
                   {{"wheels", cg::Rect(0, 470, 375, 190)}, {"sheet bar", cg::Rect(0, 425, 375, 40)}}, {{187, 566}});
  // The window's list of what shows holds the article page's own lines.
  EXPECT_TRUE(has(both.window.read("zx-article"), "平抑资金面波动")) << both.window.read("zx-article");
  // The article (its 返回 above the title) after a stock it names was opened and closed, then the
  // column again where 返回 stood.
  expectSameScreen(both.window, both.headless, "zx-article",
                   {{"back", cg::Rect(10, 108, 50, 20)}, {"title", cg::Rect(10, 155, 340, 30)}}, {{187, 300}});
  expectSameScreen(both.window, both.headless, "zx-back",
                   {{"column head", cg::Rect(10, 106, 70, 18)}, {"first headline", cg::Rect(10, 145, 300, 24)}},
                   {{187, 300}});
  auto article = both.window.image("zx-article"), column = both.window.image("zx-back");
  ASSERT_TRUE(article && column);
  auto reddish = [](const cg::Image& im, double x, double y) {
    auto p = im.pixelAt(static_cast<int>(x * im.scale()), static_cast<int>(y * im.scale()));
    return p.r > 150 && p.g < 120 && p.b < 100;
  };
  bool backDrawn = false, backGone = true;
  for (double x = 14; x < 60; x += 1)
    for (double y = 110; y < 128; y += 1) {
      backDrawn = backDrawn || reddish(*article, x, y);
      backGone = backGone && !reddish(*column, x, y);
    }
  EXPECT_TRUE(backDrawn);
  EXPECT_TRUE(backGone);
}

TEST(kvxappWindow, AtScaleTwoAPageIsAsSharpAsTheWindowsOwnTexts) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  kvxAppRun app{"window-home-2"};
  Checkpoints c{app, "window-2"};
  const kvxAppRunMode mode = windowAt(2);
  // The mine tab's page, waited for until it is drawn.
  std::vector<std::string> route = kvxHomeShown;
  for (const char* s : {"--tap", "279,645", "--wait-for", "银证转账"}) route.push_back(s);
  const auto out = c.at("hybrid-mine");
  route.insert(route.end(), out.begin(), out.end());
  ASSERT_TRUE(app.start(route, mode));
  ASSERT_EQ(app.wait(300), 0) << app.output();
  auto img = c.image("hybrid-mine");
  ASSERT_TRUE(img);
  EXPECT_EQ(img->pixelWidth(), 750);
  EXPECT_EQ(img->pixelHeight(), 1334);
  // The page's rows (the engine's pixels) against the navigation bar's title (drawn here).
  const double page = edgeSharpness(*img, cg::Rect(12, 180, 90, 30));
  const double title = edgeSharpness(*img, cg::Rect(165, 30, 45, 25));
  EXPECT_GT(title, 0.2);
  EXPECT_GT(page, title / 2) << page << " against " << title;
}

TEST(kvxappWindow, IntoMessagingATypedQuestionSentWithReturnTheContactsAndBackToTheTabs) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  kvxAppRun app{"window-home-messaging"};
  Checkpoints w{app, "window"};
  ASSERT_TRUE(app.start(messagingRoute(w), windowAt(1)));
  ASSERT_EQ(app.wait(300), 0) << app.output();
  EXPECT_TRUE(has(w.read("messages"), "消息中心")) << w.read("messages");
  // The window's keys reached the chat's input; the return key sent it and the adviser answered.
  const std::string chat = w.read("chat-sent");
  EXPECT_TRUE(has(chat, "投资顾问王明")) << chat;
  EXPECT_TRUE(has(chat, "收到“今天适合加仓吗”。我是投资顾问王明")) << chat;
  for (const char* t : {"通讯录", "申请与通知", "聊天室列表", "公众号", "群组"})
    EXPECT_TRUE(has(w.read("contacts"), t)) << t << "\n" << w.read("contacts");
  const std::string back = w.read("back-on-quotes");
  EXPECT_FALSE(has(back, "消息中心")) << back;
  EXPECT_TRUE(has(back, "涨幅榜")) << back;
}

// The long-press menu's 复制 and the window's paste key put a message's text in the chat's
// input; a held microphone sends a voice, a short press is told it was too short.
TEST(kvxappWindow, AChatsTextCopiedAndPastedAndAHeldMicrophone) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  kvxAppRun app{"window-home-chat"};
  Checkpoints w{app, "window"};
  ASSERT_TRUE(app.start(chatRoute(w), windowAt(1)));
  ASSERT_EQ(app.wait(300), 0) << app.output();
  const std::string copied = "成交放量，券商有行情，注意节奏。";
  EXPECT_TRUE(has(w.read("chat-menu"), "删除\n复制\n")) << w.read("chat-menu");
  // The input holds the text (the bubble may be scrolled away above the keyboard).
  EXPECT_TRUE(has(w.read("chat-pasted"), copied)) << w.read("chat-pasted");
  EXPECT_TRUE(has(w.read("chat-paste-sent"), "收到“" + copied + "”")) << w.read("chat-paste-sent");
  EXPECT_TRUE(has(w.read("chat-voice"), "2''")) << w.read("chat-voice");
  EXPECT_TRUE(has(w.read("chat-voice"), "收到“[语音]”")) << w.read("chat-voice");
  EXPECT_TRUE(has(w.read("chat-voice-short"), "录音时间太短")) << w.read("chat-voice-short");
}

// 预警 on a stock's detail: an alert saved (股价涨到, 保存提醒), the app killed as a phone
// kills it, and the next start's page has it again from the demo server, which keeps it in
// the home. The page runs the engine: a display, headless.
TEST(kvxappWindow, APriceAlertSavedIsThereAfterTheAppIsKilled) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  kvxAppRunMode mode;
  mode.display = true;
  const std::vector<std::string> toTheAlert{"--tap", "@海岳银行", "--wait-for", "盘口", "--tap", "262,645"};
  const std::string saved = "window-test-alert-saved";
  {
    kvxAppRun app{"window-home-alert"};
    const std::string marker = app.png(saved);
    std::error_code ec;
    std::filesystem::remove(marker, ec);
    ASSERT_TRUE(app.start(kvxWithSteps(kvxWithSteps(kvxWithSteps(kvxHomeShown, kvxWatchList), toTheAlert),
                                       {"--wait-for", "尚未设置提醒", "--tap", "272,195", "--type", "11.50", "--tap",
                                        "98,373", "--wait-for", "提醒已保存", "--screenshot", marker, "--wait", "600"}),
                          mode));
    ASSERT_TRUE(kvxPollUntil([&] { return std::filesystem::exists(marker) || app.wait(0) != -1; }, 200))
        << app.output();
    ASSERT_TRUE(std::filesystem::exists(marker)) << app.output();
    app.kill(SIGKILL);
    EXPECT_EQ(app.wait(30), 128 + SIGKILL);
    EXPECT_TRUE(has(kvxAppRun::read(app.home() / "kvxsim" / "price-alerts.plist"), "<string>11.50</string>"));
  }
  kvxAppRun app{"window-home-alert"};
  ASSERT_TRUE(app.start(kvxWithSteps(kvxWithSteps(kvxWithSteps(kvxLaterStart(kvxHomeShown), kvxWatchList), toTheAlert),
                                     {"--wait-for", "已设置提醒", "--screenshot", app.png("window-test-alert-again")}),
                        mode));
  ASSERT_EQ(app.wait(150), 0) << app.output();
}
