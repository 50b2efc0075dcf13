#pragma once
// What every form control shares: the protocols through which a control reports to its
// owner and an owner reads and writes it, and the reading of property strings.
// Delegates are held weakly as plain objects; each report first asks (by a cast) whether
// the delegate adopts the protocol, the way an optional operation is asked for.
// Main thread only, like the controls.
//
//   // an owner reading its form's controls by their interface, whatever their class
//   auto* c = dynamic_cast<kvxUIBaseViewDelegate*>(view.get());
//   if (c && c->onCheckdata() == false) return showError(c->placeholder().value_or(""));
//   std::string amount = c ? c->getkvxUIBaseViewValue() : "";
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "graphics/Text.h"

namespace ui {
class View;
}
class kvxUIButton;
class kvxUIDroplistView;

inline constexpr const char* KVX_ShowKeyBoard = "KVX_ShowKeyBoard";
inline constexpr const char* KVX_HideKeyBoard = "KVX_HideKeyBoard";

// Adopted by every control.
class kvxUIBaseViewDelegate {
 public:
  virtual ~kvxUIBaseViewDelegate() = default;
  virtual std::string getkvxUIBaseViewValue() = 0;
  virtual void setkvxUIBaseViewValue(const std::string& value) = 0;
  virtual std::optional<std::string> kvxtagcode() const = 0;
  virtual void setKvxtagcode(std::optional<std::string> tag) = 0;
  // Re-applies a whole property string.
  virtual void setProperty(std::string_view property) = 0;
  // The input check; nullopt for a control that is never checked.
  virtual std::optional<bool> onCheckdata() { return std::nullopt; }
  // The message of a failed check; nullopt for a control without one.
  virtual std::optional<std::string> placeholder() const { return std::nullopt; }
};

// The registry of a container, by tag text.
class kvxUIBaseViewTagDelegate {
 public:
  virtual ~kvxUIBaseViewTagDelegate() = default;
  virtual void setkvxUIBaseViewControl(const std::string& tag, const std::shared_ptr<ui::View>& control) = 0;
  virtual std::shared_ptr<ui::View> getkvxUIBaseViewWithTag(const std::string& tag) const = 0;
  virtual void setkvxUIBaseView(const std::string& key, int64_t value) = 0;
  virtual void removekvxUIBaseView(const std::string& key) = 0;
};

class kvxSysKeyboardDelegate {
 public:
  virtual ~kvxSysKeyboardDelegate() = default;
  // Close any open keyboard or list.
  virtual void keyboardDidHide() {}
};

class kvxUIBaseViewTextDelegate {
 public:
  virtual ~kvxUIBaseViewTextDelegate() = default;
  virtual void kvxUIBaseView_beginEditText(ui::View& /*control*/, const std::string& /*text*/) {}
  virtual void kvxUIBaseView_textchange(ui::View& /*control*/, const std::string& /*text*/) {}
  virtual void kvxUIBaseView_textmaxlen(ui::View& /*control*/, const std::string& /*text*/) {}
  virtual void kvxUIBaseView_focuseChanged(ui::View& /*control*/, const std::string& /*text*/) {}
  virtual void kvxUIBaseView_willChangeHeight(ui::View& /*control*/, double /*height*/) {}
};

class kvxUIBaseViewCheckDelegate {
 public:
  virtual ~kvxUIBaseViewCheckDelegate() = default;
  virtual void kvxUIBaseView_checked(ui::View& /*control*/, bool /*checked*/) {}
};

class kvxUIButtonDelegate {
 public:
  virtual ~kvxUIButtonDelegate() = default;
  virtual void OnButtonClick(kvxUIButton& /*button*/) {}
  // Asked before the click of a button with "checkdata"; nullopt: not implemented.
  virtual std::optional<bool> OnCheckData(ui::View* /*button*/) { return std::nullopt; }
  virtual void OnButtonDragIn(kvxUIButton& /*button*/) {}
  virtual void OnButtonDragOut(kvxUIButton& /*button*/) {}
};

class kvxUIDroplistViewDelegate : public kvxSysKeyboardDelegate {
 public:
  // nullopt where the delegate does not implement the operation.
  virtual std::optional<cg::Point> kvxDroplistView_point(kvxUIDroplistView& /*list*/, cg::Point /*proposed*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> kvxDroplistView_showlistview(kvxUIDroplistView& /*list*/,
                                                           const std::shared_ptr<ui::View>& /*listView*/) {
    return std::nullopt;
  }
  virtual void kvxDroplistViewWithDataview(kvxUIDroplistView& /*list*/) {}
  virtual void kvxDroplistViewWithDataviewHide(kvxUIDroplistView& /*list*/) {}
  virtual void kvxDroplistViewBeginShowData(kvxUIDroplistView& /*list*/) {}
  virtual void kvxDroplistViewGetData(kvxUIDroplistView& /*list*/) {}
  virtual void kvxDroplistView_didSelectIndex(kvxUIDroplistView& /*list*/, int64_t /*index*/) {}
  virtual std::optional<bool> kvxDroplistView_didDeleteIndex(kvxUIDroplistView& /*list*/, int64_t /*index*/) {
    return std::nullopt;
  }
};

// The delegate as the protocol P when it adopts it; nullptr otherwise or when it is gone.
template <class P>
std::shared_ptr<P> kvxDelegateAs(const std::weak_ptr<ns::Object>& delegate) {
  return std::dynamic_pointer_cast<P>(delegate.lock());
}

// --- property strings ----------------------------------------------------------------
// The "|"-joined key=value pairs as a dictionary (keys lower-cased, a later key wins).
ns::Dictionary kvxReadProperty(std::string_view property);
// The text of the key; nullopt when absent.
std::optional<std::string> kvxPropText(const ns::Dictionary& props, std::string_view key);
// The text of the key when present and not empty.
std::optional<std::string> kvxPropNonEmpty(const ns::Dictionary& props, std::string_view key);
int64_t kvxPropInt(const ns::Dictionary& props, std::string_view key, int64_t def = 0);
double kvxPropDouble(const ns::Dictionary& props, std::string_view key, double def = 0);

bool kvxIsTablet();
// 44 on a phone, 35 on a tablet.
double kvxStandardRowHeight();
double kvxScreenWidth();
// The frame from a "rect" text: up to four fields x, y, width, height; an empty or missing
// field keeps the default; "%" fields are of refWidth (x, width) or the row height (y, height).
cg::Rect kvxRectFromText(const std::optional<std::string>& rect, const cg::Rect& defaults, double refWidth);
// The standard control default frame: 5, 7 (2 on a tablet), screen width - 20, height.
cg::Rect kvxDefaultControlRect(double height);

// "HelveticaNeue" at the size, 15 when the size is 0 or less.
cg::Font kvxStandardFont(double size = 15);
// "right" and "center" (exact, or ignoring case) select those; anything else left.
cg::TextAlignment kvxAlignmentFromText(std::string_view text, bool ignoreCase);

// Colour text "r,g,b[,a]": 0-255 components (missing 255, not clamped), alpha 0-1 (missing 1).
cg::Color kvxColorFromText(std::string_view text);
// A named image of the app's resources; nullptr when there is none.
std::shared_ptr<cg::Image> kvxNamedImage(std::string_view name);
// A "backgroundcolor" value: ".png" a pattern of that image, "clearcolor" (any case) clear,
// else a colour text.
cg::Color kvxBackgroundFromText(std::string_view text);

// Posts a keyboard notification with the control as object.
void kvxPostKeyboardNotification(const char* name, ui::View& control);
