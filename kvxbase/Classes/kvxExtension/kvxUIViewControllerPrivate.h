#pragma once
// Marks any screen controller can carry (show kind, show type, trade-login sign, trace
// name), the matching of a screen against a kind and type, and the bottom-bar switch.
//
// Main thread only, like the screens that carry the marks.
//
//   setVcShowKind(*vc, 12051);
//   setVcShowType(*vc, ns::Value("600000"));
//   if (isKindofVcKind(*vc, 12051, "600000")) ...  // the same screen is on the stack
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "ui/ViewController.h"

// The show type is stored as "%@" of the value; a null value removes it.
void setVcShowType(ui::ViewController& vc, const ns::Value& type);
std::optional<std::string> getVcShowType(const ui::ViewController& vc);
void setVcShowKind(ui::ViewController& vc, int32_t kind);
int32_t getVcShowKind(const ui::ViewController& vc);
void setKvxTradeLoginSign(ui::ViewController& vc, int32_t sign);
int32_t getKvxTradeLoginSign(const ui::ViewController& vc);
void setKvxVcTraceName(ui::ViewController& vc, const std::optional<std::string>& name);
std::optional<std::string> getKvxVcTraceName(const ui::ViewController& vc);

// Whether the screen is one of that kind shown for that type: -1 on either side never
// matches, 0 and -2 match any type of the kind, other types match ignoring case.
bool isKindofVcKind(const ui::ViewController& vc, int32_t kind, std::string_view type);

// Sets the platform's hides-bottom-bar flag, then SetToolbarHiddens.
void SetHidesBottomBarWhenPushed(ui::ViewController& vc, bool hide);
// Hook for a screen's own tool bar; does nothing.
void SetToolbarHiddens(ui::ViewController& vc, bool hide);
