/*
 * Keeps one integer shared by the whole process, 0 at the start; changing it through text also
 * notifies observers, while the other setters stay silent.
 */
#include "kvxLevel2RightObj.h"

#include <string>

#include "foundation/NotificationCenter.h"

namespace {
int32_t g_level2Right = 0;
}  // namespace

int32_t kvxLevel2RightObj::kvxIsLevel2Right() { return g_level2Right; }

void kvxLevel2RightObj::kvxChangeLevel2Rights(std::string_view text) {
  // Stored before posting, so observers calling kvxIsLevel2Right get the new value.
  g_level2Right = ns::textIntValue(text);
  ns::NotificationCenter::defaultCenter().postNotificationName(kvxLevel2RightsChanged,
                                                              ns::Value(std::string(text)));
}

void kvxLevel2RightObj::setLevel2RightValue(int32_t value) { g_level2Right = value; }

void kvxLevel2RightObj::resetForTests() { g_level2Right = 0; }
