// kvxapp headless against its demo servers, sent each router message its shipped
// configuration can send (the page links of the configuration files with their parameters,
// the trade menus' entries, the detail bar's buttons and list entries), one run each: every
// one ends well and puts something on the screen (a screen, a login asked for, or a told
// refusal). The numbers are read from the shipped files, so a new entry is swept too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kvxAppTestSupport_test.h"
#include "kvxRouterTable.h"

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

}  // namespace
