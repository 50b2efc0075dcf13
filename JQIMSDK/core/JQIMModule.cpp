/*
 * Keeps a module's listeners and binds a module to one XMPP stream at a time. A report first takes
 * a snapshot of the live, responding listeners under the set's mutex, then runs or queues with the
 * mutex released, so a report may itself add or remove listeners. Binding stores the stream before
 * the activation hook runs, and unbinding clears it after the deactivation hook, so both hooks can
 * use it.
 */
#include "JQIMModule.h"

#include <algorithm>

void JQIMListenerSet::add(const std::shared_ptr<JQIMManagerDelegate>& d, gcd::QueuePtr queue) {
  if (!d) return;
  std::lock_guard<std::mutex> l(mu_);
  for (const auto& e : entries_)
    if (e.listener.lock() == d) return;
  entries_.push_back({d, queue ? std::move(queue) : gcd::mainQueue()});
}

void JQIMListenerSet::remove(const JQIMManagerDelegate* d) {
  if (!d) return;
  std::lock_guard<std::mutex> l(mu_);
  // A listener already being destroyed no longer locks, so it does not match here; its entry goes
  // at the next report.
  std::erase_if(entries_, [d](const Entry& e) { return e.listener.lock().get() == d; });
}

std::vector<std::pair<std::shared_ptr<JQIMManagerDelegate>, gcd::QueuePtr>> JQIMListenerSet::live(JQIMListenerOp op) {
  std::lock_guard<std::mutex> l(mu_);
  std::erase_if(entries_, [](const Entry& e) { return e.listener.expired(); });
  std::vector<std::pair<std::shared_ptr<JQIMManagerDelegate>, gcd::QueuePtr>> out;
  // respondsTo runs with mu_ held, so an override must not call back into this set.
  for (const auto& e : entries_)
    if (auto d = e.listener.lock(); d && d->respondsTo(op)) out.emplace_back(std::move(d), e.queue);
  return out;
}

void JQIMListenerSet::invoke(JQIMListenerOp op, const Report& report) {
  for (auto& [d, q] : live(op)) {
    // The queued block holds the listener weakly: a pending report does not prolong its life, and
    // one that is gone by then is skipped.
    std::weak_ptr<JQIMManagerDelegate> weak = d;
    gcd::async(q, [weak, report] {
      if (auto listener = weak.lock()) report(*listener);
    });
  }
}

void JQIMListenerSet::invokeNow(JQIMListenerOp op, const Report& report) {
  for (auto& [d, q] : live(op)) report(*d);
}

bool JQIMListenerSet::hasDelegateThatRespondsTo(JQIMListenerOp op) const {
  std::lock_guard<std::mutex> l(mu_);
  for (const auto& e : entries_)
    if (auto d = e.listener.lock(); d && d->respondsTo(op)) return true;
  return false;
}

std::vector<std::shared_ptr<JQIMManagerDelegate>> JQIMListenerSet::delegates() const {
  std::lock_guard<std::mutex> l(mu_);
  std::vector<std::shared_ptr<JQIMManagerDelegate>> out;
  for (const auto& e : entries_)
    if (auto d = e.listener.lock()) out.push_back(std::move(d));
  return out;
}

size_t JQIMListenerSet::count() const { return delegates().size(); }

void JQIMModule::registerDelegate(const std::shared_ptr<JQIMManagerDelegate>& d) {
  if (!d) return;
  std::lock_guard<std::mutex> l(lock_);
  // The queue is taken at registration; a later setModuleQueue does not move listeners already
  // registered.
  listeners_.add(d, moduleQueue_);
}

void JQIMModule::unRegisterDelegate(const JQIMManagerDelegate* d) {
  if (!d) return;
  std::lock_guard<std::mutex> l(lock_);
  listeners_.remove(d);
}

JQIMXmppMoudle::~JQIMXmppMoudle() {
  // Does not go through deactivate, since a derived willDeactivate can no longer be reached from
  // this destructor.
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
  // asStreamDelegate needs the module to be owned by a shared_ptr already, so activate cannot be
  // called from a constructor.
  stream->addDelegate(asStreamDelegate(), moduleQueue_);
  didActivate();
  return false;
}

void JQIMXmppMoudle::deactivate() {
  auto s = xmppStream();
  if (!s) return;
  // Runs while xmppStream() still returns the old stream, so an override can say its last words on
  // it.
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
