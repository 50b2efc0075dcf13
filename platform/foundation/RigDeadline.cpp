#include "RigDeadline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ns {

double rigSeconds(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return 0;
  char* end = nullptr;
  const double d = std::strtod(v, &end);
  if (*end == 0 && d > 0 && d < 3600) return d;
  std::fprintf(stderr, "kvxapp: %s=%s is not a number of seconds; the deadline is the app's own\n", name, v);
  return 0;
}

double rigDeadline(double rig, double own) { return rig > 0 && own > 0 ? std::min(rig, own) : own; }

}  // namespace ns
