#pragma once
// The base of the engine's modules: the module queue (the main queue), the listeners it
// reports to, and the binding to the XMPP stream (JQIMXmppMoudle). A bound module hears the
// stream's events on its module queue; binding again first leaves the previous stream.
//
//   class JQIMFooImpl : public JQIMXmppMoudle {
//     void didActivate() override { /* the stream is xmppStream() */ }
//     void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef&) override;
//   };
//   module->activate(stream);   // ... module->deactivate();
#include <memory>
#include <mutex>
#include <vector>

#include "XMPPStream.h"
#include "dispatch/Queue.h"
#include "foundation/Value.h"

class JQIMManagerDelegate;

class JQIMModule : public ns::Object {
 public:
  std::string className() const override { return "JQIMModule"; }
  const gcd::QueuePtr& moduleQueue() const { return moduleQueue_; }
  // Each listener once; held weakly.
  void addDelegate(const std::shared_ptr<JQIMManagerDelegate>& d);
  void removeDelegate(const JQIMManagerDelegate* d);
  std::vector<std::shared_ptr<JQIMManagerDelegate>> delegates() const;

 protected:
  gcd::QueuePtr moduleQueue_ = gcd::mainQueue();
  mutable std::mutex lock_;  // the listener list only

 private:
  std::vector<std::weak_ptr<JQIMManagerDelegate>> delegates_;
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
