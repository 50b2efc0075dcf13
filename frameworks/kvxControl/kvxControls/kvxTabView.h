#pragma once
// A strip of closable tabs over a content area that shows the view of the active tab.
// Each tab is a close button and a title button; the active tab is drawn raised by two
// gradient images covering the strip to its left and right.
//
// Main thread only; the delegate is held weakly.
//
//   auto tabs = kvxTabView::initWithFrame(cg::Rect(0, 0, 768, 600));
//   tabs->setKvxdelegate(owner);  // told of each switch and close
//   tabs->AddViewToTab(page, std::string("自选"));
//   tabs->setActiveViewIndex(0);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/ScrollView.h"

class kvxTabView;

class kvxTabViewDelegate {
 public:
  virtual ~kvxTabViewDelegate() = default;
  virtual void kvxTabView_didSwitchItem(kvxTabView& /*tabs*/, ui::View* /*item*/) {}
  virtual void kvxTabView_didCloseItem(kvxTabView& /*tabs*/, ui::View* /*item*/) {}
};

class kvxTabView : public ui::View {
 public:
  kvxTabView() : ui::View(cg::Rect()) {}
  std::string className() const override { return "kvxTabView"; }
  static std::shared_ptr<kvxTabView> initWithFrame(const cg::Rect& frame);

  void AddViewToTab(const std::shared_ptr<ui::View>& view, const std::optional<std::string>& name);
  void setActiveBarIndex(int64_t index);
  void setActiveViewIndex(int64_t index);
  void selectButtonAtIndex(ui::Button& titleButton);
  void closeButtonAtIndex(ui::Button& closeButton);
  void RemoveViewAtIndex(int64_t index);
  void RemoveAllViews();
  int64_t GetViewIndex(const ui::View* view) const;
  ui::View* GetActiveTabView() const;
  // A content view that answers "isEqualMsgType:" with yes for the type becomes active.
  bool IsExistType(int64_t msgType);
  void setKvxdelegate(std::weak_ptr<kvxTabViewDelegate> d) { kvxdelegate_ = std::move(d); }
  std::shared_ptr<kvxTabViewDelegate> kvxdelegate() const { return kvxdelegate_.lock(); }

  std::vector<std::shared_ptr<ui::View>> ayTabViews;
  std::vector<std::shared_ptr<ui::View>> ayButtonViews;
  std::shared_ptr<ui::ScrollView> tabbedBar;
  std::shared_ptr<ui::View> shadowView;
  std::shared_ptr<ui::View> tabbedView;
  std::shared_ptr<ui::ImageView> leftCanc, rightCanc;
  int64_t nActiveBarIndex = 0;
  int64_t nActiveViewIndex = 0;

 private:
  void initdata();
  ui::Button* closeButtonOf(const ui::View& tab) const;
  ui::Button* titleButtonOf(const ui::View& tab) const;
  void reportSwitch();
  std::weak_ptr<kvxTabViewDelegate> kvxdelegate_;
};
