#pragma once
// The base of the engine's modules: the module queue (the main queue), the listeners it
// reports to (JQIMListenerSet), and the binding to the XMPP stream (JQIMXmppMoudle). A bound module hears the
// stream's events on its module queue; binding again first leaves the previous stream.
//
//   class JQIMFooImpl : public JQIMXmppMoudle {
//     void didActivate() override { /* the stream is xmppStream() */ }
//     void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef&) override;
//   };
//   module->activate(stream);   // ... module->deactivate();
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "JQIMManagerDelegate.h"
#include "XMPPStream.h"
#include "dispatch/Queue.h"
#include "foundation/Value.h"

// The listeners of a module: each held once and weakly, with the queue it is called on.
// A report is queued as an async block on the queue of every live listener that responds
// to the operation, in registration order; entries whose listener is gone are dropped then.
// Thread-safe.
class JQIMListenerSet {
 public:
  using Report = std::function<void(JQIMManagerDelegate&)>;
  // Nothing when the listener is already in the set (whatever the queue).
  void add(const std::shared_ptr<JQIMManagerDelegate>& d, gcd::QueuePtr queue);
  void remove(const JQIMManagerDelegate* d);
  void invoke(JQIMListenerOp op, const Report& report);
  // Runs the report at once on the calling thread, for each responding live listener.
  void invokeNow(JQIMListenerOp op, const Report& report);
  bool hasDelegateThatRespondsTo(JQIMListenerOp op) const;
  std::vector<std::shared_ptr<JQIMManagerDelegate>> delegates() const;
  size_t count() const;

 private:
  struct Entry {
    std::weak_ptr<JQIMManagerDelegate> listener;
    gcd::QueuePtr queue;
  };
  std::vector<std::pair<std::shared_ptr<JQIMManagerDelegate>, gcd::QueuePtr>> live(JQIMListenerOp op);
  mutable std::mutex mu_;
  std::vector<Entry> entries_;
};

class JQIMModule : public ns::Object {
 public:
  std::string className() const override { return "JQIMModule"; }
  const gcd::QueuePtr& moduleQueue() const { return moduleQueue_; }
  void setModuleQueue(gcd::QueuePtr q) { moduleQueue_ = q ? std::move(q) : gcd::mainQueue(); }
  // Each listener once, called on the module queue; an empty one is ignored.
  void registerDelegate(const std::shared_ptr<JQIMManagerDelegate>& d);
  void unRegisterDelegate(const JQIMManagerDelegate* d);
  JQIMListenerSet& delegateQueue() { return listeners_; }
  std::vector<std::shared_ptr<JQIMManagerDelegate>> delegates() const { return listeners_.delegates(); }

 protected:
  gcd::QueuePtr moduleQueue_ = gcd::mainQueue();
  mutable std::mutex lock_;  // registration only

 private:
  JQIMListenerSet listeners_;
};

class JQIMXmppMoudle : public JQIMModule, public xmpp::XMPPStreamDelegate {
 public:
  std::string className() const override { return "JQIMXmppMoudle"; }
  ~JQIMXmppMoudle() override;
  // Binds to the stream (an empty one is ignored); gives false, as the engine expects.
  virtual bool activate(const xmpp::XMPPStreamPtr& stream);
  virtual void deactivate();
  virtual void didActivate() {}
  virtual void willDeactivate() {}
  xmpp::XMPPStreamPtr xmppStream() const;
  void setXmppStream(xmpp::XMPPStreamPtr stream);

 protected:
  std::shared_ptr<xmpp::XMPPStreamDelegate> asStreamDelegate();

 private:
  mutable std::mutex streamMu_;
  xmpp::XMPPStreamPtr xmppStream_;
};

// Runs read on the default-priority global queue and hands its result to done on the main
// queue; nothing when the owner is gone before the read.
template <class T, class Owner>
void JQIMReadInBackground(std::weak_ptr<Owner> owner, std::function<T(Owner&)> read, std::function<void(const T&)> done) {
  gcd::async(gcd::globalQueue(), [owner, read = std::move(read), done = std::move(done)] {
    auto self = owner.lock();
    if (!self) return;
    T value = read(*self);
    gcd::async(gcd::mainQueue(), [value = std::move(value), done] {
      if (done) done(value);
    });
  });
}
