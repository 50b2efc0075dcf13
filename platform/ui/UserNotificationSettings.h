#pragma once
// The application's user-notification settings: which notification types (the
// UserNotificationType* bits of ApplicationDelegate.h) the user allows for the app. The
// desktop host has no permission prompt, so badge, sound and alert are allowed until a
// test or the host says otherwise; Application::resetForTests brings that default back.
// Kept out of Window.h, which every test's precompiled header includes. Any thread.
//
//   if (ui::currentUserNotificationTypes() == 0) showPushOffHint();
#include <cstdint>

namespace ui {

// 0: no notification of any kind may be shown.
uint32_t currentUserNotificationTypes();
void setCurrentUserNotificationTypes(uint32_t types);

}  // namespace ui
