#pragma once
// The theme on the platform's views (UIView(JQTheme)): a view given a style class takes the
// current theme's rules for its kind ("UILabel") and its classes (".IMBground") at once and
// again on every theme change, until it goes or is removed. Properties understood:
// "background-color" (any view), "color" (label, button title, text field, text view),
// "font-size" (system font of that size), "image" (a picture name for image views and
// button images, found as JQImageHelper::imageByName finds it) and "corner-radius".
// Unknown properties and values that do not parse change nothing. Main thread.
//
//   auto line = std::make_shared<ui::View>();
//   addCssClass(line, ".IMListBottomLine");   // the theme's separator colour
//   removeCss(line);                          // theme changes leave it alone now
#include <memory>
#include <string>
#include <vector>

#include "JQThemeManager.h"

namespace ui {
class View;
}

void addCss(const std::shared_ptr<ui::View>& view);
void addCssClass(const std::shared_ptr<ui::View>& view, const std::string& cssClass);
void removeCss(const std::shared_ptr<ui::View>& view);
// The style classes given to the view, in order (for tests and diagnostics).
std::vector<std::string> cssClassesOf(const std::shared_ptr<ui::View>& view);
