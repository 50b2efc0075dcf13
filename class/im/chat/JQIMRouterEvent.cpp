/*
 * Offers the event to each handler on the responder chain, nearest first, until one returns true.
 */
#include "JQIMRouterEvent.h"

bool JQIMRouterEvent(ui::Responder& from, const std::string& name, const ns::Value& userInfo) {
  for (ui::Responder* r = &from; r; r = r->nextResponder())
    if (auto* handler = dynamic_cast<JQIMRouterEventResponder*>(r); handler && handler->routerEventWithName(name, userInfo))
      return true;
  return false;
}
