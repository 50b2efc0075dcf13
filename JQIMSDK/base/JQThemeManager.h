#pragma once
// The theme manager: the current theme's style sheets ("theme.<name>" in the
// configuration, "|"-separated files of the resource folder, merged in order) applied to
// every registered view; a change is applied on the main queue and announced there with
// "theme_changed" (object: the theme name).
// Threads: setTheme, theme and getCssRulesetByCssKey lock and may be called from any
// thread; registering and refreshing views use the registry unlocked, so main thread only.
// Views are held weakly: a view that goes away drops out of the registry.
// Example:
//   JQThemeManager::shareInstance()->setTheme("night");
//   addCss(label);                 // label: std::shared_ptr<JQStyleable>
//   addCssClass(label, ".title");
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "JQCss.h"
#include "foundation/Value.h"

inline constexpr const char* kJQThemeChangedNotification = "theme_changed";

class JQThemeManager : public ns::Object {
 public:
  static std::shared_ptr<JQThemeManager> shareInstance();
  static void resetForTests();

  JQThemeManager();
  std::string className() const override { return "JQThemeManager"; }

  void setTheme(const std::string& name);
  std::string theme() const;
  std::optional<ns::Dictionary> getCssRulesetByCssKey(const std::string& selector) const;

  void refreshCss();
  void refreshCssForView(const std::shared_ptr<JQStyleable>& view);
  void addCssForView(const std::shared_ptr<JQStyleable>& view);
  void addCssClass(const std::string& cssClass, const std::shared_ptr<JQStyleable>& view);
  void addCssId(const std::string& cssId, const std::shared_ptr<JQStyleable>& view);
  void removeCssClass(const std::string& cssClass, const std::shared_ptr<JQStyleable>& view);
  void removeCssForView(const std::shared_ptr<JQStyleable>& view);

  // For tests and diagnostics.
  bool hasRegistry() const;
  const JQCssStyleSheetCache& sheetCache() const { return cache_; }

 private:
  mutable std::recursive_mutex mutex_;
  JQCssStyleSheetCache cache_;
  std::map<std::string, std::shared_ptr<JQCssStyleSheet>> themeMap_;
  std::shared_ptr<JQCssDom> dom_;
  std::string theme_;
};

// The view side (UIView(JQTheme)): each calls the shared manager with the view.
void addCss(const std::shared_ptr<JQStyleable>& view);
void addCssClass(const std::shared_ptr<JQStyleable>& view, const std::string& cssClass);
void addCssId(const std::shared_ptr<JQStyleable>& view, const std::string& cssId);
void removeCssClass(const std::shared_ptr<JQStyleable>& view, const std::string& cssClass);
void refreshCss(const std::shared_ptr<JQStyleable>& view);
void removeCss(const std::shared_ptr<JQStyleable>& view);
