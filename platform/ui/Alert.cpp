/*
 * Builds modal boxes in code and routes a press on one of their buttons back to the caller.
 * AlertView and ActionSheet collect titles first; showing them hands the titles to a DialogBox,
 * which owns a full-screen window, and puts the object in a static list that keeps it alive. A tap
 * travels from the button's closure through a weak pointer to pressButtonAtIndex, then to the
 * delegate, then to the dismissal, which drops the box and the list entry. AlertController uses
 * neither DialogBox nor the lists: it lays out its own view in loadView and is presented like
 * other view controllers.
 */
#include "Alert.h"

#include <algorithm>

#include "dispatch/TestReset.h"

namespace ui {

using cg::Rect;

// Lays everything out once, in the constructor, and shows the window at its end, so creating a
// DialogBox puts it on screen and destroying it hides it. It knows nothing of delegates: it only
// calls press with the button's index. Titles, fields or screen bounds that change later do not
// reach an open box.
class DialogBox {
 public:
  // sheet: buttons stacked at the bottom of the screen; otherwise a centred box.
  DialogBox(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
            int64_t destructive, const std::vector<std::shared_ptr<TextField>>& fields, bool sheet,
            std::function<void(int64_t)> press) {
    Rect screen = Screen::mainScreen().bounds();
    window = std::make_shared<Window>(screen);
    // Above other alert-level windows (a tutorial overlay shown later): the box is answered
    // first and takes every tap while it is open.
    window->setWindowLevel(WindowLevelAlert + 1);
    window->setBackgroundColor(cg::Color(0, 0, 0, 0.4));
    double w = sheet ? screen.width() - 16 : 270;
    auto box = std::make_shared<View>();
    box->setBackgroundColor(cg::Color::white(0.97));
    box->layer()->setCornerRadius(12);
    // The buttons reach the box's edges and have square backgrounds; without clipping they would
    // paint over the rounded corners.
    box->setClipsToBounds(true);
    // y is the running top edge of the next item, and in the end the height of the box, so the
    // items must be added in the order they appear.
    double y = 16;
    auto addLabel = [&](const std::string& t, const cg::Font& f) {
      // An empty title or message takes no space at all, which is how an action sheet passes ""
      // for its message.
      if (t.empty()) return;
      auto l = std::make_shared<Label>(Rect(16, y, w - 32, 0));
      l->setText(t);
      l->setFont(f);
      l->setNumberOfLines(0);
      l->setTextAlignment(cg::TextAlignment::Center);
      l->setBackgroundColor(std::nullopt);
      // The height comes from wrapping the text to the box's width less 16 points on each side, so
      // the text must be set before measuring.
      cg::Size s = l->sizeThatFits({w - 32, 1000});
      l->setFrame(Rect(16, y, w - 32, s.height));
      y += s.height + 6;
      box->addSubview(l);
    };
    addLabel(title, cg::Font::boldSystemFont(17));
    addLabel(message, cg::Font::systemFont(13));
    for (auto& f : fields) {
      f->setFrame(Rect(16, y, w - 32, 28));
      f->setBackgroundColor(cg::Color::white());
      box->addSubview(f);
      y += 34;
    }
    y += 8;
    // Two buttons share one line only in a centred box. With w = 270 each is 134.5 wide, at x = 0
    // and x = 135.5, which leaves a one-point gap between them.
    bool row = !sheet && buttons.size() == 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
      auto b = std::make_shared<Button>();
      b->setTitle(buttons[i], ControlStateNormal);
      // A destructive index of -1 matches no button, so none turns red.
      b->setTitleColor(static_cast<int64_t>(i) == destructive ? cg::Color::red() : cg::Color::rgb255(0, 122, 255),
                       ControlStateNormal);
      b->setTag(static_cast<int64_t>(100 + i));
      b->setBackgroundColor(cg::Color::white(0.97));
      if (row)
        b->setFrame(Rect(i == 0 ? 0 : w / 2 + 0.5, y, w / 2 - 0.5, 44));
      else
        b->setFrame(Rect(0, y + 45 * static_cast<double>(i), w, 44));
      // The closure captures the index by value; the tag, 101 for the second button, plays no part
      // in the press.
      int64_t index = static_cast<int64_t>(i);
      b->addTarget(this, [press, index](Control&, const Event*) { press(index); }, ControlEventTouchUpInside);
      box->addSubview(b);
      buttonViews.push_back(b);
    }
    // Stacked buttons are 44 high on a pitch of 45, so three of them add 135; a row adds 44
    // however the width is split.
    y += row ? 44 : 45 * static_cast<double>(buttons.size());
    if (sheet)
      box->setFrame(Rect(8, screen.height() - y - 8, w, y));
    else
      box->setFrame(Rect((screen.width() - w) / 2, (screen.height() - y) / 2, w, y));
    window->addSubview(box);
    window->makeKeyAndVisible();
  }
  // Hiding is tied to the destructor, so dropping the owner's box_ is enough to take the box off
  // the screen.
  ~DialogBox() {
    if (window) window->setHidden(true);
  }
  std::shared_ptr<Window> window;
  std::vector<std::shared_ptr<Button>> buttonViews;
};

namespace {
// Owns the alerts on screen. A caller may drop its own pointer right after show(); this entry then
// keeps the alert alive until it is dismissed.
std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
  static std::vector<std::shared_ptr<AlertView>> v;
  return v;
}
std::vector<std::shared_ptr<ActionSheet>>& shownSheets() {
  static std::vector<std::shared_ptr<ActionSheet>> v;
  return v;
}
}  // namespace

// Empties the lists without telling delegates. An alert or sheet with no other owner is destroyed
// here, and its window is hidden along with it.
void resetAlertsForTests() {
  shownAlerts().clear();
  shownSheets().clear();
}

namespace {
// A test starts with no alert or sheet another one left open.
[[maybe_unused]] const bool kAlertsReset = gcd::registerTestReset("ui alerts and sheets", [] { resetAlertsForTests(); });
}  // namespace

// --- alert view ---

AlertView::AlertView(std::string t, std::string m, std::weak_ptr<AlertViewDelegate> d, std::optional<std::string> cancel,
                     std::vector<std::string> others)
    : title(std::move(t)), message(std::move(m)), delegate_(std::move(d)) {
  // Cancel comes first in an alert: with a cancel title and one other, cancel is 0 and the other
  // is 1. Without a cancel title cancelIndex_ stays -1 and the others start at 0.
  if (cancel) {
    cancelIndex_ = 0;
    buttons_.push_back(*cancel);
  }
  for (auto& o : others) buttons_.push_back(o);
}

AlertView::~AlertView() = default;

// Returns the new button's index. The box takes the titles when it is built, so add buttons before
// show().
int64_t AlertView::addButtonWithTitle(const std::string& t) {
  buttons_.push_back(t);
  return static_cast<int64_t>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int64_t i) const {
  return i >= 0 && i < numberOfButtons() ? buttons_[static_cast<size_t>(i)] : std::string();
}

// Creates the fields on demand, and again whenever their number differs from what the style needs,
// so set the style before asking for a field. The returned pointer is owned by fields_ and dies
// when that list is rebuilt.
TextField* AlertView::textFieldAtIndex(int64_t i) {
  size_t n = alertViewStyle == AlertViewStyle::Default ? 0 : alertViewStyle == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
  if (fields_.size() != n) {
    fields_.clear();
    for (size_t k = 0; k < n; ++k) {
      auto f = std::make_shared<TextField>();
      // In the login style field 0 is the plain one and field 1 is secure; the secure style has a
      // single field, which is secure.
      f->secureTextEntry = alertViewStyle == AlertViewStyle::SecureTextInput || k == 1;
      fields_.push_back(f);
    }
  }
  return i >= 0 && static_cast<size_t>(i) < fields_.size() ? fields_[static_cast<size_t>(i)].get() : nullptr;
}

// The alert must already be owned by a shared_ptr, since shared_from_this() throws otherwise.
// Showing it twice has no effect.
void AlertView::show() {
  if (visible_) return;
  // Called for its side effect: it makes sure the fields exist before the box lays them out.
  textFieldAtIndex(0);
  auto self = std::static_pointer_cast<AlertView>(shared_from_this());
  // Runs before the box is built, so a title, message or button the delegate changes here still
  // appears.
  if (auto d = delegate_.lock()) d->willPresentAlertView(*this);
  // The alert owns the box and the box's buttons own this closure; a strong pointer in it would
  // close a cycle and the alert would never be freed.
  std::weak_ptr<AlertView> weak = self;
  box_ = std::make_shared<DialogBox>(title, message, buttons_, -1, fields_, false, [weak](int64_t i) {
    if (auto s = weak.lock()) s->pressButtonAtIndex(i);
  });
  visible_ = true;
  shownAlerts().push_back(self);
  if (auto d = delegate_.lock()) d->didPresentAlertView(*this);
}

void AlertView::pressButtonAtIndex(int64_t i) {
  if (!visible_ || i < 0 || i >= numberOfButtons()) return;
  // The delegate or the dismissal may release the last other owner, so this reference keeps the
  // object alive to the end of the call.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, i);
  // If the delegate already dismissed the alert from its click callback, this returns at once and
  // the dismissal is not reported twice.
  dismissWithClickedButtonIndex(i, true);
}

// Can be called without a press. The index is not checked against the buttons; it is passed on to
// the delegate as given.
void AlertView::dismissWithClickedButtonIndex(int64_t i, bool) {
  if (!visible_) return;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->willDismissWithButtonIndex(*this, i);
  // The state, the box and the list entry are all cleared before the did-dismiss call, so a
  // delegate can show the same alert again from there.
  visible_ = false;
  box_.reset();
  auto& v = shownAlerts();
  v.erase(std::remove(v.begin(), v.end(), keep), v.end());
  if (auto d = delegate_.lock()) d->didDismissWithButtonIndex(*this, i);
}

// Returns a copy, so a caller can dismiss alerts while looping over the result.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shownAlerts(); }

// --- action sheet ---

ActionSheet::ActionSheet(std::string t, std::weak_ptr<ActionSheetDelegate> d, std::optional<std::string> cancel,
                         std::optional<std::string> destructive, std::vector<std::string> others)
    : title(std::move(t)), delegate_(std::move(d)) {
  // The order differs from an alert's: destructive first, then the others, cancel last. With one
  // destructive title, two others and a cancel title, the indices are 0, 1 and 2, and 3.
  if (destructive) {
    destructiveIndex_ = 0;
    buttons_.push_back(*destructive);
  }
  for (auto& o : others) buttons_.push_back(o);
  if (cancel) {
    cancelIndex_ = static_cast<int64_t>(buttons_.size());
    buttons_.push_back(*cancel);
  }
}

ActionSheet::~ActionSheet() = default;

int64_t ActionSheet::addButtonWithTitle(const std::string& t) {
  buttons_.push_back(t);
  return static_cast<int64_t>(buttons_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int64_t i) const {
  return i >= 0 && i < numberOfButtons() ? buttons_[static_cast<size_t>(i)] : std::string();
}

void ActionSheet::showInView(View* v) {
  // Without a view in a window the anchor keeps its earlier value, at first an empty rectangle.
  if (v && v->window()) anchor_ = v->convertRectToView(v->bounds(), nullptr);
  // The anchor is already converted, so it goes on with a null view, which makes showFromRect take
  // it as it is.
  showFromRect(anchor_, nullptr, true);
}

void ActionSheet::showFromRect(const Rect& r, View* v, bool) {
  if (visible_) return;
  anchor_ = v ? v->convertRectToView(r, nullptr) : r;
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  std::weak_ptr<ActionSheet> weak = self;
  // Unlike in an alert, the box comes before the will-present call, so the delegate can reach the
  // button views through buttons(); a title changed in that call comes too late for this box.
  box_ = std::make_shared<DialogBox>(title, "", buttons_, destructiveIndex_, std::vector<std::shared_ptr<TextField>>{}, true,
                                     [weak](int64_t i) {
                                       if (auto s = weak.lock()) s->pressButtonAtIndex(i);
                                     });
  if (auto d = delegate_.lock()) d->willPresentActionSheet(*this);
  visible_ = true;
  shownSheets().push_back(self);
}

std::vector<std::shared_ptr<Button>> ActionSheet::buttons() const {
  return box_ ? box_->buttonViews : std::vector<std::shared_ptr<Button>>{};
}

void ActionSheet::showFromBarButtonItem(const BarButtonItemPtr& item, bool animated) {
  // Only an item with a custom view gives a place to point from; otherwise the anchor is an empty
  // rectangle.
  if (item && item->customView) return showFromRect(item->customView->bounds(), item->customView.get(), animated);
  showFromRect(Rect(), nullptr, animated);
}

void ActionSheet::pressButtonAtIndex(int64_t i) {
  if (!visible_ || i < 0 || i >= numberOfButtons()) return;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, i);
  dismissWithClickedButtonIndex(i, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int64_t i, bool) {
  if (!visible_) return;
  auto keep = std::static_pointer_cast<ActionSheet>(shared_from_this());
  if (auto d = delegate_.lock()) d->willDismissWithButtonIndex(*this, i);
  visible_ = false;
  box_.reset();
  auto& v = shownSheets();
  v.erase(std::remove(v.begin(), v.end(), keep), v.end());
  if (auto d = delegate_.lock()) d->didDismissWithButtonIndex(*this, i);
}

// --- alert controller ---

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::string title, AlertActionStyle style, Handler handler) {
  auto a = std::make_shared<AlertAction>();
  a->title = std::move(title);
  a->style = style;
  a->handler = std::move(handler);
  return a;
}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::string title, std::string message,
                                                                           AlertControllerStyle style) {
  auto c = std::make_shared<AlertController>();
  c->setTitle(title);
  c->message = std::move(message);
  c->style_ = style;
  // Keeps the presenter's view visible behind the dimmed background.
  c->modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
  return c;
}

void AlertController::addAction(AlertActionPtr a) {
  // Null actions are dropped, so the later loops can dereference each entry. Actions are only ever
  // appended, which keeps an index valid once a button holds it.
  if (a) actions_.push_back(std::move(a));
}

void AlertController::addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure) {
  auto f = std::make_shared<TextField>();
  // The handler runs at once, before the field joins textFields().
  if (configure) configure(*f);
  fields_.push_back(f);
}

// Builds the view from the actions and fields present at this moment; ones added afterwards get no
// place in it.
void AlertController::loadView() {
  Rect screen = Screen::mainScreen().bounds();
  auto v = std::make_shared<View>(screen);
  v->setBackgroundColor(cg::Color(0, 0, 0, 0.4));
  bool sheet = style_ == AlertControllerStyle::ActionSheet;
  double w = sheet ? screen.width() - 16 : 270;
  auto box = std::make_shared<View>();
  box->setBackgroundColor(cg::Color::white(0.97));
  box->layer()->setCornerRadius(12);
  double y = 16;
  for (const std::string* t : std::initializer_list<const std::string*>{&title(), &message}) {
    if (t->empty()) continue;
    auto l = std::make_shared<Label>();
    l->setText(*t);
    l->setNumberOfLines(0);
    // Comparing addresses, not text, tells the message from the title even when both read the
    // same.
    l->setFont(t == &message ? cg::Font::systemFont(13) : cg::Font::boldSystemFont(17));
    l->setTextAlignment(cg::TextAlignment::Center);
    cg::Size s = l->sizeThatFits({w - 32, 1000});
    l->setFrame(Rect(16, y, w - 32, s.height));
    y += s.height + 6;
    box->addSubview(l);
  }
  for (auto& f : fields_) {
    f->setFrame(Rect(16, y, w - 32, 28));
    f->setBackgroundColor(cg::Color::white());
    box->addSubview(f);
    y += 34;
  }
  y += 8;
  // Cancel goes last, as the platform orders it.
  std::vector<size_t> order;
  // Two passes keep the relative order within each group. For actions {Cancel, Default} the order
  // is {1, 0}: the default button is drawn first but still reports index 1.
  for (size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i]->style != AlertActionStyle::Cancel) order.push_back(i);
  for (size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i]->style == AlertActionStyle::Cancel) order.push_back(i);
  for (size_t k = 0; k < order.size(); ++k) {
    size_t i = order[k];
    auto b = std::make_shared<Button>(Rect(0, y, w, 44));
    b->setTitle(actions_[i]->title, ControlStateNormal);
    b->setTitleColor(actions_[i]->style == AlertActionStyle::Destructive ? cg::Color::red() : cg::Color::rgb255(0, 122, 255),
                     ControlStateNormal);
    b->setEnabled(actions_[i]->enabled);
    // A plain this is captured because the controller owns the view and so the button; a strong
    // pointer would form a cycle.
    b->addTarget(this, [this, i](Control&, const Event*) { pressAction(i); }, ControlEventTouchUpInside);
    box->addSubview(b);
    y += 45;
  }
  box->setFrame(sheet ? Rect(8, screen.height() - y - 8, w, y) : Rect((screen.width() - w) / 2, (screen.height() - y) / 2, w, y));
  v->addSubview(box);
  setView(v);
}

void AlertController::pressAction(size_t i) {
  // Checks enabled again because the button took its state when the view was built, and because
  // this can be called without a tap.
  if (i >= actions_.size() || !actions_[i]->enabled) return;
  auto action = actions_[i];
  auto keep = sharedSelf();
  // The closure holds the action, not the controller, so the handler can still run if the
  // dismissal releases the controller. An action without a handler just dismisses.
  dismissViewControllerAnimated(false, [action] {
    if (action->handler) action->handler(*action);
  });
}

}  // namespace ui
