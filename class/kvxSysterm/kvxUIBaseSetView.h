#pragma once
// The base of every settings view that the settings host screen shows: a form
// (kvxTableView) built from a named form configuration of the app bundle, and one operation
// that loads the stored settings into the form (YES) or stores the form back (NO). The host
// decides when that runs: on the first layout and each time the screen shows (load), when
// the screen goes and before the view is released (store). Subclasses set their
// configuration in setFrame and answer the form's button and drop-list reports. Main queue
// only.
//
//   class MySetView : public kvxUIBaseSetView {
//     void setFrame(const cg::Rect& f) override { kvxUIBaseSetView::setFrame(f); onSetTableConfig("kvxUIMine"); }
//     void onReadWriteSettingValue(bool read) override { ... kvxTableView()->setComBoxText(...) ... }
//   };
//   view->kvxTableView()->setHidden(true);   // a view that draws its own rows
#include <memory>
#include <string>

#include "KVXUIBaseView.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIVCBaseView.h"

class kvxUIBaseSetView : public KVXUIBaseView, public kvxUIButtonDelegate, public kvxUIDroplistViewDelegate {
 public:
  explicit kvxUIBaseSetView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxUIBaseSetView"; }
  // A null or empty rectangle is ignored. The form covers the bounds, inset 10 by 5 in the
  // dark scheme only, and the left half on a tablet; it is given the configuration and the
  // values are loaded.
  void setFrame(const cg::Rect& frame) override;
  // Stores the name; with a form and a non-empty name, builds the form from it and loads.
  virtual void onSetTableConfig(const std::string& name);
  // YES: load the stored settings into the form; NO: store the form. The base does nothing.
  virtual void onReadWriteSettingValue(bool /*read*/) {}
  // The form; made on first use (delegate: this view).
  const std::shared_ptr<kvxUIVCBaseView>& kvxTableView();
  bool hasForm() const { return static_cast<bool>(table_); }
  const std::string& tableConfig() const { return tableConfig_; }

 private:
  std::shared_ptr<kvxUIVCBaseView> table_;
  std::string tableConfig_;
};
