#pragma once
// The search overlay of the people lists: as the user types, its search delegate (the list's
// owner) gives the people matching the text; they are listed by their shown name with their
// head picture ("无搜索结果" when none), and a chosen one goes back to the search delegate's
// toChat once the overlay has closed. Main thread.
//
//   auto overlay = JQIMFriendSearchView::initWithFrame(table->frame(), bar);  // serves the bar now
//   overlay->setSearchDelegate(owner);
//   overlay->setIsShowBottomBorder(true);
#include <memory>
#include <optional>
#include <string>

#include "JQIMFriendViewDelegate.h"
#include "JQIMSearchView.h"

class JQIMFriendSearchView : public JQIMSearchView {
 public:
  static constexpr const char* kCellIdentifier = "cell";
  static std::shared_ptr<JQIMFriendSearchView> initWithFrame(const cg::Rect& frame,
                                                             const std::shared_ptr<ui::SearchBar>& bar);
  explicit JQIMFriendSearchView(const cg::Rect& frame) : JQIMSearchView(frame) {}
  std::string className() const override { return "JQIMFriendSearchView"; }

  // Weak: the owner of the list.
  void setSearchDelegate(const std::shared_ptr<JQIMFriendSearchDelegate>& d) { searchDelegate_ = d; }
  std::shared_ptr<JQIMFriendSearchDelegate> searchDelegate() const { return searchDelegate_.lock(); }

  // The result at a row; nullptr past the results.
  JQIMUserRef userAt(int64_t row) const;

  // A JQIMUITableViewCell: the shown name (15.5-point ".IMListTitle"), the head picture.
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 protected:
  // The search delegate's people for the text; nullopt without one.
  std::optional<Results> searchText(const std::string& text) override;

 private:
  std::weak_ptr<JQIMFriendSearchDelegate> searchDelegate_;
};
