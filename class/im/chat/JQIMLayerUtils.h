#pragma once
// The busy indicator and the short tips of the messaging screens. The shared instance
// draws on the application's key window (following it when the key window changes); an
// instance made for a content view draws on that view. While the indicator shows it takes
// the touches of what it covers (isLockScreen). Each show must be matched by a hide of the
// same instance; repeated shows and hides are ignored, but every call sets the label
// ("请等待..." when none is given). Tips are toasts: "top" (position 0), "center" (1) or
// "bottom" (any other), 2 seconds unless told. Main thread.
//
//   auto layer = std::make_shared<JQIMLayerUtils>(view());     // initWithContent:
//   layer->showLoading(true, "视频下载中");
//   ... layer->showLoading(false);
//   JQIMLayerUtils::instance()->showTip("发送失败");
#include <memory>
#include <optional>
#include <string>

#include "kits/ProgressHUD.h"
#include "ui/View.h"

class JQIMLayerUtils {
 public:
  static std::shared_ptr<JQIMLayerUtils> instance();
  // init: the HUD on the key window.
  JQIMLayerUtils();
  // initWithContent: the HUD on the view (it stays there for the view's life).
  explicit JQIMLayerUtils(const std::shared_ptr<ui::View>& contentView);

  void showLoading(bool show, const std::optional<std::string>& label);
  void showLoading(bool show) { showLoading(show, std::nullopt); }
  void showTip(const std::string& text, int64_t position, double seconds);
  void showTip(const std::string& text) { showTip(text, 2, 2); }
  void showTip(const std::string& text, double seconds) { showTip(text, 2, seconds); }
  void showTip(const std::string& text, int64_t position) { showTip(text, position, 2); }

  bool isLockScreen() const { return isLockScreen_; }
  void setIsLockScreen(bool lock) { isLockScreen_ = lock; }
  bool isShowing() const { return isShowing_; }
  const std::shared_ptr<kits::ProgressHUD>& hud();
  std::shared_ptr<ui::View> contentView() const { return contentView_.lock(); }
  // Always the application's current key window.
  ui::View* window() const;

  static void resetForTests();

 private:
  bool isLockScreen_ = true;
  bool isShowing_ = false;
  bool hasContent_ = false;
  std::weak_ptr<ui::View> contentView_;
  std::shared_ptr<kits::ProgressHUD> hud_;
};
