#pragma once
// The login module: connects the stream to the configured host as "<user>@<domain>/mobile",
// registers in band or authenticates (with the login type when one is given), answers the
// server's pings, reconnects after an accidental drop (dispatch clock: 5 s, then twice as
// long after each failed try up to 60 s), sends
// presence, logs out, and reports every outcome as a JQIMStatus to its delegate, the
// facade, synchronously on the module queue (the main queue).
//
// A stream error with "conflict" (107) leaves the stream for good; any other stream error
// (102) keeps it, so the reconnect brings the user back once the server returns.
//
//   auto login = std::make_shared<JQIMLoginManagerImpl>(facade);
//   login->activate(stream);
//   login->loginWithUserName("Alice", password, "2");   // statuses arrive at the facade
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMModule.h"
#include "JQIMRecords.h"

using JQIMStatusRef = std::shared_ptr<JQIMStatus>;

// What the login module reports to (the facade).
class JQIMLoginManagerDelegate {
 public:
  virtual ~JQIMLoginManagerDelegate() = default;
  virtual void didReceiveServerStatus(const JQIMStatusRef& /*status*/) {}
  // Runs then on the main queue once what the stream delivered so far has been handled.
  virtual void afterReceivedStanzasSettle(std::function<void()> then) { then(); }
};

class JQIMLoginManagerImpl : public JQIMXmppMoudle {
 public:
  using Text = std::optional<std::string>;
  explicit JQIMLoginManagerImpl(std::weak_ptr<JQIMLoginManagerDelegate> delegate);
  static std::shared_ptr<JQIMLoginManagerImpl> initWithDelegate(std::weak_ptr<JQIMLoginManagerDelegate> delegate) {
    return std::make_shared<JQIMLoginManagerImpl>(std::move(delegate));
  }
  ~JQIMLoginManagerImpl() override;
  std::string className() const override { return "JQIMLoginManagerImpl"; }

  void loginWithUserName(const std::string& userName, const std::string& password, const Text& loginType);
  void loginWithUserName(const std::string& userName, const std::string& password) {
    loginWithUserName(userName, password, std::nullopt);
  }
  void registerUser(const std::string& userName, const std::string& password);
  void loginOut();
  void switchOnlineState(int64_t state);
  void changetOnlineState(const std::string& type);
  void disConnect();
  void didReceiveConnectResult(const JQIMStatusRef& status);
  void didReceiveGroupList(const ns::Array& list, const std::optional<std::string>& error);

  bool isConnect() const { return isConnect_; }
  void setIsConnect(bool v) { isConnect_ = v; }
  bool isAuthenticate() const { return isAuthenticate_; }
  void setIsAuthenticate(bool v) { isAuthenticate_ = v; }
  bool isRegister() const { return isRegister_; }
  void setIsRegister(bool v) { isRegister_ = v; }
  bool isLoginOut() const { return isLoginOut_; }
  void setIsLoginOut(bool v) { isLoginOut_ = v; }
  bool isInitGroup() const { return isInitGroup_; }
  void setIsInitGroup(bool v) { isInitGroup_ = v; }
  // The stream's own connecting state.
  bool isConnecting() const;
  void setIsConnecting(bool v) { isConnecting_ = v; }
  // A logout whose end (106) waits for the messages it read to be stored: a login started
  // meanwhile runs after that end, so the end is not taken for the new login's failure.
  bool logoutReportPending() const { return logoutReportPending_; }
  void afterLogoutReport(std::function<void()> then) { afterLogoutReport_.push_back(std::move(then)); }
  // The manager has put this module aside for a new session: it reports nothing more.
  void leaveDelegate() { leftDelegate_ = true; }
  const std::string& userName() const { return userName_; }
  const Text& loginType() const { return loginType_; }
  std::shared_ptr<xmpp::XMPPReconnect> xmppReconnect() const { return xmppReconnect_; }
  std::shared_ptr<xmpp::XMPPPing> xmppPing() const { return xmppPing_; }

  // Stream events (module queue).
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr&) override;
  void xmppStreamConnectDidTimeout(const xmpp::XMPPStreamPtr&) override;
  void xmppStreamDidRegister(const xmpp::XMPPStreamPtr&) override;
  void xmppStreamDidNotRegister(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& error) override;
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr&) override;
  void xmppStreamDidNotAuthenticate(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& error) override;
  void xmppStreamDidReceiveError(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& error) override;
  void xmppStreamDidDisconnect(const xmpp::XMPPStreamPtr&, const std::optional<xmpp::XMPPError>& err) override;

  // The status a disconnect error code gives (100 for the codes without one of their own).
  static JQIMStatusRef statusForDisconnectCode(int64_t code);
  static JQIMStatusRef makeStatus(int32_t code, const std::string& text);

 protected:
  void didActivate() override;
  void willDeactivate() override;

 private:
  void authenUser();
  void registerUser();
  void configureStream(const xmpp::XMPPStreamPtr& stream);
  bool current(const xmpp::XMPPStreamPtr& from) const;
  // The logout has ended (reported, or its stream went another way): the logins that
  // waited for it run.
  void runAfterLogoutReport();

  std::atomic<bool> isConnect_{false}, isAuthenticate_{false}, isRegister_{false}, isConnecting_{false},
      isLoginOut_{false}, isInitGroup_{true};
  // A stream error was reported; the disconnect that follows it says nothing new.
  bool streamErrorReported_ = false;
  bool logoutReportPending_ = false;
  std::atomic<bool> leftDelegate_{false};
  std::vector<std::function<void()>> afterLogoutReport_;
  std::shared_ptr<xmpp::XMPPReconnect> xmppReconnect_;
  std::shared_ptr<xmpp::XMPPPing> xmppPing_;
  std::string userName_, password_;
  Text loginType_;
  std::weak_ptr<JQIMLoginManagerDelegate> delegate_;
};
