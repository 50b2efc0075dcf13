#pragma once
// What the trade sub-dispatchers share: placing a trade screen on the current stack (the
// top one reused when it is of the class and kind, else a new one), the web forms' address,
// pushes that hide the bottom bar. Main queue only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "ui/ViewController.h"

struct kvxTradeScreenTarget {
  std::string cls;
  // Order screens: the screen kind; a top screen of the class with another kind counts as
  // no screen.
  std::optional<int64_t> kind;
  std::string codeSelector = "setNsStockCode:";
  std::string dictKey = "stockcode";
  // The test a security's kind code must pass before its code is set (none: every code).
  std::function<bool(int64_t)> kindTest;
  bool optionsFromLParam = true;
  bool parseTextWParam = false;  // a text wParam is read as a parameter list first
  int64_t msgNumber = 0;
  // The number that asked, which a reused screen is refreshed with (0: the message number).
  int64_t number = 0;
  std::optional<int64_t> functionId;
  enum class Refresh { WithNumber, NoArgument, None } refresh = Refresh::WithNumber;
  // Tablet: shown as a pop-over of this size whether new or reused, never refreshed.
  std::optional<double> padWidth, padHeight;
  std::function<void(const ui::ViewControllerPtr&)> configureNew;
};

// Places the screen; nullptr when the class is not registered.
ui::ViewControllerPtr kvxPlaceTradeScreen(const kvxTradeScreenTarget& target, const ns::Value& wParam,
                                          const ns::Value& lParam);

// Sets a security's code from wParam (a security, a dictionary, or a text read as a
// parameter list when asked); a dictionary becomes the option dictionary. Shared by the
// placement and the screens found with CheckCurrentViewContrllers.
void kvxApplyTradeSecurity(const ui::ViewControllerPtr& vc, const ns::Value& wParam, const std::string& codeSelector,
                           const std::string& dictKey, const std::function<bool(int64_t)>& kindTest,
                           bool parseText);

// The "url" of a dictionary wParam; "" otherwise.
std::string kvxParamURL(const ns::Value& wParam);
// Hides the bottom bar when asked and pushes on the current navigation controller, animated.
void kvxPushOnCurrent(const ui::ViewControllerPtr& vc, bool hideBottomBar);
// Finds or creates on the current tab page; pushes a new one. nullptr when not registered.
ui::ViewControllerPtr kvxFindOrCreateOnCurrent(const std::string& cls, const std::string& showType, bool reuse,
                                               int64_t msgNumber, bool* isNew = nullptr);
// A query list screen of the class for the number: a new one is pushed, an open one lays
// its list out again and asks it again.
void kvxOpenQueryListScreen(const std::string& cls, int64_t n, const ns::Value& wParam);
// The screen the lookup found (taken out of its stack when it was lower) comes back on top
// so that the refresh is seen; nullptr passes through.
void kvxBringBackOnTop(const ui::ViewControllerPtr& vc);
