#pragma once
// Colours of the chat screens from seven-character texts ("#DCDCDC").
// Keeps no state: any thread.
// Example:
//   auto line = JQIMColorHelper::stringToColor(std::string("#DCDCDC"));
//   cg::Color c = line.value_or(cg::Color{});
#include <optional>
#include <string>

#include "graphics/Color.h"

class JQIMColorHelper {
 public:
  // Opaque; nullopt for an absent or empty text. Pairs that are missing or not
  // hexadecimal read as 0.
  static std::optional<cg::Color> stringToColor(const std::optional<std::string>& text);
};
