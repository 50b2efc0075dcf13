/*
 * Applies titles, title colours and images to a button and remembers them in one table for the
 * whole process, keyed by the button's address. Setters change the button first and then write
 * through plwaEntry, which drops dead entries and creates a missing one. Getters go through
 * plwaFind, which leaves the table as it is. Since an address can be used again, both check
 * through plwaSameButton that the entry belongs to the button at hand. The table has no lock.
 */
#include "PLWAButtonSetting.h"

#include <map>

namespace {

// What was last set on one button. An empty optional means its setter has not run; a null image
// can mean that or that null was set.
struct PLWAButtonRemembered {
  // Tells a live button from a new one at the same address (buttons held by shared_ptr).
  std::weak_ptr<ns::Object> owner;
  // Whether a shared_ptr held the button when the entry was made; only then can owner tell that
  // the button is gone.
  bool shared = false;
  std::optional<cg::Color> normalTitleColor, selectedTitleColor, highlightTitleColor;
  std::optional<std::string> normalTitle, selectedTitle;
  cg::ImagePtr normalImage, selectedImage;
};

std::map<const ui::Button*, PLWAButtonRemembered>& plwaRemembered() {
  // Never deleted, so the table can still be used while static objects are being destroyed.
  static auto* table = new std::map<const ui::Button*, PLWAButtonRemembered>();
  return *table;
}

bool plwaSameButton(const PLWAButtonRemembered& r, const ui::Button& button) {
  // An entry made without an owner matches only a button that still has none.
  if (!r.shared) return button.weak_from_this().expired();
  auto owner = r.owner.lock();
  return owner && owner.get() == &button;
}

// The entry of a live button; entries of buttons that went away are dropped on the way.
PLWAButtonRemembered& plwaEntry(ui::Button& button) {
  auto& table = plwaRemembered();
  // An empty weak_ptr also counts as expired, so without the shared test the entries of unowned
  // buttons would vanish at the next set.
  std::erase_if(table, [](const auto& e) { return e.second.shared && e.second.owner.expired(); });
  auto it = table.find(&button);
  // After the sweep this can only be an entry of an unowned button whose address now belongs to an
  // owned one.
  if (it != table.end() && !plwaSameButton(it->second, button)) {
    table.erase(it);
    it = table.end();
  }
  if (it == table.end()) {
    PLWAButtonRemembered r;
    r.owner = button.weak_from_this();
    r.shared = !r.owner.expired();
    it = table.emplace(&button, std::move(r)).first;
  }
  return it->second;
}

// For reading: a missing entry and one of another button both give null, and nothing is created or
// erased.
const PLWAButtonRemembered* plwaFind(const ui::Button& button) {
  auto& table = plwaRemembered();
  auto it = table.find(&button);
  if (it == table.end() || !plwaSameButton(it->second, button)) return nullptr;
  return &it->second;
}

}  // namespace

void PLWAButtonSetting::setNormalTitleColor(ui::Button& button, const cg::Color& color) {
  button.setTitleColor(color, ui::ControlStateNormal);
  plwaEntry(button).normalTitleColor = color;
}

void PLWAButtonSetting::setSelectedTitleColor(ui::Button& button, const cg::Color& color) {
  button.setTitleColor(color, ui::ControlStateSelected);
  plwaEntry(button).selectedTitleColor = color;
}

void PLWAButtonSetting::setHighlightTitleColor(ui::Button& button, const cg::Color& color) {
  button.setTitleColor(color, ui::ControlStateHighlighted);
  plwaEntry(button).highlightTitleColor = color;
}

void PLWAButtonSetting::setNormalTitle(ui::Button& button, const std::string& title) {
  button.setTitle(title, ui::ControlStateNormal);
  plwaEntry(button).normalTitle = title;
}

void PLWAButtonSetting::setSelectedTitle(ui::Button& button, const std::string& title) {
  button.setTitle(title, ui::ControlStateSelected);
  plwaEntry(button).selectedTitle = title;
}

void PLWAButtonSetting::setNormalImage(ui::Button& button, cg::ImagePtr image) {
  // The button gets its copy of the pointer first; moving into the entry before this call would
  // hand it null.
  button.setImage(image, ui::ControlStateNormal);
  plwaEntry(button).normalImage = std::move(image);
}

void PLWAButtonSetting::setSelectedImage(ui::Button& button, cg::ImagePtr image) {
  button.setImage(image, ui::ControlStateSelected);
  plwaEntry(button).selectedImage = std::move(image);
}

std::optional<cg::Color> PLWAButtonSetting::normalTitleColor(const ui::Button& button) {
  const auto* r = plwaFind(button);
  return r ? r->normalTitleColor : std::nullopt;
}

std::optional<cg::Color> PLWAButtonSetting::selectedTitleColor(const ui::Button& button) {
  const auto* r = plwaFind(button);
  return r ? r->selectedTitleColor : std::nullopt;
}

std::optional<cg::Color> PLWAButtonSetting::highlightTitleColor(const ui::Button& button) {
  const auto* r = plwaFind(button);
  return r ? r->highlightTitleColor : std::nullopt;
}

std::optional<std::string> PLWAButtonSetting::normalTitle(const ui::Button& button) {
  const auto* r = plwaFind(button);
  return r ? r->normalTitle : std::nullopt;
}

std::optional<std::string> PLWAButtonSetting::selectedTitle(const ui::Button& button) {
  const auto* r = plwaFind(button);
  return r ? r->selectedTitle : std::nullopt;
}

cg::ImagePtr PLWAButtonSetting::normalImage(const ui::Button& button) {
  const auto* r = plwaFind(button);
  return r ? r->normalImage : nullptr;
}

cg::ImagePtr PLWAButtonSetting::selectedImage(const ui::Button& button) {
  const auto* r = plwaFind(button);
  return r ? r->selectedImage : nullptr;
}

std::shared_ptr<ui::Button> PLWAButtonSetting::buttonWithType(ui::ButtonType type, const cg::Rect& frame) {
  return std::make_shared<ui::Button>(frame, type);
}

// Bypasses the table: after setNormalTitle with "A" and this call with "B" the button shows "B"
// while normalTitle still returns "A".
void PLWAButtonSetting::normalStateTitle(ui::Button& button, const std::string& title, cg::ImagePtr image) {
  button.setTitle(title, ui::ControlStateNormal);
  button.setImage(std::move(image), ui::ControlStateNormal);
}

void PLWAButtonSetting::selectedStateTitle(ui::Button& button, const std::string& title, cg::ImagePtr image) {
  button.setTitle(title, ui::ControlStateSelected);
  button.setImage(std::move(image), ui::ControlStateSelected);
}
