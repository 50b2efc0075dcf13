#pragma once
// The message list of the service chat: newest first (row 0 at the top), a time label above
// each group of messages more than 60 seconds from the one heading the group above, older
// messages paged in by the footer at the bottom, arrivals put at row 0 without a label.
// Messages go by a swipe, by a bubble's long-press menu ("删除", "复制", "重发") or several at
// once in the selection mode (tick boxes, "全选", the red "删除" bar at the bottom).
//
// Every rebuild of the rows is prepared on the view's serial queue "com.vantorel.message"
// (time labels, emoji texts) and swapped in on the main queue in the order it was asked
// for; table callbacks, deletes and the selection run on the main thread. Rows are found by
// their message (never by a position kept from before), and the ticks belong to the row
// wrappers, so an arrival at row 0 while rows are ticked deletes what was ticked.
//
//   auto list = JQIMSMSChatView::initWithFrame(frame, 3);   // no input bar: the delete bar
//   list->setDelegate(screen);                              // sends and pages
//   list->reloadList(messages, true);                       // oldest first
//   list->receiveMsg(arrived);                              // row 0
//   list->setIsSeletedState(true);
//   list->dochoice([](bool left) { ... });                  // the mode as just set
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMChatView.h"
#include "JQIMChatViewCell.h"
#include "JQIMMessage.h"
#include "JQIMMsgDB.h"
#include "JQIMRouterEvent.h"
#include "JQIMTableView.h"
#include "dispatch/Queue.h"
#include "foundation/Date.h"
#include "graphics/Text.h"
#include "ui/Controls.h"
#include "ui/Pasteboard.h"

class JQIMRefreshFooterView;


// One row: a time label (row empty) or a message with its tick.
struct JQIMSMSEntry {
  std::string time;
  std::shared_ptr<JQChatMessageModle> row;
  bool isTime() const { return row == nullptr; }
};
using JQIMSMSEntries = std::vector<JQIMSMSEntry>;

class JQIMSMSChatView : public ui::View,
                        public ui::TableViewDataSource,
                        public JQIMTableViewDelegate,
                        public JQIMRouterEventResponder,
                        public ui::EditMenuResponder {
 public:
  static constexpr double kBarHeight = 50;
  static constexpr int64_t kPageStep = 15;
  static std::shared_ptr<JQIMSMSChatView> initWithFrame(const cg::Rect& frame, int64_t type);
  JQIMSMSChatView(const cg::Rect& frame, int64_t type);
  ~JQIMSMSChatView() override;
  std::string className() const override { return "JQIMSMSChatView"; }

  void setDelegate(std::weak_ptr<JQIMMessageDelegate> d) { delegate_ = std::move(d); }

  // Oldest first; the flag is not used. nullopt only reloads the table.
  void reloadList(const std::optional<JQIMMessageList>& messages, bool isNeedTime);
  // Entries in display order: their labels computed again, their wrappers (and ticks) kept.
  void reloadHistoryList(const JQIMSMSEntries& entries);
  void receiveMsg(const JQIMMessageRef& msg);
  void updateMsg(const JQIMMessageRef&) {}
  void setMenusArray(const ns::Array& menus) { menusArray_ = menus; }
  const ns::Array& menusArray() const { return menusArray_; }

  // Emoji pictures for ".gif" tokens the table knows; other tokens stay text. Font 15,
  // pictures at (0, -6, 25, 25) unless told.
  static std::optional<cg::AttributedString> filterTxtMessage(const ns::Value& text);
  static std::optional<cg::AttributedString> filterTxtMessage(const ns::Value& text, double fontSize,
                                                              const cg::Rect& imageBounds);

  void tableOnTouch();

  // ---- the selection mode ----
  bool isSeletedState() const { return isSeletedState_; }
  void setIsSeletedState(bool on) { isSeletedState_ = on; }
  bool isSeleteAll() const { return isSeleteAll_; }
  // Applies the mode just set; the block gets yes when the mode has just ended.
  void dochoice(const std::function<void(bool)>& block);
  // Ticks or unticks every message; the block gets yes when all are ticked now.
  void dochoiceAll(const std::function<void(bool)>& block);
  void cellClickAction(bool ticked, const std::shared_ptr<JQChatMessageModle>& row);
  void doDeleteData();
  void deleteNormalStyle();
  void deleteDisableStyle();
  size_t selectedCount() const { return selectedDic_.size(); }
  const std::shared_ptr<ui::Button>& deleteBtn();

  // ---- the long-press menu ----
  void copyMsg();
  void deleteMsg();
  void reSend();
  bool canPerformAction(ui::EditAction) const override { return false; }
  const JQIMMessageRef& selectMessage() const { return selectMessage_; }

  const JQIMSMSEntries& dataSource() const { return dataSource_; }
  // The serial queue the rows are prepared on ("com.vantorel.message").
  const gcd::QueuePtr& messageQueue() const { return queue_; }
  size_t messageCount() const;
  const std::shared_ptr<JQIMTableView>& tableView() const { return tableView_; }
  const std::shared_ptr<JQIMRefreshFooterView>& refresfooter() const { return refresfooter_; }
  // The row of the entry holding the message; nullopt when it is not listed.
  std::optional<int64_t> rowOf(const JQIMMessage& msg) const;

  // ---- the table ----
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<bool> canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void commitEditingStyle(ui::TableView& t, ui::TableViewCellEditingStyle style, const ui::IndexPath& ip) override;
  bool implementsCommitEditingStyle() const override { return true; }
  std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath&) override {
    return "删除";
  }
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;

 private:
  void layout();
  void loadMore(JQIMRefreshFooterView& footer);
  void showMenu(const JQIMMessageRef& msg, const std::shared_ptr<ui::View>& view);
  void clearSelection();
  void removeEntryAt(int64_t row, bool withAnimation);
  // The labels and emoji texts of entries in display order; on the message queue.
  JQIMSMSEntries labelled(const std::vector<std::shared_ptr<JQChatMessageModle>>& rows);
  // Swaps in prepared entries on the main queue.
  void swapIn(JQIMSMSEntries entries, bool keepOffset);

  std::weak_ptr<JQIMMessageDelegate> delegate_;
  int64_t toolBarType_ = 3;
  std::shared_ptr<JQIMTableView> tableView_;
  std::shared_ptr<ui::Button> deleteBtn_;
  std::shared_ptr<JQIMRefreshFooterView> refresfooter_;
  JQIMSMSEntries dataSource_;
  bool isSeletedState_ = false, isSeleteAll_ = false;
  // The ticked rows, by wrapper.
  std::vector<std::shared_ptr<JQChatMessageModle>> selectedDic_;
  // Read and written on the message queue only.
  std::optional<ns::Date> chatTagDate_;
  JQIMMessageRef selectMessage_;
  ns::Array menusArray_;
  gcd::QueuePtr queue_;
};
