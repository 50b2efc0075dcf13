/*
 * Gives the router the row for 5813, whose handler brings the messaging root to the top of the
 * current navigation stack. The root is asked of the application's delegate first and made by
 * class name only when the delegate has none.
 */
#include "JQIMRoutes.h"

#include <source_location>

#include "kvxAppRoutes.h"
#include "kvxLogFile.h"
#include "kvxSelector.h"
#include "kvxUIViewControllerPrivate.h"

namespace {

// The messaging root: one, kept by the application's delegate, pushed on the current tab
// unless it is already on top.
void JQIMOpenRoot() {
  ns::ObjectRef delegate = kvxAppDelegate();
  // Without a delegate this gives nullopt, so the lookup falls through to making a root and the
  // store does nothing.
  auto tell = [&](std::string_view selector, ns::Array arguments = {}) -> std::optional<ns::Value> {
    if (!delegate) return std::nullopt;
    return kvxperformSelectorWithArguments(delegate.get(), selector, arguments);
  };
  ui::ViewControllerPtr root;
  if (auto c = tell("contr")) root = c->objectAs<ui::ViewController>();
  if (!root) {
    root = kvxCreateObjectAs<ui::ViewController>("JQIMRootViewController");
    if (!root) {
      kvxLogIf(kvxLogBitDump, "router: no screen class JQIMRootViewController");
      return;
    }
    // Stored before the tab is looked up, so a root made while there is no tab is still there for
    // the next call.
    tell("setContr:", {ns::Value(root)});
  }
  auto nav = kvxCurrentNavController();
  if (!nav) return;
  auto top = nav->topViewController();
  // Compares class names, not objects.
  if (top && top->className() == root->className()) return;
  // Set before the push, which is when it counts.
  SetHidesBottomBarWhenPushed(*root, true);
  nav->pushViewController(root, true);
}

}  // namespace

std::vector<kvxRouteEntry> JQIMScreenRoutes() {
  const std::string where = kvxRouteSourceFile(std::source_location::current().file_name());
  std::vector<kvxRouteEntry> rows = {
      {{5813},
       kvxRouteOrder::Hook,
       kvxRouteLogin::None,
       kvxRouteHookPart,
       "消息 (the messaging root)",
       kvxRouteTaking([](int64_t, const ns::Value&, const ns::Value&) { JQIMOpenRoot(); })},
  };
  // Outside callers may open the messaging root.
  rows[0].outside = kvxOutsideAccess::Screen;
  for (kvxRouteEntry& row : rows) row.where = where;
  return rows;
}
