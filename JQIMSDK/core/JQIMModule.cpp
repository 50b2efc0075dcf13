#include "JQIMModule.h"

#include "JQIMManager.h"

void JQIMModule::addDelegate(const std::shared_ptr<JQIMManagerDelegate>& d) {
  if (!d) return;
  std::lock_guard<std::mutex> l(lock_);
  std::erase_if(delegates_, [](const auto& w) { return w.expired(); });
  for (const auto& w : delegates_)
    if (w.lock() == d) return;
  delegates_.push_back(d);
}

void JQIMModule::removeDelegate(const JQIMManagerDelegate* d) {
  std::lock_guard<std::mutex> l(lock_);
  std::erase_if(delegates_, [d](const auto& w) {
    auto s = w.lock();
    return !s || s.get() == d;
  });
}

std::vector<std::shared_ptr<JQIMManagerDelegate>> JQIMModule::delegates() const {
  std::lock_guard<std::mutex> l(lock_);
  std::vector<std::shared_ptr<JQIMManagerDelegate>> out;
  for (const auto& w : delegates_)
    if (auto d = w.lock()) out.push_back(d);
  return out;
}

JQIMXmppMoudle::~JQIMXmppMoudle() {
  if (auto s = xmppStream()) s->removeDelegate(this);
}

std::shared_ptr<xmpp::XMPPStreamDelegate> JQIMXmppMoudle::asStreamDelegate() {
  // Shares the module's ownership: the stream holds its listeners weakly.
  return std::shared_ptr<xmpp::XMPPStreamDelegate>(shared_from_this(), static_cast<xmpp::XMPPStreamDelegate*>(this));
}

bool JQIMXmppMoudle::activate(const xmpp::XMPPStreamPtr& stream) {
  if (!stream) return false;
  deactivate();
  setXmppStream(stream);
  stream->addDelegate(asStreamDelegate(), moduleQueue_);
  didActivate();
  return false;
}

void JQIMXmppMoudle::deactivate() {
  auto s = xmppStream();
  if (!s) return;
  willDeactivate();
  s->removeDelegate(this, moduleQueue_);
  setXmppStream(nullptr);
}

xmpp::XMPPStreamPtr JQIMXmppMoudle::xmppStream() const {
  std::lock_guard<std::mutex> l(streamMu_);
  return xmppStream_;
}

void JQIMXmppMoudle::setXmppStream(xmpp::XMPPStreamPtr stream) {
  std::lock_guard<std::mutex> l(streamMu_);
  xmppStream_ = std::move(stream);
}
