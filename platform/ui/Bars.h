#pragma once
// The tool bar with bar button items (fixed and flexible spaces, custom views) and the
// search bar with its delegate.
//
// Main thread only; the search bar's delegate is held weakly.
//
//   auto search = std::make_shared<ui::SearchBar>();
//   search->setPlaceholder("代码/简拼");
//   search->setDelegate(screen);  // textDidChange(bar, text) on every edit
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TextInput.h"
#include "ViewController.h"

namespace ui {

class Toolbar : public View {
 public:
  explicit Toolbar(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UIToolbar"; }
  const std::vector<BarButtonItemPtr>& items() const { return items_; }
  void setItems(std::vector<BarButtonItemPtr> items, bool animated = false);
  std::optional<cg::Color> barTintColor;
  bool translucent = true;
  // The view standing for each item (nullptr for spaces), laid out.
  View* viewForItem(size_t i) const { return i < views_.size() ? views_[i].get() : nullptr; }
  void layoutSubviews() override;
  void drawRect(const cg::Rect& r) override;

 private:
  std::vector<BarButtonItemPtr> items_;
  std::vector<ViewPtr> views_;
};

class SearchBar;
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
  virtual void textDidChange(SearchBar&, const std::string&) {}
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar : public View, public TextFieldDelegate {
 public:
  explicit SearchBar(const cg::Rect& frame = cg::Rect(0, 0, 320, 44));
  std::string className() const override { return "UISearchBar"; }
  std::string text() const;
  void setText(const std::string& t);
  std::string placeholder() const;
  void setPlaceholder(const std::string& p);
  void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
  bool showsCancelButton = false;
  KeyboardType keyboardType = KeyboardType::Default;
  TextField* textField();
  // The bar's background behind its field (the platform keeps it as a view of its own;
  // here it is the bar's fill): grey by default, nullopt removes it and the bar is clear.
  std::optional<cg::Color> barBackgroundColor() const { return backgroundColor(); }
  void setBarBackgroundColor(std::optional<cg::Color> c) { setBackgroundColor(std::move(c)); }
  void pressCancel();
  void layoutSubviews() override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // TextFieldDelegate
  bool textFieldShouldBeginEditing(TextField&) override;
  void textFieldDidBeginEditing(TextField&) override;
  void textFieldDidEndEditing(TextField&) override;
  bool textFieldShouldReturn(TextField&) override;

 private:
  void ensureField();
  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  std::weak_ptr<SearchBarDelegate> delegate_;
  std::string lastText_;
};

}  // namespace ui
