#pragma once
// Alerts and action sheets: the older alert view and action sheet with their delegates,
// and the alert controller with actions and text fields. Each shows its buttons as real
// buttons in a window above the others, so a test finds a button by its title and taps it.
//
// Main thread only. A shown alert or sheet keeps itself until dismissed; delegates are held
// weakly, an alert controller's actions strongly.
//
//   auto alert = std::make_shared<ui::AlertView>("提示", "确定撤单吗?", screen, "取消",
//                                                std::vector<std::string>{"确定"});
//   alert->show();  // screen->clickedButtonAtIndex(*alert, 1) on 确定
//   auto ac = ui::AlertController::alertControllerWithTitle("提示", "网络不可用", ui::AlertControllerStyle::Alert);
//   ac->addAction(ui::AlertAction::actionWithTitle("好", ui::AlertActionStyle::Cancel));
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controls.h"
#include "TextInput.h"
#include "ViewController.h"

namespace ui {

class AlertView;
class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView&, int64_t) {}
  virtual void willPresentAlertView(AlertView&) {}
  virtual void didPresentAlertView(AlertView&) {}
  virtual void willDismissWithButtonIndex(AlertView&, int64_t) {}
  virtual void didDismissWithButtonIndex(AlertView&, int64_t) {}
  virtual void alertViewCancel(AlertView&) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// The box, its dimmed window and the buttons, shared by the three kinds.
class DialogBox;

class AlertView : public View {
 public:
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
  ~AlertView() override;
  std::string className() const override { return "UIAlertView"; }
  std::string title, message;
  void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
  const std::weak_ptr<AlertViewDelegate>& delegate() const { return delegate_; }
  AlertViewStyle alertViewStyle = AlertViewStyle::Default;
  int64_t addButtonWithTitle(const std::string& t);
  std::string buttonTitleAtIndex(int64_t i) const;
  int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
  int64_t cancelButtonIndex() const { return cancelIndex_; }
  int64_t firstOtherButtonIndex() const { return cancelIndex_ == 0 ? (buttons_.size() > 1 ? 1 : -1) : (buttons_.empty() ? -1 : 0); }
  // nullptr for an index the style does not have.
  TextField* textFieldAtIndex(int64_t i);
  void show();
  bool isVisible() const { return visible_; }
  void dismissWithClickedButtonIndex(int64_t i, bool animated);
  // What a press of the button does (the buttons on screen call it).
  void pressButtonAtIndex(int64_t i);
  // Alerts on screen, oldest first.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

 private:
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> buttons_;
  int64_t cancelIndex_ = -1;
  std::vector<std::shared_ptr<TextField>> fields_;
  std::shared_ptr<DialogBox> box_;
  bool visible_ = false;
};
using AlertViewPtr = std::shared_ptr<AlertView>;

class ActionSheet;
class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void clickedButtonAtIndex(ActionSheet&, int64_t) {}
  // The buttons exist (buttons()) and the sheet is not yet on screen.
  virtual void willPresentActionSheet(ActionSheet&) {}
  virtual void willDismissWithButtonIndex(ActionSheet&, int64_t) {}
  virtual void didDismissWithButtonIndex(ActionSheet&, int64_t) {}
  virtual void actionSheetCancel(ActionSheet&) {}
};

class ActionSheet : public View {
 public:
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::optional<std::string> cancelButtonTitle,
              std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
  ~ActionSheet() override;
  std::string className() const override { return "UIActionSheet"; }
  std::string title;
  void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }
  const std::weak_ptr<ActionSheetDelegate>& delegate() const { return delegate_; }
  int64_t addButtonWithTitle(const std::string& t);
  std::string buttonTitleAtIndex(int64_t i) const;
  int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
  int64_t cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int64_t i) { cancelIndex_ = i; }
  int64_t destructiveButtonIndex() const { return destructiveIndex_; }
  void showInView(View* v);
  void showFromRect(const cg::Rect& r, View* v, bool animated);
  void showFromBarButtonItem(const BarButtonItemPtr& item, bool animated);
  void showFromTabBar(View* tabBar) { showInView(tabBar); }
  void showFromToolbar(View* toolbar) { showInView(toolbar); }
  bool isVisible() const { return visible_; }
  void dismissWithClickedButtonIndex(int64_t i, bool animated);
  void pressButtonAtIndex(int64_t i);
  // The button views in index order while the sheet is shown; empty otherwise.
  std::vector<std::shared_ptr<Button>> buttons() const;
  // Where it was shown from (in screen coordinates), for tablets' pop-over placement.
  cg::Rect anchorRect() const { return anchor_; }

 private:
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> buttons_;
  int64_t cancelIndex_ = -1, destructiveIndex_ = -1;
  std::shared_ptr<DialogBox> box_;
  bool visible_ = false;
  cg::Rect anchor_;
};
using ActionSheetPtr = std::shared_ptr<ActionSheet>;

enum class AlertActionStyle { Default, Cancel, Destructive };
enum class AlertControllerStyle { ActionSheet, Alert };

class AlertAction : public ns::Object {
 public:
  using Handler = std::function<void(AlertAction&)>;
  static std::shared_ptr<AlertAction> actionWithTitle(std::string title, AlertActionStyle style, Handler handler = nullptr);
  std::string className() const override { return "UIAlertAction"; }
  std::string title;
  AlertActionStyle style = AlertActionStyle::Default;
  bool enabled = true;
  Handler handler;
};
using AlertActionPtr = std::shared_ptr<AlertAction>;

class AlertController : public ViewController {
 public:
  static std::shared_ptr<AlertController> alertControllerWithTitle(std::string title, std::string message,
                                                                    AlertControllerStyle style);
  std::string className() const override { return "UIAlertController"; }
  std::string message;
  AlertControllerStyle preferredStyle() const { return style_; }
  void addAction(AlertActionPtr a);
  const std::vector<AlertActionPtr>& actions() const { return actions_; }
  void addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure = nullptr);
  const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }
  // A press of the action's button: dismisses, then runs the handler.
  void pressAction(size_t i);
  void loadView() override;

 private:
  AlertControllerStyle style_ = AlertControllerStyle::Alert;
  std::vector<AlertActionPtr> actions_;
  std::vector<std::shared_ptr<TextField>> fields_;
};
using AlertControllerPtr = std::shared_ptr<AlertController>;

void resetAlertsForTests();

}  // namespace ui
