#pragma once
// Named events on the responder chain: a view that wants something done raises a name
// with an optional data object, and the event climbs from the view through its superviews,
// the controller that owns them and further up until a responder that knows the name
// takes it. A responder takes part by deriving from JQIMRouterEventResponder; the others
// pass every event on. Main thread only; synchronous.
//
//   JQIMRouterEvent(*button, "JQIMLoginOutEvent");          // from inside a screen
//   bool routerEventWithName(const std::string& name, const ns::Value&) override {
//     if (name == "JQIMLoginSucEvent") { show(); return true; }
//     return false;                                             // climbs further
//   }
#include <string>

#include "foundation/Value.h"
#include "ui/View.h"

class JQIMRouterEventResponder {
 public:
  virtual ~JQIMRouterEventResponder() = default;
  // True when the event was taken here (it climbs no further).
  virtual bool routerEventWithName(const std::string& name, const ns::Value& userInfo) = 0;
};

// Raises the event at the responder itself; false when no responder on the chain took it.
bool JQIMRouterEvent(ui::Responder& from, const std::string& name, const ns::Value& userInfo = ns::Value());
