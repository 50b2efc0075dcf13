#include "ChatKit.h"

#include <gtest/gtest.h>

#include "CrashReport.h"

namespace {

TEST(ChatKit, RecordsAndDeclines) {
  auto& wx = kits::ChatKit::shared(kits::ChatKit::Which::WeChat);
  EXPECT_TRUE(wx.registerApp("wx0123456789abcdef"));
  EXPECT_EQ(wx.registeredAppId(), "wx0123456789abcdef");
  EXPECT_FALSE(wx.handleOpenURL("wx0123456789abcdef://pay"));
  EXPECT_EQ(wx.offeredURLs().size(), 1u);
  EXPECT_FALSE(wx.isAppInstalled());
  // The slots are separate: a link offered to the first kit must not appear in the second.
  EXPECT_TRUE(kits::ChatKit::shared(kits::ChatKit::Which::QQ).offeredURLs().empty());
}

TEST(CrashReporter, RecordsTheStart) {
  auto& k = kits::CrashReporter::shared();
  EXPECT_FALSE(k.started());
  k.startWithModules({"crashReporter"});
  EXPECT_TRUE(k.started());
  EXPECT_EQ(k.startCount(), 1);
  EXPECT_FALSE(k.serviceAvailable());
}

}  // namespace
