/*
 * Builds the introduction screen and, on a tap, swaps the window over to the account-opening
 * screens. The factory only stores the controller it is given; nothing here shows it. loadView
 * creates the views once, and action() replaces the window's root.
 */
#include "IntroduceViewController.h"

#include <cstdio>

#include "graphics/Image.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "ui/Gesture.h"
#include "ui/Window.h"

std::shared_ptr<IntroduceViewController> IntroduceViewController::initWithRootViewController(ui::ViewControllerPtr root) {
  // The constructor is private, so make_shared cannot reach it. The controller must be owned by a
  // shared_ptr before loadView runs, because that calls shared_from_this().
  std::shared_ptr<IntroduceViewController> vc(new IntroduceViewController());
  vc->rootViewController_ = std::move(root);
  ui::Application::shared().setStatusBarHidden(false);
  return vc;
}

void IntroduceViewController::loadView() {
  ui::ViewController::loadView();
  const cg::Rect b = view()->bounds();
  scrollView_ = std::make_shared<ui::ScrollView>(b);
  scrollView_->pagingEnabled = true;
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->showsVerticalScrollIndicator = false;
  scrollView_->bounces = true;
  scrollView_->setBackgroundColor(cg::Color::white());
  scrollView_->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
  scrollView_->setScrollEnabled(false);
  view()->addSubview(scrollView_);

  char name[64];
  std::snprintf(name, sizeof name, kPictureFormat, 1);
  const cg::Size size = scrollView_->bounds().size;
  pictureView_ = std::make_shared<ui::ImageView>(cg::Rect(0, 0, size.width, size.height));
  pictureView_->setImage(cg::Image::named(name));
  pictureView_->setUserInteractionEnabled(true);
  // The controller holds the picture view, which holds the recognizer and its closure; a strong
  // capture would close that ring and keep the controller alive.
  std::weak_ptr<IntroduceViewController> weak = std::static_pointer_cast<IntroduceViewController>(shared_from_this());
  pictureView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->action();
  }));
  scrollView_->addSubview(pictureView_);
  // The content is 10 points wider than the view, 330 for a width of 320, so it is the disabled
  // scrolling above that keeps the picture still.
  scrollView_->setContentSize(cg::Size(size.width + 10, 0));

  const double S = ui::Screen::mainScreen().bounds().size.height;
  // Placed from the screen's height, not the view's: on a 568-point screen the dot's strip starts
  // at 548 and ends at 556.
  pageControl_ = std::make_shared<ui::PageControl>(cg::Rect(0, S - 20, b.size.width, 8));
  pageControl_->setNumberOfPages(1);
  pageControl_->pageIndicatorTintColor = cg::Color::rgb255(11, 130, 206);
  view()->addSubview(pageControl_);
}

void IntroduceViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void IntroduceViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  ui::Application::shared().setStatusBarHidden(false);
}

void IntroduceViewController::action() {
  auto page = kvxMakeScreen("QuvelWebViewController");
  auto nav = kvxCreateObjectAs<ui::NavigationController>("QuvelWebViewNavigationViewController");
  auto* window = ui::Application::shared().keyWindow();
  // All three are looked up before anything changes, so a missing one, the key window included,
  // leaves the current root in place.
  if (!page || !nav || !window) return;
  nav->initWithRootViewController(page);
  ui::setRootViewController(*window, nav);
}
