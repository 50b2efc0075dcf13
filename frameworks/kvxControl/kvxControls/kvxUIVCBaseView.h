#pragma once
// The form of trade and query screens: a vertically scrolling view laid out from a
// property-list form file of one or more form sections. Screens read and write its
// controls by their tag codes, validate it, and get every control report relayed. It moves
// itself out of the way of the keyboard and of open drop lists, places those lists, and
// shows the date and time pickers of date and hour drop lists.
//
// Promises: main queue only. The form is built once it has both a form file (the property
// list of that name in the framework's plist folder, kvxPlistResourcePath) and a frame that
// is not empty, and again on each change of either; a new file name drops the old sections
// first. A missing or unreadable file gives an empty form, never an error. Control reports
// go to the delegate (held weakly) when it implements the matching protocol
// (kvxUIButtonDelegate, kvxUIBaseViewTextDelegate, ...), else nowhere. CheckInput asks the
// sections in order and stops at the first that refuses (false for an empty form).
//
//   auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 64, 375, 500));
//   form->setKvxDelegate(screen);              // a kvxUIButtonDelegate, say
//   form->setTableConfig("kvxUITZKDSet");      // kvx.bundle/plist/kvxUITZKDSet.plist
//   form->setComBoxText("09:00", 2000);          // the drop list tagged 2000
//   if (form->CheckInput()) send(form->getComBoxText(2000));
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "foundation/NotificationCenter.h"
#include "kvxAddDelTextView.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/Alert.h"
#include "ui/Picker.h"
#include "ui/ScrollView.h"

class kvxUIBaseControlsView;
class kvxUIBaseControlsCell;

// A date picker that remembers the drop list it writes into.
class kvxFormDatePicker : public ui::DatePicker {
 public:
  using ui::DatePicker::DatePicker;
  std::weak_ptr<kvxUIDroplistView> droplist;
};

class kvxUIVCBaseView : public ui::ScrollView,
                        public kvxUIButtonDelegate,
                        public kvxUIDroplistViewDelegate,
                        public kvxUIBaseViewTextDelegate,
                        public kvxUIBaseViewCheckDelegate,
                        public kvxAddDelTextViewDelegate,
                        public ui::ActionSheetDelegate {
 public:
  // Every picker and conversion of dates works in these.
  static constexpr const char* kLocale = "zh_Hans_CN";
  static constexpr const char* kTimeZone = "Asia/Shanghai";

  kvxUIVCBaseView();
  ~kvxUIVCBaseView() override;
  std::string className() const override { return "kvxUIVCBaseView"; }
  static std::shared_ptr<kvxUIVCBaseView> init();
  static std::shared_ptr<kvxUIVCBaseView> initWithFrame(const cg::Rect& frame);

  // Building and layout.
  void setTableConfig(const std::string& name);
  const std::string& tableConfig() const { return tableConfig_; }
  void setFrame(const cg::Rect& f) override;
  cg::Size getTableShowSize() const { return tableShowSize; }
  void OnRefreshTableView();
  void SetImageHidenFlag(const std::string& rowName, bool show);
  const std::vector<std::shared_ptr<kvxUIBaseControlsView>>* getBaseControlsWithtableConfig(
      const std::string& name) const;
  kvxUIBaseControlsCell* getCellWithFlag(const std::string& rowName) const;
  static bool OnCloseKeybord(ui::View& view);
  void keyboardDidHide() override;
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;
  void setKvxDelegate(std::weak_ptr<ns::Object> d) { kvxDelegate_ = std::move(d); }
  std::shared_ptr<ns::Object> kvxDelegate() const { return kvxDelegate_.lock(); }

  // Access by tag code.
  std::shared_ptr<ui::View> getViewWithTag(int64_t tag) const;
  std::shared_ptr<ui::View> getComBoxViewWith(int64_t tag) const { return getViewWithTag(tag); }
  void setLabelText(const std::string& text, int64_t tag);
  std::optional<std::string> GetLabelText(int64_t tag) const;
  void setEditorBecomeFirstResponder(int64_t tag);
  void setEditorResignFirstResponder(int64_t tag);
  void setEditorDotValue(int64_t places, int64_t tag);
  void setEditorEnable(bool enabled, int64_t tag);
  void setEditorText(const std::string& text, const std::optional<std::string>& placeholder, int64_t tag,
                     bool notify = true);
  std::optional<std::string> GetEidtorText(int64_t tag) const;
  void setCheckBoxValue(bool value, int64_t tag);
  bool getCheckBoxValue(int64_t tag) const;
  // nullopt lists: both are emptied, the text cleared and the index -1.
  void setComBoxData(const std::optional<std::vector<std::string>>& shown,
                     const std::optional<std::vector<std::string>>& data, int64_t index, int64_t tag,
                     bool drop = false);
  void setComBoxText(const std::string& text, int64_t tag);
  std::string getComBoxText(int64_t tag) const;
  int64_t getComBoxSelctedIndex(int64_t tag) const;
  void setComBoxPlaceholder(const std::string& text, int64_t tag);
  void setComBoxTextField(int64_t tag);
  void setComBoxShowType(int64_t bits, int64_t tag);
  void setButtonTitle(const std::string& title, const cg::Color& colour, unsigned state, int64_t tag);
  std::optional<std::string> getButtonTitle(int64_t tag, unsigned state) const;
  void setButtonBGImage(const std::string& image, int64_t tag);

  bool CheckInput();

  // Keyboard avoidance.
  void keyboardWasShown(const ns::Notification& n);
  void keyboardWasHidden(const ns::Notification& n);

  // Relayed reports.
  void OnButtonClick(kvxUIButton& b) override;
  void kvxUIBaseView_checked(ui::View& c, bool v) override;
  void kvxUIBaseView_textchange(ui::View& c, const std::string& t) override;
  void kvxUIBaseView_focuseChanged(ui::View& c, const std::string& t) override;
  void kvxUIBaseView_beginEditText(ui::View& c, const std::string& t) override;
  void kvxAddDelTextView_onButtonClick(kvxAddDelTextView& v, kvxUIButton& b, int64_t type) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& d, int64_t i) override;
  std::optional<bool> kvxDroplistView_didDeleteIndex(kvxUIDroplistView& d, int64_t i) override;
  void kvxDroplistViewBeginShowData(kvxUIDroplistView& d) override;
  void kvxDroplistViewGetData(kvxUIDroplistView& d) override;
  // By name, as the custom keyboard and tap gestures call them.
  void kvxDidKeyboardViewClicked(const ns::Value& key);
  void OnTap(const ns::Value& gesture);

  // Drop lists and pickers.
  std::optional<cg::Point> kvxDroplistView_point(kvxUIDroplistView& d, cg::Point p) override;
  std::optional<bool> kvxDroplistView_showlistview(kvxUIDroplistView& d, const std::shared_ptr<ui::View>& l) override;
  void kvxDroplistViewWithDataview(kvxUIDroplistView& d) override;
  void kvxDroplistViewWithDataview_Ipad(kvxUIDroplistView& d);
  void kvxDroplistViewWithDataviewHide(kvxUIDroplistView& d) override;
  void shouldDatePickerChanged(kvxFormDatePicker& picker);
  void setMinAndMaxDatefor(ui::DatePicker& picker) const;
  static std::optional<ns::Date> NSStringToDate(const std::string& text);

  std::vector<std::shared_ptr<kvxUIBaseControlsView>> tablelist;
  cg::Size tableShowSize;
  double keyboardHeight = 0;
  std::shared_ptr<kvxFormDatePicker> kvxDatePicker;
  std::shared_ptr<ui::ActionSheet> kvxDateSheet;
  bool isAMonthAgo = false, isTodayEnd = false, isTomorrowBegin = false;
  int64_t nXMargin = 5, nYMargin = 5;
  double fCellHeight = 0;

 private:
  void onCreatetablelist();
  // Where a picker goes: the delegate's view, else the form.
  ui::View* pickerHost();
  std::shared_ptr<kvxFormDatePicker> makePicker(kvxUIDroplistView& d, ui::DatePickerMode mode);
  template <class T>
  std::shared_ptr<T> controlAs(int64_t tag) const {
    return std::dynamic_pointer_cast<T>(getViewWithTag(tag));
  }
  std::string tableConfig_;
  std::set<std::string> tableControls_;
  std::weak_ptr<ns::Object> kvxDelegate_;
  bool observing_ = false;
};
