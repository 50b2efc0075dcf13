#pragma once
// The process-wide loading indicator of the account-opening pages: a blue box (42 x 42,
// corner radius 5) with a 17-frame animation ("gif1.png" to "gif17.png", one pass a
// second, for ever). Pages reach it through the page router (8801); show and hide change
// nothing on screen: the indicator is built, never shown.
//
// Promises: one instance, made once under a thread-safe guard; the frames are loaded once.
//
//   LoadingGifManager::sharedManager()->show();   // nothing visible happens
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/View.h"

class LoadingGifManager : public ns::Object {
 public:
  LoadingGifManager();
  ~LoadingGifManager() override;
  std::string className() const override { return "LoadingGifManager"; }
  static std::shared_ptr<LoadingGifManager> sharedManager();

  void show() {}
  void hide() {}
  const std::shared_ptr<ui::ImageView>& gifImageView() const { return gifImageView_; }
  void setGifImageView(std::shared_ptr<ui::ImageView> v) { gifImageView_ = std::move(v); }
  const std::shared_ptr<ui::View>& backgound() const { return backgound_; }
  void setBackgound(std::shared_ptr<ui::View> v) { backgound_ = std::move(v); }

 private:
  std::shared_ptr<ui::ImageView> gifImageView_;
  std::shared_ptr<ui::View> backgound_;
};
