#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "WebEngineLibrary.h"
#include "foundation/Log.h"

namespace web {

namespace {

// The engine's own library; what it needs (its script engine, GTK, the HTTP library) comes
// with it. Global, as the loader would have made it: the modules GTK and GIO open look their
// libraries' names up there.
constexpr const char* kEngineLibrary = "libwebkit2gtk-4.1.so.0";

void* engineHandle() {
  static void* const handle = [] {
    void* h = ::dlopen(kEngineLibrary, RTLD_NOW | RTLD_GLOBAL);
    if (!h) {
      const char* why = ::dlerror();
      ns::logLine(std::string("web: the engine's library did not open (") + (why ? why : kEngineLibrary) + ")");
    }
    return h;
  }();
  return handle;
}

}  // namespace

bool openEngineLibrary() { return engineHandle() != nullptr; }

void* engineFunction(const char* name) {
  void* handle = engineHandle();
  void* f = handle ? ::dlsym(handle, name) : nullptr;
  if (!f) {
    std::fprintf(stderr, "web: the engine's library has no %s\n", name);
    std::abort();
  }
  return f;
}

}  // namespace web
