/*
 * Pairs iqs sent over the stream with the answers that come back later. A request gets its id when
 * its iq is set, post files the callback under that id before sending, and the stream's delegate
 * call looks the id up again. The tracker's map is shared by answer, time-out and cancellation;
 * whichever removes an entry first decides its fate.
 */
#include "JQIMXmppRequestHelper.h"

#include "security/SecRandom.h"

void JQIMXmppRequestVo::setIq(const xmpp::XMLElementRef& iq) {
  iq_ = iq;
  if (!iq_) return;
  uint32_t id = sec::randomUniform(4294967295u).value_or(0);
  iq_->addAttribute("id", std::to_string(id));
}

void JQIMIDTracker::add(const std::string& id, Callback cb, double timeoutSeconds) {
  uint64_t gen;
  {
    std::lock_guard<std::mutex> l(mu_);
    gen = ++generation_;
    // A second add with a pending id replaces the first callback without calling it.
    entries_[id] = {gen, std::move(cb)};
  }
  std::weak_ptr<bool> alive = alive_;
  gcd::after(gcd::seconds(timeoutSeconds), queue_, [this, alive, id, gen] {
    if (alive.expired()) return;
    Callback cb;
    {
      std::lock_guard<std::mutex> l(mu_);
      auto it = entries_.find(id);
      // The generation guards a reused id: "7" added as 1, answered, then added as 2 is left alone
      // by the first timer, since 2 != 1.
      if (it == entries_.end() || it->second.first != gen) return;
      cb = std::move(it->second.second);
      entries_.erase(it);
    }
    // Called after the lock is released, because a callback may post again and mu_ is not
    // recursive.
    if (cb) cb(nullptr);
  });
}

bool JQIMIDTracker::invoke(const std::string& id, const xmpp::XMLElementRef& answer) {
  Callback cb;
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return false;
    cb = std::move(it->second.second);
    entries_.erase(it);
  }
  if (cb) cb(answer);
  return true;
}

void JQIMIDTracker::removeAll() {
  std::lock_guard<std::mutex> l(mu_);
  // Timers already scheduled still fire, find no entry and return.
  entries_.clear();
}

size_t JQIMIDTracker::count() const {
  std::lock_guard<std::mutex> l(mu_);
  return entries_.size();
}

std::shared_ptr<JQIMXmppRequestHelper> JQIMXmppRequestHelper::initWithXmppStream(const xmpp::XMPPStreamPtr& stream) {
  std::shared_ptr<JQIMXmppRequestHelper> h(new JQIMXmppRequestHelper());
  h->xmppStream_ = stream;
  // Registration takes a shared pointer, which a constructor cannot give of itself, hence the
  // factory.
  if (stream) stream->addDelegate(h, gcd::mainQueue());
  return h;
}

JQIMXmppRequestHelper::~JQIMXmppRequestHelper() {
  if (xmppStream_) xmppStream_->removeDelegate(this);
  tracker_.removeAll();
}

void JQIMXmppRequestHelper::post(const std::shared_ptr<JQIMXmppRequestVo>& request, CallBack callBack) {
  // Returns without calling callBack.
  if (!request || !request->iq() || !xmppStream_ || !xmppStream_->isConnected()) return;
  auto iq = request->iq();
  std::string id = iq->attributeStringValue("id").value_or("");
  // Waits for the entry to exist before sending, so an answer cannot come ahead of it.
  gcd::sync(gcd::mainQueue(), [&] {
    tracker_.add(id, [callBack](const xmpp::XMLElementRef& answer) {
      if (!callBack) return;
      if (!answer) return callBack(nullptr);
      auto r = std::make_shared<JQIMXmppResultVo>();
      r->errorNo = answer->attributeStringValue("type") == "error" ? -1 : 0;
      r->element = answer;
      callBack(r);
    }, kTimeout);
  });
  xmppStream_->sendElement(iq);
}

void JQIMXmppRequestHelper::cancelAllRequets() { tracker_.removeAll(); }

bool JQIMXmppRequestHelper::xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) {
  std::string type = iq->attributeStringValue("type").value_or("");
  if (type != "result" && type != "error") return false;
  std::string id = iq->attributeStringValue("id").value_or("");
  if (id.empty()) return false;
  return tracker_.invoke(id, iq);
}
