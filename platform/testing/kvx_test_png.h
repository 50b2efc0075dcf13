#pragma once
// Where a test writes a picture for a person to look at: $KVX_PNG_DIR/<name>.png when that
// variable is set and not empty, else nothing, and the test writes no picture. A name that
// already ends in ".png" is taken as it is.
//
//   if (auto pngFile = kvx::testing::pngPath("quote-home")) screen.driver.writeScreenPNG(*pngFile);
#include <cstdlib>
#include <optional>
#include <string>

namespace kvx::testing {
inline std::optional<std::string> pngPath(const std::string& name) {
  const char* dir = std::getenv("KVX_PNG_DIR");
  if (!dir || !*dir) return std::nullopt;
  const bool hasExtension = name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0;
  return std::string(dir) + "/" + name + (hasExtension ? "" : ".png");
}
}  // namespace kvx::testing
