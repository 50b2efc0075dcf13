#pragma once
// The watch-list editor: reorder by dragging, pin to the top, delete one security or a
// selection, open a security's price alert. Every edit saves the list at once (announced,
// so every other screen and this view reload). With message number 10110 it edits the
// stock-option list. The screen (kvxUserStockEditViewController) adds the login bar that
// offers to sync the list and the title-bar delete button of the selection mode
// ("kvxDeleteUserStockType" 1). Main thread only.
//
//   auto v = kvxHqBaseView::create<kvxUserStockEditView>(frame);
//   v->LoadUserStock();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "foundation/NotificationCenter.h"
#include "kvxAccountKind.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class kvxUserStockEditView;

// The row's drag handle (the 拖动 column): a finger put on it lifts the row, the row follows
// the finger, and where it is let go the row is moved to (through the table's reorder).
class kvxEditStockDragHandle : public ui::View {
 public:
  std::string className() const override { return "kvxEditStockDragHandle"; }
  void drawRect(const cg::Rect& r) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& e) override;
  bool isDragging() const { return dragging_; }
  // How far the lifted row stands off its place (0 when not dragging).
  double lift() const { return dragging_ ? lift_ : 0; }

 private:
  ui::TableView* table() const;
  ui::TableViewCell* cell() const;
  void putBack();
  bool dragging_ = false;
  double startY_ = 0, lift_ = 0;
  cg::Rect rest_;
  std::optional<ui::IndexPath> from_;
};

// One editor row: left button (delete or check box), name, code, market mark, alert, pin.
class kvxEditStockTableCell : public ui::TableViewCell {
 public:
  static constexpr int64_t kTagLeft = 997, kTagName = 998, kTagCode = 999, kTagTop = 1000, kTagMark = 1002,
                           kTagAlert = 1003, kRowTagBase = 1024;
  explicit kvxEditStockTableCell(const std::string& reuseIdentifier);
  std::string className() const override { return "kvxEditStockTableCell"; }
  void SetContentText(const std::string& name, const std::string& code);
  void setNStockType(int64_t type);
  void setChecked(bool on);
  bool isChecked() const { return bSelected; }
  void setWarningBtnHidden(bool hidden) { btnAlert->setHidden(hidden); }
  void OnButtonClick(ui::Button& b);
  void layoutSubviews() override;
  // The table places the row; a lifted row keeps its distance from that place.
  void setFrame(const cg::Rect& frame) override;

  bool bSelected = false;
  int64_t nStockType = 0;
  std::weak_ptr<kvxUserStockEditView> kvxDelegate;
  ui::ButtonPtr btnLeft, btnTop, btnAlert;
  std::shared_ptr<kvxEditStockDragHandle> dragHandle;
  ui::LabelPtr lbName, lbCode;
  std::shared_ptr<ui::ImageView> imgMark;
  ui::ViewPtr pSepLineView;
};

class kvxUserStockEditView : public kvxHqBaseView, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  ~kvxUserStockEditView() override;
  std::string className() const override { return "kvxUserStockEditView"; }

  void initdata() override;
  void setNMsgType(int64_t type);
  void setFrame(const cg::Rect& frame) override;
  void LoadUserStock();
  void SaveUserStock() {}
  // Cell actions: 0 select, 17 unselect, 1 pin, 2 delete one, 3 price alert.
  void kvxEditStockTableCell_WithType(kvxEditStockTableCell& cell, int action);
  void DeleteUserStock();
  // Opened for the options account (the router's 10110): the options watch list.
  bool isOptions() const { return kvxAccountKindOf(nMsgType) == kvxAccountKind::Option; }

  int64_t numberOfRowsInSection(ui::TableView& t, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 51.0; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 30.0; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView& t, int64_t section) override;
  std::optional<bool> canMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<bool> canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  bool implementsMoveRow() const override { return true; }
  void moveRowAtIndexPath(ui::TableView& t, const ui::IndexPath& from, const ui::IndexPath& to) override;
  ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return ui::TableViewCellEditingStyle::None;
  }

  int64_t nMsgType = 0;
  std::shared_ptr<ui::TableView> pTableView;
  ns::Array pAyStockList, ayDelUserStock;
  bool bUserStockChanged = false;

 private:
  void observe();
  void saveShown();  // saves the reverse of the rows, announced
  std::optional<size_t> rowOf(const kvxEditStockTableCell& cell) const;
};

class kvxUserStockEditViewController : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxUserStockEditViewController"; }
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void LoadLayoutView() override;
  // The login bar: shown while no trade login of the list's kind is active and the page
  // values hold no "fund_account".
  void CheckLoginStates();
  void OnLogin();
  void OnSearchStock();
  // The bottom tool bar of "KVXToolUserStockEdit" ("KVXToolUserStockEditGGQQ" for options):
  // "title|message" entries; none without entries or on a tablet.
  void CreateEditToolBar(double height);
  // 12057 and 3302 open the search while rows are deleted by selection; the rest the base's.
  void OnToolbarMenuClick(ui::Button& button) override;

  std::shared_ptr<kvxUserStockEditView> pEditView;
  ui::ButtonPtr pButtonLogin, pButtonAdd;
  std::shared_ptr<ui::ImageView> arrowImg;
};

// Registers the editor screen by name (idempotent).
void kvxRegisterUserStockEditScreens();
