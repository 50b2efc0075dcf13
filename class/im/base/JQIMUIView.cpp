/*
 * Adds keyboard dismissal by tap, a direct sub-view check and single-component frame access to
 * views. setupForDismissKeyboard() registers two keyboard observers that add and remove one shared
 * recogniser, whose action goes to tapAnywhereToDismissKeyboard(). The jqim functions hold no
 * state: each getter computes from the current frame or centre, and each setter writes the whole
 * value back through setFrame() or setCenter().
 */
#include "JQIMUIView.h"

#include "foundation/NotificationCenter.h"
#include "ui/Window.h"

void setupForDismissKeyboard(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  // The observers stay registered, so a strong capture would keep the view alive with them. The
  // tap's own target is weak too, otherwise view and recogniser would hold each other while it is
  // attached.
  std::weak_ptr<ui::View> weak = view;
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget([weak](ui::GestureRecognizer& g) {
    if (auto v = weak.lock()) tapAnywhereToDismissKeyboard(*v, g);
  });
  auto& center = ns::NotificationCenter::defaultCenter();
  // Delivered at once on the posting thread: the keyboard's notifications come on the main queue.
  (void)center.addObserverForName(ui::KeyboardWillShowNotification, ns::Value(), {}, [weak, tap](const ns::Notification&) {
    if (auto v = weak.lock()) v->addGestureRecognizer(tap);
  });
  (void)center.addObserverForName(ui::KeyboardWillHideNotification, ns::Value(), {}, [weak, tap](const ns::Notification&) {
    if (auto v = weak.lock()) v->removeGestureRecognizer(tap.get());
  });
}

void tapAnywhereToDismissKeyboard(ui::View& view, ui::GestureRecognizer&) { view.endEditing(true); }

bool containsSubView(const ui::View& view, const ui::View* subView) {
  if (!subView) return false;
  // Identity is compared by address, so the view itself and deeper descendants give false.
  for (const auto& s : view.subviews())
    if (s.get() == subView) return true;
  return false;
}

namespace jqim {

double left(const ui::View& v) { return v.frame().origin.x; }
double top(const ui::View& v) { return v.frame().origin.y; }
double right(const ui::View& v) { return v.frame().origin.x + v.frame().size.width; }
double bottom(const ui::View& v) { return v.frame().origin.y + v.frame().size.height; }
double width(const ui::View& v) { return v.frame().size.width; }
double height(const ui::View& v) { return v.frame().size.height; }
double centerX(const ui::View& v) { return v.center().x; }
double centerY(const ui::View& v) { return v.center().y; }
cg::Point origin(const ui::View& v) { return v.frame().origin; }
cg::Size size(const ui::View& v) { return v.frame().size; }

void setLeft(ui::View& v, double x) {
  cg::Rect f = v.frame();
  f.origin.x = x;
  v.setFrame(f);
}
void setTop(ui::View& v, double y) {
  cg::Rect f = v.frame();
  f.origin.y = y;
  v.setFrame(f);
}
void setRight(ui::View& v, double r) {
  cg::Rect f = v.frame();
  // The origin is worked back from the wanted edge: right 100 with width 50 gives x 50.
  f.origin.x = r - f.size.width;
  v.setFrame(f);
}
void setBottom(ui::View& v, double b) {
  cg::Rect f = v.frame();
  f.origin.y = b - f.size.height;
  v.setFrame(f);
}
// The origin stays, so the right edge moves with the width.
void setWidth(ui::View& v, double w) {
  cg::Rect f = v.frame();
  f.size.width = w;
  v.setFrame(f);
}
void setHeight(ui::View& v, double h) {
  cg::Rect f = v.frame();
  f.size.height = h;
  v.setFrame(f);
}
// Works on the centre and not on the frame's origin: centre x 100 on a view 50 wide puts its left
// edge at 75.
void setCenterX(ui::View& v, double x) {
  cg::Point c = v.center();
  c.x = x;
  v.setCenter(c);
}
void setCenterY(ui::View& v, double y) {
  cg::Point c = v.center();
  c.y = y;
  v.setCenter(c);
}
void setOrigin(ui::View& v, cg::Point p) {
  cg::Rect f = v.frame();
  f.origin = p;
  v.setFrame(f);
}
void setSize(ui::View& v, cg::Size s) {
  cg::Rect f = v.frame();
  f.size = s;
  v.setFrame(f);
}

}  // namespace jqim
