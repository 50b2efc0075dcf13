#pragma once
// The dragon-tiger screens' date sheet: a bottom panel over a dimmed screen, titled
// "选择上榜日期", with "取消" and "确定" in its bar and either a calendar wheel (any day;
// the list home) or a wheel of given date texts (the days a stock was listed; the
// listed-stock detail). "确定" reports the chosen day to the delegate as ten characters
// ("yyyy-MM-dd") and closes the sheet; the dim area and "取消" only close it. Opening and
// closing fade over 0.2 s on the dispatch clock; while open the sheet covers its
// superview and takes every touch, while closed it is hidden and takes none.
//
// New rows of the text wheel clear the earlier choice, so a sheet shared by two lists
// never confirms a day of the other list: until the user turns the wheel it confirms the
// first row. Main thread; the delegate is not owned.
//
//   sheet_ = DateSelectView::sharePickerViewWithHeight(H, self, view().get());
//   sheet_->setPickerViewWithData({"2017-03-22", "2017-03-17"});
//   sheet_->showOrHidden();   // ConfirmSelect("2017-03-22") on 确定
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Picker.h"
#include "ui/View.h"

class DateSelectViewDelegate {
 public:
  virtual ~DateSelectViewDelegate() = default;
  virtual void ConfirmSelect(const std::string& date) = 0;
};

class DateSelectView : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
 public:
  using ui::View::View;
  std::string className() const override { return "DateSelectView"; }

  // The calendar form and the list form, added to the superview, closed. W is the main
  // screen's width, the height the caller's.
  static std::shared_ptr<DateSelectView> shareViewWithHeight(float height, std::weak_ptr<DateSelectViewDelegate> delegate,
                                                            ui::View* supView);
  static std::shared_ptr<DateSelectView> sharePickerViewWithHeight(float height,
                                                                  std::weak_ptr<DateSelectViewDelegate> delegate,
                                                                  ui::View* supView);
  // Today as "yyyy-MM-dd" (the dispatch clock, the device's time zone).
  static std::string GetCurrentDateStr();

  void setPickerViewWithData(std::vector<std::string> rows);
  // The calendar wheel turned to a day ("yyyy-MM-dd", the day the list shows), so 确定
  // without a turn keeps it; another text leaves the wheel where it is.
  void showDay(const std::string& day);
  void showOrHidden();
  void confirmDateClick();

  // The row view a wheel of rows would show: the wheel's width, s(40) high, the text
  // centred in the system font of s(24), "2e2e37".
  std::shared_ptr<ui::View> viewForRow(int64_t row) const;

  std::shared_ptr<DateSelectViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DateSelectViewDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<ui::DatePicker>& datePicker() const { return datePicker_; }
  const std::shared_ptr<ui::PickerView>& pickerView() const { return pickerView_; }
  const std::vector<std::string>& pickerViewDataArray() const { return pickerViewDataArray_; }
  const std::string& selected() const { return selected_; }
  // Open: shown (it may still be fading in).
  bool isOpen() const { return !isHidden(); }
  ui::View* dimView() const { return dim_.get(); }
  ui::View* panelView() const { return panel_.get(); }
  ui::Label* cancelLabel() const { return cancel_.get(); }
  ui::Label* confirmLabel() const { return confirm_.get(); }
  ui::Label* titleLabel() const { return title_.get(); }

  // The text wheel.
  int64_t numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
  int64_t numberOfRowsInComponent(ui::PickerView&, int64_t component) override;
  std::optional<std::string> titleForRow(ui::PickerView&, int64_t row, int64_t component) override;
  void didSelectRow(ui::PickerView&, int64_t row, int64_t component) override;
  std::optional<double> widthForComponent(ui::PickerView&, int64_t) override;
  std::optional<double> rowHeightForComponent(ui::PickerView&, int64_t) override;

 private:
  static std::shared_ptr<DateSelectView> make(float height, std::weak_ptr<DateSelectViewDelegate> delegate,
                                              ui::View* supView, bool calendar);
  void build(float height, bool calendar);

  std::weak_ptr<DateSelectViewDelegate> delegate_;
  std::shared_ptr<ui::DatePicker> datePicker_;
  std::shared_ptr<ui::PickerView> pickerView_;
  std::vector<std::string> pickerViewDataArray_;
  std::string selected_;
  std::shared_ptr<ui::View> dim_, panel_;
  std::shared_ptr<ui::Label> title_, cancel_, confirm_;
};

class ZRLDateGapChooseView;
class ZRLDateGapChooseViewDelegate {
 public:
  virtual ~ZRLDateGapChooseViewDelegate() = default;
  // Optional: a delegate that leaves it out ignores the taps.
  virtual void DateGapChooseViewBtnDidClickWithView(ZRLDateGapChooseView&, ui::Button&) {}
};

// The drop-down of three stacked period buttons ("一个月", "三个月", "半年" unless other
// titles are given) that the branch profile opens under its period button. It neither
// hides itself nor changes a title: the host reads the tapped button and does the rest.
class ZRLDateGapChooseView : public ui::View {
 public:
  // Titles: none gives the three defaults, one or two an empty white panel, more the
  // first three.
  ZRLDateGapChooseView(const cg::Rect& frame, std::vector<std::string> buttonTextArrays);
  std::string className() const override { return "ZRLDateGapChooseView"; }

  void btnClick(ui::Button& button);

  std::shared_ptr<ZRLDateGapChooseViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZRLDateGapChooseViewDelegate> d) { delegate_ = std::move(d); }
  const std::vector<std::string>& buttonTextArrays() const { return buttonTextArrays_; }
  // Owned by the background panel; nullptr for the empty panel.
  ui::Button* topButton() const { return top_.lock().get(); }
  ui::Button* middleButton() const { return middle_.lock().get(); }
  ui::Button* bottomButton() const { return bottom_.lock().get(); }

 private:
  void setupViews();
  std::weak_ptr<ZRLDateGapChooseViewDelegate> delegate_;
  std::vector<std::string> buttonTextArrays_;
  std::weak_ptr<ui::Button> top_, middle_, bottom_;
};
