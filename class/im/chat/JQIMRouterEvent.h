#pragma once
// UIResponder(JQIMImageRouter): the messaging views' named events on the responder chain,
// the same operation as the shell's (kvxRouterEvent.h): a view raises a name with an
// optional data object at itself and it climbs through its superviews and controllers
// until a responder that knows the name takes it; a responder that takes part hands the
// names it does not know on itself. Main thread only; synchronous.
//
//   JQIMRouterEvent(*button, "JQIMLoginOutEvent");          // from inside a screen
//   bool routerEventWithName(const std::string& name, const ns::Value& info) override {
//     if (name == "JQIMLoginSucEvent") { show(); return true; }
//     return ::routerEventWithName(*this, name, info);         // climbs further
//   }
#include <string>

#include "foundation/Value.h"
#include "kvxRouterEvent.h"
#include "ui/View.h"

using JQIMRouterEventResponder = kvxRouterEventResponder;

// Raises the event at the responder itself; false when no responder on the chain took it.
inline bool JQIMRouterEvent(ui::Responder& from, const std::string& name, const ns::Value& userInfo = ns::Value()) {
  return kvxRaiseRouterEvent(from, name, userInfo);
}
