#include "kvxlocalHTTPServer.h"

#include "dispatch/TestReset.h"

namespace {
bool g_running = false;
int32_t g_starts = 0, g_stops = 0;
[[maybe_unused]] const bool kKvxlocalHTTPServerReset = gcd::registerTestReset("kvxlocalHTTPServer", [] { kvxlocalHTTPServer::resetForTests(); });
}  // namespace

void kvxlocalHTTPServer::starShareInstance() {
  g_running = true;
  ++g_starts;
}

void kvxlocalHTTPServer::stopShareInstance() {
  g_running = false;
  ++g_stops;
}

void kvxlocalHTTPServer::freeShareInstance() { g_running = false; }
bool kvxlocalHTTPServer::isRunning() { return g_running; }
int32_t kvxlocalHTTPServer::startCount() { return g_starts; }
int32_t kvxlocalHTTPServer::stopCount() { return g_stops; }

void kvxlocalHTTPServer::resetForTests() {
  g_running = false;
  g_starts = g_stops = 0;
}
