/*
 * Builds the detail screen once in viewDidLoad and then reacts to scrolling, taps and reports from
 * its pages. initWebView makes either one page from the screen's own properties or three pages
 * from modelArray_ around currentNum_. When the pager rests on another item, scrollViewDidScroll
 * swaps the roles of the three pages and loads at most one. centerWeb_ is the hinge: taps are
 * forwarded to it, and setAddButtonWith accepts a report only from it. The properties must
 * therefore be set before the view loads.
 */
#include "ZHomeDetailsController.h"

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "ZRLHeader.h"
#include "ui/Window.h"

namespace {

double zhdScreenW() { return ui::Screen::mainScreen().bounds().width(); }
double zhdScreenH() { return ui::Screen::mainScreen().bounds().height(); }
cg::ImagePtr zhdImage(const char* name) { return KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", name); }

}  // namespace

// Makes a new screen on every call, despite the name; nothing is shared. The bottom bar flag is
// set here because it has to be in place before the push.
std::shared_ptr<ZHomeDetailsController> ZHomeDetailsController::shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate) {
  auto vc = std::make_shared<ZHomeDetailsController>();
  vc->hidesBottomBarWhenPushed = true;
  vc->zrlDelegate_ = std::move(zrlDelegate);
  return vc;
}

// Leaves modelArray_ unset, so the screen opens with a single page built from the id and title. A
// missing id or title becomes an empty string. Without a navigation controller the new screen is
// simply released on return.
void ZHomeDetailsController::pushForModel(ui::ViewController& from, std::weak_ptr<ZRLDelegate> zrlDelegate, int32_t type,
                                          const ZNewsModel& model) {
  auto detail = shareVCWithZRLDelegate(std::move(zrlDelegate));
  detail->setBannerType(type);
  detail->setID(model.ID().value_or(""));
  detail->setTitleStr(model.title().value_or(""));
  if (auto* nav = from.navigationController()) nav->pushViewController(detail, true);
}

// 38 and 39 give true, 40 falls to the default. The class test repeats this list for -1 to 64, so
// a change here needs the same change there.
bool ZHomeDetailsController::IsBlackHead_Type(int32_t type) {
  switch (type) {
    case 20: case 22: case 31: case 38: case 39: case 41: case 49: return true;
    default: return false;
  }
}
// False for every type, so SetAddButton_Type hides the button whatever the type; only
// setAddButtonWith shows it.
bool ZHomeDetailsController::IsAddButton_Type(int32_t) { return false; }
bool ZHomeDetailsController::IsShareButton_Type(int32_t) { return false; }
bool ZHomeDetailsController::IsComment_Type(int32_t) { return false; }

void ZHomeDetailsController::viewDidLoad() { initialize(); }

void ZHomeDetailsController::initialize() {
  const double W = zhdScreenW();
  const ui::ViewPtr& root = view();
  root->setFrame(ui::Screen::mainScreen().bounds());
  automaticallyAdjustsScrollViewInsets = false;
  root->setBackgroundColor(ColorWithHexString("ffffff"));
  // The pages go into the root view before the bar does. Added later, the full-screen pages would
  // lie over the bar and its buttons.
  initWebView();

  const double N = ZRLHeader::GetNaviHeight();
  naviView_ = KORDWEN::GetUIView_X(0, 0, W, N, cg::Color::clear(), 0);
  root->addSubview(naviView_);
  // The button handlers hold the screen weakly. The screen owns the buttons, so a strong capture
  // would form a cycle and keep the screen alive after it is popped.
  std::weak_ptr<ZHomeDetailsController> weak = std::static_pointer_cast<ZHomeDetailsController>(sharedSelf());
  // Sits on the bottom edge of the bar: with a bar height of 64 the button starts at y = 20.
  backButton_ = KORDWEN::GetUIButton_X(0, N - 44, 44, 44);
  backButton_->setImage(zhdImage("返回"), ui::ControlStateNormal);
  backButton_->addTarget(
      this, [weak](ui::Control& c, const ui::Event*) {
        if (auto s = weak.lock()) s->backButton(c);
      },
      ui::ControlEventTouchUpInside);
  naviView_->addSubview(backButton_);
  addButton_ = KORDWEN::GetUIButton_X(W - 49, N - 44, 49, 44);
  addButton_->setImage(zhdImage("关注2"), ui::ControlStateNormal);
  addButton_->setImage(zhdImage("取消2"), ui::ControlStateSelected);
  addButton_->addTarget(
      this, [weak](ui::Control& c, const ui::Event*) {
        if (auto s = weak.lock()) s->addButton(c);
      },
      ui::ControlEventTouchUpInside);
  naviView_->addSubview(addButton_);
  // Needs addButton_ to exist, so it comes last; it hides the button until the centre page
  // reports.
  SetAddButton_Type(bannerType_);
}

// Makes this screen the page's delegate and parent controller. The caller still has to load the
// page, set its frame and add its view.
std::shared_ptr<ZWebDetailController> ZHomeDetailsController::makePage() {
  auto page = ZWebDetailController::shareVC_Delegate(std::static_pointer_cast<ZHomeDetailsController>(sharedSelf()),
                                                     zrlDelegate_);
  addChildViewController(page);
  return page;
}

// The index must be below itemCount(); the callers check this. A null item leaves the page's
// content, place and visibility as they were. At a width of 375, item 3 is placed at x = 1125.
void ZHomeDetailsController::loadPage(const std::shared_ptr<ZWebDetailController>& page, size_t index) {
  const auto& item = (*modelArray_)[index];
  if (!item) return;
  page->SetContent_ID(item->ID().value_or(""), bannerType_, item->isHuiCe(), item->title().value_or(""), "", subType_);
  page->view()->setFrame(cg::Rect(zhdScreenW() * static_cast<double>(index), 0, zhdScreenW(), zhdScreenH()));
  page->view()->setHidden(false);
}

void ZHomeDetailsController::initWebView() {
  const double W = zhdScreenW(), H = zhdScreenH();
  const size_t n = itemCount();
  // A single item in modelArray_ is not read: the page takes ID_, TitleStr_ and url_ from the
  // screen. ScrollView_ and the side pages stay null.
  if (n < 2) {
    centerWeb_ = makePage();
    centerWeb_->SetContent_ID(ID_, bannerType_, isHuiCe_, TitleStr_, url_, subType_);
    centerWeb_->view()->setFrame(cg::Rect(0, 0, W, H));
    view()->addSubview(centerWeb_->view());
    return;
  }
  std::weak_ptr<ui::ScrollViewDelegate> weak = std::static_pointer_cast<ZHomeDetailsController>(sharedSelf());
  ScrollView_ = KORDWEN::GetZScrollView_X(0, 0, W, H, ColorWithHexString("3b3a3e"), W * static_cast<double>(n), 0, weak,
                                          true, false, true, true, true, false);
  view()->addSubview(ScrollView_);
  // The pages do not exist yet, so a scroll callback raised by this call returns at the centerWeb_
  // check.
  ScrollView_->setContentOffset({W * currentNum_, 0}, false);
  leftWeb_ = makePage();
  centerWeb_ = makePage();
  rightWeb_ = makePage();
  for (const auto& page : {leftWeb_, centerWeb_, rightWeb_}) {
    // A page without an item stays out of sight until a move gives it one: at the first
    // page's place it would cover the item shown there.
    page->view()->setHidden(true);
    ScrollView_->addSubview(page->view());
  }
  // The sign is tested before the cast, since a negative number would turn into a huge size_t.
  // With two items and currentNum_ 1, the centre gets item 1, the left page item 0, and the right
  // page stays hidden.
  if (currentNum_ >= 0 && static_cast<size_t>(currentNum_) < n) loadPage(centerWeb_, static_cast<size_t>(currentNum_));
  if (currentNum_ > 0 && static_cast<size_t>(currentNum_ - 1) < n) loadPage(leftWeb_, static_cast<size_t>(currentNum_ - 1));
  if (currentNum_ >= -1 && static_cast<size_t>(currentNum_ + 1) < n) loadPage(rightWeb_, static_cast<size_t>(currentNum_ + 1));
}

void ZHomeDetailsController::scrollViewDidScroll(ui::ScrollView& s) {
  if (&s != ScrollView_.get() || itemCount() < 2 || !centerWeb_) return;
  const double x = s.contentOffset().x;
  const int64_t xi = static_cast<int64_t>(x);
  const int64_t wi = static_cast<int64_t>(zhdScreenW());
  // Acts only when the offset is a whole number of pages. At a width of 375, 800 leaves 50 and is
  // ignored, while 750 gives page 2. The width check also prevents a division by zero.
  if (x < 0 || wi <= 0 || xi % wi != 0) return;
  const int64_t h = xi / wi;
  if (h == currentNum_) return;
  const int64_t n = static_cast<int64_t>(itemCount());
  // Going from item 3 to 2, the left page already shows 2 and becomes the centre, the old centre
  // becomes the right page, and the old right page is reloaded with item 1. At item 0 nothing is
  // loaded, and the spare page keeps what it had.
  if (h < currentNum_) {
    auto oldLeft = leftWeb_, oldCenter = centerWeb_, oldRight = rightWeb_;
    centerWeb_ = oldLeft;
    leftWeb_ = oldRight;
    rightWeb_ = oldCenter;
    if (h > 0 && h - 1 < n) loadPage(leftWeb_, static_cast<size_t>(h - 1));
  } else {
    auto oldLeft = leftWeb_, oldCenter = centerWeb_, oldRight = rightWeb_;
    centerWeb_ = oldRight;
    rightWeb_ = oldLeft;
    leftWeb_ = oldCenter;
    if (h < n - 1) loadPage(rightWeb_, static_cast<size_t>(h + 1));
  }
  // Updated only after the branch above, which compares against the old position.
  currentNum_ = static_cast<int32_t>(h);
  if (h < n && (*modelArray_)[static_cast<size_t>(h)]) ID_ = (*modelArray_)[static_cast<size_t>(h)]->ID().value_or("");
  GetLikersAndComments();
  SetAddButton_Type(bannerType_);
  SetShareButton_Type(bannerType_);
  SetCommentView_Type(bannerType_);
  // Comes after the button is hidden, so a report prompted by this call is not wiped out by the
  // hiding.
  centerWeb_->SetWebView();
}

void ZHomeDetailsController::SetAddButton_Type(int32_t type) {
  if (addButton_) addButton_->setHidden(!IsAddButton_Type(type));
}

void ZHomeDetailsController::setAddButtonWith(const std::shared_ptr<searchModel>& model, ZWebDetailController& WebVC) {
  if (!addButton_) return;
  // A side page's report leaves the button alone: the far neighbour loaded on a move
  // finishes after the centre page answered and would hide the centre page's button.
  if (!centerWeb_ || &WebVC != centerWeb_.get()) return;
  // A null model, or one without a usable ID, hides the button. For a followed subject the button
  // appears in its selected state.
  if (model && isEffective(model->ID())) {
    addButton_->setHidden(false);
    addButton_->setSelected(model->isAdd());
  } else {
    addButton_->setHidden(true);
  }
}

void ZHomeDetailsController::backButton(ui::Control&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Does not flip the button itself; its selected state is set in setAddButtonWith.
void ZHomeDetailsController::addButton(ui::Control&) {
  if (centerWeb_) centerWeb_->AddZXDY();
}

void ZHomeDetailsController::shareButton(ui::Control&) {
  if (centerWeb_) centerWeb_->Share();
}

// HomeToNews_Index does nothing here, so the effect equals the back button's.
void ZHomeDetailsController::listButton(ui::Control& sender) {
  HomeToNews_Index(0);
  backButton(sender);
}

void ZHomeDetailsController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

// Hides the bar again in case it was shown during the transition.
void ZHomeDetailsController::viewDidAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}
