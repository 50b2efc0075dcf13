/*
 * Shows and edits the addresses of six server channels in a grouped table that is permanently in
 * editing mode. A section number leads to a channel bit, and the bit selects the list in the
 * shared address book; the view keeps no copy, so the book is the only state behind the rows. A
 * delete comes in through the table's commit call and an addition through the end of a field's
 * editing; both change the book, save it and then reload the table. The test-mode flag is read at
 * every access and must select the same book for reading, changing and saving. Keyboard
 * notifications slide the whole view and add up the distance so that it can be undone.
 */
#include "kvxAddOrDeletServerView.h"

#include <cmath>

#include "KVXServerListDeal.h"
#include "KVXUIMessageBox.h"
#include "device/Device.h"
#include "kvxBaseSetViewController.h"
#include "kvxGCDDataSocket.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"
#include "ui/ViewController.h"

namespace {

bool addServerTestMode() { return g_bTestServerMode.load(); }
bool addServerIsPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

// Call after a change to the book, in the same mode, so that the book just edited is the one
// saved.
void addServerSave(KVXServerListDeal& book) {
  if (addServerTestMode()) book.SaveLoadTestServerInfo(true);
  else book.SaveAndLoadServerList(true);
}

}  // namespace

// --- kvxTouchTableView ---

void kvxTouchTableView::touchesBegan(const ui::TouchSet& t, const ui::Event& e) {
  ui::TableView::touchesBegan(t, e);
  // The delegate is held weakly: once the editor is gone, a touch stops at the table.
  if (auto d = touchDelegate.lock()) d->tableView_touchesBegan(*this, t, e);
}
void kvxTouchTableView::touchesMoved(const ui::TouchSet& t, const ui::Event& e) {
  ui::TableView::touchesMoved(t, e);
  if (auto d = touchDelegate.lock()) d->tableView_touchesMoved(*this, t, e);
}
void kvxTouchTableView::touchesEnded(const ui::TouchSet& t, const ui::Event& e) {
  ui::TableView::touchesEnded(t, e);
  if (auto d = touchDelegate.lock()) d->tableView_touchesEnded(*this, t, e);
}
void kvxTouchTableView::touchesCancelled(const ui::TouchSet& t, const ui::Event& e) {
  ui::TableView::touchesCancelled(t, e);
  if (auto d = touchDelegate.lock()) d->tableView_touchesCancelled(*this, t, e);
}

// --- kvxAddOrDeletTableCell ---

kvxAddOrDeletTableCell::kvxAddOrDeletTableCell(const std::string& reuseIdentifier, int64_t section)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier), section_(section) {
  const cg::Font font("HelveticaNeue-Bold", 15);
  // The vertical position and height set here last for the cell's life, because place() changes
  // only the left edge and the width. 5 above, 30 high and 5 below fill the 40-point row.
  auto label = [&](int64_t tag) {
    auto l = std::make_shared<ui::Label>();
    l->setTag(tag);
    l->setFont(font);
    l->setTextColor(cg::Color::black());
    l->setBackgroundColor(cg::Color::clear());
    l->setTextAlignment(cg::TextAlignment::Left);
    l->setFrame(cg::Rect(0, 5, 60, 30));
    contentView()->addSubview(l);
    return l;
  };
  first_ = label(firstLabelTag(section));
  first_->setAdjustsFontSizeToFitWidth(true);
  second_ = label(secondLabelTag(section));
  field_ = kvxUITextField::initWithProperty("textAlignment=left|keyboardtype=chinese");
  // The tag is how the editor learns the section when editing ends, as the field is all it is
  // given then.
  field_->setTag(fieldTag(section));
  field_->setFont(font);
  field_->textColor = cg::Color::black();
  field_->borderStyle = ui::TextBorderStyle::None;
  field_->returnKeyType = ui::ReturnKeyType::Join;
  field_->setFrame(cg::Rect(0, 5, 120, 30));
  field_->setHidden(true);
  contentView()->addSubview(field_);
}

// With x 60, first 60 and second 180, the first label covers 60 to 120, the second 125 to 305, and
// the field 60 to 300 in their place.
void kvxAddOrDeletTableCell::place(int64_t x, int64_t first, int64_t second) {
  auto f1 = first_->frame(), f2 = second_->frame(), f3 = field_->frame();
  first_->setFrame(cg::Rect(double(x), f1.origin.y, double(first), f1.size.height));
  second_->setFrame(cg::Rect(double(x + first + 5), f2.origin.y, double(second), f2.size.height));
  field_->setFrame(cg::Rect(double(x), f3.origin.y, double(first + second), f3.size.height));
}

// All three controls are set each time because a reused cell can change its role: with two
// addresses row 2 holds the field, and after an addition the same row shows the third address.
void kvxAddOrDeletTableCell::SetLabel(int64_t x, int64_t first, int64_t second) {
  place(x, first, second);
  first_->setHidden(false);
  second_->setHidden(false);
  field_->setHidden(true);
}

void kvxAddOrDeletTableCell::SetTextField(int64_t x, int64_t first, int64_t second) {
  place(x, first, second);
  first_->setHidden(true);
  second_->setHidden(true);
  field_->setHidden(false);
}

// The first text doubles as the field's placeholder. Clearing the field keeps text typed earlier
// from showing up again in a reused cell.
void kvxAddOrDeletTableCell::SetContentText(const std::string& first, const std::string& second) {
  first_->setText(first);
  second_->setText(second);
  field_->setText("");
  field_->setPlaceholder(first);
}

void kvxAddOrDeletTableCell::SetContentTextColor(const cg::Color& first, const cg::Color& second) {
  first_->setTextColor(first);
  second_->setTextColor(second);
  field_->textColor = second;
}

// The base handler is not called; the touch only asks the editor to close the keyboard.
void kvxAddOrDeletTableCell::touchesBegan(const ui::TouchSet&, const ui::Event&) {
  if (auto d = kvxdelegate.lock()) d->keyboardDidHide();
}

// --- kvxAddOrDeletServerView ---

kvxAddOrDeletServerView::kvxAddOrDeletServerView() {
  // The callbacks hold a bare pointer to the view, so the destructor has to remove them before the
  // view is gone.
  auto& nc = ns::NotificationCenter::defaultCenter();
  nc.addObserver(this, [this](const ns::Notification& n) { keyboardWillShow(n); }, KVX_ShowKeyBoard);
  nc.addObserver(this, [this](const ns::Notification& n) { keyboardWillHide(n); }, KVX_HideKeyBoard);
}

kvxAddOrDeletServerView::~kvxAddOrDeletServerView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// The bits do not rise with the section: section 3 is 32, section 4 is 8 and section 5 is 16. The
// order must match the one in headerOfSection, or addresses would be listed and stored under the
// wrong heading. Zero means no such channel.
int32_t kvxAddOrDeletServerView::channelOfSection(int64_t section) {
  static const int32_t bits[] = {1, 2, 4, 32, 8, 16};
  return section >= 0 && section < 6 ? bits[section] : 0;
}

const char* kvxAddOrDeletServerView::headerOfSection(int64_t section) {
  static const char* headers[] = {"行情地址", "交易地址", "资讯地址", "开户地址", "均衡地址", "统计地址"};
  return section >= 0 && section < 6 ? headers[section] : "";
}

ns::Array kvxAddOrDeletServerView::addressList(int32_t bit) const {
  auto book = KVXServerListDeal::getShareClass();
  return addServerTestMode() ? book->GetTestServerList(bit) : book->GetAddressList(bit);
}

void kvxAddOrDeletServerView::setFrame(const cg::Rect& frame) {
  // An empty frame is ignored, so the table is first built at a real size.
  if (frame.isNull() || frame.isEmpty()) return;
  KVXUIBaseView::setFrame(frame);
  if (tableView_) {
    tableView_->setFrame(bounds());
    return;
  }
  tableView_ = std::make_shared<kvxTouchTableView>(bounds(), ui::TableViewStyle::Grouped);
  // Editing mode is what makes the rows show the delete and insert controls chosen in
  // editingStyleForRowAtIndexPath.
  tableView_->setEditing(true, true);
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLineEtched;
  if (auto img = imageKvxNamed("KVXNiceBack.png")) {
    auto back = std::make_shared<ui::ImageView>(img);
    back->setFrame(bounds());
    tableView_->setBackgroundView(back);
  }
  // A shared_ptr must already own the view here, so the first real frame cannot be set from a
  // constructor.
  auto self = std::static_pointer_cast<kvxAddOrDeletServerView>(shared_from_this());
  tableView_->touchDelegate = self;
  tableView_->setTableDelegate(self);
  tableView_->setDataSource(self);
  addSubview(tableView_);
}

int64_t kvxAddOrDeletServerView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  // One row more than there are addresses: three addresses fill rows 0 to 2, and row 3 holds the
  // field for a new one.
  return static_cast<int64_t>(addressList(channelOfSection(section)).size()) + 1;
}

std::optional<std::string> kvxAddOrDeletServerView::titleForHeaderInSection(ui::TableView&, int64_t section) {
  return std::string(headerOfSection(section));
}

ui::TableViewCellPtr kvxAddOrDeletServerView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // The section is a single digit, so the joined id stays unique: "Cell112" can only be section 1,
  // row 12. A reused cell therefore always comes from its own section, which its tags depend on.
  const std::string id = "Cell" + std::to_string(ip.section) + std::to_string(ip.row);
  auto cell = std::dynamic_pointer_cast<kvxAddOrDeletTableCell>(table.dequeueReusableCellWithIdentifier(id));
  if (!cell) {
    cell = std::make_shared<kvxAddOrDeletTableCell>(id, ip.section);
    auto self = std::static_pointer_cast<kvxAddOrDeletServerView>(shared_from_this());
    cell->kvxdelegate = std::static_pointer_cast<kvxSysKeyboardDelegate>(self);
    cell->textField()->setKvxdelegate(std::static_pointer_cast<ns::Object>(self));
  }
  const bool pad = addServerIsPad();
  const int64_t x = pad ? 100 : 60, first = 60;
  // On a phone the value takes what the table's width leaves: a width of 320 gives 180. On a pad
  // the width is fixed.
  const int64_t second = pad ? 160 : static_cast<int64_t>(table.frame().size.width) - 140;
  const ns::Array list = addressList(channelOfSection(ip.section));
  if (ip.row < static_cast<int64_t>(list.size())) {
    cell->SetLabel(x, first, second);
    cell->SetContentText("服务器" + std::to_string(ip.row + 1) + ":", list[static_cast<size_t>(ip.row)].stringValue());
  } else {
    cell->SetTextField(x, first, second);
    cell->SetContentText("添加地址(格式：ip:端口)", "");
  }
  return cell;
}

ui::TableViewCellEditingStyle kvxAddOrDeletServerView::editingStyleForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath& ip) {
  // This split must agree with cellForRowAtIndexPath: rows below the count are addresses, and the
  // row equal to it is the field.
  const auto count = static_cast<int64_t>(addressList(channelOfSection(ip.section)).size());
  return ip.row < count ? ui::TableViewCellEditingStyle::Delete : ui::TableViewCellEditingStyle::Insert;
}

void kvxAddOrDeletServerView::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                                 const ui::IndexPath& ip) {
  // The insert control stores nothing here; a typed address is added in textFieldDidEndEditing.
  if (style != ui::TableViewCellEditingStyle::Delete) {
    table.reloadData();
    return;
  }
  const int32_t bit = channelOfSection(ip.section);
  const ns::Array list = addressList(bit);
  // The last address of a channel stays.
  if (list.size() < 2) return;
  // The list was read afresh, so the row is checked against its present size before it is used as
  // an index.
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(list.size())) {
    auto book = KVXServerListDeal::getShareClass();
    const std::string address = list[static_cast<size_t>(ip.row)].stringValue();
    const bool removed = addServerTestMode() ? book->RemoveTestAddressInfo(bit, address) : book->RemoveAddressInfo(bit, address);
    // On a refusal nothing is saved and the table is left as it was.
    if (!removed) {
      showMessageBox(*this, "删除失败，该地址正在使用中!", 0, 0);
      return;
    }
    addServerSave(*book);
  }
  table.reloadData();
}

void kvxAddOrDeletServerView::textFieldDidEndEditing(ui::TextField& field) {
  // Leaving the field empty changes nothing, so the keyboard can be closed without adding an
  // address.
  if (field.text().empty()) return;
  // Undoes fieldTag: tag 4598 gives 500 / 100, section 5.
  const int64_t section = (field.tag() - 4098) / 100;
  const int32_t bit = channelOfSection(section);
  if (bit == 0) return;
  auto book = KVXServerListDeal::getShareClass();
  if (addServerTestMode()) book->AddTestAddressInfo(bit, field.text());
  else book->AddAddressInfo(bit, field.text());
  addServerSave(*book);
  // After the field's own editing ends: the table replaces the cell it sits in.
  std::weak_ptr<kvxTouchTableView> table = tableView_;
  // The weak pointer lets the table go away before the block runs; the reload is then skipped.
  gcd::async(gcd::mainQueue(), [table] {
    if (auto t = table.lock()) t->reloadData();
  });
}

// Return only closes the keyboard; the text is stored when editing ends.
bool kvxAddOrDeletServerView::textFieldShouldReturn(ui::TextField&) {
  keyboardDidHide();
  return true;
}

void kvxAddOrDeletServerView::tableView_touchesBegan(kvxTouchTableView&, const ui::TouchSet&, const ui::Event&) {
  keyboardDidHide();
}

void kvxAddOrDeletServerView::keyboardDidHide() {
  if (tableView_) KVXUIBaseView::OnCloseKeybord(tableView_.get());
}

void kvxAddOrDeletServerView::keyboardWillShow(const ns::Notification& n) {
  auto control = n.object.objectAs<ui::View>();
  if (!control || !(control->className() == "kvxUITextField" || control->className() == "kvxUITextView")) return;
  // Only a control of this editor moves it.
  bool mine = false;
  // The notification reaches every observer, so the control's superviews are searched for this
  // view.
  for (const ui::View* v = control.get(); v; v = v->superview().get())
    if (v == this) mine = true;
  if (!mine) return;
  // On a phone 667 points high the limit is 667 - 216 - 44 = 407. A field whose bottom is at 500
  // moves the view up 93; one ending exactly at 407 moves nothing.
  const double y = getkvxwindowy(*control, nullptr), h = control->frame().size.height;
  const double K = addServerIsPad() ? 350 : 216, H = dev::facts().screenSize.height;
  if (y + h <= H - K - 44) return;
  const double shift = std::floor(y + h - H + K + 44);
  // Added, not assigned: editing a second field while the view is already up may need a further
  // shift, and hiding must undo the sum.
  keyboardHeight += shift;
  auto self = std::static_pointer_cast<ui::View>(shared_from_this());
  ui::View::animate(0.3, [self, shift] {
    cg::Rect f = self->frame();
    f.origin.y -= shift;
    self->setFrame(f);
  });
}

// Needs no check of the control, because the sum stays zero unless a field of this editor moved
// the view. It is cleared before the animation so that a second hide does not move the view down
// again.
void kvxAddOrDeletServerView::keyboardWillHide(const ns::Notification&) {
  if (keyboardHeight <= 0) return;
  const double back = keyboardHeight;
  keyboardHeight = 0;
  auto self = std::static_pointer_cast<ui::View>(shared_from_this());
  ui::View::animate(0.3, [self, back] {
    cg::Rect f = self->frame();
    f.origin.y += back;
    self->setFrame(f);
  });
}

// --- kvxUIAddOrDelectServerViewController ---

void kvxUIAddOrDelectServerViewController::LoadLayoutView() {
  setTitle(g_bTestServerMode.load() ? "增删服务器地址(测)" : "增删服务器地址");
  onSetKvxTitleView(nsTitle(), 257);
  // Made once and only placed again on later layouts. Placing it sets its frame, which is what
  // builds the table.
  if (!pAddView_) pAddView_ = std::make_shared<kvxAddOrDeletServerView>();
  kvxPlaceBelowTitleBar(*this, pAddView_);
}

unsigned kvxUIAddOrDelectServerViewController::supportedInterfaceOrientations() const {
  return ui::InterfaceOrientationMaskPortrait;
}
