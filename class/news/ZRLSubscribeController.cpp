/*
 * Builds the two-tab subscription screen and keeps its tab strip, indicator and paged area in
 * step. A position in ItemStrArray_ serves as button tag, tab slot and page slot alike, so the
 * click and scroll handlers turn one into the other by plain arithmetic. Taps enter through
 * ItemClick, which selects and then scrolls; swipes enter through scrollViewDidScroll, which only
 * selects. Both meet in selectTab, which does not scroll, so a swipe cannot start another scroll.
 */
#include "ZRLSubscribeController.h"

#include <cmath>

#include "KDWView.h"
#include "KORDWEN.h"
#include "MySubscribeController.h"
#include "ZFontSize.h"
#include "ZRLHeader.h"
#include "ZhuTiListController.h"
#include "ui/Window.h"

std::shared_ptr<ZRLSubscribeController> ZRLSubscribeController::shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                                                     const std::string& UserID) {
  auto vc = std::make_shared<ZRLSubscribeController>();
  vc->hidesBottomBarWhenPushed = true;
  vc->zrlDelegate_ = std::move(zrlDelegate);
  // Stored before the caller gets the screen, so the id is in place before the view and its two
  // pages are built.
  KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value(UserID), "ZK_SaveUIDKey");
  return vc;
}

void ZRLSubscribeController::viewDidLoad() {
  view()->setFrame(ui::Screen::mainScreen().bounds());
  view()->setBackgroundColor(ColorWithHexString("ffffff"));
  initNavi();
  initContent();
}

void ZRLSubscribeController::initNavi() {
  const double W = ui::Screen::mainScreen().bounds().width();
  const double N = ZRLHeader::GetNaviHeight(), T = ZRLHeader::GetNaviTitle_Y();
  auto bar = KORDWEN::GetUIView_X(0, 0, W, N, ColorWithHexString("3b3a3e"), 0);
  auto title = KORDWEN::GetUILabel_X(0, T, W, N - T, ZFontSize::shareZFontSize()->autoScaleW(18),
                                     ColorWithHexString("ffffff"), 1, cg::Color::clear(), 0, 1);
  title->setText("订阅");
  bar->addSubview(title);
  // A square as high as the title area: with N = 64 and T = 20 it is 44 points a side, below the
  // status bar.
  auto back = KORDWEN::GetUIButton_X(0, T, N - T, N - T);
  back->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "返回"), ui::ControlStateNormal);
  // Held weakly because the button belongs to this screen's own view; a strong capture would be a
  // cycle that keeps the screen alive.
  std::weak_ptr<ZRLSubscribeController> weak = std::static_pointer_cast<ZRLSubscribeController>(sharedSelf());
  back->addTarget(
      this, [weak](ui::Control& c, const ui::Event*) {
        if (auto s = weak.lock()) s->back(c);
      },
      ui::ControlEventTouchUpInside);
  bar->addSubview(back);
  view()->addSubview(bar);
}

void ZRLSubscribeController::initContent() {
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  const double W = screen.width(), H = screen.height();
  const double N = ZRLHeader::GetNaviHeight();
  auto* fs = ZFontSize::shareZFontSize();
  const double stripH = fs->autoScaleW(40);
  auto self = std::static_pointer_cast<ZRLSubscribeController>(sharedSelf());
  std::weak_ptr<ZRLSubscribeController> weak = self;

  // The order here sets the order of tabs and pages. A new title also needs a branch in the page
  // loop below, or its tab opens on an empty page.
  ItemStrArray_ = {Item_RMZT_, Item_WDDY_};
  const double count = static_cast<double>(ItemStrArray_.size());
  // A third of the width each, unless fewer tabs than three fill the strip.
  double tabW = W / 3;
  double contentW = tabW * count;
  // With W = 390 and two tabs, 130 each would fill only 260, so each tab gets 195 and the strip
  // has nothing to scroll.
  if (contentW < W) {
    tabW = W / count;
    contentW = W;
  }
  tabStrip_ = KORDWEN::GetScrollView_X(0, N, W, stripH, ColorWithHexString("ffffff"), contentW, stripH,
                                       std::static_pointer_cast<ui::ScrollViewDelegate>(self), true, true, false, true,
                                       false, false);
  view()->addSubview(tabStrip_);
  ItemBtnArray_.clear();
  for (size_t i = 0; i < ItemStrArray_.size(); ++i) {
    auto b = KORDWEN::GetUIButton_X(tabW * static_cast<double>(i), 0, tabW, stripH);
    b->setTitle(ItemStrArray_[i], ui::ControlStateNormal);
    b->setTitle(ItemStrArray_[i], ui::ControlStateSelected);
    b->setTitleColor(ColorWithHexString("666666"), ui::ControlStateNormal);
    b->setTitleColor(ColorWithHexString("cc8b20"), ui::ControlStateSelected);
    setFont_Size(*b, 16);
    b->setTag(static_cast<int64_t>(i));
    b->addTarget(
        this, [weak](ui::Control& c, const ui::Event*) {
          if (auto s = weak.lock())
            if (auto* button = dynamic_cast<ui::Button*>(&c)) s->ItemClick(*button);
        },
        ui::ControlEventTouchUpInside);
    tabStrip_->addSubview(b);
    ItemBtnArray_.push_back(b);
  }
  // Set directly rather than through selectTab, since neither the indicator nor the pages exist
  // yet.
  if (!ItemBtnArray_.empty()) ItemBtnArray_[0]->setSelected(true);
  // As wide as a tab, which selectTab relies on to compute its position. In a 40-point strip it
  // covers 37 to 39, just above the separator at 39.
  line_ = KORDWEN::GetUIImageView_X(0, stripH - 3, tabW, 2, 0);
  line_->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "zixuan_icon4"));
  line_->setContentMode(ui::ContentMode::ScaleAspectFit);
  tabStrip_->addSubview(line_);
  tabStrip_->addSubview(KORDWEN::GetUIView_X(0, stripH - 1, W, 1, ColorWithHexString("f7f7f7"), 0));

  const double pageH = H - N - stripH;
  ScrollView_ = KORDWEN::GetZScrollView_X(0, N + stripH, W, pageH, ColorWithHexString("ffffff"), W * count, pageH,
                                          std::static_pointer_cast<ui::ScrollViewDelegate>(self), true, true, true, true,
                                          true, false);
  // The strip has this screen as its delegate too; scrollViewDidScroll tells the two apart by this
  // tag.
  ScrollView_->setTag(kPageAreaTag);
  view()->addSubview(ScrollView_);

  for (size_t i = 0; i < ItemStrArray_.size(); ++i) {
    const cg::Rect frame(W * static_cast<double>(i), 0, W, pageH);
    ui::ViewControllerPtr page;
    if (ItemStrArray_[i] == Item_RMZT_) {
      // The pages receive the delegate as it is now; a later setZrlDelegate changes this screen's
      // field only.
      ZhuTiList_ = ZhuTiListController::shareVC_Frame(frame, zrlDelegate_);
      page = ZhuTiList_;
    } else if (ItemStrArray_[i] == Item_WDDY_) {
      // This page also gets the screen itself, since its empty state leads back to the hot-topic
      // tab.
      MyDingYue_ = MySubscribeController::shareVC_Frame(frame, zrlDelegate_, self);
      page = MyDingYue_;
    }
    if (!page) continue;
    addChildViewController(page);
    ScrollView_->addSubview(page->view());
  }
}

// The sender must be one of the strip's buttons: its normal title picks the list to reload and its
// tag places the indicator. Selecting the tab that is already selected still reloads its list.
void ZRLSubscribeController::selectTab(ui::Button& sender) {
  for (auto& b : ItemBtnArray_) b->setSelected(false);
  sender.setSelected(true);
  const std::string title = sender.titleForState(ui::ControlStateNormal).value_or("");
  if (title == Item_RMZT_ && ZhuTiList_) ZhuTiList_->ReloadData();
  if (title == Item_WDDY_ && MyDingYue_) MyDingYue_->ReloadData();
  if (line_) {
    std::weak_ptr<ui::ImageView> weakLine = line_;
    // Tag 1 with a 195-point indicator gives x = 195, the left edge of the second tab.
    const double x = static_cast<double>(sender.tag()) * line_->frame().width();
    ui::View::animate(0.15, [weakLine, x] {
      if (auto l = weakLine.lock()) {
        cg::Rect f = l->frame();
        f.origin.x = x;
        l->setFrame(f);
      }
    });
  }
}

// The scroll is animated, and when it reports an offset on the page boundary scrollViewDidScroll
// selects the same tab again, with the same indicator position.
void ZRLSubscribeController::ItemClick(ui::Button& sender) {
  selectTab(sender);
  if (ScrollView_)
    ScrollView_->setContentOffset(cg::Point(static_cast<double>(sender.tag()) * ScrollView_->frame().width(), 0), true);
}

void ZRLSubscribeController::ItemClickWithIndex(int64_t index) {
  // The sign is tested before the cast to size_t, where -1 would become a huge index.
  if (index >= 0 && index < static_cast<int64_t>(ItemBtnArray_.size())) ItemClick(*ItemBtnArray_[static_cast<size_t>(index)]);
}

void ZRLSubscribeController::scrollViewDidScroll(ui::ScrollView& s) {
  if (!ScrollView_ || s.tag() != ScrollView_->tag()) return;
  const double x = s.contentOffset().x;
  // Without this an offset such as 0.5, just after leaving the left edge, would truncate to 0
  // below and count as resting on the first page.
  if (x > 0 && x <= 1) return;
  const double W = ui::Screen::mainScreen().bounds().width();
  const int64_t xi = static_cast<int64_t>(std::trunc(x)), wi = static_cast<int64_t>(std::trunc(W));
  // Compared in whole points, so 390.4 on a 390-point screen still counts as the second page,
  // while 195 is between pages and changes nothing. The width test comes first because a zero
  // divisor is undefined for %.
  if (wi <= 0 || xi % wi != 0) return;
  const int64_t i = static_cast<int64_t>(std::trunc(x / W));
  // Bouncing past either end can give an index without a tab: with two tabs, an offset of two
  // widths gives 2.
  if (i < 0 || i >= static_cast<int64_t>(ItemBtnArray_.size())) return;
  selectTab(*ItemBtnArray_[static_cast<size_t>(i)]);
}

// Inside a host this pops the host's stack, so the whole host screen leaves; without a navigation
// controller the tap does nothing.
void ZRLSubscribeController::back(ui::Control&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The screen draws its own bar in initNavi, so the system one would be a second bar above the
// content.
void ZRLSubscribeController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void ZRLSubscribeController::viewDidAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}
