// The shipped page table against the code and the site: every page key the app's code names
// is in "kvxapphttp", and every page the table names is a file of the shipped site.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "foundation/FileManager.h"
#include "kvx_testing.h"

namespace {

namespace fs = std::filesystem;

fs::path shippedKeysRoot() { return kvx::testing::sourceDir(); }

// The page keys named by the app's own code (tests left out: they name keys of their own tables).
std::map<std::string, std::string> shippedKeysInCode() {
  std::map<std::string, std::string> out;  // key -> a file naming it
  for (const char* dir : {"class", "app", "kvxbase", "JQIMSDK"}) {
    if (!fs::is_directory(shippedKeysRoot() / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(shippedKeysRoot() / dir)) {
      const std::string name = e.path().filename().string();
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h") || name.find("_test") != std::string::npos) continue;
      const std::string text = ns::readFileText(e.path().string()).value_or("");
      for (size_t at = text.find("kvxurl_"); at != std::string::npos; at = text.find("kvxurl_", at + 1)) {
        size_t end = at + 7;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
        if (end > at + 7) out.emplace(text.substr(at, end - at), e.path().lexically_relative(shippedKeysRoot()).string());
      }
    }
  }
  return out;
}

std::map<std::string, std::string> shippedKeysTable() {
  const std::string table =
      ns::readFileText((shippedKeysRoot() / "resources/kvx.bundle/kvxapphttp.strings").string()).value_or("");
  static const std::regex entry(R"re("(kvxurl_[A-Za-z0-9_]+)"\s*=\s*"([^"]*)"\s*;)re");
  std::map<std::string, std::string> out;
  for (std::sregex_iterator it(table.begin(), table.end(), entry), end; it != end; ++it) out[(*it)[1]] = (*it)[2];
  return out;
}

// The site file a table value opens: a page path, or the page of a page-screen link
// ("10061/?...&&url=PATH"); its query and placeholders left off. "" for an outside address.
std::string shippedKeysPagePath(std::string value) {
  if (size_t u = value.find("url="); u != std::string::npos) value = value.substr(u + 4);
  value = value.substr(0, value.find_first_of("?%&"));
  return value.rfind("/", 0) == 0 ? value : "";
}

TEST(ShippedPageKeys, EveryKeyTheCodeNamesIsInTheTable) {
  const auto inCode = shippedKeysInCode();
  ASSERT_GT(inCode.size(), 30u);  // the walk found the code
  const auto table = shippedKeysTable();
  for (const auto& [key, file] : inCode) EXPECT_TRUE(table.count(key)) << key << " (named in " << file << ")";
}

TEST(ShippedPageKeys, EveryPageTheTableNamesIsInTheSite) {
  const auto table = shippedKeysTable();
  ASSERT_GT(table.size(), 30u);
  const fs::path site = shippedKeysRoot() / "resources/kvx.bundle/site";
  for (const auto& [key, value] : table) {
    const std::string path = shippedKeysPagePath(value);
    ASSERT_FALSE(path.empty()) << key << ": " << value << " is no page of the site";
    EXPECT_TRUE(fs::is_regular_file(site / path.substr(1))) << key << ": " << path;
  }
}

// The reading of table values the two tests rely on.
TEST(ShippedPageKeys, TableValuesNameTheirPage) {
  struct Case {
    const char* value;
    const char* path;
  } cases[] = {
      {"/trade/pt/chicang.html?type=", "/trade/pt/chicang.html"},
      {"/plwa/msg/pushinfo.html?socid=%@&type=%@", "/plwa/msg/pushinfo.html"},
      {"10061/?fullscreen=1&&type=9&&url=/trade/hk/open.html", "/trade/hk/open.html"},
      {"10061/?fullscreen=1&&url=/plwa/gsxq/yktj.html?name=%@&code=%@", "/plwa/gsxq/yktj.html"},
      {"/jy/ggqq/chicang.html%@", "/jy/ggqq/chicang.html"},
      {"http://bbs.example/hd", ""},
      {"tzkd/main.htm", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shippedKeysPagePath(c.value), c.path) << c.value;
}

}  // namespace
