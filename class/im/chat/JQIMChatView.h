#pragma once
// The body of a chat window: the conversation's messages on a JQIMTableView, oldest first,
// with a time row wherever a message lies more than 60 seconds from the last time row, and
// the input bar (JQIMToolBar) below. Its delegate (the chat screen) sends what the list
// builds and supplies history; the list appends sent and received messages, replaces a row
// when its message's state changes, pages in older history under the pull-down header
// keeping the top row in place, plays one voice message at a time, offers the long-press
// edit menu (删除, 复制, 重发), sends a service menu's commands (no row, a short tip) and the
// satisfaction score of a score bubble.
//
// Promises: main thread only. Every change of the row list is prepared in order on the
// serial queue "com.vantorel.message" and swapped in or applied on the main queue in that
// same order, so the table never reads a list in the middle of a change; a change finds its
// row by the message object (by id for a state update) at the moment it is applied, and
// touches no row for a message no longer listed. The delegate and the tip are held weakly.
//
//   auto chat = JQIMChatView::initWithFrame(frame, isKeFu, 0);
//   chat->setDelegate(screen);                 // sendMessage, requestMoreHistoryMessagecount
//   view()->addSubview(chat);
//   chat->reloadList(stored, true);            // rows with time rows, scrolled to the newest
//   chat->receiveMsg(incoming);                // appended at the bottom
//   chat->updateMsg(sent);                     // the row of that id shows the new state
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "JQIMAudioHelper.h"
#include "JQIMLocationViewController.h"
#include "JQIMMenuBar.h"
#include "JQIMMessage.h"
#include "JQIMRouterEvent.h"
#include "JQIMTableView.h"
#include "JQIMToolBar.h"
#include "dispatch/Queue.h"
#include "foundation/Date.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMAudioMsgView;
class JQIMAcceptOrderTip;
class JQIMKeFuEvaluateView;
class JQIMRefreshHeaderView;

// Between a chat list and its screen.
class JQIMMessageDelegate {
 public:
  using HistoryDataBlock = std::function<void(const JQIMMessageList&)>;
  virtual ~JQIMMessageDelegate() = default;
  // Sends the message through the engine.
  virtual void sendMessage(const JQIMMessageRef& msg) = 0;
  // The conversation's messages loaded so far with up to count older ones, oldest first.
  virtual void requestMoreHistoryMessagecount(int64_t count, HistoryDataBlock block) = 0;
  // The user deleted the message from the list (the engine has marked it deleted).
  virtual void didRemoveMessage(const JQIMMessageRef& /*msg*/) {}
};

// One row: a time text (msg empty) or a message.
struct JQIMChatRow {
  std::string time;
  JQIMMessageRef msg;
  bool isTime() const { return msg == nullptr; }
  // A notice line (a new friend's greeting, a group's news): its text centred, as a time row.
  bool isNotice() const;
};
using JQIMChatRows = std::vector<JQIMChatRow>;

class JQIMChatView : public ui::View,
                     public ui::TableViewDataSource,
                     public JQIMTableViewDelegate,
                     public JQIMToolBarDelegate,
                     public JQIMAudioDelegate,
                     public JQIMLocationViewControllerDelegate,
                     public JQIMRouterEventResponder {
 public:
  static constexpr double kToolBarHeight = 50;
  static constexpr double kTimeRowHeight = 40;
  static constexpr double kTipSeconds = 1.5;
  // A time row when a message lies more than this many seconds from the last one.
  static constexpr double kTimeGap = 60;
  static constexpr int64_t kPageSize = 15;

  // initWithFrame:kefu:type:
  static std::shared_ptr<JQIMChatView> initWithFrame(const cg::Rect& frame, bool kefu, int64_t toolBarType);
  explicit JQIMChatView(const cg::Rect& frame);
  ~JQIMChatView() override;
  std::string className() const override { return "JQIMChatView"; }

  void setDelegate(std::weak_ptr<JQIMMessageDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<JQIMMessageDelegate> delegate() const { return delegate_.lock(); }

  // ---- outgoing ----
  void sendMessage(const JQIMMessageRef& msg);
  void sendTxt(const std::string& text) override;
  static JQIMMessageRef getMsgObject(const std::string& text, bool isSender);
  bool sendLocation(const std::shared_ptr<JQIMLocationMessage>& location) override;
  // A service menu item of the "click" kind: an order message, no row, the tip.
  void menuBarOnclick(const std::string& key);
  // The score of a score bubble's evaluation view (needs the customer-service session).
  void doSendScore(const std::shared_ptr<JQIMKeFuEvaluateView>& view);

  // ---- incoming and state ----
  void receiveMsg(const JQIMMessageRef& msg);
  void updateMsg(const JQIMMessageRef& msg);
  // Drops the message's row (a deleted message); its time row stays.
  void removeMsg(const JQIMMessageRef& msg);
  // A withdrawn message: its row becomes a notice row with the text ("对方撤回了一条消息").
  void withdrawMsg(const JQIMMessageRef& msg, const std::string& notice);

  // ---- rebuilds ----
  // All rows from the messages, scrolled to the newest; empty or none: a first page is
  // asked of the delegate. The flag is not consulted (time rows are always built).
  void reloadList(const std::optional<JQIMMessageList>& msgs, bool isNeedTime);
  // All rows from the messages, the rows on screen kept where they were.
  void reloadHistoryList(const JQIMMessageList& msgs);
  // The pull-down header's load.
  void loadMoreHistory();
  // The rows with time rows, from the given last time row's date (which it moves).
  static JQIMChatRows buildRows(const JQIMMessageList& msgs, ns::Date& chatTagDate);
  // The time row a message needs in front of it after the given last time row (moved to the
  // message's time then); none within a minute of it or for a time that does not parse.
  static std::optional<std::string> timeRowBefore(const JQIMMessage& msg, ns::Date& chatTagDate);

  void setMenusArray(const JQIMMenuBar::Items& items);
  const JQIMMenuBar::Items& menusArray() const { return menusArray_; }
  void resignInputFirstResponder();

  // ---- edit menu ----
  void showMenu(const JQIMMessageRef& msg, const std::shared_ptr<ui::View>& view);
  void copyMsg();
  void deleteMsg();
  void reSend();
  void menuCtrlWillHide();
  const JQIMMessageRef& selectMessage() const { return selectMessage_; }
  // The edit menu as drawn over the bubble (the platform's menu has no picture here): one
  // button an item, which presses that item; made on first use, hidden with the menu.
  const std::shared_ptr<ui::View>& menuView();

  // ---- the input bar and the player ----
  void keyBoardShow(double height, double duration) override;
  void keyBoardHide(double height, double duration) override;
  void audioPlayerDidFinishPlaying(bool flag) override;

  // ---- the table ----
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  bool shouldHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }
  bool answersTableViewDidReloadData() const override { return true; }
  void tableViewDidReloadData(JQIMTableView& t) override;
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& t, const ui::Event& e) override;

  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;
  void layoutSubviews() override;

  // The text typed and left unsent in the conversation's input, kept per login user and
  // conversation (for the next visit and the next start): put back, and kept as it is now.
  // Once put back, the draft is also kept a second after each change (typed, pasted, sent):
  // an app ended without notice loses at most that second of typing.
  void restoreDraft(const std::string& conversationId);
  void keepDraft(const std::string& conversationId);
  static constexpr double kDraftKeepSeconds = 1;
  void textChanged() override;

  // ---- state ----
  const std::shared_ptr<JQIMTableView>& tableView() const { return tableView_; }
  const std::shared_ptr<JQIMToolBar>& toolBar() const { return toolBar_; }
  const std::shared_ptr<JQIMRefreshHeaderView>& refreshHeader() const { return refreshHeader_; }
  // The rows the table shows now.
  const JQIMChatRows& dataSource() const { return dataSource_; }
  // The message rows among them.
  int64_t messageRowCount() const;
  bool iskefu() const { return iskefu_; }
  int64_t toolBarType() const { return toolBarType_; }
  bool isNeedGoBootom() const { return isNeedGoBootom_; }
  // Changes submitted and not yet applied on the main queue.
  int64_t pendingChanges() const { return pending_; }
  ns::Date chatTagDate() const;
  std::shared_ptr<JQIMAudioMsgView> currentAudio() const { return currentAudio_.lock(); }
  const std::shared_ptr<JQIMAudioHelper>& audioHelper() const { return audioHelper_; }
  // The tip now on screen, made on demand.
  std::shared_ptr<JQIMAcceptOrderTip> tip() const { return tip_.lock(); }
  const gcd::QueuePtr& messageQueue() const { return messageQueue_; }

 private:
  using Change = std::function<void(JQIMChatView&)>;
  // Prepares on the queue (prepare may be empty), then applies on the main queue, in order.
  void submit(std::function<void()> prepare, Change apply);
  void build();
  void scrollToBottom();
  // A sent (scrolled to and kept at the bottom) or received message appended at the bottom.
  void appendLive(const JQIMMessageRef& msg, bool goBottom);
  // The row of the message object now; -1 when not listed.
  int64_t rowOf(const JQIMMessage* msg) const;
  // The same object, else the first message row with its id; -1 when not listed.
  int64_t rowOfMessage(const JQIMMessage& msg) const;
  void reloadRow(int64_t row);
  void audioEvent(const ns::Dictionary& info);
  void stopCurrentAudio();
  void imageSelected(const ns::Value& photos);

  std::weak_ptr<JQIMMessageDelegate> delegate_;
  std::shared_ptr<JQIMTableView> tableView_;
  std::shared_ptr<JQIMToolBar> toolBar_;
  // The conversation whose draft follows the input, and whether its keeping is due.
  std::string draftId_;
  bool draftDue_ = false;
  std::shared_ptr<JQIMRefreshHeaderView> refreshHeader_;
  std::shared_ptr<JQIMAudioHelper> audioHelper_;
  std::weak_ptr<JQIMAudioMsgView> currentAudio_;
  std::weak_ptr<JQIMAcceptOrderTip> tip_;
  JQIMChatRows dataSource_;
  // Measured row heights of the listed messages: a bubble records its own size in the
  // message, so the message's size is no row height.
  std::unordered_map<const JQIMMessage*, double> heights_;
  JQIMMenuBar::Items menusArray_;
  JQIMMessageRef selectMessage_;
  std::shared_ptr<ui::View> menuView_;
  gcd::QueuePtr messageQueue_;
  // Touched on the queue only (the rebuilds run there in order).
  std::shared_ptr<ns::Date> chatTagDate_;
  int64_t toolBarType_ = 0;
  bool iskefu_ = false;
  bool isNeedGoBootom_ = true;
  int64_t pending_ = 0;
  cg::Size laidOutSize_;
};
