#pragma once
// The group list's search overlay: as the user types it lists the user's own groups whose
// name holds the text (plain substring when the text has a Chinese character, else the
// names' blank-free lower-case pinyin holds the lower-cased text). A chosen result raises
// "JQIMGroupClickEvent" with its group up the responder chain and leaves the overlay as it
// is, so coming back from the chat shows the same text and results. Main thread.
//
//   auto overlay = JQIMGroupSearchView::initWithFrame(table->frame(), bar);
//   overlay->setGroupsArray(groups);       // the same array the list shows
#include <memory>
#include <optional>
#include <string>

#include "JQIMRecords.h"
#include "JQIMRoomDB.h"
#include "JQIMSearchView.h"

class JQIMGroupSearchView : public JQIMSearchView {
 public:
  static std::shared_ptr<JQIMGroupSearchView> initWithFrame(const cg::Rect& frame,
                                                            const std::shared_ptr<ui::SearchBar>& bar);
  explicit JQIMGroupSearchView(const cg::Rect& frame) : JQIMSearchView(frame) {}
  std::string className() const override { return "JQIMGroupSearchView"; }
  const JQIMRoomList& groupsArray() const { return groupsArray_; }
  void setGroupsArray(JQIMRoomList groups) { groupsArray_ = std::move(groups); }
  // The groups of the list that match the text, in the list's order.
  static JQIMRoomList filterGroups(const JQIMRoomList& groups, const std::string& text);

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 protected:
  std::optional<Results> searchText(const std::string& text) override;
  void searchResult(const std::string& text) override;

 private:
  JQIMRoomList groupsArray_;
};
