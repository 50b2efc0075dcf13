#pragma once
// The combo box of forms: a field row (a title button showing the chosen entry, or a text
// field in editable mode) with an arrow, and a list of entries that opens under it. Entries
// have a display title and a data value; the list may offer a delete button per row, the
// shown text may be masked, and in date and time modes the delegate shows a picker instead.
// Main thread only.
//
//   auto kind = kvxUIDroplistView::initWithProperty("tag=1010|placeholder=委托方式|dropbtn=1|");
//   kind->setAyValue({"限价委托", "最优五档即时成交剩余撤销"});  // the titles shown
//   kind->setAyData({"0", "U"});                                // each entry's value
//   kind->setKvxdelegate(form);                // held weakly
//   kind->setSelectindex(0);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIMessageBox.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUITextField.h"
#include "ui/Alert.h"
#include "ui/TableView.h"

// Mode bits of droplistViewType.
enum kvxDroplistMode : int64_t {
  kvxDroplistEdit = 0x1,
  kvxDroplistSys = 0x8,
  kvxDroplistSecure = 0x10,
  kvxDroplistDate = 0x100,
  kvxDroplistHour = 0x1000,
};

class kvxUIDroplistView : public ui::View,
                          public kvxUIBaseViewDelegate,
                          public kvxUIBaseViewTextDelegate,
                          public kvxSysKeyboardDelegate,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public ui::AlertViewDelegate,
                          public KVXUIMessageBoxDelegate {
 public:
  using Strings = std::shared_ptr<std::vector<std::string>>;
  kvxUIDroplistView();
  ~kvxUIDroplistView() override;
  std::string className() const override { return "kvxUIDroplistView"; }
  static std::shared_ptr<kvxUIDroplistView> initWithProperty(std::string_view property);
  static std::shared_ptr<kvxUIDroplistView> initWithFrame(const cg::Rect& frame);

  void setProperty(std::string_view property) override;
  void setKvxdelegate(std::weak_ptr<ns::Object> d) { delegate_ = std::move(d); }
  std::shared_ptr<ns::Object> kvxdelegate() const { return delegate_.lock(); }

  std::string getkvxUIBaseViewValue() override { return text_; }
  void setkvxUIBaseViewValue(const std::string& value) override { setText(value); }
  std::optional<std::string> kvxtagcode() const override { return tag_; }
  void setKvxtagcode(std::optional<std::string> tag) override { tag_ = std::move(tag); }
  std::optional<bool> onCheckdata() override;
  std::optional<std::string> placeholder() const override { return placeholder_; }

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  void setPlaceholder(const std::string& p);
  void onSetPlaceholder();
  void setTextFieldText();
  void setSelectindex(int64_t index);
  int64_t selectindex() const { return selectindex_; }
  void setTextAlignment(cg::TextAlignment a);
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // The entries: titles and parallel data values (the same list when no data was given).
  const Strings& ayValue() const { return ayValue_; }
  const Strings& ayData() const { return ayData_; }
  void setAyValue(std::vector<std::string> v);
  void setAyData(std::vector<std::string> v);

  void doShowList();
  void doShowList(int64_t n);
  void doHideList();
  void doHideListEx();
  std::string securetext(const std::string& t) const;
  void doDeleteData(int64_t rowTag);
  // The answer of the delete confirmation: the box, or the system alert on a tablet.
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;
  bool isListShown() const { return listView && !listView->isHidden(); }

  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isDroplistFirstResponder() const;
  void setFrame(const cg::Rect& f) override;
  void layoutSubviews() override;

  // Text reports of the inner text field.
  void kvxUIBaseView_textchange(ui::View& sender, const std::string& text) override;
  void kvxUIBaseView_beginEditText(ui::View& sender, const std::string& text) override;
  void kvxUIBaseView_focuseChanged(ui::View& sender, const std::string& text) override;

  // The list's rows.
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return fCellHeight_; }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void clickedButtonAtIndex(ui::AlertView&, int64_t index) override { confirmed(index); }

  std::shared_ptr<ui::View> pBackView;
  std::shared_ptr<kvxUITextField> textfield;
  std::shared_ptr<ui::Button> textbtn;
  std::shared_ptr<ui::Button> dropbtn;
  std::shared_ptr<ui::TableView> listView;

  std::string title;
  std::optional<std::string> nsData;
  int64_t droplistViewType = 1;
  cg::Color textColor = cg::Color::black();
  std::optional<cg::Color> bgColor;
  double listviewwidth = 0;
  int64_t nMinShowNumber = 4;
  int32_t nServerSecu = 0;
  bool bTransfom = false;
  bool nShowSuper = false;
  bool dropbtnMode = true;
  bool droplistdel = false;
  bool kvxcheckdate = false;
  std::string nsIgnore, nsIgnoreEx;
  double fCellHeight() const { return fCellHeight_; }
  int64_t nShowListRow() const { return nShowListRow_; }

 private:
  void build();
  void confirmed(int64_t index);
  void creationDefaults();
  bool editable() const;
  void fitList();
  bool rowTicked(int64_t row) const;
  std::weak_ptr<ns::Object> delegate_;
  std::optional<std::string> tag_;
  std::string text_, placeholder_;
  Strings ayValue_ = std::make_shared<std::vector<std::string>>();
  Strings ayData_ = std::make_shared<std::vector<std::string>>();
  int64_t selectindex_ = -1;
  bool enabled_ = true;
  int32_t nTextMaxLen_ = 0;
  int64_t nShowListRow_ = 0;
  double fCellHeight_ = 30;
  int64_t deleteindex_ = 0;
  cg::Size szDropImg_{20, 20};
  std::shared_ptr<KVXUIMessageBox> confirm_;
};
