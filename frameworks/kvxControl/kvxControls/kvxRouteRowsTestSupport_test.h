#pragma once
// For tests of a folder's router rows: a screen known by its name, the row a number runs
// through, and the navigation stack's names.
#include <cstdint>
#include <string>
#include <vector>

#include "kvxRouteRows.h"
#include "ui/ViewController.h"

// A screen known by the name it was made under.
class kvxNamedTestScreen : public ui::ViewController {
 public:
  explicit kvxNamedTestScreen(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

// Runs number n through the first of the rows that holds it, as the router would; false when
// none does or its handler does not take it.
inline bool kvxRunRouteRow(const std::vector<kvxRouteEntry>& rows, int64_t n) {
  for (const kvxRouteEntry& row : rows)
    for (const kvxRouteRange& r : row.numbers)
      if (n >= r.first && n <= r.last) return row.run(n, ns::Value(), ns::Value());
  return false;
}

// The class names of the stack's screens, bottom first, comma-separated.
inline std::string kvxStackNames(const ui::NavigationController& nav) {
  std::string out;
  for (const auto& vc : nav.viewControllers()) out += (out.empty() ? "" : ",") + vc->className();
  return out;
}
