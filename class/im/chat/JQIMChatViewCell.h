#pragma once
// The chat table's cell: exactly one bubble, of the class the cell's first message asks for
// by its type code, channel and kind (the selection table in JQIMChatViewCell.cpp), made
// once and given every later message; a code without a bubble (notices, commands, unknown
// codes) leaves the row empty. A row is the bubble class's height plus 20, and
// heightForRow records that height on the message (width 0) so lists can answer heights
// from it. On the service channel (2) the cell also shows the multi-select style (its own
// check box at the left, the bubble moved right and deaf to taps; the single-article
// short-message card draws its own box) and fits the swipe-to-delete button to the short
// card and to text rows. A tap on a single-article short message raises
// "JQIMMsgClickEvent" (the message) then "JQIMSrvTemplOnclick" (its first article) up the
// responder chain. Main thread.
//
// A list must hand a reused cell only messages of the same bubble class: dequeue uses the
// class as the reuse identifier.
//
//   JQIMChatViewCell::registerOn(*table);
//   auto cell = JQIMChatViewCell::dequeue(*table, indexPath, msg);
//   double h = JQIMChatViewCell::heightForRow(*msg);      // also msg->size() == {0, h}
//   cell->setIsShowSeleted(true);                          // service list in multi-select
//   cell->choseSeletedImageState(row->isSeleted);
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMMessage.h"
#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

// A row of the service chat list: the message and whether it is ticked in multi-select.
class JQChatMessageModle : public ns::Object {
 public:
  std::string className() const override { return "JQChatMessageModle"; }
  JQIMMessageRef msg;
  bool isSeleted = false;
};

class JQIMChatViewCell : public ui::TableViewCell {
 public:
  // The reuse identifier of a message without a bubble.
  static constexpr const char* kEmptyRow = "JQIMChatViewCellEmpty";

  explicit JQIMChatViewCell(const std::string& reuseIdentifier,
                            ui::TableViewCellStyle style = ui::TableViewCellStyle::Default);
  std::string className() const override { return "JQIMChatViewCell"; }
  // initWithStyle:reuseIdentifier:msg: the cell with its bubble built for the message.
  static std::shared_ptr<JQIMChatViewCell> initWithStyle(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                                                         const JQIMMessageRef& msg);

  // The bubble class the selection table gives ("JQIMTxtMsgView", ...); empty: no bubble.
  static std::string bubbleClassFor(const JQIMMessage& msg);
  // The bubble class's height; 0 without a bubble.
  static double msgHeight(const JQIMMessage& msg);
  // msgHeight + 20, recorded as the message's size (width 0).
  static double heightForRow(JQIMMessage& msg);
  // Registers a reuse identifier for every bubble class and for the empty row.
  static void registerOn(ui::TableView& table);
  static std::shared_ptr<JQIMChatViewCell> dequeue(ui::TableView& table, const ui::IndexPath& ip,
                                                   const JQIMMessageRef& msg);

  // Builds the bubble for the message (once; a code without a bubble builds nothing).
  void drawView(const JQIMMessageRef& msg);
  // The message in the bubble (built with the first message); never another bubble class.
  void setMessage(const JQIMMessageRef& msg);
  void setIsShowSeleted(bool show) { isShowSeleted_ = show; }
  bool isShowSeleted() const { return isShowSeleted_; }
  void choseSeletedImageState(bool checked);
  void layoutSubviews() override;
  void setSelected(bool selected, bool animated = false) override { ui::TableViewCell::setSelected(selected, animated); }
  // The single-article short message's tap.
  void toDetail();

  int64_t msgType() const { return msgType_; }
  const std::shared_ptr<JQIMBaseMsgView>& msgView() const { return msgView_; }
  const std::shared_ptr<JQIMBaseMsgView>& bubble() const { return msgView_; }
  // The message shown.
  const JQIMMessageRef& shown() const { return msg_; }
  // Made on first use, unticked.
  const std::shared_ptr<ui::ImageView>& seleteImage();
  bool hasSeleteImage() const { return seleteImage_ != nullptr; }

 private:
  bool isSingleShortMessage() const;
  void fitDeleteButton();
  int64_t msgType_ = -1;
  bool isShowSeleted_ = false;
  bool built_ = false;
  std::shared_ptr<JQIMBaseMsgView> msgView_;
  JQIMMessageRef msg_;
  std::shared_ptr<ui::ImageView> seleteImage_;
};
