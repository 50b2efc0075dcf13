/*
 * Turns a theme name into one merged style sheet and applies it to registered views through a
 * JQCssDom. The constructor picks the first theme; setTheme stores the name, builds or reuses its
 * sheet and hands the change to the main queue. The registry dom_ is made when a theme first
 * yields a sheet; until then the view calls do nothing and remember nothing, so views added
 * earlier must be added again. Once made it is kept, and later themes swap the sheet inside it.
 */
#include "JQThemeManager.h"

#include "dispatch/TestReset.h"

#include <functional>

#include "JQCacheHelper.h"
#include "JQDataRow.h"
#include "JQStringHelper.h"
#include "JQSystemHelper.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"

namespace {
std::mutex gInstanceMutex;
std::shared_ptr<JQThemeManager> gInstance;
constexpr const char* kThemeKey = "system_theme";

[[maybe_unused]] const bool gThemeManagerResetRegistered = gcd::registerTestReset("JQThemeManager", JQThemeManager::resetForTests);
}  // namespace

std::shared_ptr<JQThemeManager> JQThemeManager::shareInstance() {
  // This mutex is not recursive and is held while the constructor runs, so nothing the constructor
  // calls may call shareInstance.
  std::lock_guard lock(gInstanceMutex);
  if (!gInstance) gInstance = std::make_shared<JQThemeManager>();
  return gInstance;
}

void JQThemeManager::resetForTests() {
  std::lock_guard lock(gInstanceMutex);
  gInstance.reset();
}

// A stored theme goes before the configured system.theme. setTheme then stores the choice, so a
// later change of system.theme has no effect while a stored name exists. With no name from either,
// there is no theme and no registry.
JQThemeManager::JQThemeManager() : cache_(ns::Bundle::mainBundle()->resourcePath()) {
  std::string name;
  if (auto stored = JQCacheHelper::getItemWithKey(kThemeKey); stored && JQStringHelper::isNotEmpty(*stored))
    name = jqTextForm(*stored);
  if (name.empty())
    if (auto v = JQSystemHelper::getConfigByKey("system.theme"); v && JQStringHelper::isNotEmpty(*v))
      name = jqTextForm(*v);
  setTheme(name);
}

void JQThemeManager::setTheme(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (JQStringHelper::isEmpty(ns::Value(name))) return;
  if (!theme_.empty() && theme_ == name) return;
  // The name is set and stored before a sheet is looked for, so a theme without sheets still
  // becomes the current one while the views keep their old rules.
  theme_ = name;
  JQCacheHelper::setItem(name, kThemeKey);

  std::shared_ptr<JQCssStyleSheet> sheet;
  if (auto it = themeMap_.find(name); it != themeMap_.end()) sheet = it->second;
  if (!sheet) {
    auto entry = JQSystemHelper::getConfigByKey("theme." + name);
    if (entry && JQStringHelper::isNotEmpty(*entry)) {
      auto paths = JQStringHelper::string_splitWith(jqTextForm(*entry), "\\|").value_or(std::vector<std::string>{});
      for (const auto& p : paths) {
        std::string path = JQStringHelper::stringWithTrim(ns::Value(p));
        if (path.empty()) continue;
        // Asked for per theme name because the merge below changes the first part in place; a part
        // shared between themes would carry one theme's rules into the other.
        auto part = cache_.sheet(path, name);
        if (!part) continue;
        if (!sheet)
          sheet = part;
        else
          sheet->merge(*part);
      }
      if (sheet) themeMap_[name] = sheet;
    }
  }
  if (!sheet) return;
  bool madeNow = false;
  if (!dom_) {
    dom_ = std::make_shared<JQCssDom>(sheet);
    madeNow = true;
  }
  // The first sheet went in through the registry's constructor, so no view is registered yet to
  // restyle and no change is announced.
  if (madeNow) return;
  auto dom = dom_;
  // Captures the registry and the sheet, not this, so the block does not depend on the manager's
  // life. Observers are told last and find the views already refreshed.
  gcd::async(gcd::mainQueue(), [dom, sheet, name] {
    dom->setSheet(sheet);
    dom->refreshAll();
    ns::NotificationCenter::defaultCenter().postNotificationName(kJQThemeChangedNotification, ns::Value(name));
  });
}

std::string JQThemeManager::theme() const {
  std::lock_guard lock(mutex_);
  return theme_;
}

std::optional<ns::Dictionary> JQThemeManager::getCssRulesetByCssKey(const std::string& selector) const {
  std::lock_guard lock(mutex_);
  // Looks in the map, not the registry, so right after setTheme it can give the new rules before
  // the main queue has restyled the views.
  auto it = themeMap_.find(theme_);
  if (it == themeMap_.end()) return std::nullopt;
  return it->second->rulesetFor(selector);
}

bool JQThemeManager::hasRegistry() const {
  std::lock_guard lock(mutex_);
  return dom_ != nullptr;
}

void JQThemeManager::refreshCss() {
  if (dom_) dom_->refreshAll();
}

void JQThemeManager::refreshCssForView(const std::shared_ptr<JQStyleable>& view) {
  if (view && dom_) dom_->refresh(view);
}

void JQThemeManager::addCssForView(const std::shared_ptr<JQStyleable>& view) {
  if (view && dom_) dom_->addView(view);
}

void JQThemeManager::addCssClass(const std::string& cssClass, const std::shared_ptr<JQStyleable>& view) {
  if (view && dom_ && JQStringHelper::isNotEmpty(ns::Value(cssClass))) dom_->addSelector(view, cssClass);
}

// Both title and #title register as #title, whereas addCssClass passes its text on as given, so a
// class needs its leading dot.
void JQThemeManager::addCssId(const std::string& cssId, const std::shared_ptr<JQStyleable>& view) {
  if (view && dom_ && JQStringHelper::isNotEmpty(ns::Value(cssId)))
    dom_->addSelector(view, cssId.starts_with("#") ? cssId : "#" + cssId);
}

void JQThemeManager::removeCssClass(const std::string& cssClass, const std::shared_ptr<JQStyleable>& view) {
  if (view && dom_ && JQStringHelper::isNotEmpty(ns::Value(cssClass))) dom_->removeSelector(view, cssClass);
}

void JQThemeManager::removeCssForView(const std::shared_ptr<JQStyleable>& view) {
  if (view && dom_) dom_->removeView(view);
}

// The first of these calls may create the manager, and with it choose and load the theme.
void addCss(const std::shared_ptr<JQStyleable>& view) { JQThemeManager::shareInstance()->addCssForView(view); }
void addCssClass(const std::shared_ptr<JQStyleable>& view, const std::string& c) {
  JQThemeManager::shareInstance()->addCssClass(c, view);
}
void addCssId(const std::shared_ptr<JQStyleable>& view, const std::string& id) {
  JQThemeManager::shareInstance()->addCssId(id, view);
}
void removeCssClass(const std::shared_ptr<JQStyleable>& view, const std::string& c) {
  JQThemeManager::shareInstance()->removeCssClass(c, view);
}
void refreshCss(const std::shared_ptr<JQStyleable>& view) { JQThemeManager::shareInstance()->refreshCssForView(view); }
void removeCss(const std::shared_ptr<JQStyleable>& view) { JQThemeManager::shareInstance()->removeCssForView(view); }
