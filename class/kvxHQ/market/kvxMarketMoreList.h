#pragma once
// The market more list: the whole market menu tree as one menu list with every group open,
// so that any market list the market bars do not show can be picked; an entry opens its
// market's list through the router (12002 with the entry's menu id and its description).
// Hosts make it by class name and lay it out by its frame. The list is empty until the
// market menu has arrived; the next refresh fills it.
//
// Main thread only.
//
//   auto more = ui::View::make<kvxMarketMoreList>();
//   more->setFrame(cg::Rect(0, 0, 375, 500));    // builds the list and fills it
//   more->kvxRefreshData();                       // again once the menu has arrived
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "kvxUITableListView.h"
#include "ui/View.h"

class kvxMarketMoreList : public ui::View, public kvxUITableListViewDelegate {
 public:
  explicit kvxMarketMoreList(const cg::Rect& frame = cg::Rect()) : ui::View(frame) {}
  std::string className() const override { return "kvxMarketMoreList"; }
  void setFrame(const cg::Rect& frame) override;
  void kvxRefreshData();
  std::optional<bool> kvxUITableListView_withMsgType(kvxUITableListView& list, int64_t type,
                                                     const std::optional<std::string>& value) override;
  // The title "MenuData" gave (field 1) when nsMenuID is set.
  const std::string& title() const { return title_; }

  std::shared_ptr<kvxUITableListView> pMenuView;
  std::optional<ns::Dictionary> pCurrentDict;
  std::string nsMenuID;
  std::string nsHiddenMenuID;
  int64_t nKvxTitleType = 0;
  int64_t nFixBackColor = 0;

 private:
  std::string title_;
};

// Registers "kvxMarketMoreList".
void kvxRegisterMarketMoreList();
