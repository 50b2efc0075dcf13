/*
 * Checks the message record's zero and null defaults, then its ownership of the object parameters
 * through replacement and destruction.
 */
#include "KVXUIMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(KVXUIMessage, StartsEmpty) {
  KVXUIMessage m;
  EXPECT_EQ(m.m_nMsgType(), 0u);
  EXPECT_EQ(m.m_wParam(), 0u);
  EXPECT_EQ(m.m_lParam(), 0u);
  EXPECT_EQ(m.m_lRev1(), 0u);
  EXPECT_EQ(m.m_lRev2(), 0u);
  EXPECT_TRUE(m.pWParam().isNull());
  EXPECT_TRUE(m.pLParam().isNull());
}

TEST(KVXUIMessage, KeepsWordsAndOwnsObjects) {
  auto first = std::make_shared<ns::Object>();
  auto second = std::make_shared<ns::Object>();
  auto third = std::make_shared<ns::Object>();
  // Weak pointers watch the objects without keeping them alive. The strong ones are moved into the
  // record, so expiry shows exactly when the record lets go.
  std::weak_ptr<ns::Object> w1 = first, w2 = second, w3 = third;
  {
    auto m = std::make_shared<KVXUIMessage>();
    m->setM_nMsgType(3920);
    m->setM_wParam(UINT64_MAX);
    m->setM_lRev1(static_cast<uint64_t>(m->identity()));
    m->setPWParam(std::move(first));
    m->setPLParam(std::move(third));
    // Storing second drops the record's reference to first, the last one left.
    m->setPWParam(std::move(second));
    EXPECT_TRUE(w1.expired());  // replaced: released
    EXPECT_FALSE(w2.expired());
    EXPECT_EQ(m->m_nMsgType(), 3920u);
    EXPECT_EQ(m->m_wParam(), UINT64_MAX);
    EXPECT_EQ(m->pWParam().object().get(), w2.lock().get());
  }
  EXPECT_TRUE(w2.expired());
  EXPECT_TRUE(w3.expired());
}

}  // namespace
