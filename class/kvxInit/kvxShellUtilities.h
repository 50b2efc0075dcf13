#pragma once
// Small pieces of the application shell: the page dots, a quote view that ignores empty
// frames, the status-bar layout step of a screen, named events handed up the responder
// chain, and the web view class patch (which has nothing to patch on this platform).
#include <cstdint>
#include <string>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "kvxHqBaseView.h"
#include "kvxRouterEvent.h"
#include "ui/View.h"
#include "ui/ViewController.h"

// Page dots: the current page a circle L (the line width) larger than the others, nothing
// for fewer than two pages; centred, or right-aligned with alignment 2.
class kvxPageDotsView : public ui::View {
 public:
  explicit kvxPageDotsView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxPageDotsView"; }
  int64_t numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(int64_t n);
  int64_t currentPage() const { return currentPage_; }
  void setCurrentPage(int64_t p);
  void setCurrentPageColor(const cg::Color& c);
  void setOtherPageColor(const cg::Color& c);
  void setCurrentPageStrokeColor(const cg::Color& c);
  void setOtherPageStrokeColor(const cg::Color& c);
  void setSpacing(double s);
  void setLineWidth(double l);
  double lineWidth() const { return lineWidth_; }
  void setAlignment(int64_t a) { alignment_ = a; }
  void setFrame(const cg::Rect& f) override;
  void drawRect(const cg::Rect& rect) override;

 private:
  int64_t numberOfPages_ = 0, currentPage_ = 0;
  cg::Color currentPageColor_ = cg::Color::gray(), otherPageColor_ = cg::Color::darkGray();
  cg::Color currentPageStrokeColor_ = cg::Color::clear(), otherPageStrokeColor_ = cg::Color::clear();
  double spacing_ = 10, lineWidth_ = 0;
  int64_t alignment_ = 0;
};

// A quote view that keeps its frame when given a null or empty one.
class kvxScrollInfoView : public kvxHqBaseView {
 public:
  std::string className() const override { return "kvxScrollInfoView"; }
  void setFrame(const cg::Rect& f) override;
  void onRequestData(bool) override {}
  ns::Array ayScrollData;
  int64_t nCurIndex = 0;
};

// Light status bar, no edge under the bars, and a view at the top moved below the status
// bar (and shortened when it filled the screen).
void layoutstatusbar(ui::ViewController& vc);

// Named events handed up the responder chain: kvxRouterEventResponder and
// routerEventWithName of kvxRouterEvent.h.

// The platform's web view has no internal layer delegate to patch here.
inline void kvxWebViewClassPatch() {}
