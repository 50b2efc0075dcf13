#pragma once
// The server address editor (5812, "增删服务器地址"): one table section per channel
// (行情, 交易, 资讯, 开户, 均衡, 统计 addresses), each address row deletable and a last row
// whose field adds an address as typed. The table re-reads the address book (the test book
// in test-server mode) for every row and reloads after each change. The last address of a
// channel cannot be deleted; a delete the book refuses shows "删除失败，该地址正在使用中!".
// While a field is edited near the bottom the view slides up so the field stays 44 points
// above the keyboard, and back by the same amount. Main queue only.
//
//   auto vc = std::make_shared<kvxUIAddOrDelectServerViewController>();
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <string>

#include "KVXUIBaseView.h"
#include "KVXUIBaseViewController.h"
#include "foundation/NotificationCenter.h"
#include "kvxUILabel.h"
#include "kvxUITextField.h"
#include "ui/TableView.h"
#include "ui/TextInput.h"

class kvxTouchTableView;

// Touches of the table, passed on after the table handled them.
class kvxTouchTableViewDelegate {
 public:
  virtual ~kvxTouchTableViewDelegate() = default;
  virtual void tableView_touchesBegan(kvxTouchTableView& /*table*/, const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) {}
  virtual void tableView_touchesMoved(kvxTouchTableView&, const ui::TouchSet&, const ui::Event&) {}
  virtual void tableView_touchesEnded(kvxTouchTableView&, const ui::TouchSet&, const ui::Event&) {}
  virtual void tableView_touchesCancelled(kvxTouchTableView&, const ui::TouchSet&, const ui::Event&) {}
};

class kvxTouchTableView : public ui::TableView {
 public:
  using ui::TableView::TableView;
  std::string className() const override { return "kvxTouchTableView"; }
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesCancelled(const ui::TouchSet& t, const ui::Event& e) override;
  std::weak_ptr<kvxTouchTableViewDelegate> touchDelegate;
};

class kvxAddOrDeletTableCell : public ui::TableViewCell {
 public:
  kvxAddOrDeletTableCell(const std::string& reuseIdentifier, int64_t section);
  std::string className() const override { return "kvxAddOrDeletTableCell"; }
  static int64_t firstLabelTag(int64_t section) { return 100 * section + 4096; }
  static int64_t secondLabelTag(int64_t section) { return 100 * section + 4097; }
  static int64_t fieldTag(int64_t section) { return 100 * section + 4098; }

  void SetLabel(int64_t x, int64_t first, int64_t second);
  void SetTextField(int64_t x, int64_t first, int64_t second);
  void SetContentText(const std::string& first, const std::string& second);
  void SetContentTextColor(const cg::Color& first, const cg::Color& second);
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;

  int64_t section() const { return section_; }
  const std::shared_ptr<ui::Label>& firstLabel() const { return first_; }
  const std::shared_ptr<ui::Label>& secondLabel() const { return second_; }
  const std::shared_ptr<kvxUITextField>& textField() const { return field_; }
  std::weak_ptr<kvxSysKeyboardDelegate> kvxdelegate;

 private:
  void place(int64_t x, int64_t first, int64_t second);
  int64_t section_ = 0;
  std::shared_ptr<ui::Label> first_, second_;
  std::shared_ptr<kvxUITextField> field_;
};

class kvxAddOrDeletServerView : public KVXUIBaseView,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::TextFieldDelegate,
                                public kvxTouchTableViewDelegate,
                                public kvxSysKeyboardDelegate {
 public:
  kvxAddOrDeletServerView();
  ~kvxAddOrDeletServerView() override;
  std::string className() const override { return "kvxAddOrDeletServerView"; }
  // The channel bit of a section (1, 2, 4, 32, 8, 16), 0 outside them.
  static int32_t channelOfSection(int64_t section);
  static const char* headerOfSection(int64_t section);

  void setFrame(const cg::Rect& frame) override;

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 6; }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<std::string> titleForHeaderInSection(ui::TableView&, int64_t section) override;
  std::optional<bool> canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  bool implementsCommitEditingStyle() const override { return true; }
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 40; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 40; }
  ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

  void textFieldDidEndEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;
  void tableView_touchesBegan(kvxTouchTableView& table, const ui::TouchSet& t, const ui::Event& e) override;
  void keyboardDidHide() override;

  void keyboardWillShow(const ns::Notification& n);
  void keyboardWillHide(const ns::Notification& n);

  const std::shared_ptr<kvxTouchTableView>& tableView() const { return tableView_; }
  double keyboardHeight = 0;
  int64_t nBeginTag = 0;

 private:
  ns::Array addressList(int32_t bit) const;
  std::shared_ptr<kvxTouchTableView> tableView_;
};

class kvxUIAddOrDelectServerViewController : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxUIAddOrDelectServerViewController"; }
  void LoadLayoutView() override;
  unsigned supportedInterfaceOrientations() const override;
  const std::shared_ptr<kvxAddOrDeletServerView>& pAddView() const { return pAddView_; }

 private:
  std::shared_ptr<kvxAddOrDeletServerView> pAddView_;
};
