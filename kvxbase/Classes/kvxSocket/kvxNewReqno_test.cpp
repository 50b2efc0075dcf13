#include "kvxNewReqno.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "dispatch/Clock.h"
#include "foundation/Text.h"
#include "kvxSocketDataDelegate.h"

namespace {

TEST(kvxNewReqno, EmptyTextGivesDefaults) {
  for (const std::optional<std::string>& t : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto r = kvxNewReqno::reqnoWithString(t);
    EXPECT_EQ(r->getIphoneKey(), 0);
    EXPECT_EQ(r->getReqno(), 0);
    EXPECT_EQ(r->getTokenKind(), 0);
    EXPECT_EQ(r->getTokenIndex(), 1);
    EXPECT_EQ(r->getReqdefOne(), 0);
    EXPECT_EQ(r->getPageData(), "");
    EXPECT_EQ(r->getURLPath(), "");
    EXPECT_EQ(r->getHTTPString(), 0);
    EXPECT_EQ(r->getSessionType(), 0);
    EXPECT_EQ(kvxReqnoNumber(t), -1);
    EXPECT_EQ(kvxReqnoCallerKey(t), 0);
  }
}

TEST(kvxNewReqno, TextFormsAtAFixedMoment) {
  // 2024-01-01 00:00:00 UTC plus 3723.25 s: the stamp is 3723.250.
  gcd::TestClockScope clock(gcd::kDefaultTestClockStart + 3723.25);
  EXPECT_EQ(kvxMakeReqno(int64_t{42}, 7), "42=7=0=0=0=3723.250");
  EXPECT_EQ(kvxMakeReqnoWithToken(-5, 1, 2, 3, -4), "-5=1=2=3=-4=3723.250");
  EXPECT_EQ(kvxNewReqno::key(1, 2, 3, 4, int64_t{5000000000}, std::string("pd")), "1=2=3=4=5000000000=3723.250=pd");
  EXPECT_EQ(kvxMakeReqnoFull(1, 2, 3, 4, 5, std::nullopt, std::string("u/p"), 6, 7),
            "1=2=3=4=5=3723.250==u/p=6=7");
}

TEST(kvxNewReqno, ReadsBackAllTenValues) {
  auto r = kvxNewReqno::reqnoWithString(kvxMakeReqnoFull(9007199254740992LL, -3, 4, 5, 6, std::string("page"),
                                                         std::string("path"), 8, 9));
  EXPECT_EQ(r->getIphoneKey(), 9007199254740992LL);
  EXPECT_EQ(r->getReqno(), -3);
  EXPECT_EQ(r->getTokenKind(), 4);
  EXPECT_EQ(r->getTokenIndex(), 5);
  EXPECT_EQ(r->getReqdefOne(), 6);
  EXPECT_EQ(r->getPageData(), "page");
  EXPECT_EQ(r->getURLPath(), "path");
  EXPECT_EQ(r->getHTTPString(), 8);
  EXPECT_EQ(r->getSessionType(), 9);
  // getReqnoValue round-trips apart from the stamp.
  auto again = kvxNewReqno::reqnoWithString(r->getReqnoValue());
  EXPECT_EQ(again->getIphoneKey(), r->getIphoneKey());
  EXPECT_EQ(again->getURLPath(), "path");
}

TEST(kvxNewReqno, EdgeCasesOfReading) {
  auto six = kvxNewReqno::reqnoWithString(kvxMakeReqno(int64_t{-12}, 3));
  EXPECT_EQ(six->getIphoneKey(), -12);
  EXPECT_EQ(six->getTokenIndex(), 0);  // the slot value is present
  EXPECT_EQ(six->getPageData(), "");
  EXPECT_EQ(six->getSessionType(), 0);
  // A caller-defined number beyond 32 bits reads back as the nearest limit.
  auto big = kvxNewReqno::reqnoWithString(kvxNewReqno::key(1, 1, 0, 0, int64_t{5000000000}, std::string("")));
  EXPECT_EQ(big->getReqdefOne(), INT32_MAX);
  // "=" inside page data shifts the values behind it.
  auto shifted = kvxNewReqno::reqnoWithString("1=2=3=4=5=6.0=a=b=c=7=8");
  EXPECT_EQ(shifted->getPageData(), "a");
  EXPECT_EQ(shifted->getURLPath(), "b");
  EXPECT_EQ(shifted->getHTTPString(), 0);
  EXPECT_EQ(shifted->getSessionType(), 7);
  // The caller key is read as a floating-point number and truncated.
  EXPECT_EQ(kvxReqnoCallerKey(std::string("12.9=1")), 12);
  EXPECT_EQ(kvxReqnoNumber(std::string("1= 15x")), 15);
}

// The caller key and the number read alone give what reading the whole text gives.
TEST(kvxNewReqno, KeyAndNumberReadAloneAsTheWholeTextReadsThem) {
  for (const char* t : {"42=7=0=0=0=3723.250", "-12=3", "12", "=5", "==", "=", "-", "-0=-0", " 7= 8", "+7=+8",
                        "7.9e2=1", "1e400=2", "-1e400=2", "nan=1", "123456789012345=1", "1234567890123456789=1",
                        "99999999999999999999=1", "12x=9y", "0x1A=3", "1.=2.", ".5=.5", "12.9=1", "1= 15x",
                        "1=2147483648", "1=-2147483649", "a=b=c"}) {
    SCOPED_TRACE(t);
    auto whole = kvxNewReqno::reqnoWithString(std::string(t));
    EXPECT_EQ(kvxReqnoCallerKey(std::string(t)), whole->getIphoneKey());
    EXPECT_EQ(kvxReqnoNumber(std::string(t)), whole->getReqno());
  }
}

// The stamp's three decimals round as printf's "%.3f" rounds them, at and beside the halves.
TEST(kvxNewReqno, StampDecimalsRoundAsPrintfRoundsThem) {
  for (double s : {0.0, 0.0004, 0.0005, 0.0015, 0.0025, 1.2345, 1.2355, 59.9995, 3599.9994999, 43200.1235, 86399.999}) {
    gcd::TestClockScope clock(gcd::kDefaultTestClockStart + s);
    char want[64];
    std::snprintf(want, sizeof want, "5=6=0=0=0=%.3f", kvxReqnoTimeStamp());
    EXPECT_EQ(kvxMakeReqno(int64_t{5}, 6), want) << s;
  }
}

TEST(kvxNewReqno, StampStaysWithinTheDay) {
  gcd::TestClockScope clock(gcd::kDefaultTestClockStart + 86399.9996);
  double s = kvxReqnoTimeStamp();
  EXPECT_GE(s, 0);
  EXPECT_LT(s, 86400);
}

struct NewReqnoReceiver : kvxSocketDataDelegate {};

TEST(kvxNewReqno, ReceiverKeysAreUniqueAndNeverReused) {
  int64_t last = 0;
  for (int i = 0; i < 100; ++i) {
    auto r = std::make_unique<NewReqnoReceiver>();  // freed at once: its address comes back
    EXPECT_GT(r->kvxReceiverKey(), last);
    last = r->kvxReceiverKey();
    EXPECT_EQ(kvxReqnoCallerKey(kvxMakeReqno(*r, 1)), last);
  }
}

}  // namespace
