#pragma once
// The user's own quote lists, a page of the quote home: an optional index trend strip that
// the user can collapse, a tag bar and, under it, one sub-page per configured tag (the
// watch-list table, a local web page, a report list, or an empty placeholder). Exactly one
// sub-page is visible; a tag tap or a swipe on the visible sub-page changes it.
//
// The configuration is "kvxQuoteTagSetting" ("kvxQuoteTagSetting+N" for theme N, falling
// back to the plain one), its "usersettings" entries "title|number|class[|page]". The page
// sends no request of its own: it hands the owner's request switches and the watch list down
// to its sub-pages, which are made by class name. Main thread only.
//
//   auto page = kvxCreateObjectAs<ui::View>("kvxUserInfoViewNew");   // as the home does
//   page->setFrame(frame);
//   static_cast<kvxHqBaseView&>(*page).onSetViewRequest(true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXTagView.h"
#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "kvxTrendView_scroll.h"

class kvxUserInfoViewNew : public kvxHqBaseView, public kvxHqBaseViewDelegate, public kvxTagViewDelegate,
                           public kvxTrendScrollDelegate {
 public:
  static constexpr int64_t kPageTagBase = 34969, kPlaceholderTagBase = 22136;
  static constexpr double kStripHeight = 170, kStripCollapse = 126;
  using kvxHqBaseView::kvxHqBaseView;
  ~kvxUserInfoViewNew() override;
  std::string className() const override { return "kvxUserInfoViewNew"; }

  void initdata() override;
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void OnChangeTheme();
  void LoadLayoutView();
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onSetViewRequest(bool request) override;
  // The code is not used: the flag switches the sub-pages' requests.
  void setStockCodeRequest(bool request);
  void kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) override;
  std::optional<bool> kvxOnSwipe(ui::GestureRecognizer& recogniser, ui::View& view) override;
  // Direction 2 left (next), 1 right (previous); others nothing. Wraps at both ends.
  void swipe(unsigned direction, ui::View& current);
  void showWithAnimation(ui::View& current, ui::View& next, unsigned direction, int64_t index);
  std::optional<bool> kvxTrendScroll_showOrHiddenWithRect(kvxTrendView_scroll& strip, const cg::Rect& rect) override;
  std::optional<bool> kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) override;
  int64_t GetPositionForCurrentView() const { return -1; }

  // The configuration read at the last layout and its settings.
  ns::Dictionary settings;
  std::shared_ptr<kvxTrendView_scroll> pTrendViewScroll;
  std::shared_ptr<KVXTagView> kvxTagView;
  std::vector<std::string> ayData;
  std::vector<std::shared_ptr<ui::View>> ayUserView;

 private:
  void tellSubPage(ui::View& page, bool visible, bool request);
  static std::vector<std::string> fieldsOf(const std::string& entry);
  bool observing_ = false;
  bool reselecting_ = false;
};

void kvxRegisterUserInfoViewNew();
