#pragma once
// The base of the messaging screens that are opened with a payload (the messaging root, the
// conversation list, the login screen, a service article): the opener's view data, kept as
// the screen's own copy, and a layout whose content starts below the navigation bar and ends
// above the tab bar. Main thread.
//
//   class JQIMConverseViewController : public JQIMBaseViewController {
//     void setViewDataInfo(std::optional<ns::Dictionary> info) override {
//       JQIMBaseViewController::setViewDataInfo(std::move(info));  // store first
//       runPushAction();                                            // then act on it
//     }
//   };
//   screen->setViewDataInfo(ns::Dictionary{{"stateActionType", "1"}});
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "ui/ViewController.h"

class JQIMBaseViewController : public ui::ViewController {
 public:
  std::string className() const override { return "JQIMBaseViewController"; }

  void loadView() override;

  // nullopt: none. A subclass that acts on new data stores it through this setter first.
  const std::optional<ns::Dictionary>& viewDataInfo() const { return viewDataInfo_; }
  virtual void setViewDataInfo(std::optional<ns::Dictionary> info);

 private:
  std::optional<ns::Dictionary> viewDataInfo_;
};
