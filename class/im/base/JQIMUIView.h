#pragma once
// UIView(JQIM): what the messaging views add to every view: a tap anywhere that closes the
// keyboard while it is up, whether a view is a direct sub-view, and one component of a
// frame read or changed at a time (the messaging cells, bubbles and bars lay themselves out
// with these). Main thread.
//
//   setupForDismissKeyboard(loginView);   // a tap on the form closes the keyboard
//   jqim::setLeft(*label, jqim::right(*icon) + 10);
//   jqim::setBottom(*bar, jqim::height(*view));
#include <memory>
#include <typeinfo>

#include "graphics/Geometry.h"
#include "ui/Gesture.h"
#include "ui/View.h"

// While the keyboard is up (from its will-show to its will-hide notification) the view has
// one tap recogniser of its own that ends editing inside it. The observations hold the
// view weakly and last as long as the process; each call adds one more recogniser.
void setupForDismissKeyboard(const std::shared_ptr<ui::View>& view);
// Ends editing in the view with force: the keyboard of any text input inside it closes.
void tapAnywhereToDismissKeyboard(ui::View& view, ui::GestureRecognizer& recognizer);

// One of the view's direct sub-views is the given view (grandchildren do not count).
bool containsSubView(const ui::View& view, const ui::View* subView);
// One of the view's direct sub-views is of exactly that class (a subclass does not count).
template <class T>
bool containsSubViewOfClassType(const ui::View& view) {
  for (const auto& s : view.subviews()) {
    const ui::View& sub = *s;
    if (typeid(sub) == typeid(T)) return true;
  }
  return false;
}

// In their own namespace: other view helpers in the program name the same shortcuts.
namespace jqim {
double left(const ui::View& v);
double top(const ui::View& v);
double right(const ui::View& v);
double bottom(const ui::View& v);
double width(const ui::View& v);
double height(const ui::View& v);
double centerX(const ui::View& v);
double centerY(const ui::View& v);
cg::Point origin(const ui::View& v);
cg::Size size(const ui::View& v);

// Each reads the frame (or the centre), changes one component and writes it back.
void setLeft(ui::View& v, double x);
void setTop(ui::View& v, double y);
// The right edge moves to the value; the width stays.
void setRight(ui::View& v, double right);
// The bottom edge moves to the value; the height stays.
void setBottom(ui::View& v, double bottom);
void setWidth(ui::View& v, double w);
void setHeight(ui::View& v, double h);
void setCenterX(ui::View& v, double x);
void setCenterY(ui::View& v, double y);
void setOrigin(ui::View& v, cg::Point p);
void setSize(ui::View& v, cg::Size s);
}  // namespace jqim
