#include "kvxLinkDownStrip.h"

#include "dispatch/Queue.h"
#include "kvxGCDDataSocket.h"
#include "kvxMoblieStockComm.h"

int kvxLinkDownStrip::linkDown(int64_t flag) {
  switch (flag & ~int64_t{kvxGCDDataSocket::kReconnect}) {
    case kvxGCDDataSocket::kConnected: return 0;
    case kvxGCDDataSocket::kFailed:
    case kvxGCDDataSocket::kNoAddress: return 1;
    default:
      // Connecting again after a failure is still down; a first connect tells nothing.
      return (flag & kvxGCDDataSocket::kReconnect) && (flag & kvxGCDDataSocket::kConnecting) ? 1 : -1;
  }
}

std::shared_ptr<kvxLinkDownStrip> kvxLinkDownStrip::make(int64_t sessionBits) {
  auto s = std::shared_ptr<kvxLinkDownStrip>(new kvxLinkDownStrip());
  s->sessions_ = sessionBits;
  s->setText(kText);
  s->setFont(cg::Font::named("HelveticaNeue", 13));
  s->setTextColor(cg::Color::white());
  s->setTextAlignment(cg::TextAlignment::Center);
  s->setBackgroundColor(cg::Color::rgb255(214, 65, 19).withAlpha(0.92));
  s->setUserInteractionEnabled(false);
  std::weak_ptr<kvxLinkDownStrip> weak = s;
  s->token_ = ns::NotificationCenter::defaultCenter().addObserverForName(
      kvxSocketLinkstate, ns::Value(), gcd::mainQueue(), [weak](const ns::Notification& n) {
        const ns::Dictionary* d = n.object.ifDictionary();
        const ns::Value* session = d ? d->find("session") : nullptr;
        const ns::Value* flag = d ? d->find("sessionflag") : nullptr;
        if (!session || !flag) return;
        if (auto self = weak.lock()) self->onLinkState(session->integerValue(), flag->integerValue());
      });
  s->down_ = true;  // so that setDown acts
  s->setDown(false);
  for (int64_t bit = 1; bit > 0 && bit <= sessionBits; bit <<= 1) {
    if (!(sessionBits & bit)) continue;
    if (auto comm = kvxMoblieStockComm::getInstance(static_cast<int32_t>(bit)))
      if (auto socket = comm->dataSocket(); socket && linkDown(socket->getSoketNetWorkState()) == 1)
        s->channelDown(bit, true);
  }
  return s;
}

kvxLinkDownStrip::~kvxLinkDownStrip() {
  if (token_) ns::NotificationCenter::defaultCenter().removeObserver(token_);
}

void kvxLinkDownStrip::onLinkState(int64_t session, int64_t flag) {
  // A single channel's bit: a notification of none, or of several, is not one to follow.
  if (session <= 0 || (session & (session - 1)) != 0 || !(session & sessions_)) return;
  if (int d = linkDown(flag); d >= 0) channelDown(session, d == 1);
}

void kvxLinkDownStrip::channelDown(int64_t bit, bool down) {
  const bool was = (downBits_ & bit) != 0;
  downBits_ = down ? downBits_ | bit : downBits_ & ~bit;
  setDown(downBits_ != 0);
  if (!down || was) return;
  // Nothing else may ask while the screen only shows what it has: the channel is asked to
  // come back, trying with its growing pause until it does.
  if (auto comm = kvxMoblieStockComm::getInstance(static_cast<int32_t>(bit))) comm->askReconnect();
}

void kvxLinkDownStrip::setDown(bool down) {
  if (down == down_) return;
  down_ = down;
  setHidden(!down);
  if (onChange_) onChange_(down);
  if (!down) return;
  if (auto parent = superview()) parent->bringSubviewToFront(this);
}
