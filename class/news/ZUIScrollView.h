#pragma once
// The news module's paging scroll view: a rightward drag that starts within the first 40
// points of a page (pages are one screen wide) is a back swipe: the view's own pan does
// not begin and is allowed to recognise together with the other recogniser (the
// navigation controller's edge pan), which then pops the screen. Every other pan scrolls
// as in a plain scroll view. Main thread only, like every view.
//
//   auto pages = std::make_shared<ZUIScrollView>(cg::Rect(0, 0, w, h));
//   pages->pagingEnabled = true;
//   pages->setContentSize({3 * w, h});
#include <memory>
#include <string>

#include "ui/Gesture.h"
#include "ui/ScrollView.h"

class ZUIScrollView : public ui::ScrollView {
 public:
  explicit ZUIScrollView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "ZUIScrollView"; }

  // Yes for the view's own pan while it is possible or just began, dragging to the right
  // (translation x above 0), from a point whose x in the content, truncated and taken
  // modulo the truncated screen width, is under 40.
  bool panBack(ui::GestureRecognizer& g) const;
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override;
  bool gestureRecognizer(ui::GestureRecognizer& g,
                                                                           ui::GestureRecognizer& other) const;

 private:
  // The pan's delegate, as the platform's scroll view is its own pan's delegate.
  std::shared_ptr<ui::GestureRecognizerDelegate> panDelegate_;
};
