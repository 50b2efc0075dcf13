#pragma once
// The strip a screen of live data lays over its top while its channel cannot be reached:
// "网络连接断开!" and that what it shows is not current. It follows the link state of the
// channels its screen's data comes by (the data sockets' "kvxSocketLinkstate" notifications,
// and the sockets' states when it is made): shown once a connect of one of them fails or
// its connection is lost, hidden once each is connected again. A channel it is told down
// is asked to reconnect, so the screen's data comes back by itself when the server does.
//
// Main queue only.
//
//   strip_ = kvxLinkDownStrip::make(1);                     // the quote channel
//   panel_ = kvxLinkDownStrip::make(1 | 2);                 // quotes and trade: either down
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
  // sessionBits: the channel bits followed (one or more).
  static std::shared_ptr<kvxLinkDownStrip> make(int64_t sessionBits);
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
  // The channel of that bit told down or up; a channel newly down is asked to reconnect.
  void channelDown(int64_t bit, bool down);

  int64_t sessions_ = 1;
  int64_t downBits_ = 0;  // the followed channels told down
  bool down_ = false;
  ns::ObserverToken token_{};
  std::function<void(bool)> onChange_;
};
