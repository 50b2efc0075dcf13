/*
 * Builds the spinner view and switches its visibility; hiding and showing change the view's hidden
 * flag alone, so the indicator and the superview stay as they were.
 */
#include "ZLoad.h"

#include "ui/Window.h"

std::shared_ptr<ZLoad> ZLoad::loading_Top(int32_t top, ui::View* supView) {
  auto load = std::make_shared<ZLoad>();
  load->setBackgroundColor(cg::Color::clear());
  auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  indicator->color = cg::Color::white(0, 1);
  load->setLoading(indicator);
  load->addSubview(indicator);
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  load->setFrame(cg::Rect((screen.width() - 100) / 2, (screen.height() - 100) / 2, 100, 100));
  indicator->startAnimating();
  const double parentWidth = supView ? supView->frame().width() : screen.width();
  // Replaces the screen-centred frame set above: in a parent 320 wide, x is (320 - 100) / 2 = 110.
  load->setFrame(cg::Rect((parentWidth - 100) / 2, top, 100, 100));
  load->show();
  indicator->setCenter({50, 50});
  if (supView) supView->addSubview(load);
  return load;
}

void ZLoad::dismiss() { setHidden(true); }

void ZLoad::hidden() { dismiss(); }

void ZLoad::show() { setHidden(false); }
