#pragma once
// The chat table's cell: one bubble of the class the message asks for (a text, a video, a
// service text card on channel 2, a short-message card), made once with the cell's first
// message and given every later one. Kinds without a bubble of their own yet (pictures,
// voice, places, files, service cards) show as a text bubble of what they say ("[图片]",
// the cards' titles). A row is the bubble class's height plus 20. Main thread.
//
//   auto cell = JQIMChatViewCell::dequeue(table, indexPath, msg);
//   double h = JQIMChatViewCell::heightForRow(*msg);
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMMessage.h"
#include "ui/TableView.h"

class JQIMChatViewCell : public ui::TableViewCell {
 public:
  explicit JQIMChatViewCell(const std::string& reuseIdentifier);
  std::string className() const override { return "JQIMChatViewCell"; }

  // The bubble class a message takes, by name ("JQIMTxtMsgView", ...): also the reuse id.
  static std::string bubbleClassFor(const JQIMMessage& msg);
  static double heightForRow(const JQIMMessage& msg);
  // Registers the reuse ids on the table.
  static void registerOn(ui::TableView& table);
  static std::shared_ptr<JQIMChatViewCell> dequeue(ui::TableView& table, const ui::IndexPath& ip, const JQIMMessageRef& msg);

  void setMessage(const JQIMMessageRef& msg);
  const std::shared_ptr<JQIMBaseMsgView>& bubble() const { return bubble_; }
  // The message shown (a text copy for kinds shown as text).
  const JQIMMessageRef& shown() const { return shown_; }

 private:
  std::string bubbleClass_;
  std::shared_ptr<JQIMBaseMsgView> bubble_;
  JQIMMessageRef shown_;
};
