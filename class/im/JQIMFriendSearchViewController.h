#pragma once
// The user search results over the add-friend screen: a search overlay bound to that
// screen's bar that asks the messaging server's search service for the typed text only when
// the search button is pressed ("正在搜索"), lists the found accounts by id, and sends one of
// them a friend request with a greeting ("说点啥"). A request that cannot go out (the engine
// is not connected) keeps its row and says so. A search while the engine is not connected
// says so at once; one the server does not answer within kSearchTimeoutSeconds stops with
// kSearchTimeoutTip. Despite its name it is a view. Main thread.
//
//   auto results = JQIMFriendSearchViewController::initWithFrame(frame, searchBar);
//   JQIMManager::shareInstance()->registerDelegate(results);   // while the screen shows
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "JQIMManagerDelegate.h"
#include "JQIMSearchView.h"
#include "ui/Alert.h"

class JQIMFriendSearchViewController : public JQIMSearchView, public JQIMManagerDelegate, public ui::AlertViewDelegate {
 public:
  static std::shared_ptr<JQIMFriendSearchViewController> initWithFrame(const cg::Rect& frame,
                                                                       const std::shared_ptr<ui::SearchBar>& bar);
  explicit JQIMFriendSearchViewController(const cg::Rect& frame) : JQIMSearchView(frame) {}
  std::string className() const override { return "JQIMFriendSearchViewController"; }
  static constexpr double kSearchTimeoutSeconds = 10;
  static constexpr const char* kSearchTimeoutTip = "搜索超时，请稍后重试";

  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }
  const JQIMUserRef& selectUser() const { return selectUser_; }
  // The greeting dialog while it is open.
  const std::shared_ptr<ui::AlertView>& alert() const { return alert_; }

  bool respondsTo(JQIMListenerOp op) const override { return op == JQIMListenerOp::didReceiveUserSearchList; }
  void didReceiveUserSearchList(const JQIMUserList& users) override;

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 60; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void scrollViewWillBeginDecelerating(ui::ScrollView&) override;
  void addUser(int64_t row);
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

 protected:
  void searchResult(const std::string& text) override;

 private:
  JQIMUserRef userAt(int64_t row) const;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  JQIMUserRef selectUser_;
  // Those asked from these results: their rows stay, marked, instead of leaving none.
  std::set<std::string> asked_;
  std::shared_ptr<ui::AlertView> alert_;
  // The search under way; an answer or a time-out of an older one is not this one's.
  uint64_t search_ = 0;
  bool searching_ = false;
};
