/*
 * Keeps one process-wide atomic flag that starts false; the last store wins.
 */
#include "IdleTimer.h"

#include <atomic>

namespace ui {
namespace {
std::atomic<bool> g_disabled{false};
}

bool isIdleTimerDisabled() { return g_disabled.load(); }
void setIdleTimerDisabled(bool disabled) { g_disabled.store(disabled); }

}  // namespace ui
