#pragma once
// The market menu screen: one level of the market menu tree (the start-up's function 20190)
// as a list; a tapped row goes to the router as 12002 with its menu id (the row value's
// first field when it has four or more "|"-separated fields, else "0") and the whole value
// as sender. The router opens it for 3212 and 12050 ("综合排名") and for a menu entry whose
// "MenuData" holds "|S|", with that entry's id. The node is read from the tree once; coming
// back reloads the list without reading the tree again. A "MenuData" of more than two
// fields titles the screen with its second. Main queue only.
//
//   auto vc = std::make_shared<kvxMenuViewController_iphone>();
//   vc->setNsMenuID("hs");
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxUITableListView.h"
#include "ui/Controls.h"

class kvxMenuViewController_iphone : public KVXUIBaseViewController, public kvxUITableListViewDelegate {
 public:
  kvxMenuViewController_iphone();
  ~kvxMenuViewController_iphone() override;
  std::string className() const override { return "kvxMenuViewController_iphone"; }

  void setNsMenuID(std::optional<std::string> id) { nsMenuID_ = std::move(id); }
  const std::optional<std::string>& nsMenuID() const { return nsMenuID_; }
  void setPCurrentDict(std::optional<ns::Dictionary> node) { pCurrentDict_ = std::move(node); }
  const std::optional<ns::Dictionary>& pCurrentDict() const { return pCurrentDict_; }
  void setNsHiddenMenuID(std::string ids) { nsHiddenMenuID_ = std::move(ids); }
  void setNKvxTitleType(int32_t type) { nKvxTitleType_ = type; }
  void setNFixBackColor(int64_t colour) { nFixBackColor_ = colour; }

  void viewDidAppear(bool animated) override;
  void LoadLayoutView() override;
  void kvxRefreshData();
  std::optional<bool> kvxUITableListView_withMsgType(kvxUITableListView& list, int64_t type,
                                                     const std::optional<std::string>& value) override;
  void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) override;
  bool respondsToOnContactUS() const override { return true; }
  void OnContactUS(ui::Button& button) override;
  unsigned supportedInterfaceOrientations() const override;

  const std::shared_ptr<kvxUITableListView>& pMenuView() const { return pMenuView_; }
  // How many times the node was read from the tree.
  int64_t treeReads() const { return treeReads_; }
  const std::shared_ptr<ui::Label>& emptyNote() const { return emptyNote_; }
  static constexpr const char* kEmptyNoteText = "暂未获取到市场列表，请检查网络后重新进入";

 private:
  std::shared_ptr<kvxUITableListView> pMenuView_;
  // Said over an empty list: the market tree did not come from the quote server.
  std::shared_ptr<ui::Label> emptyNote_;
  std::optional<std::string> nsMenuID_;
  std::optional<ns::Dictionary> pCurrentDict_;
  std::string nsHiddenMenuID_;
  int32_t nKvxTitleType_ = 257;
  int64_t nFixBackColor_ = 0;
  int64_t treeReads_ = 0;
};

// Registers the screen by name ("setNsMenuID:" among its operations).
void kvxMenuInstall();
