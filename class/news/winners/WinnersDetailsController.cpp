/*
 * Builds a stock's two-page screen and carries events between its pages, its date wheel and the
 * host. The stock fields are set first. An appearance then runs build(), which drops the previous
 * views and tabs and makes new ones from those fields, so a field changed while the screen is
 * showing reaches the tabs at the next build. A tapped title moves the pages, and the pages'
 * scroll callback moves the titles and underline, so both routes end in the same state. Date
 * requests come up from a tab, fill the shared wheel and return through ConfirmSelect.
 */
#include "WinnersDetailsController.h"

#include <cmath>
#include <vector>

#include "KDWString.h"
#include "KORDWEN.h"
#include "ZRLHeader.h"
#include "ZRLWinnersSupport.h"
#include "foundation/Text.h"
#include "ui/Window.h"

namespace {

double wdS(double n) { return ZRLWinnersS(n); }

// Set on the pages' scroll view in build() and checked in scrollViewDidScroll, which ignores
// scroll views with another tag.
constexpr int64_t kWinnersPagesTag = 11;

// The tabs' tables scroll only up and down: a drag that is mostly sideways is left to the
// paged area around them, so a swipe turns the page wherever it starts.
class WinnersTablePanDelegate : public ui::GestureRecognizerDelegate {
 public:
  // A drag of (30, 10) is refused and left to the pages; (10, 10) begins, since a tie goes to the
  // table. Recognizers other than pans are not restricted.
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&g);
    if (!pan) return true;
    const cg::Point t = pan->translationInView(nullptr);
    return std::fabs(t.x) <= std::fabs(t.y);
  }
};

// The paged area's pan: the back swipe as its own delegate has it, and beside the tables'
// row swipe (their rows have no actions), which would otherwise take every leftward drag.
class WinnersPagesPanDelegate : public ui::GestureRecognizerDelegate {
 public:
  explicit WinnersPagesPanDelegate(std::weak_ptr<ZUIScrollView> pages) : pages_(std::move(pages)) {}
  // The scroll view's own rule is asked first, so what it already allows stays allowed. The
  // addition covers only swipe recognizers attached to a view inside the pages.
  bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& g, ui::GestureRecognizer& other) override {
    auto pages = pages_.lock();
    if (!pages) return false;
    if (pages->gestureRecognizer(g, other)) return true;
    return dynamic_cast<ui::SwipeGestureRecognizer*>(&other) && other.view() &&
           other.view()->isDescendantOfView(pages.get());
  }

 private:
  // Weak, so this delegate does not prolong the life of the scroll view whose pan it serves; once
  // that view is gone the answer is false.
  std::weak_ptr<ZUIScrollView> pages_;
};

}  // namespace

std::shared_ptr<WinnersDetailsController> WinnersDetailsController::shareVCWithZRLDelegate(
    std::weak_ptr<ZRLDelegate> zrlDelegate) {
  return make<WinnersDetailsController>(std::move(zrlDelegate));
}

void WinnersDetailsController::viewDidLoad() {
  view()->setFrame(ui::Screen::mainScreen().bounds());
  view()->setBackgroundColor(ZRLWinnersHex("ffffff"));
  left_ = wdS(15);
}

void WinnersDetailsController::viewWillAppear(bool animated) {
  build();
  ZRLWinnersScreen::viewWillAppear(animated);
}

// With no name yet, the title is just the code in brackets, such as "(600001.SH)", until
// CJMX_SetTitle supplies one.
std::string WinnersDetailsController::titleText() const { return stockName_ + "(" + stockWinCode_ + ")"; }

// Safe to run repeatedly because it first clears the previous build. The name, code and dates live
// in fields outside the view tree and so survive a rebuild, including a name a tab supplied
// earlier.
void WinnersDetailsController::build() {
  // Iterates over a copy, because removing a view changes the list of subviews.
  for (const auto& v : std::vector<ui::ViewPtr>(view()->subviews())) v->removeFromSuperview();
  // Resetting the pointers alone would leave the old tabs registered as children of this
  // controller, so they are detached first.
  for (const auto& tab : std::vector<ui::ViewControllerPtr>{cjmx_, cjtj_})
    if (tab) tab->removeFromParentViewController();
  cjmx_.reset();
  cjtj_.reset();
  dateSelectView_.reset();

  const double W = ZRLWinnersScreenW(), H = ZRLWinnersScreenH(), NH = ZRLHeader::GetNaviHeight();
  using Self = WinnersDetailsController;
  // The tabs and the scroll view are owned here, so they get a weak reference back; a strong one
  // would form an ownership cycle.
  std::weak_ptr<Self> weak = selfAs<Self>();
  auto tap = [this](void (Self::*action)(ui::GestureRecognizer&)) {
    return onTap<Self>([action](Self& s, ui::GestureRecognizer& g) { (s.*action)(g); });
  };

  auto bar = KORDWEN::GetUIView_X(0, 0, W, NH, ZRLWinnersHex("3b3a3e"), 0);
  titleLabel_ = KORDWEN::GetUILabel_X(0, 20, W, NH - 20, wdS(18), ZRLWinnersHex("ffffff"), 1, cg::Color::clear(), 0, 1);
  titleLabel_->setText(titleText());
  bar->addSubview(titleLabel_);
  auto back = KORDWEN::GetUIButton_X(0, 20, NH - 20, NH - 20);
  back->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "返回"), ui::ControlStateNormal);
  back->addTarget(this, whileAlive<Self>([](Self& s, ui::Control& c, const ui::Event*) { s.back(c); }),
                  ui::ControlEventTouchUpInside);
  bar->addSubview(back);
  view()->addSubview(bar);

  // Everything in the body is placed relative to the bar's lower edge. On a 375 by 667 screen with
  // a 64 bar, B is 603 and P is 603 - 39 - 44 = 520.
  const double B = H - NH, P = B - wdS(39) - wdS(44);
  auto body = KORDWEN::GetUIView_X(0, NH, W, B, cg::Color::clear(), 0);
  view()->addSubview(body);

  auto tabs = KORDWEN::GetUIView_X(0, 0, W, wdS(39), ZRLWinnersHex("ffffff"), 0);
  tabs->addSubview(KORDWEN::GetUIView_X(0, wdS(39) - 1, W, 1, ZRLWinnersHex("f5f5f5"), 0));
  cjmxLabel_ =
      KORDWEN::GetUILabel_X(0, 0, W / 2, wdS(39), wdS(16), ZRLWinnersHex("cc8b20"), 1, cg::Color::clear(), 0, 1);
  cjmxLabel_->setText("成交明细");
  cjmxLabel_->addGestureRecognizer(tap(&WinnersDetailsController::itemClick));
  tabs->addSubview(cjmxLabel_);
  cjtjLabel_ =
      KORDWEN::GetUILabel_X(W / 2, 0, W / 2, wdS(39), wdS(16), ZRLWinnersHex("666666"), 1, cg::Color::clear(), 0, 1);
  cjtjLabel_->setText("成交统计");
  cjtjLabel_->addGestureRecognizer(tap(&WinnersDetailsController::itemClick));
  tabs->addSubview(cjtjLabel_);
  // Two points high and ending where the one-point grey rule starts: with a 39 tab strip it covers
  // 36 to 38 and the rule 38 to 39.
  lineImage_ = KORDWEN::GetUIImageView_X(0, wdS(39) - 3, W / 2, 2, 0);
  lineImage_->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "zixuan_icon4"));
  lineImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  tabs->addSubview(lineImage_);
  body->addSubview(tabs);

  auto bottom = KORDWEN::GetUIView_X(0, B - wdS(44), W, wdS(44), cg::Color::clear(), 0);
  ckxqLabel_ = KORDWEN::GetUILabel_X(0, 0, W, wdS(44), wdS(16), cg::Color::white(), 1, ZRLWinnersHex("cda76e"), 0, 1);
  ckxqLabel_->setText("查看详情");
  ckxqLabel_->addGestureRecognizer(tap(&WinnersDetailsController::bottomClick));
  bottom->addSubview(ckxqLabel_);
  body->addSubview(bottom);

  contentScroll_ = KORDWEN::GetZScrollView_X(0, wdS(39), W, P, cg::Color::clear(), 2 * W, P, weak, true, false, true,
                                             true, false, false);
  contentScroll_->setTag(kWinnersPagesTag);
  body->addSubview(contentScroll_);

  cjmx_ =
      CJMXController::shareVCWithHeight(static_cast<float>(P), weak, dateStr_, stockName_, stockWinCode_, zrlDelegate_);
  addChildViewController(cjmx_);
  cjmx_->view()->setFrame(cg::Rect(0, 0, W, P));
  contentScroll_->addSubview(cjmx_->view());
  cjtj_ =
      CJTJController::shareVCWithHeight(static_cast<float>(P), weak, dateStr_, stockName_, stockWinCode_, zrlDelegate_);
  addChildViewController(cjtj_);
  cjtj_->view()->setFrame(cg::Rect(W, 0, W, P));
  contentScroll_->addSubview(cjtj_->view());

  // The table delegate has no state, so one instance serves both tables and later builds. The
  // pages' delegate refers to one particular scroll view and must be made again with it.
  if (!tablePan_) tablePan_ = std::make_shared<WinnersTablePanDelegate>();
  for (ui::TableView* table : {cjmx_->TableView(), cjtj_->TableView()})
    if (table) table->panGestureRecognizer()->setDelegate(tablePan_);
  pagesPan_ = std::make_shared<WinnersPagesPanDelegate>(contentScroll_);
  contentScroll_->panGestureRecognizer()->setDelegate(pagesPan_);

  // Created after the bar and body so that it lies above both when it opens.
  dateSelectView_ = DateSelectView::sharePickerViewWithHeight(static_cast<float>(view()->frame().height()),
                                                              selfAs<Self>(), view().get());
}

// Only the x position changes. The closure holds its own reference to the line, so a rebuild that
// replaces lineImage_ cannot leave it with a dangling view.
void WinnersDetailsController::moveLine(double x) {
  auto line = lineImage_;
  if (!line) return;
  ui::View::animate(0.1, [line, x] {
    const cg::Rect f = line->frame();
    line->setFrame(cg::Rect(x, f.minY(), f.width(), f.height()));
  });
}

void WinnersDetailsController::itemClick(ui::GestureRecognizer& g) {
  ui::View* title = g.view();
  if (!title || !cjmxLabel_ || !cjtjLabel_) return;
  cjmxLabel_->setTextColor(ZRLWinnersHex("666666"));
  cjtjLabel_->setTextColor(ZRLWinnersHex("666666"));
  if (auto* label = dynamic_cast<ui::Label*>(title)) label->setTextColor(ZRLWinnersHex("cc8b20"));
  const double x = title->frame().minX(), W = ZRLWinnersScreenW();
  moveLine(x);
  // The title's left edge gives the page: at width 375 the second title starts at 187.5, so 187.5
  // / 187.5 = 1 and the offset becomes 375; the first gives 0.
  if (contentScroll_) contentScroll_->setContentOffset(cg::Point(std::floor(x / (W / 2)) * W, 0), true);
}

void WinnersDetailsController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (scrollView.tag() != kWinnersPagesTag) return;
  const double W = ZRLWinnersScreenW(), offset = scrollView.contentOffset().x;
  // Fractions are cut off before the test, so 375.4 at width 375 counts as page 1, while 200
  // leaves a remainder and is ignored. The zero check below protects the modulo.
  const auto whole = static_cast<int64_t>(offset), width = static_cast<int64_t>(W);
  // Only a settled page counts: every offset in between leaves the tabs as they are.
  if (width == 0 || whole % width != 0) return;
  const auto page = static_cast<int64_t>(offset / W);
  moveLine(static_cast<double>(page) * W / 2);
  if (cjmxLabel_) cjmxLabel_->setTextColor(ZRLWinnersHex(page == 0 ? "cc8b20" : "666666"));
  if (cjtjLabel_) cjtjLabel_->setTextColor(ZRLWinnersHex(page == 0 ? "666666" : "cc8b20"));
}

void WinnersDetailsController::bottomClick(ui::GestureRecognizer&) {
  auto host = zrlDelegate_.lock();
  if (!host) return;
  const std::string& code = stockWinCode_;
  const size_t n = ns::utf16Length(code);
  // Lengths are in UTF-16 units. "600001.SH" has 9: the first 6 form the code, the unit at index 6
  // is dropped whatever it is, and the last 2 form the market. "ABCD" gives "A" and "CD". The
  // limit of 4 keeps the code part non-empty and stops the unsigned n - 3 from wrapping on shorter
  // input.
  const std::string six = n >= 4 ? ns::utf16Substring(code, 0, n - 3) : code;
  const std::string market = n >= 4 ? ns::utf16Substring(code, n - 2, 2) : code;
  host->ZRLDelegate_OperateType(
      1, ns::Dictionary{{"Name", ns::Value(stockName_)}, {"Code", ns::Value(six)}, {"StockType", ns::Value(market)}});
}

void WinnersDetailsController::CJMX_DateClick() {
  if (!cjmx_ || !dateSelectView_) return;
  // The wheel is shared, so it is refilled with the asking tab's days before it is shown;
  // otherwise it would still offer those of the previous request. A tab without a list yet gives
  // an empty wheel.
  dateSelectView_->setPickerViewWithData(cjmx_->dateStrArray().value_or(std::vector<std::string>{}));
  dateSelectView_->showOrHidden();
}

void WinnersDetailsController::CJTJ_DateClick_start() {
  if (!cjtj_ || !dateSelectView_) return;
  dateSelectView_->setPickerViewWithData(cjtj_->dateStrArray_start().value_or(std::vector<std::string>{}));
  dateSelectView_->showOrHidden();
}

void WinnersDetailsController::CJTJ_DateClick_end() {
  if (!cjtj_ || !dateSelectView_) return;
  dateSelectView_->setPickerViewWithData(cjtj_->dateStrArray_end().value_or(std::vector<std::string>{}));
  dateSelectView_->showOrHidden();
}

// A name already present wins, so a later call cannot replace it. The label is updated here
// because build() set its text only once.
void WinnersDetailsController::CJMX_SetTitle(const std::string& name) {
  if (isEffective(stockName_)) return;
  stockName_ = name;
  if (titleLabel_) titleLabel_->setText(titleText());
}

void WinnersDetailsController::ConfirmSelect(const std::string& date) {
  // The statistics tab first: each tab takes the day only when it asked for the wheel.
  if (cjtj_) cjtj_->ConfirmSelect(date);
  if (cjmx_) cjmx_->ConfirmSelect(date);
}

void WinnersDetailsController::back(ui::Control&) { popScreen(); }
