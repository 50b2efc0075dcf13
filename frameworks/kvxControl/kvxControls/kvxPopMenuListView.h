#pragma once
// The framework's one-column choice list popped over everything: anchored (an arrow points
// at the control that opened it) or free (top, middle or bottom, with an optional title
// row and bottom buttons). One is shown at a time, tagged 30840 in the key window; asking
// for a menu while one is shown closes the shown one instead.
//
// Main thread only; the delegate is held weakly.
//
//   ns::Array items{ns::Dictionary{{kvxPopMenuTitle, "买入"}}, ns::Dictionary{{kvxPopMenuTitle, "卖出"}}};
//   auto menu = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(button->frame(), owner, items, -1);
//   if (!menu) ...  // nothing opened: a shown menu was closed instead
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class kvxPopMenuListView;

inline constexpr int64_t kvxPopOverTag = 30840;
inline constexpr const char* kvxPopMenuTitle = "kvxPopMenuTitle";
inline constexpr const char* kvxPopMenuButtonText = "kvxPopMenuButtonText";
inline constexpr const char* kvxPopMenuButtonTag = "kvxPopMenuButtonTag";
inline constexpr const char* kvxPopMenuButtonColor = "kvxPopMenuButtonColor";

class kvxPopMenuListViewDelegate {
 public:
  virtual ~kvxPopMenuListViewDelegate() = default;
  virtual void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& /*menu*/, int64_t /*index*/,
                                                   const ns::Value& /*data*/) {}
  virtual void kvxPopMenuListView_didDisappearAtnIndex(kvxPopMenuListView& /*menu*/, int64_t /*index*/,
                                                       const ns::Value& /*data*/) {}
};

class kvxPopMenuListTableCell : public ui::TableViewCell {
 public:
  explicit kvxPopMenuListTableCell(const std::string& reuseIdentifier);
  std::string className() const override { return "kvxPopMenuListTableCell"; }
  void layoutSubviews() override;
  void setSelectedBackgroundColor(const cg::Color& c);
  void setShowData(const std::string& text);
  void setShowTextColor(const cg::Color& text, const cg::Color& selected);
  void setShowTextFont(const cg::Font& f) { pFont = f; }
  void setShowTextFontSel(const cg::Font& f) { pFontSel = f; }
  void setCellSelected(bool selected);

  std::shared_ptr<ui::Label> labelData;
  std::shared_ptr<ui::View> selectedView;
  cg::Color clSelected, clText, clTextSelect, clLine;
  cg::Font pFont{"HelveticaNeue", 15}, pFontSel{"HelveticaNeue", 17};
  std::shared_ptr<ui::View> pViewLine;
};

class kvxPopMenuListView : public ui::View,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::ViewAnimationDelegate {
 public:
  explicit kvxPopMenuListView(const cg::Rect& frame = cg::Rect());
  ~kvxPopMenuListView() override;
  std::string className() const override { return "kvxPopMenuListView"; }

  // Anchored menus; the anchor is in window coordinates. Each answers the menu shown, or
  // nullptr when none was opened (no entries, or a shown one was closed instead).
  static std::shared_ptr<kvxPopMenuListView> kvxPopMenuListViewShowWithArrow(
      const cg::Rect& anchor, std::weak_ptr<ns::Object> delegate, const ns::Array& data, int64_t defaultSelect);
  static std::shared_ptr<kvxPopMenuListView> kvxPopMenuListViewShowWithArrow(
      const cg::Rect& anchor, std::weak_ptr<ns::Object> delegate, const ns::Array& data, int64_t defaultSelect,
      double cellWidth, double cellHeight, double fontSize, const cg::AffineTransform& transform = {});
  static std::shared_ptr<kvxPopMenuListView> kvxPopMenuListViewShowWithArrow(
      const cg::Rect& anchor, std::weak_ptr<ns::Object> delegate, const ns::Array& data, int64_t defaultSelect,
      double cellWidth, double cellHeight, double fontSize, int64_t tag, const cg::AffineTransform& transform);
  static std::shared_ptr<kvxPopMenuListView> kvxPopMenuListViewShowWithArrow(
      const cg::Rect& anchor, std::weak_ptr<ns::Object> delegate, const ns::Array& data, int64_t defaultSelect,
      double cellWidth, double cellHeight, double fontSize, int64_t tag, int64_t showPosition,
      int64_t defaultShowItems, const cg::AffineTransform& transform);
  // Free menus.
  static std::shared_ptr<kvxPopMenuListView> kvxPopMenuListViewShowWithPosition(
      int64_t position, std::weak_ptr<ns::Object> delegate, const ns::Array& data, int64_t defaultSelect,
      double cellWidth, double cellHeight, double fontSize, const std::string& title, int64_t tag,
      const std::vector<ns::Dictionary>& buttons = {});
  static void kvxPopMenuListDisAppear();

  void setShowData(const ns::Array& data);
  void setViewTransform(const cg::AffineTransform& t);
  // Lays the box out next to the anchor (in the pop-up's coordinates); an empty one: free.
  void kvxPopMenuListViewShowWithArrow(const cg::Rect& anchor);
  void drawRect(const cg::Rect& r) override;
  void OnButtonClick(ui::Button& button);
  void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override;
  void hideMoreBar();
  void RemoveView();
  ns::Value GetCurrentSelectData() const;
  void setKvxdelegate(std::weak_ptr<ns::Object> d) { kvxdelegate_ = std::move(d); }

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return fCellHeight; }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void animationDidStop(const std::string& animationID, bool finished, void* context) override;

  bool bHasTitle = false;
  int64_t nSelectedIndex = -1;
  cg::Color bgColor, clSeporater, clBorder, clSelected, clText, clTextSelected;
  double fBorderWidth = 0.5;
  double fCellWidth = 100;
  double fCellHeight = 40;
  double fFontSize = 17;
  int64_t popMenuPosition = 0;
  int64_t nTag = 0;
  ns::Array ayData;
  std::shared_ptr<ui::TableView> pTableView;
  int64_t nPosition = 0;
  int64_t nShowLines = 5;
  std::shared_ptr<ui::View> pBackView;
  std::string nsTitle;
  std::vector<ns::Dictionary> ayButton;
  cg::Rect rcFrom;
  cg::AffineTransform viewTransform;

 private:
  void initData();
  static std::shared_ptr<kvxPopMenuListView> closeShown();
  void applySchemeColours();
  void present(std::weak_ptr<ns::Object> delegate);
  std::weak_ptr<ns::Object> kvxdelegate_;
  bool anchored_ = false;
};
