// The trade step's shared rules: which security kinds a trade form takes a code of.
#include <gtest/gtest.h>

#include "KVXUIBaseVCMsg.h"

namespace {

TEST(TradeKinds, TradeableKindTest) {
  struct Case {
    int64_t kind;
    bool tradeable;
  } cases[] = {{0, true},      {0x1101, true}, {0x1100, false}, {0x110E, false}, {0x1202, true},  {1, true},
               {16, false},    {32, false},    {51, false},     {52, false},     {69, true},      {70, false},
               {210, true},    {211, true},    {212, false},    {0x2001, false}, {0x1107, true},  {14, false}};
  for (const auto& c : cases) EXPECT_EQ(kvxIsTradeableKind(c.kind), c.tradeable) << std::hex << c.kind;
}

TEST(TradeKinds, HongKongKindTest) {
  struct Case {
    int64_t kind;
    bool passes;
  } cases[] = {{0, true},       {0x2001, true}, {0x2301, false}, {110, true},    {111, true},
               {112, true},     {113, false},   {0x1101, false}, {0x2F00, true}, {0x2300, false}};
  for (const auto& c : cases) EXPECT_EQ(kvxIsHKTradeKind(c.kind), c.passes) << std::hex << c.kind;
}

}  // namespace
