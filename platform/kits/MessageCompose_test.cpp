/*
 * Checks which result a composer reports under the default flags and under changed ones. The flags
 * are shared by the whole process and the second test alters both, so a reset is registered to
 * restore what the first test expects.
 */
#include "MessageCompose.h"

#include <gtest/gtest.h>

#include "kvx_testing.h"

namespace {

const bool kMessageComposeReset = kvx::testing::registerReset("kits composer", [] { kits::MessageComposeViewController::resetForTests(); });

TEST(KitsMessageCompose, TheDesktopCannotSendTextSoASendFails) {
  EXPECT_TRUE(kits::MessageComposeViewController::isAvailable());
  EXPECT_FALSE(kits::MessageComposeViewController::canSendText());
  auto c = std::make_shared<kits::MessageComposeViewController>();
  c->body = "hello";
  c->recipients = {"13800000000"};
  // Collecting results in a vector lets the final comparison catch a second call as well as a
  // wrong code.
  std::vector<int64_t> results;
  c->finishHandler = [&](int64_t r) { results.push_back(r); };
  c->view();
  ASSERT_TRUE(c->sendButton());
  c->send();
  c->cancel();  // the delegate hears once
  EXPECT_EQ(results, std::vector<int64_t>{kits::MessageComposeResultFailed});
}

TEST(KitsMessageCompose, TestsMaySayTheDeviceCanSendOrLacksTheComposer) {
  kits::MessageComposeViewController::setCanSendTextForTesting(true);
  auto c = std::make_shared<kits::MessageComposeViewController>();
  // No result code is -1, so a handler that never ran would fail the check.
  int64_t result = -1;
  c->finishHandler = [&](int64_t r) { result = r; };
  // Sending works without loading the view, since finishing uses no controls.
  c->send();
  EXPECT_EQ(result, kits::MessageComposeResultSent);
  kits::MessageComposeViewController::setAvailableForTesting(false);
  EXPECT_FALSE(kits::MessageComposeViewController::isAvailable());
}

}  // namespace
