#pragma once
// A chooser that lists its choices as a column of buttons in a scroll view. The delegate
// supplies the rows of one or more components and says which are selected; a tap reports
// the row and component, and the highlight follows only at the next reload.
//
// Main thread only; the delegate is held weakly.
//
//   auto picker = kvxUIPickerView::init();
//   picker->setPickerDelegate(rows);  // rows, titles, the selected row, taps
//   picker->reloadAllComponents();    // after a change of the selection too
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ScrollView.h"

class kvxUIPickerView;

class kvxPickerViewDelegate {
 public:
  virtual ~kvxPickerViewDelegate() = default;
  // nullopt: not answered (one component).
  virtual std::optional<int64_t> numberOfComponentsInkvxPickerView(kvxUIPickerView&) { return std::nullopt; }
  virtual int64_t kvxPickerView_numberOfRowsInComponent(kvxUIPickerView&, int64_t /*component*/) { return 0; }
  // nullopt leaves the row out; not answered is the empty text.
  virtual std::optional<std::string> kvxPickerView_titleForRow(kvxUIPickerView&, int64_t /*row*/, int64_t /*component*/) {
    return std::string();
  }
  virtual bool kvxPickerView_isSelectForRow(kvxUIPickerView&, int64_t /*row*/, int64_t /*component*/) { return false; }
  virtual void kvxPickerView_didSelectRow(kvxUIPickerView&, int64_t /*row*/, int64_t /*component*/) {}
};

class kvxUIPickerView : public ui::ScrollView {
 public:
  kvxUIPickerView();
  std::string className() const override { return "kvxUIPickerView"; }
  static std::shared_ptr<kvxUIPickerView> init();
  void reloadAllComponents();
  void CreateView();
  void onButtonPressed(int64_t buttonTag);
  void setPickerDelegate(std::weak_ptr<kvxPickerViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<kvxPickerViewDelegate> pickerDelegate() const { return delegate_.lock(); }

 private:
  int64_t rowNumber(int64_t component, int64_t position) const;
  std::vector<std::vector<std::string>> arrayData_;
  // The delegate's row number of each listed title: rows without a title are left out, and
  // marks and taps must still name the delegate's rows.
  std::vector<std::vector<int64_t>> rowNumbers_;
  std::vector<std::pair<int64_t, int64_t>> selected_;  // (component, row)
  int64_t numberOfComponents_ = 1;
  std::weak_ptr<kvxPickerViewDelegate> delegate_;
};
