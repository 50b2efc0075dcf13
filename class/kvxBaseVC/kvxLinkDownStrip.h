#pragma once
// The strip a screen of live data lays over its top while its channel cannot be reached:
// "网络连接断开!" and that what it shows is not current. It follows the channel's link
// state (the data socket's "kvxSocketLinkstate" notifications, and the socket's state when
// it is made): shown once a connect fails or the connection is lost, hidden once the channel
// is connected again. While shown and on screen it asks the channel to reconnect, so the
// screen's data comes back by itself when the server does.
//
// Main queue only.
//
//   strip_ = kvxLinkDownStrip::make(1);                     // the quote channel
//   view->addSubview(strip_);
//   strip_->setFrame(cg::Rect(0, titleBottom, width, kvxLinkDownStrip::kHeight));
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "ui/Controls.h"

class kvxLinkDownStrip : public ui::Label {
 public:
  static constexpr double kHeight = 24;
  static constexpr const char* kText = "网络连接断开!行情数据未更新";
  static std::shared_ptr<kvxLinkDownStrip> make(int64_t sessionBit);
  ~kvxLinkDownStrip() override;
  std::string className() const override { return "kvxLinkDownStrip"; }

  bool down() const { return down_; }
  // Told each time the strip comes or goes (a screen that makes room for it).
  void setOnChange(std::function<void(bool down)> f) { onChange_ = std::move(f); }
  // What a link-state flag says of the channel: 1 down, 0 up, -1 nothing yet (connecting).
  static int linkDown(int64_t flag);

 private:
  kvxLinkDownStrip() = default;
  void setDown(bool down);
  void onLinkState(int64_t session, int64_t flag);

  int64_t session_ = 1;
  bool down_ = false;
  ns::ObserverToken token_{};
  std::function<void(bool)> onChange_;
};
