#pragma once
// UIResponder(Router): named events on the responder chain. A view that wants something
// done raises a name with an optional data object; the event climbs from the view through
// its superviews, the controller that owns them and further up until a responder that
// knows the name takes it. A responder takes part by deriving from kvxRouterEventResponder:
// the first one on the chain is asked, answers the names it knows and hands every other
// name on with routerEventWithName (the base behaviour); responders that do not take part
// are passed by, and an event nobody takes is dropped at the end of the chain. The shell's
// screens and the messaging screens share it. Main thread only; synchronous.
//
//   kvxRaiseRouterEvent(*cell, "tapCell", ns::Value("7"));    // from a view, itself first
//   bool routerEventWithName(const std::string& name, const ns::Value& info) override {
//     if (name == "tapCell") { open(info); return true; }
//     return ::routerEventWithName(*this, name, info);        // the others go on up
//   }
#include <string>

#include "foundation/Value.h"
#include "ui/View.h"

class kvxRouterEventResponder {
 public:
  virtual ~kvxRouterEventResponder() = default;
  // The event reached this responder: take it (true), or hand it on and answer what the
  // rest of the chain answered.
  virtual bool routerEventWithName(const std::string& name, const ns::Value& userInfo) = 0;
};

// Raises the event at the responder itself, then up its chain; false when nobody took it.
bool kvxRaiseRouterEvent(ui::Responder& from, const std::string& name, const ns::Value& userInfo = ns::Value());
// Hands the event to the responders after `from` (what an answer that passes a name on
// does); false when nobody took it.
bool routerEventWithName(const ui::Responder& from, const std::string& name, const ns::Value& userInfo);
