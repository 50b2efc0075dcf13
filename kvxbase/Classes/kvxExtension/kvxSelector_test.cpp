#include "kvxSelector.h"

#include <gtest/gtest.h>

namespace {

class Provider : public ns::Object {
 public:
  std::string className() const override { return "kvxTestProvider"; }
  std::string carrier = "Carrier";
  int calls = 0;
};

const bool registered = kvxRegisterSelector(
    "kvxTestProvider", "carrierName", [](ns::Object& self, const ns::Array&) {
      auto& p = static_cast<Provider&>(self);
      ++p.calls;
      return ns::Value(p.carrier);
    });

TEST(kvxperformSelector, CallsRegisteredOperations) {
  ASSERT_TRUE(registered);
  auto p = std::make_shared<Provider>();
  EXPECT_TRUE(kvxRespondsToSelector(p.get(), "carrierName"));
  auto r = kvxperformSelector(p, "carrierName");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text(), "Carrier");
  EXPECT_EQ(p->calls, 1);
}

TEST(kvxperformSelector, UnknownOperationOrObjectIsNotImplemented) {
  auto p = std::make_shared<Provider>();
  EXPECT_FALSE(kvxperformSelector(p, "mobileNetworkCode"));
  EXPECT_FALSE(kvxperformSelector(static_cast<ns::Object*>(nullptr), "carrierName"));
  auto plain = std::make_shared<ns::Object>();
  EXPECT_FALSE(kvxperformSelector(plain, "carrierName"));
}

TEST(kvxperformSelector, ArgumentsAndSelectorAsValue) {
  kvxRegisterSelector("kvxTestProvider", "join:with:", [](ns::Object&, const ns::Array& args) {
    return ns::Value(args.at(0).description() + "+" + args.at(1).description());
  });
  kvxRegisterSelector("kvxTestProvider", "7", [](ns::Object&, const ns::Array& args) {
    return ns::Value(static_cast<int64_t>(args.size()));
  });
  auto p = std::make_shared<Provider>();
  EXPECT_EQ(kvxperformSelector(p, "join:with:", "a", 1)->text(), "a+1");
  EXPECT_EQ(kvxperformSelector(p, 7, "x")->integerValue(), 1);
  kvxUnregisterSelector("kvxTestProvider", "join:with:");
  EXPECT_FALSE(kvxRespondsToSelector(p.get(), "join:with:"));
}

}  // namespace
