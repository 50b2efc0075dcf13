/*
 * Builds the news root's header, tabs and paging area, then keeps tab and page in step from both
 * sides: itemClick selects a button and scrolls, and scrollViewDidEndDecelerating turns a
 * whole-page offset back into an itemClick. A button's tag, its place in itemBtnArr_ and its page
 * number are one and the same index. A subscribe tap without a usable number runs across several
 * callbacks: dingyue sets isCheckRegist_ and pushes the login, viewWillAppear turns that into
 * subscribeOnAppear_, and viewDidAppear does the push. Delegate calls go straight on to the
 * ZRLHost functions.
 */
#include "ZRLNews.h"

#include <algorithm>
#include <cmath>

#include "KDWView.h"
#include "KORDWEN.h"
#include "KVXUIBaseViewController.h"
#include "ZFontSize.h"
#include "ZRLHeader.h"
#include "ZRLHostSupport.h"
#include "ZRLMyNewsController.h"
#include "ZRLSubscribe.h"
#include "ZRLWinners.h"
#include "foundation/Text.h"
#include "kvxSelector.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserData.h"
#include "ui/Window.h"

namespace {

cg::ImagePtr zrlnImage(const char* name) { return KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", name); }

}  // namespace

// Makes a new controller on each call; nothing is shared between callers.
std::shared_ptr<ZRLNews> ZRLNews::shareVC() {
  auto vc = std::make_shared<ZRLNews>();
  vc->hidesBottomBarWhenPushed = true;
  return vc;
}

// Length alone decides, in UTF-16 units: "1380013800" has 10 and fails, "13800138000" has 11 and
// passes. The number is read afresh on each call, so one stored during the login counts on the way
// back.
bool ZRLNews::HasMobileNumber() { return ns::utf16Length(kvxUserData::getShareClass()->nsMobileCode()) >= 11; }

void ZRLNews::viewDidLoad() {
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  const double W = screen.width(), S = screen.height();
  // B is the part of the header below T, and the side of the square back button: N = 64 and T = 20
  // give B = 44, and the subscribe button E = 66.
  const double N = ZRLHeader::GetNaviHeight(), T = ZRLHeader::GetNaviTitle_Y(), B = N - T;
  auto* fs = ZFontSize::shareZFontSize();
  const ui::ViewPtr& root = view();
  root->setFrame(screen);
  root->setBackgroundColor(ColorWithHexString("ffffff"));
  // The button handlers capture this weak pointer. The controller owns the buttons through its
  // views and itemBtnArr_, so a strong capture would close a cycle and neither side would be
  // freed.
  std::weak_ptr<ZRLNews> weak = std::static_pointer_cast<ZRLNews>(sharedSelf());

  auto header = KORDWEN::GetUIView_X(0, 0, W, N, ColorWithHexString("3b3a3e"), 0);
  root->addSubview(header);
  auto backButton = KORDWEN::GetUIButton_X(0, T, B, B);
  backButton->setImage(zrlnImage("返回"), ui::ControlStateNormal);
  backButton->addTarget(
      this, [weak](ui::Control& c, const ui::Event*) {
        if (auto s = weak.lock()) s->back(c);
      },
      ui::ControlEventTouchUpInside);
  header->addSubview(backButton);

  const double E = 1.5 * B;
  auto subscribe = KORDWEN::GetUIButton_X(W - E, T, E, B);
  subscribe->setTitle("订阅", ui::ControlStateNormal);
  subscribe->setTitleColor(ColorWithHexString("ffffff"), ui::ControlStateNormal);
  setFont_Size(*subscribe, 15);
  subscribe->addTarget(
      this, [weak](ui::Control& c, const ui::Event*) {
        if (auto s = weak.lock()) s->dingyue(c);
      },
      ui::ControlEventTouchUpInside);
  header->addSubview(subscribe);

  // The two tabs share their middle border: the second starts a point early.
  const double U = std::min((W - 2 * E) / 2, fs->autoScaleW(100));
  const double H = fs->autoScaleW(30);
  // E is kept free on both sides, though the back button needs only B, so the pair can sit in the
  // middle. At scale 1 and W = 375, U = min(121.5, 100) = 100 and the pair starts at 87.5; at W =
  // 320, U shrinks to 94.
  itemSup_ = KORDWEN::GetUIView_X((W - 2 * U) / 2, T + (B - H) / 2, 2 * U, H, cg::Color::clear(), 4);
  itemSup_->layer()->setBorderWidth(1);
  itemSup_->layer()->setBorderColor(ColorWithHexString("ffffff"));
  header->addSubview(itemSup_);
  const std::string titles[] = {myNews_, stockRadar_};
  itemBtnArr_.clear();
  for (int i = 0; i < 2; ++i) {
    // With U = 100 the first button covers 0 to 100 and the second 99 to 200: their 1 point
    // borders coincide and the pair still ends at 2U.
    auto b = KORDWEN::GetUIButton_X(i == 0 ? 0 : U - 1, 0, i == 0 ? U : U + 1, H);
    b->setTitle(titles[i], ui::ControlStateNormal);
    b->setTitle(titles[i], ui::ControlStateSelected);
    setFont_Size(*b, 14);
    b->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    b->titleLabel()->setMinimumScaleFactor(0.5);
    b->setTitleColor(ColorWithHexString("ffffff"), ui::ControlStateNormal);
    b->setTitleColor(ColorWithHexString("3b3a3e"), ui::ControlStateSelected);
    b->setBackgroundImage(zrlnImage("clear"), ui::ControlStateNormal);
    b->setBackgroundImage(zrlnImage("white"), ui::ControlStateSelected);
    b->layer()->setBorderWidth(1);
    b->layer()->setBorderColor(ColorWithHexString("ffffff"));
    b->setTag(i);
    b->addTarget(
        this, [weak](ui::Control& c, const ui::Event*) {
          if (auto s = weak.lock())
            if (auto* button = dynamic_cast<ui::Button*>(&c)) s->itemClick(*button);
        },
        ui::ControlEventTouchUpInside);
    itemSup_->addSubview(b);
    itemBtnArr_.push_back(b);
  }
  // Set directly, not through itemClick: there is no scroll view yet, and the first page needs no
  // scrolling.
  itemBtnArr_[0]->setSelected(true);

  ScrollView_ = KORDWEN::GetScrollView_X(0, N, W, S - N, ColorWithHexString("ffffff"), W * 2, S - N,
                                         std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<ZRLNews>(sharedSelf())), true, true, true,
                                         true, true, false);
  root->addSubview(ScrollView_);

  myNewsPage_ = ZRLMyNewsController::shareVCWithViewFrame(cg::Rect(0, 0, W, S - N),
                                                           std::static_pointer_cast<ZRLDelegate>(std::static_pointer_cast<ZRLNews>(sharedSelf())),
                                                           ZRLHostUserID());
  radarPage_ = kvxCreateObjectAs<ui::ViewController>("PLWAGGLDViewController");
  if (!radarPage_) radarPage_ = ZRLPlaceholderScreen(stockRadar_);
  addChildViewController(myNewsPage_);
  addChildViewController(radarPage_);
  ScrollView_->addSubview(myNewsPage_->view());
  // One page width to the right, the offset itemClick scrolls to for tag 1.
  radarPage_->view()->setFrame(cg::Rect(W, 0, W, S - N));
  ScrollView_->addSubview(radarPage_->view());
}

// Before viewDidLoad itemBtnArr_ is empty, so no index passes the range check and neither tab nor
// page moves.
void ZRLNews::setSelectedIndex(int64_t index) {
  selectedIndex_ = index;
  if (index >= 0 && index < static_cast<int64_t>(itemBtnArr_.size())) itemClick(*itemBtnArr_[static_cast<size_t>(index)]);
}

// Clears every button before selecting the sender, so exactly one tab stays selected. The target
// offset is page width times tag: tag 1 at width 375 scrolls to 375.
void ZRLNews::itemClick(ui::Button& sender) {
  for (auto& b : itemBtnArr_) b->setSelected(false);
  sender.setSelected(true);
  if (ScrollView_)
    ScrollView_->setContentOffset(cg::Point(ScrollView_->frame().width() * static_cast<double>(sender.tag()), 0), true);
}

void ZRLNews::scrollViewDidEndDecelerating(ui::ScrollView& s) {
  if (&s != ScrollView_.get()) return;
  const double x = s.contentOffset().x, w = s.frame().width();
  // Whole points only: a page that came to rest between two selects nothing.
  const int64_t xi = static_cast<int64_t>(x), wi = static_cast<int64_t>(w);
  // At width 375 an offset of 0.5 truncates to 0 and would pass for the first page, but the
  // comparison with x rejects it; 100 is whole but leaves a remainder; 375 gives page 1. The width
  // test comes first because a remainder by zero is undefined.
  if (wi <= 0 || static_cast<double>(xi) != x || xi % wi != 0) return;
  const int64_t i = xi / wi;
  if (i >= 0 && i < static_cast<int64_t>(itemBtnArr_.size())) itemClick(*itemBtnArr_[static_cast<size_t>(i)]);
}

void ZRLNews::back(ui::Control&) {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ZRLNews::pushSubscribe() {
  if (auto* nav = navigationController()) nav->pushViewController(ZRLSubscribe::shareVC(), true);
}

void ZRLNews::dingyue(ui::Control&) {
  if (HasMobileNumber()) {
    pushSubscribe();
    return;
  }
  // Remembers over the login that the subscription host was asked for; viewWillAppear uses it up
  // on return.
  isCheckRegist_ = true;
  auto login = kvxCreateObjectAs<ui::ViewController>("kvxUISysLoginViewController");
  if (!login) return;
  setVcShowKind(*login, 65543);
  if (auto* base = dynamic_cast<KVXUIBaseViewController*>(login.get())) base->setNMsgType(10301);
  login->hidesBottomBarWhenPushed = true;
  if (auto* nav = navigationController()) nav->pushViewController(login, true);
}

void ZRLNews::viewWillAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
  // The number is checked again here, after the login had its chance to store one. The request is
  // dropped either way, so coming back without a number does not open the subscription host at
  // some later appearance.
  subscribeOnAppear_ = isCheckRegist_ && HasMobileNumber();
  isCheckRegist_ = false;
}

void ZRLNews::viewDidAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
  // Pushed once the root has appeared: a push amid its appearance would leave the pages
  // counted as shown, and they would miss their next appearance.
  if (subscribeOnAppear_) {
    // Cleared before the push, so that returning from the subscription host does not open it
    // again.
    subscribeOnAppear_ = false;
    pushSubscribe();
  }
}

ns::Dictionary ZRLNews::ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) {
  return ZRLHostOperate(type, info);
}

void ZRLNews::goToHQDetailWithStkInfo(const ns::Dictionary& info) { ZRLHostGoToHQDetail(info); }

void ZRLRegisterScreens() {
  kvxRegisterClass("ZRLNews", "", [] { return std::static_pointer_cast<ns::Object>(ZRLNews::shareVC()); });
  kvxRegisterClass("ZRLSubscribe", "", [] { return std::static_pointer_cast<ns::Object>(ZRLSubscribe::shareVC()); });
  kvxRegisterClass("ZRLWinners", "", [] { return std::static_pointer_cast<ns::Object>(ZRLWinners::shareVC()); });
  // Lets callers that know only the class name choose a tab. Without arguments the first tab is
  // taken. The static_cast relies on the selector being registered for ZRLNews objects alone.
  kvxRegisterSelector("ZRLNews", "setSelectedIndex:", [](ns::Object& self, const ns::Array& a) {
    static_cast<ZRLNews&>(self).setSelectedIndex(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
}
