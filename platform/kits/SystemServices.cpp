/*
 * Records what the app asks of notifications, system sounds and document previews in process-wide
 * lists that tests read back. Notification requests are also passed on to ui::AppEvents, with
 * their types; a preview only checks its file, marks itself presented and tells its delegate when
 * it ends.
 */
#include "SystemServices.h"

#include <filesystem>

#include "dispatch/TestReset.h"
#include "ui/ApplicationDelegate.h"

namespace kits {
namespace {

std::vector<std::string>& remoteCalls() {
  static std::vector<std::string> c;
  return c;
}
std::vector<uint32_t>& soundsPlayed() {
  static std::vector<uint32_t> s;
  return s;
}
// Initialising this constant registers the reset that empties all three lists; its value is not
// used.
[[maybe_unused]] const bool kSystemServicesReset = gcd::registerTestReset("kits::SystemServices", [] {
  RemoteNotifications::resetForTests();
  resetSystemSoundsForTests();
  DocumentPreviewController::resetForTests();
});

}  // namespace

void RemoteNotifications::registerUserNotificationSettings(uint32_t types) {
  remoteCalls().push_back("settings:" + std::to_string(types));
}
void RemoteNotifications::registerForRemoteNotifications() {
  remoteCalls().push_back("remote");
  // The types of the settings asked last (all three when none were asked).
  uint32_t types = ui::UserNotificationTypeAlert | ui::UserNotificationTypeBadge | ui::UserNotificationTypeSound;
  // Searched from the newest entry back, so the last settings win. The prefix "settings:" has nine
  // characters, so "settings:7" leaves "7" to be parsed.
  for (auto it = remoteCalls().rbegin(); it != remoteCalls().rend(); ++it)
    if (it->rfind("settings:", 0) == 0) {
      types = static_cast<uint32_t>(std::stoul(it->substr(9)));
      break;
    }
  ui::AppEvents::shared().registerForRemoteNotifications(types);
}
void RemoteNotifications::registerForRemoteNotificationTypes(uint32_t types) {
  remoteCalls().push_back("types:" + std::to_string(types));
  ui::AppEvents::shared().registerForRemoteNotifications(types);
}
const std::vector<std::string>& RemoteNotifications::calls() { return remoteCalls(); }
void RemoteNotifications::resetForTests() { remoteCalls().clear(); }

void playSystemSound(uint32_t soundID) { soundsPlayed().push_back(soundID); }
const std::vector<uint32_t>& playedSystemSounds() { return soundsPlayed(); }
void resetSystemSoundsForTests() { soundsPlayed().clear(); }

bool DocumentPreviewController::presentPreviewAnimated(bool) {
  std::error_code ec;
  // With the error code argument a failing lookup gives false instead of throwing.
  if (path_.empty() || !std::filesystem::is_regular_file(path_, ec)) return false;
  presented_ = true;
  // The list owns the preview, so it lives until the reset even if the caller drops it.
  presented().push_back(shared_from_this());
  return true;
}

void DocumentPreviewController::endPreview() {
  if (!presented_) return;
  // Cleared before the delegate is told, so an endPreview made from inside that call returns at
  // once.
  presented_ = false;
  if (auto d = delegate_.lock()) d->documentPreviewDidEnd(*this);
}

std::vector<std::shared_ptr<DocumentPreviewController>>& DocumentPreviewController::presented() {
  static std::vector<std::shared_ptr<DocumentPreviewController>> p;
  return p;
}
void DocumentPreviewController::resetForTests() { presented().clear(); }

}  // namespace kits
