#pragma once
// A form section: a rounded panel that lays out rows of controls built from item
// descriptions (item kind and property string). It keeps the controls' registry by tag
// text, relays their reports to its own delegate (the form), runs the input check and
// closes keyboards and open drop lists. Also the two-column title/value detail list.
//
// Main thread only; the delegate (the form) is held weakly.
//
//   auto section = kvxUIBaseControlsView::initWithFrame(cg::Rect(0, 0, 375, 400));
//   section->setKvxdelegate(form);
//   section->setTableinfo(rows);  // item kinds and property strings; builds the controls
//   auto price = section->getkvxUIBaseViewWithTag("price");
//   if (section->OnCheckData()) ...  // every registered control passed its input check
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvxAddDelTextView.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/View.h"

class kvxUIBaseControlsCell : public ui::View {
 public:
  kvxUIBaseControlsCell();
  std::string className() const override { return "kvxUIBaseControlsCell"; }
  void setFrame(const cg::Rect& f) override;
  void setNsgridcolor(std::string c);
  const std::string& nsgridcolor() const { return nsgridcolor_; }
  void setBgridline(bool b);
  bool bgridline() const { return bgridline_; }
  void setKvxdelegate(std::weak_ptr<ns::Object> d) { delegate_ = std::move(d); }
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;
  ui::View* separator() const { return line_.get(); }

  std::optional<std::string> cellname;
  double minHeight = 0;
  double maxHeight = std::numeric_limits<double>::max();
  bool bDetailShow = false;

 private:
  void layLine();
  std::shared_ptr<ui::View> line_;
  std::string nsgridcolor_;
  bool bgridline_ = true;
  std::weak_ptr<ns::Object> delegate_;
};

class kvxUIBaseControlsView : public ui::View,
                              public kvxUIBaseViewTagDelegate,
                              public kvxUIBaseViewTextDelegate,
                              public kvxUIBaseViewCheckDelegate,
                              public kvxUIDroplistViewDelegate,
                              public kvxUIButtonDelegate,
                              public kvxAddDelTextViewDelegate {
 public:
  kvxUIBaseControlsView();
  ~kvxUIBaseControlsView() override;
  std::string className() const override { return "kvxUIBaseControlsView"; }
  static std::shared_ptr<kvxUIBaseControlsView> initWithFrame(const cg::Rect& frame);

  void setTableinfo(const ns::Dictionary& info);
  const ns::Dictionary& tableinfo() const { return tableinfo_; }
  void setFrame(const cg::Rect& f) override;
  void OnRefreshView();
  void setCellHidenFlag(int64_t, bool) {}
  const std::vector<std::shared_ptr<kvxUIBaseControlsCell>>& getAyCells() const { return tablecells_; }
  void setKvxdelegate(std::weak_ptr<ns::Object> d) { delegate_ = std::move(d); }
  std::shared_ptr<ns::Object> kvxdelegate() const { return delegate_.lock(); }

  void setNRadius(int64_t r);
  int64_t nRadius() const { return nRadius_; }
  void setClBackground(const cg::Color& c);
  const cg::Color& clBackground() const { return clBackground_; }

  // The detail list.
  void setListViewData(const std::vector<std::string>& titles, const std::vector<std::string>& values);
  void setListViewData(const std::vector<std::string>& values);

  // Registry.
  void setkvxUIBaseViewControl(const std::string& tag, const std::shared_ptr<ui::View>& control) override;
  std::shared_ptr<ui::View> getkvxUIBaseViewWithTag(const std::string& tag) const override;
  void setkvxUIBaseView(const std::string& key, int64_t value) override;
  void removekvxUIBaseView(const std::string& key) override;

  // The input check over the registered controls, in the order they were registered.
  bool OnCheckData();
  std::optional<bool> OnCheckData(ui::View* button) override;

  void keyboardDidHide() override;
  void doHiddenDroplist(ui::View* spare);
  void doHiddenDroplistEx(ui::View* spare);
  void CloseDropList(ui::View& cell, ui::View* spare);
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;

  // Relayed reports.
  void OnButtonClick(kvxUIButton& b) override;
  void OnButtonDragIn(kvxUIButton& b) override;
  void OnButtonDragOut(kvxUIButton& b) override;
  void kvxUIBaseView_checked(ui::View& c, bool v) override;
  void kvxUIBaseView_beginEditText(ui::View& c, const std::string& t) override;
  void kvxUIBaseView_textchange(ui::View& c, const std::string& t) override;
  void kvxUIBaseView_focuseChanged(ui::View& c, const std::string& t) override;
  std::optional<cg::Point> kvxDroplistView_point(kvxUIDroplistView& d, cg::Point p) override;
  std::optional<bool> kvxDroplistView_showlistview(kvxUIDroplistView& d, const std::shared_ptr<ui::View>& l) override;
  std::optional<bool> kvxDroplistView_didDeleteIndex(kvxUIDroplistView& d, int64_t i) override;
  void kvxDroplistViewWithDataview(kvxUIDroplistView& d) override;
  void kvxDroplistViewWithDataviewHide(kvxUIDroplistView& d) override;
  void kvxDroplistViewBeginShowData(kvxUIDroplistView& d) override;
  void kvxDroplistViewGetData(kvxUIDroplistView& d) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& d, int64_t i) override;
  void kvxAddDelTextView_onButtonClick(kvxAddDelTextView& v, kvxUIButton& b, int64_t type) override;

  double cellheight;
  double viewMaxheight = 0;
  bool bGridLine = true;
  std::string nsgridcolor;
  bool bAutoCalcul = true;
  bool bDetailShow = false;

 private:
  void onCreateTable(bool reload);
  void onCreateTableCell(kvxUIBaseControlsCell& cell, const ns::Array& items, bool reload);
  // Answers the x after the control and its vertical extent.
  std::pair<double, double> onCreateControls(kvxUIBaseControlsCell& cell, const ns::Dictionary& item, size_t index,
                                             double orgx, bool reload);
  std::pair<double, double> setControlsFrame(ui::View& control, double orgx, double maxwidth, double maxheight);
  ns::Dictionary tableinfo_;
  std::vector<std::shared_ptr<kvxUIBaseControlsCell>> tablecells_;
  ns::Dictionary tableControls_;
  int64_t nRadius_ = 10;
  cg::Color clBackground_ = cg::Color::rgb255(38, 38, 38);
  std::weak_ptr<ns::Object> delegate_;
  bool building_ = false;
};
