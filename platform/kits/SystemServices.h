#pragma once
// Three small system services the desktop lacks, as recording stand-ins:
// - remote notifications: the registration (the newer form with user-notification settings,
//   or the older one by types) is recorded; the desktop never delivers a device token by
//   itself: a test or the host does (ui::AppEvents::deliverDeviceToken);
// - vibration: system sounds played are recorded (4095 is the vibration), nothing shakes;
// - document preview: a preview controller that "shows" one local file; the host (or a
//   test) ends it, which tells the delegate once. Main queue only.
//
//   kits::RemoteNotifications::registerUserNotificationSettings(7);
//   kits::RemoteNotifications::registerForRemoteNotifications();
//   kits::playSystemSound(kits::kSystemSoundVibrate);
//   auto p = std::make_shared<kits::DocumentPreviewController>("/tmp/a.pdf");
//   p->setDelegate(me);  p->presentPreviewAnimated(true);  ...  p->endPreview();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kits {

class RemoteNotifications {
 public:
  // Systems 8 and later: the settings first, then the remote registration.
  static void registerUserNotificationSettings(uint32_t types);
  static void registerForRemoteNotifications();
  // Older systems: one call with the types.
  static void registerForRemoteNotificationTypes(uint32_t types);
  // What was asked, in order: "settings:<types>", "remote", "types:<types>".
  static const std::vector<std::string>& calls();
  static void resetForTests();
};

inline constexpr uint32_t kSystemSoundVibrate = 4095;
void playSystemSound(uint32_t soundID);
const std::vector<uint32_t>& playedSystemSounds();
void resetSystemSoundsForTests();

class DocumentPreviewController;
class DocumentPreviewDelegate {
 public:
  virtual ~DocumentPreviewDelegate() = default;
  virtual void documentPreviewDidEnd(DocumentPreviewController& /*preview*/) {}
};

class DocumentPreviewController : public std::enable_shared_from_this<DocumentPreviewController> {
 public:
  explicit DocumentPreviewController(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  void setDelegate(std::weak_ptr<DocumentPreviewDelegate> d) { delegate_ = std::move(d); }
  // False when the file cannot be read (nothing is shown). Held by shared_ptr.
  bool presentPreviewAnimated(bool animated);
  bool isPresented() const { return presented_; }
  // The user closed the preview: the delegate hears it once.
  void endPreview();
  // The previews presented since the last reset, newest last.
  static std::vector<std::shared_ptr<DocumentPreviewController>>& presented();
  static void resetForTests();

 private:
  std::string path_;
  std::weak_ptr<DocumentPreviewDelegate> delegate_;
  bool presented_ = false;
};

}  // namespace kits
