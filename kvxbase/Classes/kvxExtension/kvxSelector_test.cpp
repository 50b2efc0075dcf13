/*
 * Exercises a registry that finds callable operations by class name and operation name, going by
 * the text className() returns and not by the C++ type. Provider's operation is registered once
 * during static initialisation; from RegistryTest on, the tests register inside a
 * kvxRegistryScope, whose end puts the registry back. The tests move from plain calls and
 * arguments to inherited, overridden and class operations, looped bases, and the generation number
 * that moves when look-up answers change.
 */
#include "kvxSelector.h"

#include <gtest/gtest.h>

namespace {

class Provider : public ns::Object {
 public:
  std::string className() const override { return "kvxTestProvider"; }
  std::string carrier = "Carrier";
  int calls = 0;
};

// Registered outside any scope, so it lasts for the whole process; the last check of the
// kvxRegistryScope test relies on that. The variable gives the call a place to run at namespace
// scope.
const bool registered = kvxRegisterSelector(
    "kvxTestProvider", "carrierName", [](ns::Object& self, const ns::Array&) {
      // The cast is unchecked. It holds because look-ups go by className(), and the only objects
      // here that answer "kvxTestProvider" are Providers.
      auto& p = static_cast<Provider&>(self);
      // The count lets a test tell a real call from a mere look-up.
      ++p.calls;
      return ns::Value(p.carrier);
    });

TEST(kvxperformSelector, CallsRegisteredOperations) {
  ASSERT_TRUE(registered);
  auto p = std::make_shared<Provider>();
  EXPECT_TRUE(kvxRespondsToSelector(p.get(), "carrierName"));
  // The result is tested before it is read: false means that no operation was found, which differs
  // from an operation that returned an empty value.
  auto r = kvxperformSelector(p, "carrierName");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text(), "Carrier");
  EXPECT_EQ(p->calls, 1);
}

TEST(kvxperformSelector, FindsTheOperationOnceForManyCalls) {
  auto p = std::make_shared<Provider>();
  // Finding does not call: after two calls through fn the count is 2, not 3.
  kvxSelectorFunction fn = kvxFindSelector(p.get(), "carrierName");
  ASSERT_TRUE(fn);
  EXPECT_EQ(fn(*p, {}).text(), "Carrier");
  EXPECT_EQ(fn(*p, {}).text(), "Carrier");
  EXPECT_EQ(p->calls, 2);
  EXPECT_FALSE(kvxFindSelector(p.get(), "mobileNetworkCode"));
  EXPECT_FALSE(kvxFindSelector(nullptr, "carrierName"));
}

TEST(kvxperformSelector, UnknownOperationOrObjectIsNotImplemented) {
  auto p = std::make_shared<Provider>();
  EXPECT_FALSE(kvxperformSelector(p, "mobileNetworkCode"));
  // The cast gives the null a type, so that overload resolution has an object pointer to go by.
  EXPECT_FALSE(kvxperformSelector(static_cast<ns::Object*>(nullptr), "carrierName"));
  auto plain = std::make_shared<ns::Object>();
  EXPECT_FALSE(kvxperformSelector(plain, "carrierName"));
}

TEST(kvxperformSelector, ArgumentsAndSelectorAsValue) {
  // No scope guards this test, so "join:with:" stays registered until the explicit unregistration
  // below.
  kvxRegisterSelector("kvxTestProvider", "join:with:", [](ns::Object&, const ns::Array& args) {
    return ns::Value(args.at(0).description() + "+" + args.at(1).description());
  });
  kvxRegisterSelector("kvxTestProvider", "7", [](ns::Object&, const ns::Array& args) {
    return ns::Value(static_cast<int64_t>(args.size()));
  });
  auto p = std::make_shared<Provider>();
  // Plain C++ arguments arrive as ns::Value elements in call order; the number 1 describes itself
  // as "1", hence "a+1".
  EXPECT_EQ(kvxperformSelector(p, "join:with:", "a", 1)->text(), "a+1");
  // A number works as a selector through its text: 7 finds the operation "7", and the single
  // argument "x" makes args.size() 1.
  EXPECT_EQ(kvxperformSelector(p, 7, "x")->integerValue(), 1);
  kvxUnregisterSelector("kvxTestProvider", "join:with:");
  EXPECT_FALSE(kvxRespondsToSelector(p.get(), "join:with:"));
}


// A screen-like class and one derived from it, known only by name.
class Base : public ns::Object {
 public:
  // The name comes from the constructor, so one C++ class can stand for several registered ones.
  explicit Base(std::string name = "kvxTestBase") : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  // Written by the registered operations, so a test can see which of them ran.
  ns::Dictionary props;

 private:
  std::string name_;
};

// The scope is a member, so it opens before SetUp registers anything and closes when the fixture
// is destroyed. Each test gets a fresh fixture and starts from the same two classes and one
// operation.
struct RegistryTest : ::testing::Test {
  kvxRegistryScope scope;
  void SetUp() override {
    kvxRegisterClass("kvxTestBase", "", [] { return std::make_shared<Base>(); });
    // The factory makes a Base under another name: the derivation exists in the registry alone,
    // not in C++.
    kvxRegisterClass("kvxTestDerived", "kvxTestBase", [] { return std::make_shared<Base>("kvxTestDerived"); });
    kvxRegisterSelector("kvxTestBase", "setNMsgType:", [](ns::Object& self, const ns::Array& a) {
      static_cast<Base&>(self).props.set("nMsgType", a.at(0));
      // An empty value still counts as a result, so the caller's check for "found" succeeds.
      return ns::Value();
    });
  }
};

TEST_F(RegistryTest, MakesRegisteredClassesOnlyAndKnowsTheirBases) {
  auto d = kvxCreateObjectAs<Base>("kvxTestDerived");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->className(), "kvxTestDerived");
  EXPECT_TRUE(kvxIsKindOfClass(d.get(), "kvxTestDerived"));
  EXPECT_TRUE(kvxIsKindOfClass(d.get(), "kvxTestBase"));
  EXPECT_TRUE(kvxIsKindOfClass(ns::Value(d), "kvxTestBase"));
  // A text that equals the class name is not an object of that class.
  EXPECT_FALSE(kvxIsKindOfClass(ns::Value("kvxTestBase"), "kvxTestBase"));
  // Kinship runs upwards only: a base object is not of the derived kind.
  EXPECT_FALSE(kvxIsKindOfClass(kvxCreateObject("kvxTestBase").get(), "kvxTestDerived"));
  EXPECT_EQ(kvxSuperclassName("kvxTestDerived"), "kvxTestBase");
  EXPECT_EQ(kvxCreateObject("kvxNobodyRegisteredThis"), nullptr);
  EXPECT_FALSE(kvxIsKindOfClass(static_cast<ns::Object*>(nullptr), "kvxTestBase"));
  // An object of an unregistered class is still of its own class.
  auto plain = std::make_shared<Base>("kvxLoose");
  EXPECT_TRUE(kvxIsKindOfClass(plain.get(), "kvxLoose"));
  EXPECT_FALSE(kvxIsKindOfClass(plain.get(), "kvxTestBase"));
}

TEST_F(RegistryTest, InstanceOperationsAreInheritedAndOverridable) {
  auto d = kvxCreateObjectAs<Base>("kvxTestDerived");
  // kvxTestDerived has no operation of its own yet, so the look-up climbs to kvxTestBase and
  // stores 3230.
  ASSERT_TRUE(kvxperformSelector(d, "setNMsgType:", 3230));
  EXPECT_EQ(d->props.get("nMsgType").integerValue(), 3230);
  // The derived registration replaces the base's one for this class and does not run it as well:
  // after the call with 1, nMsgType is still 3230.
  kvxRegisterSelector("kvxTestDerived", "setNMsgType:", [](ns::Object& self, const ns::Array&) {
    static_cast<Base&>(self).props.set("derived", true);
    return ns::Value();
  });
  kvxperformSelector(d, "setNMsgType:", 1);
  EXPECT_TRUE(d->props.get("derived").boolValue());
  EXPECT_EQ(d->props.get("nMsgType").integerValue(), 3230);
  auto r = kvxperformSelectorWithArguments(d.get(), "setNMsgType:", {ns::Value(5)});
  EXPECT_TRUE(r);
}

TEST_F(RegistryTest, ClassOperationsAndLoopedBasesEnd) {
  kvxRegisterClassSelector("kvxTestBase", "getLocalHttpUrl:", [](const ns::Array& a) {
    return ns::Value("http://127.0.0.1:1/" + a.at(0).text());
  });
  // Class operations are inherited through the registered base too, and need no object: they
  // receive the arguments alone.
  EXPECT_EQ(kvxperformClassSelector("kvxTestDerived", "getLocalHttpUrl:", {ns::Value("a.htm")})->text(),
            "http://127.0.0.1:1/a.htm");
  EXPECT_FALSE(kvxperformClassSelector("kvxTestDerived", "missing:"));
  EXPECT_FALSE(kvxClassRespondsToSelector("kvxNobody", "getLocalHttpUrl:"));
  // A registration mistake that makes a loop does not hang the lookups.
  kvxRegisterClass("kvxLoopA", "kvxLoopB", nullptr);
  // A leads to B and B back to A, so a walk up the bases meets no end by itself; it must still
  // answer that kvxTestBase is not among them.
  kvxRegisterClass("kvxLoopB", "kvxLoopA", nullptr);
  EXPECT_FALSE(kvxIsSubclassOfClass("kvxLoopA", "kvxTestBase"));
  EXPECT_EQ(kvxCreateObject("kvxLoopA"), nullptr);
}

TEST(kvxRegistryScope, PutsTheRegistryBack) {
  {
    // The inner block makes the scope end before the checks that follow it.
    kvxRegistryScope scope;
    kvxRegisterClass("kvxScoped", "", [] { return std::make_shared<Base>("kvxScoped"); });
    EXPECT_TRUE(kvxClassIsRegistered("kvxScoped"));
  }
  EXPECT_FALSE(kvxClassIsRegistered("kvxScoped"));
  // Registrations made before the scope survive it.
  auto p = std::make_shared<Provider>();
  EXPECT_TRUE(kvxRespondsToSelector(p.get(), "carrierName"));
}

// Every change of what an instance look-up answers moves the generation on; a look-up alone
// does not.
TEST(kvxSelectorGeneration, MovesWithEveryChangeOfTheLookups) {
  uint64_t last = kvxSelectorGeneration();
  // Each call compares with the number seen by the previous call and then takes the new one as its
  // baseline, so the order of the checks below matters.
  auto moved = [&] {
    const uint64_t now = kvxSelectorGeneration();
    const bool changed = now != last;
    last = now;
    return changed;
  };
  {
    kvxRegistryScope scope;
    EXPECT_FALSE(moved());
    kvxRegisterSelector("kvxGenerationClass", "op", [](ns::Object&, const ns::Array&) { return ns::Value(1); });
    EXPECT_TRUE(moved());
    // The class itself is not registered at this point; an object whose className() matches is
    // enough to find the operation.
    auto b = std::make_shared<Base>("kvxGenerationClass");
    EXPECT_TRUE(kvxFindSelector(b.get(), "op"));
    EXPECT_FALSE(moved());
    kvxUnregisterSelector("kvxGenerationClass", "op");
    EXPECT_TRUE(moved());
    // Naming a base changes where look-ups go, so it moves the number even though kvxTestBase has
    // no operations here.
    kvxRegisterClass("kvxGenerationClass", "kvxTestBase", nullptr);
    EXPECT_TRUE(moved());
    kvxUnregisterClass("kvxGenerationClass");
    EXPECT_TRUE(moved());
  }
  EXPECT_TRUE(moved());  // the registry put back
}

TEST(kvxUnregisterClass, ForgetsItsOperations) {
  kvxRegistryScope scope;
  kvxRegisterClass("kvxGone", "", [] { return std::make_shared<Base>("kvxGone"); });
  kvxRegisterSelector("kvxGone", "x", [](ns::Object&, const ns::Array&) { return ns::Value(1); });
  kvxRegisterClassSelector("kvxGone", "y", [](const ns::Array&) { return ns::Value(2); });
  // Made before the class is unregistered, so that an object still alive can show its operations
  // are gone.
  auto g = kvxCreateObject("kvxGone");
  kvxUnregisterClass("kvxGone");
  EXPECT_FALSE(kvxRespondsToSelector(g.get(), "x"));
  EXPECT_FALSE(kvxClassRespondsToSelector("kvxGone", "y"));
  EXPECT_EQ(kvxCreateObject("kvxGone"), nullptr);
}

}  // namespace
