#include "kvxUIBaseViewDelegate.h"

#include "kvxUIImagePrivate.h"
#include "kvxUIColorPrivate.h"

#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxPrivate.h"
#include "ui/View.h"
#include "ui/Window.h"

ns::Dictionary kvxReadProperty(std::string_view property) {
  ns::Dictionary d;
  setkvxProperty(d, property);
  return d;
}

std::optional<std::string> kvxPropText(const ns::Dictionary& props, std::string_view key) {
  const ns::Value* v = props.find(key);
  if (!v) return std::nullopt;
  return v->stringValue();
}

std::optional<std::string> kvxPropNonEmpty(const ns::Dictionary& props, std::string_view key) {
  auto t = kvxPropText(props, key);
  if (t && t->empty()) return std::nullopt;
  return t;
}

int64_t kvxPropInt(const ns::Dictionary& props, std::string_view key, int64_t def) {
  auto t = kvxPropText(props, key);
  return t ? ns::textIntegerValue(*t) : def;
}

double kvxPropDouble(const ns::Dictionary& props, std::string_view key, double def) {
  auto t = kvxPropText(props, key);
  return t ? ns::textDoubleValue(*t) : def;
}

bool kvxIsTablet() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

double kvxStandardRowHeight() { return kvxIsTablet() ? 35 : 44; }

double kvxScreenWidth() { return ui::Screen::mainScreen().bounds().size.width; }

cg::Rect kvxRectFromText(const std::optional<std::string>& rect, const cg::Rect& defaults, double refWidth) {
  double v[4] = {defaults.origin.x, defaults.origin.y, defaults.size.width, defaults.size.height};
  if (rect) {
    auto fields = ns::componentsSeparatedByString(*rect, ",");
    for (size_t i = 0; i < fields.size() && i < 4; ++i) {
      const std::string& f = fields[i];
      if (f.empty()) continue;
      if (f.back() == '%') {
        double pct = ns::textDoubleValue(f.substr(0, f.size() - 1));
        double ref = (i == 0 || i == 2) ? refWidth : kvxStandardRowHeight();
        v[i] = ref * pct / 100.0;
      } else {
        v[i] = ns::textDoubleValue(f);
      }
    }
  }
  return cg::Rect(v[0], v[1], v[2], v[3]);
}

cg::Rect kvxDefaultControlRect(double height) {
  return cg::Rect(5, kvxIsTablet() ? 2 : 7, kvxScreenWidth() - 20, height);
}

cg::Font kvxStandardFont(double size) { return cg::Font("HelveticaNeue", size > 0 ? size : 15); }

cg::TextAlignment kvxAlignmentFromText(std::string_view text, bool ignoreCase) {
  auto is = [&](std::string_view w) { return ignoreCase ? ns::equalsIgnoreCase(text, w) : text == w; };
  if (is("right")) return cg::TextAlignment::Right;
  if (is("center")) return cg::TextAlignment::Center;
  return cg::TextAlignment::Left;
}

cg::Color kvxBackgroundFromText(std::string_view text) {
  if (text.size() >= 4 && ns::equalsIgnoreCase(text.substr(text.size() - 4), ".png")) {
    if (auto img = kvxNamedImage(text)) return cg::Color::withPatternImage(img);
    return cg::Color::clear();
  }
  if (ns::equalsIgnoreCase(text, "clearcolor")) return cg::Color::clear();
  return kvxColorFromText(text);
}

void kvxPostKeyboardNotification(const char* name, ui::View& control) {
  ns::NotificationCenter::defaultCenter().postNotificationName(
      name, ns::Value(std::static_pointer_cast<ns::Object>(control.shared_from_this())));
}

cg::Color kvxColorFromText(std::string_view text) { return colorWithKvxRGBStr(text); }

std::shared_ptr<cg::Image> kvxNamedImage(std::string_view name) {
  if (name.empty()) return nullptr;
  return imageKvxNamed(name);
}
