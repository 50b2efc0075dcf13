#include "kvxFormatFill.h"

#include <gtest/gtest.h>

TEST(kvxFillPlaceholders, FillsInOrderAndNeverFormats) {
  struct Case {
    const char* format;
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {"http://%@:%d/ad?code=%@", {"h", "80", "203"}, "http://h:80/ad?code=203"},
      {"%@%@%@%@", {"a"}, "a"},                       // missing arguments: empty
      {"%s%n%x %p", {"a"}, "%s%n%x %p"},              // printf conversions stay text
      {"100%% %@", {"x", "y"}, "100% x"},             // extra arguments unused
      {"%", {}, "%"},
      {"", {"a"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kvxFillPlaceholders(c.format, c.args), c.out) << c.format;
}
