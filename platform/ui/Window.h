#pragma once
// Windows, the screen and the application object: the key window, window levels, the
// status bar, the icon badge, touch delivery (gesture recognisers first, then the
// hit-tested view), the first responder and the keyboard with its notifications.
//
// Main thread only. The application lists its windows weakly: the host (or the test) keeps
// the window; the window owns its root view.
//
//   auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
//   window->makeKeyAndVisible();
//   ui::Application::shared().setApplicationIconBadgeNumber(3);
#include <memory>
#include <string>
#include <vector>

#include "View.h"

namespace ui {

using WindowLevel = double;
inline constexpr WindowLevel WindowLevelNormal = 0;
inline constexpr WindowLevel WindowLevelStatusBar = 1000;
inline constexpr WindowLevel WindowLevelAlert = 2000;

class Window : public View {
 public:
  explicit Window(const cg::Rect& frame = cg::Rect());
  ~Window() override;
  std::string className() const override { return "UIWindow"; }

  WindowLevel windowLevel() const { return level_; }
  // The screen's windows stand in another order: a change of what shows.
  void setWindowLevel(WindowLevel l) {
    if (level_ == l) return;
    level_ = l;
    Layer::noteVisualChange();
  }
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  void setHidden(bool h) override;

  // Root content owned by a controller (the controller layer sets it).
  void setRootView(const ViewPtr& v);

  Responder* firstResponder() const { return firstResponderRef_.expired() ? nullptr : firstResponder_; }
  // Delivers the event: recognisers of the touched view and its ancestors see the touches
  // first; the view gets them unless a recogniser that cancels touches recognised. A touch
  // that begins on the views of a navigation controller in its push or pop goes nowhere, as
  // on the phone: a tap meant for the screen coming in never lands on the one sliding away.
  void sendEvent(const Event& e);

  Responder* nextResponder() const override;
  cg::Point convertPointToWindow(cg::Point p, const Window* w) const;

 private:
  friend class Responder;
  friend class Application;
  WindowLevel level_ = WindowLevelNormal;
  Responder* firstResponder_ = nullptr;
  std::weak_ptr<ns::Object> firstResponderRef_;
};
using WindowPtr = std::shared_ptr<Window>;

class Screen {
 public:
  static Screen& mainScreen();
  // From the device facts.
  cg::Rect bounds() const;
  double scale() const;
};

enum class StatusBarStyle { Default = 0, LightContent = 1 };
enum class InterfaceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
enum class KeyboardType { Default = 0, ASCIICapable = 1, NumbersAndPunctuation = 2, URL = 3, NumberPad = 4,
                          PhonePad = 5, NamePhonePad = 6, EmailAddress = 7, DecimalPad = 8 };

// Notification names and user-info keys of the keyboard, as the platform spells them.
inline constexpr const char* KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* KeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* KeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
// The frame values are rectangle texts ("{{0, 451}, {375, 216}}"); this reads them back.
cg::Rect rectFromString(const std::string& s);
std::string stringFromRect(const cg::Rect& r);
cg::Rect keyboardFrame(const ns::Dictionary& userInfo, const char* key = KeyboardFrameEndUserInfoKey);

// Whether v is inside the views of a navigation controller in its push or pop (touches that
// begin there are not delivered); whether any visible window shows such a transition (what
// a scripted touch waits for, as a person would).
bool insideNavigationTransition(const View* v);
bool navigationTransitionOnScreen();

class Application {
 public:
  static Application& shared();
  // Tests: every window forgotten, status bar and badge back to their defaults.
  static void resetForTests();

  std::vector<WindowPtr> windows() const;  // visible windows, lowest level first
  Window* keyWindow() const;
  WindowPtr sharedKeyWindow() const;

  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool h) { statusBarHidden_ = h; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle s) { statusBarStyle_ = s; }
  InterfaceOrientation statusBarOrientation() const { return orientation_; }
  void setStatusBarOrientation(InterfaceOrientation o) { orientation_ = o; }
  // Zero when hidden; in landscape the bar's height is its width.
  cg::Rect statusBarFrame() const;
  int64_t applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int64_t n) { badge_ = n < 0 ? 0 : n; }
  bool isNetworkActivityIndicatorVisible() const { return networkIndicator_; }
  void setNetworkActivityIndicatorVisible(bool v) { networkIndicator_ = v; }
  bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }
  void beginIgnoringInteractionEvents() { ++ignoring_; }
  void endIgnoringInteractionEvents() {
    if (ignoring_ > 0) --ignoring_;
  }

  // Touch delivery in screen coordinates: the topmost visible window that contains
  // the point takes the touch.
  void sendEvent(const Event& e);
  // A mouse wheel at a point of the screen: to the view under it, then up its superviews
  // until one takes it (View::scrollWheel); NO when none did.
  bool sendScrollWheel(cg::Point screenPoint, double steps);
  Window* windowAtPoint(cg::Point screenPoint) const;

  // The keyboard: shown while a text input (or a responder with an input view) is
  // first responder, in a window of its own above everything.
  bool isKeyboardVisible() const { return keyboardVisible_; }
  cg::Rect keyboardFrame() const { return keyboardFrame_; }
  Window* keyboardWindow() const { return keyboardWindow_.get(); }
  void keyboardShow(Responder* r);
  void keyboardHide();
  double keyboardHeight() const { return 216; }

  // Renders every visible window, by level, into one picture of the screen.
  std::shared_ptr<cg::BitmapContext> renderScreen(double scale = 0);

 private:
  friend class Window;
  friend class Responder;
  bool switchingResponder_ = false;
  void windowBecameVisible(Window* w);
  void windowHidden(Window* w);
  void setKey(Window* w);
  std::vector<std::weak_ptr<Window>> windows_;
  std::weak_ptr<Window> key_;
  bool statusBarHidden_ = false;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
  int64_t badge_ = 0;
  bool networkIndicator_ = false;
  int ignoring_ = 0;
  bool keyboardVisible_ = false;
  cg::Rect keyboardFrame_;
  std::shared_ptr<Window> keyboardWindow_;
};

}  // namespace ui
