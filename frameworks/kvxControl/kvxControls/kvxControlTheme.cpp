/*
 * Maps the framework-level colour, picture, masking and message box helpers onto the kvxcontrols
 * functions and the ui and ns libraries, keeping no state.
 */
#include "kvxControlTheme.h"

#include "foundation/Text.h"
#include "graphics/Image.h"
#include "kvxControlsSupport.h"
#include "kvxUIBaseViewDelegate.h"

cg::Color kvxColorFromText(std::string_view text) { return kvxcontrols::colorFromRGBText(text); }

std::shared_ptr<cg::Image> kvxNamedImage(std::string_view name) {
  if (name.empty()) return nullptr;
  return kvxcontrols::imageNamed(name);
}

#include "foundation/Text.h"
#include "ui/Alert.h"

namespace kvxctl {
std::string secureText(const std::string& text) {
  size_t n = ns::utf16Length(text);
  if (n < 7) return text;
  // The two units before the last become stars, so the length stays the same: "12345678" gives
  // "12345**8". Shorter texts than 7 units return whole.
  return ns::utf16Substring(text, 0, n - 3) + "**" + ns::utf16Substring(text, n - 1, 1);
}

void showMessageBox(ui::View&, const std::string& text) {
  auto box = std::make_shared<ui::AlertView>("系统提示", text, std::weak_ptr<ui::AlertViewDelegate>(),
                                             std::optional<std::string>(), std::vector<std::string>{"确定"});
  box->show();
}
}  // namespace kvxctl
