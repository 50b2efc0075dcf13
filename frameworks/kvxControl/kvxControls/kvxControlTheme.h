#pragma once
// Framework helpers the controls need whose owners are not in the tree yet.
#include <memory>
#include <string>

#include "graphics/Color.h"

namespace ui {
class View;
}
namespace kvxctl {
// The framework's masked form of an account number.
std::string secureText(const std::string& text);
// The framework message box with one text and no delegate, over the key window.
void showMessageBox(ui::View& from, const std::string& text);
}  // namespace kvxctl
