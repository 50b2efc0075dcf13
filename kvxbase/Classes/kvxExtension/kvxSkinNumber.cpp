/*
 * Keeps the skin number in one atomic, so access needs no lock.
 */
#include "kvxSkinNumber.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_skin{0};
}  // namespace

int32_t kvxCurrentSkinNumber() { return g_skin.load(); }
void kvxSetCurrentSkinNumber(int32_t number) { g_skin.store(number); }
