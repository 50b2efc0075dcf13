#pragma once
// The theme colours the controls use, and the few framework helpers they need that live in
// other folders. Each forwards to its owner once that owner is in the tree.
#include <memory>
#include <string>

#include "graphics/Color.h"

namespace kvxctl {
cg::Color themeBackgroundColor();
cg::Color themeBackgroundColorEditor();
cg::Color themeTextColorEditor();
cg::Color themeBorderColorEditor();
cg::Color themeBorderColor();
cg::Color themeBorderColorGrid();
cg::Color themeTextColorLabel();
cg::Color themeBackgroundColorSectionSel();
cg::Color themeTextColorForSection();
cg::Color themeTextColorForSectionSel();
std::string themeGridColorString();
// 0 dark, 1 white.
int colourSchemeIndex();
}  // namespace kvxctl

namespace ui {
class View;
}
namespace kvxctl {
// The framework's masked form of an account number.
std::string secureText(const std::string& text);
// The framework message box with one text and no delegate, over the key window.
void showMessageBox(ui::View& from, const std::string& text);
}  // namespace kvxctl
