#include "kvxControlTheme.h"

#include "foundation/Text.h"
#include "graphics/Image.h"
#include "kvxUIBaseViewDelegate.h"

// Until the theme store is in the tree the white scheme's defaults stand in.
namespace kvxctl {
int colourSchemeIndex() { return 1; }
cg::Color themeBackgroundColor() { return cg::Color::rgb255(249, 249, 249); }
cg::Color themeBackgroundColorEditor() { return cg::Color::rgb255(255, 255, 255); }
cg::Color themeTextColorEditor() { return cg::Color::rgb255(0, 0, 0); }
cg::Color themeBorderColorEditor() { return cg::Color::rgb255(232, 232, 232); }
cg::Color themeBorderColor() { return cg::Color::rgb255(232, 232, 232); }
cg::Color themeBorderColorGrid() { return cg::Color::rgb255(204, 204, 204); }
cg::Color themeTextColorLabel() { return cg::Color::rgb255(34, 34, 34); }
cg::Color themeBackgroundColorSectionSel() { return cg::Color::rgb255(245, 245, 245); }
cg::Color themeTextColorForSection() { return cg::Color::rgb255(41, 41, 41); }
cg::Color themeTextColorForSectionSel() { return cg::Color::rgb255(0, 140, 220); }
std::string themeGridColorString() { return "242,242,242"; }
}  // namespace kvxctl

cg::Color kvxColorFromText(std::string_view text) {
  auto parts = ns::componentsSeparatedByString(text, ",");
  auto comp = [&](size_t i) { return i < parts.size() ? ns::textIntValue(parts[i]) / 255.0 : 1.0; };
  double a = parts.size() > 3 ? ns::textDoubleValue(parts[3]) : 1.0;
  return cg::Color(comp(0), comp(1), comp(2), a);
}

std::shared_ptr<cg::Image> kvxNamedImage(std::string_view name) {
  if (name.empty()) return nullptr;
  return cg::Image::named(name);
}

#include "foundation/Text.h"
#include "ui/Alert.h"

namespace kvxctl {
std::string secureText(const std::string& text) {
  size_t n = ns::utf16Length(text);
  if (n < 7) return text;
  return ns::utf16Substring(text, 0, n - 3) + "**" + ns::utf16Substring(text, n - 1, 1);
}

void showMessageBox(ui::View&, const std::string& text) {
  auto box = std::make_shared<ui::AlertView>("系统提示", text, std::weak_ptr<ui::AlertViewDelegate>(),
                                             std::optional<std::string>(), std::vector<std::string>{"确定"});
  box->show();
}
}  // namespace kvxctl
