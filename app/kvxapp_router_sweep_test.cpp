// kvxapp headless against its demo servers, sent each router message its shipped
// configuration can send (the page links of the configuration files with their parameters,
// the trade menus' entries, the detail bar's buttons and list entries), one run each: every
// one ends well and puts something on the screen (a screen, a login asked for, or a told
// refusal). The numbers are read from the shipped files, so a new entry is swept too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kvxAppTestSupport_test.h"
#include "kvxChildServers.h"
#include "kvxRouterTable.h"
#include "kvxScreenRoutes.h"

namespace {

namespace fs = std::filesystem;

std::string sweepRead(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "NUMBER" or "NUMBER:PARAMETERS", as --msg takes it.
std::set<std::string> shippedRouterMessages() {
  const fs::path resources = kvx::testing::sourceDir() / "resources";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(resources))
    if (e.path().extension() == ".json") files.push_back(e.path());
  for (const auto& e : fs::directory_iterator(resources / "kvx.bundle/plist"))
    if (e.path().extension() == ".plist") files.push_back(e.path());
  // Handled where they are tapped, never sent: the bar's trade-mode switch and "more" item,
  // the detail's own watch-list toggle, a menu entry that opens a sub-menu (1234), the
  // re-activation the menu confirms first, and the back message (nothing to go back to).
  const std::set<std::string> notSent = {"77889", "1024", "10101", "1234", "5811", "10002"};
  const std::regex link(R"((?:trade)?action:(\d{4,5})/?\??([^"'<\s]*))");
  const std::regex menuEntry(R"(<string>[^|<]*\|[^|<]*\|(\d{4,5})\|)");
  const std::regex barItem(R"(<string>(\d{4,5})\|)");
  std::set<std::string> out;
  auto add = [&](const std::string& number, const std::string& params) {
    if (notSent.count(number)) return;
    out.insert(params.empty() ? number : number + ":" + params);
  };
  for (const auto& f : files) {
    std::string text = sweepRead(f);
    // Property lists escape "&".
    for (size_t at; (at = text.find("&amp;")) != std::string::npos;) text.replace(at, 5, "&");
    for (std::sregex_iterator i(text.begin(), text.end(), link), end; i != end; ++i) add((*i)[1], (*i)[2]);
    for (std::sregex_iterator i(text.begin(), text.end(), menuEntry), end; i != end; ++i) add((*i)[1], "");
    if (f.filename() == "kvxBottomOperateConfig.plist")
      for (std::sregex_iterator i(text.begin(), text.end(), barItem), end; i != end; ++i) add((*i)[1], "");
  }
  return out;
}

std::vector<std::string> sweepLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// The handler the router's table gives the number ("" when none): the first entry with one
// past the hook's by-name entry.
std::string registeredHandler(int64_t n) {
  kvxRegisterScreenRoutes();
  std::string hook, other;
  for (const kvxRoute* r : kvxRoutesFor(n)) {
    if (!r->run || r->part == "app") continue;
    if (r->part == kvxRouteHookPart && hook.empty()) hook = r->part + ": " + r->handler;
    if (r->part != kvxRouteHookPart && other.empty()) other = r->part + ": " + r->handler;
  }
  return hook.empty() ? other : hook;
}

TEST(kvxappRouterSweep, EveryMessageTheShippedConfigurationSendsIsRegistered) {
  for (const std::string& m : shippedRouterMessages()) {
    const int64_t n = std::stoll(m.substr(0, m.find(':')));
    EXPECT_FALSE(registeredHandler(n).empty()) << m << ": no part of the router registers it";
  }
}

TEST(kvxappRouterSweep, EveryMessageTheShippedConfigurationSendsShowsSomething) {
  const std::set<std::string> messages = shippedRouterMessages();
  ASSERT_GT(messages.size(), 20u) << "the shipped files were not read";
  // What the start shows without a message: the home tab under the disclaimer.
  std::string base;
  {
    kvxAppRun app("sweep-base");
    const std::string texts = (app.home() / "texts.txt").string();
    // Once the home's parts came from the demo server.
    ASSERT_TRUE(
        app.start({"--wait-for", "免责条款", "--wait-for", "我的资讯", "--wait-for", "新能源汽车板块异动", "--wait-for",
                   "晨会纪要", "--dump-text", texts, "--screenshot", app.png("kvxapp-sweep-base")}));
    ASSERT_EQ(app.wait(120), 0) << app.output();
    base = kvxAppRun::read(texts);
  }
  const std::vector<std::string> baseLines = sweepLines(base);
  ASSERT_FALSE(baseLines.empty());
  // Two runs at a time.
  std::vector<std::string> all(messages.begin(), messages.end());
  for (size_t i = 0; i < all.size(); i += 2) {
    std::vector<std::unique_ptr<kvxAppRun>> runs;
    std::vector<std::string> texts;
    for (size_t j = i; j < std::min(i + 2, all.size()); ++j) {
      std::string name = all[j].substr(0, all[j].find(':'));
      name += "-" + std::to_string(j);
      runs.push_back(std::make_unique<kvxAppRun>("sweep-" + name));
      texts.push_back((runs.back()->home() / "texts.txt").string());
      // The disclaimer shows over whatever the message opened; what that started settles then.
      ASSERT_TRUE(runs.back()->start({"--msg", all[j], "--wait-for", "免责条款", "--dump-text", texts.back(),
                                      "--screenshot", runs.back()->png("kvxapp-sweep-" + name)}));
    }
    for (size_t k = 0; k < runs.size(); ++k) {
      const std::string& m = all[i + k];
      SCOPED_TRACE(m + " (" + registeredHandler(std::stoll(m.substr(0, m.find(':')))) + ")");
      ASSERT_EQ(runs[k]->wait(120), 0) << runs[k]->output();
      const std::string shown = kvxAppRun::read(texts[k]);
      const auto lines = sweepLines(shown);
      auto missing = [](const std::vector<std::string>& from, const std::vector<std::string>& in) {
        return std::count_if(from.begin(), from.end(),
                             [&](const std::string& l) { return std::find(in.begin(), in.end(), l) == in.end(); });
      };
      // A box or a line over the start, or a screen in its place (a page shown headless
      // dumps its title alone, which may be a name the start shows too).
      const bool added = missing(lines, baseLines) > 0, covered = 2 * missing(baseLines, lines) > long(baseLines.size());
      EXPECT_TRUE(added || covered) << "nothing new on the screen:\n" << shown;
    }
  }
}

// --- every registered number, sent alone with the login it asks for ---

// The demo's accounts by the login a number asks (password 111111 for all).
const char* sweepAccountFor(int64_t n) {
  kvxRegisterScreenRoutes();
  bool credit = false, options = false, ordinary = false;
  for (const kvxRoute* r : kvxRoutesFor(n)) {
    const bool both = r->login == kvxRouteLogin::Both;
    credit = credit || r->login == kvxRouteLogin::Margin || (both && r->account == kvxAccountKind::Credit);
    options = options || r->login == kvxRouteLogin::Option || (both && r->account == kvxAccountKind::Option);
    ordinary = ordinary || r->login == kvxRouteLogin::Trade || r->login == kvxRouteLogin::Both;
  }
  return credit ? "880101" : options ? "880801" : ordinary ? "880001" : nullptr;
}

// Numbers that, sent alone, have nothing to open: what their handler reads is not there, or
// the number is a function, not a screen. Each with the reason.
const std::map<int64_t, const char*>& sweepAloneOpensNothing() {
  static const std::map<int64_t, const char*> m = {
      {1901, "stores the tab bar state the page sends"},
      {1964, "opens the address in its parameters (url=)"},
      {3100, "a page-link payload: runs the number it carries"},
      {3102, "a trade page-link payload: runs the number it carries"},
      {3217, "dials the number given, else the service number: the dial sheet"},
      {3226, "the follow-trade chart of the phone, code and date it is given"},
      {3230, "opens the address it is given"},
      {3300, "the watch-list detail of the security it is given"},
      {3400, "the historical trend of the security and date it is given"},
      {3413, "goes back: on the home there is nothing to go back to"},
      {3599, "goes back: on the home there is nothing to go back to"},
      {10002, "goes back: on the home there is nothing to go back to"},
      {3200, "the home tab: the home stays"},
      {3215, "the home tab: the home stays"},
      {10001, "the home tab: the home stays"},
      {3702, "the simulated-trading page over the screen it is given"},
      {6808, "the detail of the list row it is given"},
      {8801, "shows or hides the loading animation"},
      {8805, "opens the page of the link it is given"},
      {8809, "sets the title of the page on top"},
      {8810, "the account-opening page it names"},
      {8821, "shares the picture card of the content it is given"},
      {10048, "kept for the page opener: nothing"},
      {10061, "opens the content page it is given"},
      {10060, "the native page of the address it is given"},
      {10062, "the page it is given, with the position"},
      {10063, "the stock search for the page that sends it (JsFuncName)"},
      {10073, "opens the app it names, else its download address"},
      {10074, "clears the caches"},
      {10079, "the account kind the page chose"},
      {10081, "the keyboard for the page's input field"},
      {10083, "the skin it names"},
      {10090, "logs in, then opens the address it is given"},
      {10111, "adds the security it is given to the options watch list"},
      {10112, "removes the security it is given from the options watch list"},
      {10113, "uploads the options watch list"},
      {10114, "downloads the options watch list"},
      {10115, "merges the options watch list"},
      {3304, "uploads the watch list"},
      {10103, "uploads the watch list"},
      {3305, "downloads the watch list"},
      {10104, "downloads the watch list"},
      {3306, "merges the watch list"},
      {10105, "merges the watch list"},
      {10405, "logs the ordinary account out"},
      {10430, "the left side panel, off in this app"},
      {10431, "the right side panel, off in this app"},
      {12318, "the trade page of the address it is given"},
      {13090, "the confirmed-trade page of the code it is given"},
      {13091, "the confirmed-trade page of the code it is given"},
      {3802, "a page logs the ordinary account out"},
      {10402, "a page logs the ordinary account out"},
      {3999, "a page logs the credit account out"},
      {10407, "a page logs the credit account out"},
      {15499, "a page logs the credit account out"},
      {1193046, "the ranking list of the action it is given"},
      {10302, "asks whether to log out"},
      {17998, "asks whether to log the options account out"},
      {3801, "the trade login: already logged in"},
      {10401, "the trade login: already logged in"},
      {5811, "forgets the mobile number and asks it again"},
      {10314, "forgets the mobile number and asks it again"},
      // The market tree comes from the demo during the start; a message sent at the start
      // finds none yet (the configuration's entries, tapped later, are swept with it).
      {3201, "a market menu: the id it is given"},
      {3202, "the market menu 1 of the demo's tree"},
      {12100, "the market menu 1 of the demo's tree"},
      {3203, "the market menu 12 of the demo's tree"},
      {12001, "the market menu 12 of the demo's tree"},
      {3204, "the market menu 2 of the demo's tree"},
      {12003, "the market menu 2 of the demo's tree"},
      {3205, "the market menu 9, which the demo's tree does not have"},
      {12009, "the market menu 9, which the demo's tree does not have"},
      {3206, "the market menu 4 of the demo's tree"},
      {12013, "the market menu 4 of the demo's tree"},
      {3213, "the market menu 6 of the demo's tree"},
      {12005, "the market menu 6 of the demo's tree"},
      {3214, "the market menu 7 of the demo's tree"},
      {12006, "the market menu 7 of the demo's tree"},
      {3220, "the market menu 3 of the demo's tree"},
      {12004, "the market menu 3 of the demo's tree"},
      {3250, "the market menu 10, which the demo's tree does not have"},
      {12015, "the market menu 10, which the demo's tree does not have"},
      {12007, "the market menu 11 of the demo's tree"},
      {12008, "the market menu 8 of the demo's tree"},
      {12011, "the market menu 14 of the demo's tree"},
      {12014, "the market menu 13 of the demo's tree"},
      {12002, "a market menu: the id it is given"},
      {10075, "the market menu item it is given"},
      {10020, "a text message: this machine sends none (the app says so)"},
      {10051, "a photo for the page that asks"},
      {4799, "the tab page it names"},
      {3216, "the pushed detail of the pushed text it is given"},
      {3601, "the discover tab, which this app's tab bar does not have"},
      {10318, "the discover tab, which this app's tab bar does not have"},
      {12051, "the stock detail of the security it is given"},
      {12053, "the historical trend of the security and date it is given"},
      {3300, "the watch-list detail of the security it is given"},
  };
  return m;
}

// Screens that stay as they are on purpose, noted: the function hub of local pages and the
// photo step of the video witness, which the number opens without its parameters.
const std::map<int64_t, const char*>& sweepNoted() {
  static const std::map<int64_t, const char*> m = {
      {3101, "the hub of local web pages (a developer's page): kept"},
      {10050, "without \"type\" 1 it is the photo step (as 10051)"},
  };
  return m;
}

// Lists whose number has neither a title nor a name for what it lists: swept with every check
// but the title's (what the counter answers for the function, in the demo 查无记录!).
const std::map<int64_t, const char*>& sweepUntitled() {
  static const std::map<int64_t, const char*> m = {
      {12336, "a query list (function 5014) without a title or a name of its own"},
      {12366, "a query list (function 5013) without a title or a name of its own"},
      {12384, "a history list (function 349) without a title or a name of its own"},
  };
  return m;
}

// Screens that still fall short, each with what it lacks: they are swept, their pictures kept,
// and the checks left to the day they are mended.
const std::map<int64_t, const char*>& sweepKnownFaults() {
  static const std::map<int64_t, const char*> m = {};
  return m;
}

// Texts a screen the demo can answer never shows.
const char* const kSweepRefusals[] = {"该功能暂未开通", "设置地址", "不能以此方式登录",
                                      "连接失败",       "请求超时", "网络不给力"};

// The registered numbers with a handler that does something, the hook's by-name entry left
// out; a range of more than twelve numbers by its first. KVX_SWEEP_ONLY ("3101,12770") keeps
// the numbers it names, to look at a few.
std::vector<int64_t> sweepRegisteredNumbers() {
  kvxRegisterScreenRoutes();
  std::set<int64_t> out;
  for (const kvxRoute& r : kvxRegisteredRoutes()) {
    if (!r.run || r.part == "app" || r.handler.rfind("nothing", 0) == 0) continue;
    if (r.last - r.first > 11) {
      out.insert(r.first);
      continue;
    }
    for (int64_t n = r.first; n <= r.last; ++n) out.insert(n);
  }
  // A number whose first handler does nothing is not swept either.
  std::erase_if(out, [](int64_t n) {
    for (const kvxRoute* r : kvxRoutesFor(n))
      if (r->run && r->part != "app") return r->handler.rfind("nothing", 0) == 0;
    return false;
  });
  if (const char* only = std::getenv("KVX_SWEEP_ONLY"); only && *only) {
    std::set<int64_t> kept;
    std::istringstream in(only);
    for (std::string n; std::getline(in, n, ',');)
      if (out.count(std::atoll(n.c_str()))) kept.insert(std::atoll(n.c_str()));
    out = kept;
  }
  return {out.begin(), out.end()};
}

// The registered numbers, sent one by one, in parts: each part a case of its own, so that
// the app programs' shards share them and no case runs for long.
constexpr size_t kSweepParts = 8;

class kvxappRouterSweepAlone : public ::testing::TestWithParam<size_t> {};

TEST_P(kvxappRouterSweepAlone, EveryRegisteredNumberOpensWhatItShould) {
  // One demo market and ledger for the part's apps, each still a first start of its own: a
  // market started for every number was a fifth of the sweep's processor time. Opening a
  // screen changes nothing another number's screen reads.
  const fs::path simState = kvx::testing::appHome() / ("sweep-alone-sim-" + std::to_string(GetParam()));
  std::error_code ec;
  fs::remove_all(simState, ec);
  fs::create_directories(simState, ec);
  kvxListeningSocket socket;
  ASSERT_GE(socket.fd(), 0);
  kvxChildServer sim("kvxsim");
  const fs::path simProgram = kvxAppRun::simulatorProgram();
  ASSERT_TRUE(sim.start(
      {simProgram.string(), "0", "--site", (kvx::testing::sourceDir() / "resources" / "kvx.bundle" / "site").string(),
       "--state", simState.string(), "--listen-fd", std::to_string(kvxChildListenFd)},
      (simState / "kvxsim.log").string(), {}, socket.fd()))
      << sim.error();
  const std::vector<std::string> server{"--server", "127.0.0.1:" + std::to_string(socket.port())};
  // What the home shows after the disclaimer.
  std::string base;
  {
    kvxAppRun app("sweep-alone-base");
    const std::string texts = (app.home() / "texts.txt").string();
    ASSERT_TRUE(app.start(
        kvxWithSteps(server, kvxWithSteps(kvxHomeShown, {"--wait-for", "晨会纪要", "--dump-text", texts, "--screenshot",
                                                         app.png("kvxapp-sweep-alone-base")}))));
    ASSERT_EQ(app.wait(120), 0) << app.output();
    base = kvxAppRun::read(texts);
  }
  const std::vector<std::string> baseLines = sweepLines(base);
  ASSERT_FALSE(baseLines.empty());
  std::vector<int64_t> every;
  for (int64_t n : sweepRegisteredNumbers())
    if (!sweepAloneOpensNothing().count(n)) every.push_back(n);
  if (!std::getenv("KVX_SWEEP_ONLY")) {
    ASSERT_GT(every.size(), 100u);
  }
  const size_t part = GetParam();
  std::vector<int64_t> all;
  for (size_t i = part; i < every.size(); i += kSweepParts) all.push_back(every[i]);
  if (part == 0) {
    for (const auto& [n, why] : sweepAloneOpensNothing()) std::cout << "sweep: " << n << " alone: " << why << "\n";
    for (const auto& [n, why] : sweepNoted()) std::cout << "sweep: " << n << " noted: " << why << "\n";
    for (const auto& [n, why] : sweepUntitled()) std::cout << "sweep: " << n << " untitled: " << why << "\n";
    for (const auto& [n, why] : sweepKnownFaults()) std::cout << "sweep: " << n << " falls short: " << why << "\n";
  }
  const size_t atOnce = 3;
  for (size_t i = 0; i < all.size(); i += atOnce) {
    std::vector<std::unique_ptr<kvxAppRun>> runs;
    std::vector<std::string> texts;
    for (size_t j = i; j < std::min(i + atOnce, all.size()); ++j) {
      const int64_t n = all[j];
      const std::string name = std::to_string(n);
      runs.push_back(std::make_unique<kvxAppRun>("sweep-alone-" + name));
      texts.push_back((runs.back()->home() / "texts.txt").string());
      std::vector<std::string> steps =
          kvxWithSteps(server, {"--msg", name, "--wait-for", "免责条款", "--tap", "@确定"});
      if (const char* account = sweepAccountFor(n))
        steps = kvxWithSteps(steps, {"--wait-for", "登 录", "--tap", "150,103", "--type", account, "--tap", "150,150",
                                     "--type", "111111", "--tap", "187,236", "--wait-gone", "登 录"});
      steps = kvxWithSteps(
          steps, {"--dump-text", texts.back(), "--screenshot", runs.back()->png("kvxapp-sweep-alone-" + name)});
      ASSERT_TRUE(runs.back()->start(steps));
    }
    for (size_t k = 0; k < runs.size(); ++k) {
      const int64_t n = all[i + k];
      SCOPED_TRACE(std::to_string(n) + " (" + registeredHandler(n) + ")");
      ASSERT_EQ(runs[k]->wait(120), 0) << runs[k]->output();
      // Its screen is not one of texts (a form of fields): its picture is looked at.
      if (sweepNoted().count(n) || sweepKnownFaults().count(n)) continue;
      const std::string shown = kvxAppRun::read(texts[k]);
      const auto lines = sweepLines(shown);
      const auto added = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return std::find(baseLines.begin(), baseLines.end(), l) == baseLines.end();
      });
      EXPECT_GT(added, 0) << "a blank or unchanged screen:\n" << shown;
      // Below the title bar and above the bottom bars something is drawn: a list's rows or
      // its note, a form, a page.
      if (auto img = cg::Image::fromFile(runs[k]->png("kvxapp-sweep-alone-" + std::to_string(n)))) {
        // The picture's pixels per point of the 375-point screen.
        const double s = img->pixelWidth() / 375.0 / img->scale();
        auto area = [s](double x, double y, double w, double h) { return cg::Rect(x * s, y * s, w * s, h * s); };
        EXPECT_GE(kvxapptest::inkIn(*img, area(0, 66, 375, 667 - 66 - 100)), 40) << "nothing under the title:\n"
                                                                                 << shown;
        // And the title bar names the screen (between its buttons).
        if (!sweepUntitled().count(n)) {
          EXPECT_GE(kvxapptest::inkIn(*img, area(70, 22, 235, 40)), 20) << "an untitled screen:\n" << shown;
        }
      }
      for (const char* refusal : kSweepRefusals)
        EXPECT_EQ(shown.find(refusal), std::string::npos) << "\"" << refusal << "\" on the screen:\n" << shown;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, kvxappRouterSweepAlone, ::testing::Range<size_t>(0, kSweepParts));

}  // namespace
