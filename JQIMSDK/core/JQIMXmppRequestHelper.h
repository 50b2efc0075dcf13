#pragma once
// IQ requests with answers: each request's iq carries a fresh random id; the answer
// (result or error) with that id reaches the request's callback once, on the main queue;
// after 60 s (dispatch clock) the callback gets nothing and a late answer is ignored.
// Cancelling drops every pending callback without calling it.
//
//   auto helper = JQIMXmppRequestHelper::initWithXmppStream(stream);
//   auto req = std::make_shared<JQIMXmppRequestVo>();
//   req->setIq(JQIMElementFactory::getSearchRoomElement());
//   helper->post(req, [](const JQIMResultVoRef& r) { /* r null: timed out */ });
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "XMPPStream.h"
#include "dispatch/Queue.h"
#include "foundation/Value.h"

// The answer handed to the engine's completions: errorNo 0 success, -1 failure; results the
// payload. A class of its own: the HTTP layer above has its JQIMResultVo, and one program
// links both.
class JQIMXmppResultVo : public ns::Object {
 public:
  std::string className() const override { return "JQIMXmppResultVo"; }
  int64_t errorNo = 0;
  std::optional<std::string> errorInfo;
  ns::Value results;
  // The answering iq, for requests over the stream.
  xmpp::XMLElementRef element;
};
using JQIMResultVoRef = std::shared_ptr<JQIMXmppResultVo>;

class JQIMXmppRequestVo : public ns::Object {
 public:
  std::string className() const override { return "JQIMXmppRequestVo"; }
  // Stores the iq and gives it a fresh id: a random unsigned 32-bit number below 4294967295.
  void setIq(const xmpp::XMLElementRef& iq);
  const xmpp::XMLElementRef& iq() const { return iq_; }

 private:
  xmpp::XMLElementRef iq_;
};

// Ids to callbacks, each with its own time-out, on one queue.
class JQIMIDTracker {
 public:
  using Callback = std::function<void(const xmpp::XMLElementRef& answer)>;  // null: timed out
  explicit JQIMIDTracker(gcd::QueuePtr queue) : queue_(std::move(queue)) {}
  void add(const std::string& id, Callback cb, double timeoutSeconds);
  // Calls and forgets the entry; false when the id is unknown.
  bool invoke(const std::string& id, const xmpp::XMLElementRef& answer);
  void removeAll();
  size_t count() const;

 private:
  gcd::QueuePtr queue_;
  mutable std::mutex mu_;
  std::map<std::string, std::pair<uint64_t, Callback>> entries_;
  uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class JQIMXmppRequestHelper : public xmpp::XMPPStreamDelegate, public std::enable_shared_from_this<JQIMXmppRequestHelper> {
 public:
  using CallBack = std::function<void(const JQIMResultVoRef&)>;
  static std::shared_ptr<JQIMXmppRequestHelper> initWithXmppStream(const xmpp::XMPPStreamPtr& stream);
  ~JQIMXmppRequestHelper() override;

  void post(const std::shared_ptr<JQIMXmppRequestVo>& request, CallBack callBack);
  void cancelAllRequets();
  size_t pendingCount() const { return tracker_.count(); }
  const xmpp::XMPPStreamPtr& xmppStream() const { return xmppStream_; }

  bool xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override;

  static constexpr double kTimeout = 60.0;

 private:
  JQIMXmppRequestHelper() : tracker_(gcd::mainQueue()) {}
  xmpp::XMPPStreamPtr xmppStream_;
  JQIMIDTracker tracker_;
};
