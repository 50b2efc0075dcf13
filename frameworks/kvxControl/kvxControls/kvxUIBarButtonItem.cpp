/*
 * Turns "title|number" strings into buttons, either as items of a tool bar or as a row at the
 * bottom of a view. For a tool bar, GetToolBarItemByKey reads the strings from the settings and
 * hands them to GetToolBarItemByArray, which packs slot and slot count into a layout code that the
 * constructor unpacks into a frame. The two trade functions filter their strings through
 * GetValidButton, clear the view's earlier tool bars and then place the buttons from left to
 * right. Taps reach the caller through a weakly held target in the first case and a copied action
 * in the second.
 */
#include "kvxUIBarButtonItem.h"

#include <cctype>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseView.h"
#include "foundation/Text.h"
#include "kvxSize.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"
#include "ui/Window.h"

namespace {
double screenWidth() { return ui::Screen::mainScreen().bounds().size.width; }

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // the bytes of Chinese text can be where char is signed.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The view's tool-bar-registry side, when it has one.
void registerToolBar(kvxBaseViewUIView* view, const ui::ViewPtr& button) {
  if (view) view->addToolBar(button);
}
}  // namespace

kvxUIBarButtonItem::kvxUIBarButtonItem(const std::string& title, int64_t layout,
                                       std::weak_ptr<kvxToolbarMenuTarget> target, int64_t nMsgID, int64_t totalWidth)
    : nsTitle(title), nkvxTag(nMsgID) {
  // The label item takes its text from the settings, or stays empty without them, and is as wide
  // as the screen. It returns before a button is made, so it has no custom view and pDelegate
  // stays empty.
  if (layout == 0) {
    auto cfg = KVXCSystermConfig::currentShareClass();
    this->title = cfg ? cfg->strCompanyName() : "";
    nsTitle = this->title;
    width = screenWidth();
    enabled = false;
    return;
  }
  // A custom-view item: a bar here treats a flexible-space item as empty space even with
  // a custom view, which would hide the button.
  int64_t s = (layout >> 4) & 0xF;
  if (s == 0) s = 7;
  int64_t p = layout & 0xF;
  // Up to four slots get 80 points each, five or more get 45.
  int64_t b = s < 5 ? 80 : 45;
  width = static_cast<double>(b);
  int64_t T = totalWidth >= 1 ? totalWidth : static_cast<int64_t>(screenWidth());
  // The gap g is whole points, with one before each slot and one after the last. For code 49
  // (three slots, slot 1) on a width of 375, g = (375 - 240) / 4 = 33 and x = 33; slot 3 starts at
  // 2 * 113 + 33 = 259.
  int64_t g = (T - b * s) / (s + 1);
  int64_t x = (g + b) * (p - 1) + g;
  // Many slots make the gap negative and the buttons overlap. With 15 slots on 375, g is -18 and
  // the last button would run from 360 to 405, so it is pulled back to 350 and ends at 395.
  if (p == s && b + x > T + 20) x = T + 20 - b;
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setFrame(cg::Rect(static_cast<double>(x), 0, static_cast<double>(b), 44));
  button->setBackgroundImage(imageKvxNamed("KVXtoolbarBG.png"), ui::ControlStateHighlighted);
  setKvxTitle(*button, title);
  setKvxTitleColor(*button, cg::Color::white());
  button->showsTouchWhenHighlighted = true;
  button->setTag(nMsgID);
  // The block keeps its own weak copy and locks it at the tap, so a target that has gone by then
  // is not called. It must be made before target is moved into pDelegate below.
  button->addTarget(this, [target](ui::Control& c, const ui::Event*) {
    if (auto t = target.lock()) t->OnToolbarMenuClick(static_cast<ui::Button&>(c));
  }, ui::ControlEventTouchUpInside);
  customView = button;
  pDelegate = std::move(target);
}

void kvxUIBarButtonItem::GetToolBarItemByArray(const std::vector<std::string>& strings,
                                               std::weak_ptr<kvxToolbarMenuTarget> target, ui::Toolbar* toolbar) {
  if (!toolbar || !KVXCSystermConfig::currentShareClass() || strings.empty()) return;
  const int64_t c = static_cast<int64_t>(strings.size());
  // At least three slots are laid out. With two strings the codes are 49 and 51, which puts the
  // buttons in slots 1 and 3 and leaves the middle free; a single string goes to slot 3.
  const int64_t s = std::max<int64_t>(c, 3);
  std::vector<ui::BarButtonItemPtr> items;
  for (int64_t i = 0; i < c; ++i) {
    auto f = ns::componentsSeparatedByString(strings[static_cast<size_t>(i)], "|");
    // A string without a number makes no item, but its slot stays empty because the code is built
    // from i.
    if (f.size() < 2) continue;
    int64_t code = c < 3 && i == c - 1 ? s * 16 + s : s * 16 + i + 1;
    items.push_back(std::make_shared<kvxUIBarButtonItem>(f[0], code, target, ns::textIntegerValue(f[1]),
                                                         static_cast<int64_t>(toolbar->bounds().size.width)));
  }
  toolbar->setItems(std::move(items));
}

void kvxUIBarButtonItem::ToolBarItemLayout(ui::Toolbar* toolbar) {
  if (!toolbar || toolbar->items().empty()) return;
  double W = toolbar->bounds().size.width;
  // A bar that has no width yet is laid out for the screen's width.
  if (W <= 0) W = screenWidth();
  const auto& items = toolbar->items();
  const int64_t c = static_cast<int64_t>(items.size());
  const int64_t b = c < 5 ? 80 : 45;
  // Three items on a width of 375 give g = (375 - 240) / 4 = 33, so their views start at -80, 33
  // and 146. Null items are passed over below but count in c and so keep their place.
  const int64_t g = (static_cast<int64_t>(W) - c * b) / (c + 1);
  for (int64_t i = 0; i < c; ++i) {
    const auto& item = items[static_cast<size_t>(i)];
    if (!item) continue;
    item->width = static_cast<double>(b);
    double x = static_cast<double>(-b + i * (g + b));
    if (i == c - 1 && static_cast<double>(b) + x > W + 20) x = W + 20 - static_cast<double>(b);
    if (item->customView) item->customView->setFrame(cg::Rect(x, 0, static_cast<double>(b), 44));
  }
}

void kvxUIBarButtonItem::GetToolBarItemByKey(const std::string& key, std::weak_ptr<kvxToolbarMenuTarget> target,
                                             ui::Toolbar* toolbar) {
  auto cfg = KVXCSystermConfig::currentShareClass();
  if (!toolbar || !cfg || !cfg->pDict()) return;
  const ns::Value* v = cfg->pDict()->find(key.empty() ? "KVXToolbarDefault" : key);
  // A missing key, a value that is no array and an empty array all leave the bar's present items
  // as they are.
  if (!v || !v->isArray() || v->array().empty()) return;
  std::vector<std::string> strings;
  for (const auto& e : v->array()) strings.push_back(e.stringValue());
  GetToolBarItemByArray(strings, std::move(target), toolbar);
}

std::vector<std::string> kvxUIBarButtonItem::GetValidButton(const std::vector<std::string>& strings) {
  static const std::string home = upper("首页|3200");
  std::vector<std::string> out;
  for (const auto& s : strings) {
    if (s.empty()) continue;
    // The prefix test also catches a home entry that carries further fields, such as an image
    // name. The strings that remain keep their order, duplicates included.
    if (upper(s).starts_with(home)) continue;
    out.push_back(s);
  }
  return out;
}

void kvxUIBarButtonItem::getTradeBottomItemByArray(const std::vector<std::string>& strings, Action action,
                                                   kvxBaseViewUIView* view, double height, double width) {
  auto valid = GetValidButton(strings);
  if (!view) return;
  // Clearing comes before the test for an empty list, so a call with no usable strings takes the
  // old row away.
  view->removeAllToolBar();
  if (valid.empty()) return;
  const double h = height < 0 ? 49 : height;
  const double Wr = width > 0 ? width : view->bounds().size.width;
  // The width is cut to whole points: four buttons on 375 get 93 each and leave 3 points free at
  // the right.
  const double b = static_cast<double>(static_cast<int64_t>(Wr / static_cast<double>(valid.size())));
  // The row is placed from the view's present height, so the view needs its size before this call.
  const double V = view->bounds().size.height;
  double x = 0;
  for (const auto& s : valid) {
    auto f = ns::componentsSeparatedByString(s, "|");
    if (f.size() < 2) continue;
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTag(ns::textIntegerValue(f[1]));
    button->setBackgroundImage(imageKvxNamed(f.size() > 2 ? f[2] : "KVXTabButtonBg.png"), ui::ControlStateNormal);
    setKvxTitle(*button, f[0]);
    cg::Font font(kvxDefaultFontName, 18);
    if (auto* l = button->titleLabel()) {
      l->setFont(font);
      l->setAdjustsFontSizeToFitWidth(true);
    }
    setKvxTitleColor(*button, kvxThemeTextColorButton());
    button->addTarget(view, [action](ui::Control& c, const ui::Event*) {
      if (action) action(static_cast<ui::Button&>(c));
    }, ui::ControlEventTouchUpInside);
    button->setFrame(cg::Rect(x, V - h, b, h));
    if (f.size() > 3) {
      auto img = imageKvxNamed(f[3]);
      if (img && img->size().width > 0 && img->size().height > 0) {
        double t = kvxSizeWithFont(f[0], font).width;
        // m is the room on either side of a centred title. With b = 93 and a title of 36, m is
        // 28.5: an image narrower than that keeps its size, a wider one becomes a square of 28.5.
        // The icon starts at 36 + 28.5 - 3 = 61.5, just over the title's end at 64.5. Without a
        // title the image is centred.
        double m = (b - t) / 2;
        cg::Size is = img->size().width < m ? img->size() : cg::Size(m, m);
        double ix = t > 0 ? t + m - 3 : (b - img->size().width) / 2;
        auto icon = std::make_shared<ui::ImageView>(img);
        icon->setTag(26469);
        // The icon covers part of the button, so it must not take the touch itself.
        icon->setUserInteractionEnabled(false);
        icon->setFrame(cg::Rect(ix, (h - is.height) / 2, is.width, is.height));
        button->addSubview(icon);
      }
    }
    registerToolBar(view, button);
    view->addSubview(button);
    x += b;
  }
}

void kvxUIBarButtonItem::getTradeBottomItemByArrayStrip(const std::vector<std::string>& strings, Action action,
                                                        kvxBaseViewUIView* view, double h) {
  auto valid = GetValidButton(strings);
  if (!view) return;
  // The strip is not entered in the tool bar registry, so strips from earlier calls have to be
  // found by their tag and removed one by one.
  view->removeAllToolBar();
  while (auto* old = view->viewWithTag(13124)) old->removeFromSuperview();
  const double V = view->bounds().size.height, Wr = view->bounds().size.width;
  auto strip = ui::View::make(cg::Rect(0, V - h, Wr, h));
  strip->setTag(13124);
  strip->setBackgroundColor(kvxThemeJYToolbarBgColor());
  // The strip goes in before the buttons, which are its siblings and not its children, so that
  // they lie on top of it. With no usable strings the bare strip remains.
  view->addSubview(strip);
  if (valid.empty()) return;
  const auto n = static_cast<double>(valid.size());
  // There are 6 points before, between and after the buttons. Three buttons on 375 get (375 - 24)
  // / 3 = 117 each and start at 6, 129 and 252, which leaves 6 at the right.
  const double b = static_cast<double>(static_cast<int64_t>((Wr - (6 * n + 6)) / n));
  double x = 6;
  for (const auto& s : valid) {
    auto f = ns::componentsSeparatedByString(s, "|");
    if (f.size() < 2) continue;
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTag(ns::textIntegerValue(f[1]));
    setKvxTitle(*button, f[0]);
    if (auto* l = button->titleLabel()) {
      l->setFont(cg::Font(kvxDefaultFontName, 15));
      l->setAdjustsFontSizeToFitWidth(true);
    }
    setKvxTitleColor(*button, kvxThemeTextColorButton());
    button->showsTouchWhenHighlighted = true;
    button->addTarget(view, [action](ui::Control& c, const ui::Event*) {
      if (action) action(static_cast<ui::Button&>(c));
    }, ui::ControlEventTouchUpInside);
    // The button keeps 3 points of the strip visible above and below it.
    button->setFrame(cg::Rect(x, V - h + 3, b, h - 6));
    registerToolBar(view, button);
    view->addSubview(button);
    x += b + 6;
  }
}
