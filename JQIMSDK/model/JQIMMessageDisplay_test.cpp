// The display state a chat screen attaches to a message: in memory, not copied, and the
// listened mark of a voice message in ext.
#include <gtest/gtest.h>

#include "JQIMMessage.h"
#include "graphics/Text.h"

TEST(JQIMMessageDisplay, SizeTextAndListenedMark) {
  JQIMAudioMessage m;
  EXPECT_EQ(m.size(), cg::Size(0, 0));
  EXPECT_FALSE(m.attrText());
  EXPECT_FALSE(m.voiceIsListen());
  m.setSize({191, 61});
  auto text = std::make_shared<cg::AttributedString>("你好");
  m.setAttrText(text);
  m.setVoiceIsListen(true);
  EXPECT_EQ(m.size(), cg::Size(191, 61));
  EXPECT_EQ(m.attrText(), text);
  EXPECT_TRUE(m.voiceIsListen());
  EXPECT_TRUE(m.ext().get("voiceIsListen").boolValue());
  // A copy (a row read again, a resend) starts without the screen's state, but keeps ext.
  auto copy = m.copy();
  EXPECT_EQ(copy->size(), cg::Size(0, 0));
  EXPECT_FALSE(copy->attrText());
  EXPECT_TRUE(copy->voiceIsListen());
  m.setVoiceIsListen(false);
  EXPECT_FALSE(m.voiceIsListen());
}
