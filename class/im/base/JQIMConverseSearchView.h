#pragma once
// The search overlay of the conversation list: while the user types, the stored chat
// messages holding the text are listed, newest first, each as a conversation row under its
// partner (the recipient of a sent message, the sender of a received one, the room of a
// room or group message); a chosen result opens its conversation through the list's owner.
// Main thread.
//
//   auto overlay = JQIMConverseSearchView::initWithFrame(table->frame(), bar);
//   overlay->setSearchDelegate(owner);
#include <memory>
#include <optional>
#include <string>

#include "JQIMConverseView.h"
#include "JQIMMessage.h"
#include "JQIMSearchView.h"

class JQIMConverseSearchView : public JQIMSearchView {
 public:
  static std::shared_ptr<JQIMConverseSearchView> initWithFrame(const cg::Rect& frame,
                                                               const std::shared_ptr<ui::SearchBar>& bar);
  explicit JQIMConverseSearchView(const cg::Rect& frame) : JQIMSearchView(frame) {}
  std::string className() const override { return "JQIMConverseSearchView"; }

  void setSearchDelegate(const std::shared_ptr<JQIMConverseViewDelegate>& d) { searchDelegate_ = d; }
  std::shared_ptr<JQIMConverseViewDelegate> searchDelegate() const { return searchDelegate_.lock(); }

  // The row a found message is shown as; none without a partner.
  static JQIMConverseRef getConverseMsg(const JQIMMessage& msg);
  // Whether the message's "remind" list names the logged-in user.
  static bool isRemind(const JQIMMessage& msg);

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 protected:
  std::optional<Results> searchText(const std::string& text) override;

 private:
  JQIMMessageRef messageAt(int64_t row) const;
  std::weak_ptr<JQIMConverseViewDelegate> searchDelegate_;
};
