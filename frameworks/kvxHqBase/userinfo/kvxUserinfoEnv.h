#pragma once
// What the account and watch-list code asks of the layers above it (system settings, user
// values, toasts, dialogs, the host application). Those layers install the hooks at
// start-up; an unset hook answers "nothing configured" and shows nothing.
//
// Install the hooks at start-up, before any screen; then call them on the main thread.
//
//   auto& env = kvxUserinfoEnvironment();
//   env.systemSetting = [](std::string_view key) { return KVXCSystermConfig::getStringWithKey(key); };
//   env.showToast = [](const std::string& text) { showToastInKeyWindow(text); };
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

struct kvxUserinfoEnv {
  // A text of the system settings; nullopt when the setting is absent.
  std::function<std::optional<std::string>(std::string_view key)> systemSetting;
  // The default watch list of the system settings.
  std::function<ns::Array()> defaultUserStock;
  // The shared store of user values.
  std::function<std::optional<std::string>(std::string_view key)> userValue;
  std::function<void(std::string_view key, std::string_view value)> setUserValue;
  // A short message in the key window (white text).
  std::function<void(const std::string& text)> showToast;
  // A message box with the default title.
  std::function<void(const std::string& text)> showMessage;
  // A confirmation dialog; onOK runs when the first button is chosen.
  std::function<void(const std::string& title, const std::string& text, int tag, std::function<void()> onOK)> confirm;
  // The host application's delegate call, told of a trade logout.
  std::function<void(const ns::Dictionary& params)> hostCallback;
  // Masks an account for display.
  std::function<std::string(const std::string& account)> secureTextEx;
  // The device is a tablet.
  std::function<bool()> isPad;
  // Major version of the operating system.
  std::function<int()> systemMajorVersion;
};

kvxUserinfoEnv& kvxUserinfoEnvironment();

// Helpers over the hooks.
std::string kvxUserinfoSetting(std::string_view key);
int64_t kvxUserinfoSettingInt(std::string_view key);
