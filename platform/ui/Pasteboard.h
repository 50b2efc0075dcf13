#pragma once
// The general pasteboard, the edit menu (copy, paste and custom items over a target
// rectangle) and URL opening, which is recorded and reported rather than carried out.
//
// Main thread only (nothing here locks); the menu's target is held weakly.
//
//   ui::Pasteboard::generalPasteboard().setString("600000");
//   bool dialled = ui::URLOpener::shared().openURL("tel:95555");  // recorded, not dialled
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "View.h"
#include "graphics/Image.h"

namespace ui {

class Pasteboard {
 public:
  static Pasteboard& generalPasteboard();
  static void resetForTests();
  // The window system's clipboard, where there is one (the desktop host sets it): the
  // pasteboard's text is then the system's, as a phone's pasteboard is the system's. read
  // gives the system's text (none when it holds none); write puts a text there.
  struct SystemClipboard {
    std::function<std::optional<std::string>()> read;
    std::function<void(const std::string&)> write;
  };
  static void setSystemClipboard(std::optional<SystemClipboard> clipboard);
  std::optional<std::string> string() const;
  void setString(std::optional<std::string> s);
  std::vector<std::string> strings() const { return string_ ? std::vector<std::string>{*string_} : std::vector<std::string>{}; }
  cg::ImagePtr image() const { return image_; }
  void setImage(cg::ImagePtr i);
  std::optional<std::string> url() const { return url_; }
  void setURL(std::optional<std::string> u);
  // Bumped on every change.
  int64_t changeCount() const { return changes_; }

 private:
  std::optional<std::string> string_, url_;
  cg::ImagePtr image_;
  // What the system's clipboard held when last read: another program's copy is a change.
  mutable std::optional<std::string> systemSeen_;
  mutable int64_t changes_ = 0;
};

// The pasteboard's text into a text input (a field, a text view or a rich-text view) at
// its caret, as its edit menu's paste or the keyboard's paste key puts it; false for any
// other responder or an empty pasteboard.
bool pasteInto(Responder* r);

class MenuItem {
 public:
  MenuItem(std::string t, std::function<void()> a) : title(std::move(t)), action(std::move(a)) {}
  std::string title;
  std::function<void()> action;
};

// Standard edit actions a responder may offer.
enum class EditAction { Cut, Copy, Paste, Select, SelectAll, Delete };

// Responders that take part in the edit menu.
class EditMenuResponder {
 public:
  virtual ~EditMenuResponder() = default;
  virtual bool canPerformAction(EditAction) const { return false; }
  virtual void performAction(EditAction) {}
};

// The edit actions of a text input over its selection, one logic for every input (the edit
// menu's items and the keyboard's Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V): select all, copy and cut
// what is selected, paste over it, delete it. The input tells what is selected and edits
// its own text, asking its delegate as for any user edit.
class TextEditActions : public EditMenuResponder {
 public:
  bool canPerformAction(EditAction a) const override;
  void performAction(EditAction a) override;

 protected:
  virtual bool hasText() const = 0;
  virtual bool isTextEditable() const = 0;
  // The selected text as copied; none when nothing is selected or it may not leave the
  // input (secure entry).
  virtual std::optional<std::string> selectedTextToCopy() const = 0;
  virtual bool hasSelection() const = 0;
  virtual void selectAllText() = 0;
  virtual void deleteSelection() = 0;
  // The pasteboard's text over the selection.
  virtual void pasteText(const std::string& s) = 0;
};

// The keyboard's edit keys on a text input: Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V and Delete.
enum class EditKey { SelectAll, Copy, Cut, Paste, Delete };
// The key on the focused responder: its edit action, when it offers it now (Delete: the
// selection, else the character after the caret); false when nothing was done.
bool performEditKey(Responder* r, EditKey k);

class MenuController {
 public:
  static MenuController& sharedMenuController();
  static void resetForTests();
  std::vector<MenuItem> menuItems;
  // rect in view's coordinates; the menu offers the target's standard actions first.
  void setTargetRect(const cg::Rect& r, View* v);
  void setTarget(std::weak_ptr<EditMenuResponder> t) { target_ = std::move(t); }
  bool isMenuVisible() const { return visible_; }
  void setMenuVisible(bool visible, bool animated = false);
  cg::Rect menuFrame() const { return rect_; }
  // The titles shown, standard actions ("Copy", ...) and then the custom items.
  std::vector<std::string> visibleTitles() const;
  // A press on the item with the title; false when no such item is shown.
  bool pressItem(const std::string& title);
  void update() {}

 private:
  std::weak_ptr<EditMenuResponder> target_;
  cg::Rect rect_;
  bool visible_ = false;
};

// Opening a URL: the application records it and answers whether it would open it
// ("tel:", "http:", "https:", "mailto:", "sms:" and the app's own schemes registered).
class URLOpener {
 public:
  static URLOpener& shared();
  static void resetForTests();
  bool canOpenURL(const std::string& url) const;
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return opened_; }
  void registerScheme(const std::string& scheme) { schemes_.push_back(scheme); }

 private:
  std::vector<std::string> opened_;
  std::vector<std::string> schemes_;
};

}  // namespace ui
