/*
 * Keeps one pasteboard, one edit menu and one URL opener for the process, each built on first use
 * and dropped between tests. Copied text is stored in the app and also written to a system
 * clipboard when one is installed; reading prefers the system's text and notes when it changed.
 * Menu presses and edit keys ask canPerformAction before performAction, except the paste key,
 * which goes through pasteInto. URLs are checked against known and registered schemes, then only
 * recorded and logged.
 */
#include "Pasteboard.h"

#include <algorithm>
#include <cctype>

#include "RichTextView.h"
#include "TextInput.h"
#include "dispatch/TestReset.h"
#include "foundation/Log.h"

namespace ui {

namespace {
Pasteboard* gPasteboard = nullptr;
// Held apart from the pasteboard, so an installed clipboard outlives Pasteboard::resetForTests.
std::optional<Pasteboard::SystemClipboard>& systemClipboard() {
  static std::optional<Pasteboard::SystemClipboard> clipboard;
  return clipboard;
}
}  // namespace

void Pasteboard::setSystemClipboard(std::optional<SystemClipboard> clipboard) {
  systemClipboard() = std::move(clipboard);
  // What the app copied before is its latest copy: the system's from now on.
  const auto& system = systemClipboard();
  // Tests gPasteboard itself, so installing a clipboard does not create a pasteboard that nobody
  // has used yet.
  if (system && system->write && gPasteboard && gPasteboard->string_) {
    system->write(*gPasteboard->string_);
    // Marks the text as seen, so the next string() does not count the app's own text as a change
    // from outside.
    gPasteboard->systemSeen_ = gPasteboard->string_;
  }
}

// Const, yet it updates the mutable systemSeen_ and changes_. If another program copied "abc", the
// first read raises the count by one and a second read leaves it. The system is asked only here,
// so changeCount() reflects such a copy once string() has run.
std::optional<std::string> Pasteboard::string() const {
  const auto& system = systemClipboard();
  if (!system || !system->read) return string_;
  std::optional<std::string> text = system->read();
  if (text != systemSeen_) {
    systemSeen_ = text;
    ++changes_;
  }
  // A system clipboard without text (a picture copied elsewhere) leaves the app's own.
  return text ? text : string_;
}

// The rich view and the field fetch the text themselves; the text view is handed it. True means
// that a text input was found, not that its text changed, since an input may refuse the edit.
bool pasteInto(Responder* r) {
  const auto text = Pasteboard::generalPasteboard().string();
  if (!r || !text || text->empty()) return false;
  if (auto* rich = dynamic_cast<RichTextView*>(r)) {
    rich->paste();
  } else if (auto* f = dynamic_cast<TextField*>(r)) {
    f->performAction(EditAction::Paste);
  } else if (auto* t = dynamic_cast<TextView*>(r)) {
    t->insertText(*text);
  } else {
    return false;
  }
  return true;
}

bool TextEditActions::canPerformAction(EditAction a) const {
  switch (a) {
    case EditAction::SelectAll: return hasText();
    case EditAction::Copy: return selectedTextToCopy().has_value();
    case EditAction::Cut: return isTextEditable() && selectedTextToCopy().has_value();
    // Deletion asks for a selection, not for copyable text, so a secure field can delete what it
    // may not copy or cut.
    case EditAction::Delete: return isTextEditable() && hasSelection();
    case EditAction::Paste: {
      // Goes through string(), so merely asking may register a new system text.
      auto s = Pasteboard::generalPasteboard().string();
      return isTextEditable() && s && !s->empty();
    }
    case EditAction::Select: return false;
  }
  return false;
}

// Checks again whatever the caller did, so copy and cut have a text to store.
void TextEditActions::performAction(EditAction a) {
  if (!canPerformAction(a)) return;
  switch (a) {
    case EditAction::SelectAll: selectAllText(); break;
    case EditAction::Copy: Pasteboard::generalPasteboard().setString(selectedTextToCopy()); break;
    case EditAction::Cut:
      // The copy comes first; after deleteSelection there would be no selected text left to take.
      Pasteboard::generalPasteboard().setString(selectedTextToCopy());
      deleteSelection();
      break;
    case EditAction::Delete: deleteSelection(); break;
    case EditAction::Paste: pasteText(*Pasteboard::generalPasteboard().string()); break;
    case EditAction::Select: break;
  }
}

bool performEditKey(Responder* r, EditKey k) {
  if (k == EditKey::Paste) return pasteInto(r);
  auto* rich = dynamic_cast<RichTextView*>(r);
  if (k == EditKey::Delete && rich && rich->selectedRange().length == 0) {
    // Comparing lengths tells whether a character went: at the end of the text nothing does, and
    // the key reports false.
    const size_t before = rich->length();
    rich->deleteForward();
    return rich->length() != before;
  }
  // Paste has returned above, so the last branch stands for Delete alone.
  const EditAction a = k == EditKey::SelectAll ? EditAction::SelectAll
                       : k == EditKey::Copy    ? EditAction::Copy
                       : k == EditKey::Cut     ? EditAction::Cut
                                               : EditAction::Delete;
  // The cast of a null responder gives null, so no focus ends in false.
  auto* target = dynamic_cast<EditMenuResponder*>(r);
  if (!target || !target->canPerformAction(a)) return false;
  target->performAction(a);
  return true;
}

namespace {
MenuController* gMenu = nullptr;
URLOpener* gOpener = nullptr;
// A test starts with an empty pasteboard, no edit menu and nothing opened, whatever the one
// before did.
[[maybe_unused]] const bool kPasteboardReset = gcd::registerTestReset("ui pasteboard, menu and URL opener", [] {
  Pasteboard::resetForTests();
  MenuController::resetForTests();
  URLOpener::resetForTests();
});
}  // namespace

Pasteboard& Pasteboard::generalPasteboard() {
  if (!gPasteboard) gPasteboard = new Pasteboard();
  return *gPasteboard;
}
// References handed out earlier dangle after this; the next generalPasteboard() builds an empty
// one.
void Pasteboard::resetForTests() {
  delete gPasteboard;
  gPasteboard = nullptr;
}
// Setting the same text again still counts as a change. No text clears the app's string and writes
// nothing to the system.
void Pasteboard::setString(std::optional<std::string> s) {
  string_ = std::move(s);
  ++changes_;
  const auto& system = systemClipboard();
  if (string_ && system && system->write) {
    system->write(*string_);
    systemSeen_ = string_;
  }
}
void Pasteboard::setImage(cg::ImagePtr i) {
  image_ = std::move(i);
  ++changes_;
}
void Pasteboard::setURL(std::optional<std::string> u) {
  url_ = std::move(u);
  ++changes_;
}

MenuController& MenuController::sharedMenuController() {
  if (!gMenu) gMenu = new MenuController();
  return *gMenu;
}
void MenuController::resetForTests() {
  delete gMenu;
  gMenu = nullptr;
}

// Converted once, at the call: the menu does not follow the view if it moves later. Without a view
// the rectangle is taken as it is.
void MenuController::setTargetRect(const cg::Rect& r, View* v) { rect_ = v ? v->convertRectToView(r, nullptr) : r; }

void MenuController::setMenuVisible(bool visible, bool) { visible_ = visible; }

namespace {
// The order here is the order shown, and the titles are also what pressItem matches.
const std::vector<std::pair<EditAction, const char*>>& standard() {
  static const std::vector<std::pair<EditAction, const char*>> s = {
      {EditAction::Cut, "Cut"}, {EditAction::Copy, "Copy"}, {EditAction::Paste, "Paste"},
      {EditAction::Select, "Select"}, {EditAction::SelectAll, "Select All"}, {EditAction::Delete, "Delete"}};
  return s;
}
}  // namespace

std::vector<std::string> MenuController::visibleTitles() const {
  std::vector<std::string> out;
  if (!visible_) return out;
  // A target that has gone away offers nothing; the custom items stay.
  if (auto t = target_.lock())
    for (auto& [a, title] : standard())
      if (t->canPerformAction(a)) out.push_back(title);
  for (auto& i : menuItems) out.push_back(i.title);
  return out;
}

// Searches in the order of visibleTitles, so a custom item titled "Copy" is reached only while the
// target does not offer copying.
bool MenuController::pressItem(const std::string& title) {
  if (!visible_) return false;
  if (auto t = target_.lock())
    for (auto& [a, name] : standard())
      if (title == name && t->canPerformAction(a)) {
        // Hidden before the action runs, so that an action which shows the menu again is not
        // undone.
        visible_ = false;
        t->performAction(a);
        return true;
      }
  for (auto& i : menuItems)
    if (i.title == title) {
      visible_ = false;
      auto action = i.action;  // the action may replace the items
      if (action) action();
      return true;
    }
  return false;
}

URLOpener& URLOpener::shared() {
  if (!gOpener) gOpener = new URLOpener();
  return *gOpener;
}
void URLOpener::resetForTests() {
  delete gOpener;
  gOpener = nullptr;
}

bool URLOpener::canOpenURL(const std::string& url) const {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  static const char* known[] = {"tel", "telprompt", "http", "https", "mailto", "sms", "itms-apps"};
  for (auto* k : known)
    if (scheme == k) return true;
  return std::find(schemes_.begin(), schemes_.end(), scheme) != schemes_.end();
}

bool URLOpener::openURL(const std::string& url) {
  if (!canOpenURL(url)) return false;
  opened_.push_back(url);
  ns::logLine("ui: open URL " + url + " (recorded, not opened)");
  return true;
}

}  // namespace ui
