/*
 * Connects views to the theme manager, which styles JQStyleable objects, by giving each styled
 * view a small styler object of its own. The styler table holds the strong references, while each
 * styler refers to its view weakly, so styling does not prolong a view's life. The public
 * functions find or make the styler and pass it to the JQStyleable overload of the same name; the
 * rules come back through applyCss, which translates them into setter calls. The table has its own
 * lock, which is released before the theme manager is called.
 */
#include "JQViewTheme.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "JQImageHelper.h"
#include "JQUIHelper.h"
#include "dispatch/TestReset.h"
#include "ui/Controls.h"
#include "ui/TextInput.h"
#include "ui/ViewController.h"

namespace {

// Stands for one view in the theme's registry, which keeps it weakly: the table below
// keeps it as long as its view lives.
class JQViewStyler : public JQStyleable {
 public:
  explicit JQViewStyler(const std::shared_ptr<ui::View>& v) : view_(v) {}
  std::string className() const override { return "JQViewStyler"; }
  // The view's own class name is what lets a rule such as "UILabel" match; the name is empty once
  // the view is gone.
  std::string cssTypeName() const override {
    auto v = view_.lock();
    return v ? v->className() : std::string();
  }
  void applyCss(const ns::Dictionary& p) override {
    auto v = view_.lock();
    if (!v) return;
    // A navigation bar draws its tint over its background: the skin's colours go to the bar's own.
    if (auto* bar = dynamic_cast<ui::NavigationBar*>(v.get())) {
      auto back = colorOf(p, "background-color");
      auto text = colorOf(p, "color");
      if (back) bar->barTintColor = *back;
      if (text) bar->titleColor = *text;
      // Runs only when a colour was found: the bar is handed its own items again and redrawn, so
      // that what it shows is made with the new colours. The return below keeps the font, picture
      // and radius rules away from bars.
      if (back || text) {
        bar->setItems(bar->items());
        bar->setNeedsDisplay();
      }
      return;
    }
    // Each property is applied only when present and readable, so a rule that names just a colour
    // leaves font, picture and radius as they are.
    if (auto c = colorOf(p, "background-color")) v->setBackgroundColor(*c);
    if (auto c = colorOf(p, "color")) {
      if (auto* l = dynamic_cast<ui::Label*>(v.get())) l->setTextColor(*c);
      if (auto* b = dynamic_cast<ui::Button*>(v.get())) b->setTitleColor(*c, ui::ControlStateNormal);
      // The colour is a plain field on text fields and text views, so the redraw has to be asked
      // for here; labels and buttons are changed through setters.
      if (auto* f = dynamic_cast<ui::TextField*>(v.get())) f->textColor = *c, f->setNeedsDisplay();
      if (auto* t = dynamic_cast<ui::TextView*>(v.get())) t->textColor = *c, t->setNeedsDisplay();
    }
    if (auto size = numberOf(p, "font-size")) {
      cg::Font f = cg::Font::systemFont(*size);
      if (auto* l = dynamic_cast<ui::Label*>(v.get())) l->setFont(f);
      if (auto* b = dynamic_cast<ui::Button*>(v.get())) b->titleLabel()->setFont(f);
      if (auto* t = dynamic_cast<ui::TextField*>(v.get())) t->setFont(f);
    }
    if (const std::string* name = p.get("image").ifText(); name && !name->empty()) {
      // A name with no picture behind it leaves the current picture in place.
      if (auto image = JQImageHelper::imageByName(*name)) {
        if (auto* iv = dynamic_cast<ui::ImageView*>(v.get())) iv->setImage(image);
        if (auto* b = dynamic_cast<ui::Button*>(v.get())) b->setImage(image, ui::ControlStateNormal);
      }
    }
    if (auto r = numberOf(p, "corner-radius")) v->layer()->setCornerRadius(*r);
  }
  bool alive() const { return !view_.expired(); }
  // Style classes in the order first given, without repeats; kept for cssClassesOf and not read
  // when rules are applied.
  std::vector<std::string> classes;

 private:
  static std::optional<cg::Color> colorOf(const ns::Dictionary& p, const char* key) {
    const std::string* t = p.get(key).ifText();
    if (!t || t->empty()) return std::nullopt;
    // colorWithHexString answers unreadable text with the clear colour, which would wipe a view's
    // colour. Only text starting with "#" or with an x in second place, as in "0x1E1E1E", gets
    // that far; "red" and "12" count as no value.
    if ((*t)[0] != '#' && !(t->size() > 2 && ((*t)[1] == 'x' || (*t)[1] == 'X'))) return std::nullopt;
    return JQUIHelper::colorWithHexString(*t);
  }
  static std::optional<double> numberOf(const ns::Dictionary& p, const char* key) {
    const ns::Value& v = p.get(key);
    if (v.isNumber()) return v.doubleValue();
    const std::string* t = v.ifText();
    if (!t || t->empty()) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(t->c_str(), &end);
    // strtod reads a leading number, so "13px" gives 13, while "big" moves end nowhere and is
    // refused. The range of 0 to 1000 is checked for text only; a value that is already a number
    // was returned above.
    if (end == t->c_str() || d < 0 || d > 1000) return std::nullopt;
    return d;
  }
  std::weak_ptr<ui::View> view_;
};

std::mutex gStylerMutex;
// Keyed by address and holding the strong reference that keeps a styler alive; erasing an entry is
// what lets the styler go.
std::unordered_map<const ui::View*, std::shared_ptr<JQViewStyler>> gStylers;
// The stylers left after the last sweep of views gone; the next comes when the table has
// doubled since, so a view styled pays a constant share of it however many are styled.
size_t gStylersAtSweep = 0;

[[maybe_unused]] const bool kStylersReset = gcd::registerTestReset("JQViewTheme", [] {
  std::lock_guard lock(gStylerMutex);
  gStylers.clear();
  gStylersAtSweep = 0;
});

std::shared_ptr<JQViewStyler> stylerFor(const std::shared_ptr<ui::View>& view, bool make) {
  std::lock_guard lock(gStylerMutex);
  auto it = gStylers.find(view.get());
  // A view gone may have left its styler at the address a new view has now.
  if (it != gStylers.end() && it->second->alive()) return it->second;
  if (!make) return nullptr;
  // With 50 stylers left after a sweep the next one comes at 100 entries; with 20 left it waits
  // for the floor of 64. Replacing a dead styler at a reused address does not grow the table and
  // needs no sweep.
  if (it == gStylers.end() && gStylers.size() >= std::max<size_t>(64, 2 * gStylersAtSweep)) {
    std::erase_if(gStylers, [](const auto& e) { return !e.second->alive(); });
    gStylersAtSweep = gStylers.size();
  }
  auto s = std::make_shared<JQViewStyler>(view);
  gStylers[view.get()] = s;
  return s;
}

}  // namespace

void addCss(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  addCss(std::static_pointer_cast<JQStyleable>(stylerFor(view, true)));
}

void addCssClass(const std::shared_ptr<ui::View>& view, const std::string& cssClass) {
  if (!view || cssClass.empty()) return;
  auto s = stylerFor(view, true);
  if (std::find(s->classes.begin(), s->classes.end(), cssClass) == s->classes.end()) s->classes.push_back(cssClass);
  // Passed on even when the class was already listed above.
  addCssClass(std::static_pointer_cast<JQStyleable>(s), cssClass);
}

void removeCss(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  // Looked up without making one, so removing the style of a view that never had any leaves the
  // table untouched.
  auto s = stylerFor(view, false);
  if (!s) return;
  removeCss(std::static_pointer_cast<JQStyleable>(s));
  // Taken only now because stylerFor locks the same non-recursive mutex. The local reference s
  // still holds the styler, so its destructor runs after this lock is released.
  std::lock_guard lock(gStylerMutex);
  gStylers.erase(view.get());
}

std::vector<std::string> cssClassesOf(const std::shared_ptr<ui::View>& view) {
  if (!view) return {};
  auto s = stylerFor(view, false);
  return s ? s->classes : std::vector<std::string>{};
}
