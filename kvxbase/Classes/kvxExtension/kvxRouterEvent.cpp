#include "kvxRouterEvent.h"

namespace {

// The first responder that takes part answers; it passes on what it does not know itself.
bool kvxRouterEventFrom(ui::Responder* r, const std::string& name, const ns::Value& userInfo) {
  for (; r; r = r->nextResponder())
    if (auto* handler = dynamic_cast<kvxRouterEventResponder*>(r)) return handler->routerEventWithName(name, userInfo);
  return false;
}

}  // namespace

bool kvxRaiseRouterEvent(ui::Responder& from, const std::string& name, const ns::Value& userInfo) {
  return kvxRouterEventFrom(&from, name, userInfo);
}

bool routerEventWithName(const ui::Responder& from, const std::string& name, const ns::Value& userInfo) {
  return kvxRouterEventFrom(from.nextResponder(), name, userInfo);
}
