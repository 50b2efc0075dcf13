/*
 * Turns the host's events into calls on the delegate and posts on the default notification centre,
 * all through one AppEvents object made on first use. Operations that call the delegate take a
 * strong reference first and do without it when it is gone. The life-cycle operations interleave
 * changes of state_ with those calls, so the order of their lines decides which state a delegate
 * reads.
 */
#include "ApplicationDelegate.h"

#include "Window.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"

namespace ui {

namespace {
AppEvents* g_events = nullptr;
// Nothing reads this constant; its initializer registers the reset while statics are initialized.
[[maybe_unused]] const bool kApplicationDelegateReset = gcd::registerTestReset("ui app events", [] { AppEvents::resetForTests(); });
Application& app() { return Application::shared(); }
// The platform posts the passage after the delegate has heard it.
void postAppPassage(const char* name) { ns::NotificationCenter::defaultCenter().postNotificationName(name); }
}  // namespace

AppEvents& AppEvents::shared() {
  if (!g_events) g_events = new AppEvents();
  return *g_events;
}

// Assigning a fresh value keeps the object at its address, so references taken from shared()
// earlier stay valid.
void AppEvents::resetForTests() {
  if (g_events) *g_events = AppEvents();
}

void AppEvents::registerForRemoteNotifications(uint32_t types) {
  remoteTypes_ = types;
  ++remoteRegistrations_;
  if (!tokenProvider_) return;
  std::optional<ns::Data> token = tokenProvider_();
  // The provider has already run; only its answer waits for the main queue. The block owns a copy
  // of the token and looks the delegate up on delivery, so one set in the meantime hears it.
  gcd::async(gcd::mainQueue(), [token] {
    if (token) {
      AppEvents::shared().deliverDeviceToken(*token);
    } else {
      AppEvents::shared().failRemoteRegistration("no valid aps-environment entitlement");
    }
  });
}

void AppEvents::failRemoteRegistration(const std::string& error) {
  if (auto d = delegate()) d->didFailToRegisterForRemoteNotificationsWithError(app(), error);
}

bool AppEvents::launch(const std::optional<ns::Dictionary>& options) {
  auto d = delegate();
  bool ok = d ? d->didFinishLaunchingWithOptions(app(), options) : true;
  // The platform opens the launch URL only after a launch that answered YES.
  if (ok && options) {
    if (const ns::Value* url = options->find(LaunchOptionsURLKey); url && url->isText()) {
      ns::Dictionary o;
      if (const ns::Value* src = options->find(LaunchOptionsSourceApplicationKey))
        o.set(OpenURLOptionsSourceApplicationKey, *src);
      openURL(url->stringValue(), o);
    }
  }
  // Reached after a NO as well: the answer only decides about the URL. The state changes first, so
  // the delegate reads Active in the call below.
  state_ = ApplicationState::Active;
  if (d) d->applicationDidBecomeActive(app());
  postAppPassage(ApplicationDidBecomeActiveNotification);
  return ok;
}

bool AppEvents::openURL(const std::string& url, const ns::Dictionary& options) {
  auto d = delegate();
  if (!d) return false;
  // Any answer from the newer handler is final, false included. Only nullopt leads on to the older
  // one, with an empty source when the options name none.
  if (auto r = d->openURL(app(), url, options)) return *r;
  std::string source;
  if (const ns::Value* s = options.find(OpenURLOptionsSourceApplicationKey)) source = s->stringValue();
  return d->openURL_sourceApplication(app(), url, source, ns::Value()).value_or(false);
}

void AppEvents::receiveRemoteNotification(const ns::Dictionary& payload) {
  if (auto d = delegate()) d->didReceiveRemoteNotification(app(), payload);
}

void AppEvents::receiveLocalNotification(const ns::Dictionary& userInfo) {
  if (auto d = delegate()) d->didReceiveLocalNotification(app(), userInfo);
}

void AppEvents::performShortcut(const ShortcutItem& item) {
  if (auto d = delegate()) d->performActionForShortcutItem(app(), item, [](bool) {});
}

void AppEvents::enterBackground() {
  auto d = delegate();
  if (d) d->applicationWillResignActive(app());
  // Set between the two calls: the delegate resigns under the old state and reads Background in
  // the second.
  state_ = ApplicationState::Background;
  if (d) d->applicationDidEnterBackground(app());
  postAppPassage(ApplicationDidEnterBackgroundNotification);
}

void AppEvents::enterForeground() {
  auto d = delegate();
  // Inactive lasts through the foreground call and its notification; Active covers the second
  // pair.
  state_ = ApplicationState::Inactive;
  if (d) d->applicationWillEnterForeground(app());
  postAppPassage(ApplicationWillEnterForegroundNotification);
  state_ = ApplicationState::Active;
  if (d) d->applicationDidBecomeActive(app());
  postAppPassage(ApplicationDidBecomeActiveNotification);
}

void AppEvents::terminate() {
  if (auto d = delegate()) d->applicationWillTerminate(app());
  ns::NotificationCenter::defaultCenter().postNotificationName(ApplicationWillTerminateNotification);
}

void AppEvents::deliverDeviceToken(const ns::Data& token) {
  if (auto d = delegate()) d->didRegisterForRemoteNotificationsWithDeviceToken(app(), token);
}

uint32_t AppEvents::supportedInterfaceOrientationsForWindow(Window* w) {
  if (auto d = delegate())
    if (auto m = d->supportedInterfaceOrientationsForWindow(app(), w)) return *m;
  return InterfaceOrientationMaskPortrait;
}

}  // namespace ui
