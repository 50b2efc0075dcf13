#pragma once
// The application's idle timer switch: while disabled, the screen does not dim or lock. A
// desktop has no idle lock, so the switch is only kept, for the app and its tests to read.
//
// Any thread (an atomic flag).
//
//   ui::setIdleTimerDisabled(true);  // while a video call runs
namespace ui {

bool isIdleTimerDisabled();
void setIdleTimerDisabled(bool disabled);

}  // namespace ui
