#pragma once
// What the dragon-tiger screens share: the design scale s(n), the screen's size, colours of
// hex texts, the leading number of a figure text, and the road to the screens they open by
// class name (the name registry, kvxSelector.h).
//
// Screens opened by name are made with the class operation "shareVCWithZRLDelegate:",
// whose one argument is the host delegate as a value (ZRLWinnersDelegateValue: the host
// object itself when it is an ns::Object, else a box), and told their inputs with setter
// operations by name ("setStockName:", "setBusinessName:", ...). A class nobody registered
// makes nothing, and the tap that asked for it does nothing. Main thread.
//
//   auto vc = ZRLWinnersMakeScreen("TSalesController", zrlDelegate_);
//   if (vc) navigationController()->pushViewController(vc, true);
//   // the receiving side, in its registration:
//   std::weak_ptr<ZRLDelegate> host = ZRLWinnersDelegateFrom(arguments.at(0));
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ZRLDelegate.h"
#include "foundation/Value.h"
#include "graphics/Color.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

// autoScaleW of the shared scaler.
double ZRLWinnersS(double n);
double ZRLWinnersScreenW();
double ZRLWinnersScreenH();
cg::Color ZRLWinnersHex(std::string_view hex);
// A clear-backed label of the screens: system font of that size, a hex colour, the alignment
// (0 left, 1 centre, 2 right), its text and line count.
std::shared_ptr<ui::Label> ZRLWinnersLabel(double x, double y, double w, double h, double font, const char* hex,
                                           int64_t alignment, const std::string& text = {}, int64_t lines = 1);

// The number a text begins with, as the platform's floatValue reads it ("3.25%" 3.25,
// "+1" 1, "abc" 0, "" 0); single precision.
float ZRLWinnersFloatValue(std::string_view text);

// The host delegate as an argument of an operation by name, and back. A null value, or
// one that holds no host, gives an empty delegate.
ns::Value ZRLWinnersDelegateValue(const std::weak_ptr<ZRLDelegate>& delegate);
std::weak_ptr<ZRLDelegate> ZRLWinnersDelegateFrom(const ns::Value& value);

// A screen of the registered class made with "shareVCWithZRLDelegate:"; nullptr when the
// class is unknown or makes no screen.
ui::ViewControllerPtr ZRLWinnersMakeScreen(std::string_view className, const std::weak_ptr<ZRLDelegate>& delegate);
// Tells the screen by operation name; false when it has no such operation.
bool ZRLWinnersTell(const ui::ViewControllerPtr& screen, std::string_view selector, const ns::Value& argument);
