#include "ZRLWinnersSupport.h"

#include <cstdlib>

#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "kvxSelector.h"
#include "ui/Window.h"

namespace {

// A host that is no ns::Object travels in a box.
class ZRLWinnersDelegateBox : public ns::Object {
 public:
  explicit ZRLWinnersDelegateBox(std::weak_ptr<ZRLDelegate> d) : delegate(std::move(d)) {}
  std::string className() const override { return "ZRLWinnersDelegateBox"; }
  std::weak_ptr<ZRLDelegate> delegate;
};

}  // namespace

double ZRLWinnersS(double n) { return ZFontSize::shareZFontSize()->autoScaleW(n); }
double ZRLWinnersScreenW() { return ui::Screen::mainScreen().bounds().width(); }
double ZRLWinnersScreenH() { return ui::Screen::mainScreen().bounds().height(); }
cg::Color ZRLWinnersHex(std::string_view hex) { return ColorWithHexString(hex); }

float ZRLWinnersFloatValue(std::string_view text) {
  const std::string s(text);
  return std::strtof(s.c_str(), nullptr);
}

ns::Value ZRLWinnersDelegateValue(const std::weak_ptr<ZRLDelegate>& delegate) {
  auto d = delegate.lock();
  if (!d) return ns::Value();
  if (auto object = std::dynamic_pointer_cast<ns::Object>(d)) return ns::Value(object);
  return ns::Value(std::static_pointer_cast<ns::Object>(std::make_shared<ZRLWinnersDelegateBox>(delegate)));
}

std::weak_ptr<ZRLDelegate> ZRLWinnersDelegateFrom(const ns::Value& value) {
  if (!value.isObject()) return {};
  auto object = value.object();
  if (auto box = std::dynamic_pointer_cast<ZRLWinnersDelegateBox>(object)) return box->delegate;
  return std::dynamic_pointer_cast<ZRLDelegate>(object);
}

ui::ViewControllerPtr ZRLWinnersMakeScreen(std::string_view className, const std::weak_ptr<ZRLDelegate>& delegate) {
  auto made = kvxperformClassSelector(className, "shareVCWithZRLDelegate:", {ZRLWinnersDelegateValue(delegate)});
  if (!made || !made->isObject()) return nullptr;
  return std::dynamic_pointer_cast<ui::ViewController>(made->object());
}

bool ZRLWinnersTell(const ui::ViewControllerPtr& screen, std::string_view selector, const ns::Value& argument) {
  return screen && kvxperformSelector(screen.get(), ns::Value(std::string(selector)), argument).has_value();
}

std::shared_ptr<ui::Label> ZRLWinnersLabel(double x, double y, double w, double h, double font, const char* hex,
                                           int64_t alignment, const std::string& text, int64_t lines) {
  auto l = KORDWEN::GetUILabel_X(x, y, w, h, font, ZRLWinnersHex(hex), alignment, cg::Color::clear(), 0, lines);
  if (!text.empty()) l->setText(text);
  return l;
}
