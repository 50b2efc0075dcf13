#pragma once
// The row model and the one cell class of the indicator settings screen. A row model
// (kvxTechCellObj) describes a table section or a row: its controls by a bit mask of cell
// type, its texts, its slider range and value, and its key tying it to a parameter set or a
// parameter index. The cell (kvxTechSettingCell) creates the controls of its type once,
// shows a row model, edits it in place and tells its delegate (the screen) of each change.
//
// An entry outside the slider's range is put back to the bound it crossed, with the toast
// "数值区间: min - max", before the delegate hears of it; a number too long to read is out
// of range. Main queue only.
//
//   auto cell = std::make_shared<kvxTechSettingCell>(ui::TableViewCellStyle::Default, "id",
//                                                    kvxTechCellEntry | kvxTechCellRight | kvxTechCellSlider);
//   cell->setKvxDelegate(screen);          // kvxTechSettingCellDelegate, not retained
//   cell->setContentDict(row);             // row: kvxTechCellObjPtr
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/TextInput.h"

class kvxUITextField;

// Cell type bits.
enum kvxTechCellTypeBits : uint64_t {
  kvxTechCellLeft = 1,
  kvxTechCellEntry = 2,
  kvxTechCellRight = 4,
  kvxTechCellSlider = 8,
  kvxTechCellSwitch = 16,
  kvxTechCellSegments = 32,
  kvxTechCellInfo = 64,      // more button, view-only indicator
  kvxTechCellSetting = 128,  // more button, editable indicator or the moving averages
  kvxTechCellMark = 256,     // room for the selection mark
};

class kvxTechCellObj : public ns::Object {
 public:
  std::string className() const override { return "kvxTechCellObj"; }
  bool switchOn = false;
  bool bWithHeader = false;
  bool bCanDelete = false;
  bool bButton = false;
  bool bSysHeader = false;
  bool bJustHeader = false;
  bool bFirstResign = false;
  std::string nsCellKey;
  uint64_t nCellType = 0;
  std::string switchOnTxt, switchOffTxt;
  double fSlideMaxValue = 0;
  double fSlideMinValue = 0;
  double fSlideValue = 0;
  std::string nsEditValue;
  std::string nsCellText;
  std::string nsEditLeft;
  std::string nsEditRight;
  std::string nsHeaderText;
  std::vector<std::shared_ptr<kvxTechCellObj>> ayRows;
  std::vector<std::string> aySegItem;
  int64_t nSegIndex = 0;
  double fHeaderHeight = 0;
};
using kvxTechCellObjPtr = std::shared_ptr<kvxTechCellObj>;

// What the cell tells the screen, each with the row model; all optional.
class kvxTechSettingCellDelegate {
 public:
  virtual ~kvxTechSettingCellDelegate() = default;
  virtual void OnSliderControl(const kvxTechCellObjPtr& /*row*/) {}
  virtual void OnSwitchChanged(const kvxTechCellObjPtr& /*row*/) {}
  virtual void OnDeleteMAObj(const kvxTechCellObjPtr& /*row*/) {}
  virtual void OnAddMAObj(const kvxTechCellObjPtr& /*row*/) {}
};

class kvxTechSettingCell : public ui::TableViewCell, public ui::TextFieldDelegate {
 public:
  kvxTechSettingCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, uint64_t type);
  std::string className() const override { return "kvxTechSettingCell"; }

  void setContentDict(const kvxTechCellObjPtr& row);
  void setCellSelected(bool selected);
  void layoutSubviews() override;

  void OnSliderControl();
  void OnSwitchChanged();
  void OnSegControl();
  void OnBtnMore();
  void OnBtnDelete();
  void OnBtnClick();

  void textFieldDidBeginEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField&) override { return true; }

  void setKvxDelegate(std::weak_ptr<kvxTechSettingCellDelegate> d) { kvxDelegate_ = std::move(d); }

  bool bSelectHidden = true;
  std::shared_ptr<ui::Label> labelEdit, labelEditRight, labelText, lbSliderMin, lbSliderMax;
  std::shared_ptr<kvxUITextField> textField;
  std::shared_ptr<ui::Switch> btnSwitch;
  std::shared_ptr<ui::SegmentedControl> segControl;
  std::shared_ptr<ui::Slider> sliderView;
  std::shared_ptr<ui::Button> btnMore, btnDelete, btnClick;
  std::shared_ptr<ui::ImageView> imgSelected;
  uint64_t cellType = 0;
  kvxTechCellObjPtr techObj;

 private:
  void makeControls();
  void showSlider(bool show);
  std::weak_ptr<kvxTechSettingCellDelegate> kvxDelegate_;
  bool made_ = false;
};

// Pushes a new settings screen of the view type (2 list, 1 moving averages, an indicator
// number: its page), animated and without the bottom bar, on the current navigation
// controller; false without one.
bool kvxOpenTechSettingPage(int64_t viewType);

// The segments' width: 50 points each, from 100 to 200.
double kvxTechSegmentsWidth(size_t segments);
