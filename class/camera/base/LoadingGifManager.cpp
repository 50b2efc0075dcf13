/*
 * Builds a blue box with a looping picture in the constructor and hands the same object to every
 * caller of sharedManager(). A tap on the box goes through sharedManager() to hide(), whose body
 * is empty.
 */
#include "LoadingGifManager.h"

#include <mutex>

#include "foundation/Log.h"
#include "kvxUIColorPrivate.h"
#include "ui/Gesture.h"

LoadingGifManager::LoadingGifManager() {
  backgound_ = std::make_shared<ui::View>(cg::Rect(0, 0, 42, 42));
  backgound_->setUserInteractionEnabled(true);
  backgound_->setBackgroundColor(colorWithRGBULong(0x2287D7));
  backgound_->layer()->setCornerRadius(5);
  backgound_->setClipsToBounds(true);
  gifImageView_ = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 30, 30));
  gifImageView_->setBackgroundColor(cg::Color::clear());
  // A frame whose picture is not found is left out. The pass still takes one second, so the
  // remaining frames each stay a little longer.
  for (int i = 1; i <= 17; ++i)
    if (auto frame = cg::Image::named("gif" + std::to_string(i) + ".png")) gifImageView_->animationImages.push_back(frame);
  gifImageView_->animationDuration = 1;
  gifImageView_->animationRepeatCount = 0;
  gifImageView_->startAnimating();
  backgound_->addSubview(gifImageView_);
  // (21, 21) is the middle of the 42 x 42 box, leaving 6 points free on each side of the 30 x 30
  // picture.
  gifImageView_->setCenter(cg::Point(21, 21));
  backgound_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer&) {
    LoadingGifManager::sharedManager()->hide();
  }));
}

LoadingGifManager::~LoadingGifManager() { ns::logLine("LoadingGifManager dealloc"); }

std::shared_ptr<LoadingGifManager> LoadingGifManager::sharedManager() {
  static std::once_flag once;
  static std::shared_ptr<LoadingGifManager>* instance = nullptr;
  // Never freed: the shared instance lives as long as the process.
  std::call_once(once, [] { instance = new std::shared_ptr<LoadingGifManager>(std::make_shared<LoadingGifManager>()); });
  return *instance;
}
