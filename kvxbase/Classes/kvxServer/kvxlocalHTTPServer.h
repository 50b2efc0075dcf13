#pragma once
// The local HTTP servers of the hybrid pages, as far as the application's life cycle
// drives them: stop all when the app leaves the foreground, start all on return, release
// them at teardown. The servers themselves (routes, page store) come with the page bridge;
// until then this keeps the state those calls set, so the start and the background passage
// can be followed. Main queue only.
//
//   kvxlocalHTTPServer::starShareInstance();   // at start-up and on returning
//   kvxlocalHTTPServer::stopShareInstance();   // entering the background
#include <cstdint>

class kvxlocalHTTPServer {
 public:
  static void starShareInstance();
  static void stopShareInstance();
  static void freeShareInstance();
  static bool isRunning();
  // Starts and stops so far (tests follow the order of a passage by them).
  static int32_t startCount();
  static int32_t stopCount();
  static void resetForTests();
};
