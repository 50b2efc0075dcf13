/*
 * Builds the watch-list editor from a row, a table view that owns the shown list, and the screen
 * around them. A tap travels from the row to the view as an action number, and the view finds the
 * entry from the cell's tag; a finished drag goes to the table as a row move. Pin, delete and move
 * each change pAyStockList, pass it to saveShown and reload the table, so tags and rows agree
 * again. The screen must lay out before it loads, since layout creates the view. Stocks and option
 * contracts share all this, with isOptions choosing the store, notification and configuration
 * keys.
 */
#include "kvxUserStockEditView.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "KVXUIMessageBox.h"
#include "KVXUserStockTableViewCell.h"
#include "KVXUserInfoDeal.h"
#include "foundation/Text.h"
#include "KVXUIBaseView.h"
#include "device/Device.h"
#include "kvxAppRoutes.h"
#include "kvxUIBarButtonItem.h"
#include "kvxHTTPData.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIImagePrivate.h"
#include "graphics/Text.h"
#include "kvxUserStock.h"
#include "ui/Window.h"

namespace {

// "kvxDeleteUserStockType": 0 delete buttons (missing or empty too), 1 check boxes, else none.
int editDeleteType() {
  // The setting is read afresh on each call: rows ask while they are built and again on a tap, and
  // the screen asks during layout.
  auto s = KVXCSystermConfig::getStringWithKey("kvxDeleteUserStockType");
  if (!s || s->empty()) return 0;
  return static_cast<int>(ns::textIntegerValue(*s));
}

// Reads a field whatever its stored kind: text as it is, a number through its description, and a
// container or object as empty. A StockType kept as a number or as text therefore compares equal
// later.
std::string editText(const ns::Dictionary& d, const char* key) {
  const ns::Value& v = d.get(key);
  return v.isText() ? v.text() : v.isArray() || v.isDictionary() || v.isObject() ? std::string() : v.description();
}

// Two entries are the same when the codes match without regard to case and the types match as
// integers. "aapl" with type "5" equals "AAPL" with type 5, but not "AAPL" with type 6. An entry
// with an empty code matches nothing, not even itself, so such an entry can't be found again for
// removal.
bool editSameEntry(const ns::Value& a, const ns::Value& b) {
  std::string ca = editText(a.dictionary(), "Code"), cb = editText(b.dictionary(), "Code");
  return !ca.empty() && ns::uppercaseString(ca) == ns::uppercaseString(cb) &&
         ns::textIntegerValue(editText(a.dictionary(), "StockType")) ==
             ns::textIntegerValue(editText(b.dictionary(), "StockType"));
}

// Shared by the column centres and the row layout, so the header's titles follow when the size
// changes.
constexpr double kEditButtonSide = 30;

// The editor's table: a vertical drag that starts on a row's handle moves that row and
// does not scroll the list.
class kvxEditStockTable : public ui::TableView {
 public:
  using ui::TableView::TableView;
  // Only the table's own pan is held back, and only while a visible row's handle is being dragged.
  // Other recognisers, and a pan that starts elsewhere, get the base class's answer.
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override {
    if (&g == panGestureRecognizer()) {
      bool held = false;
      for (const auto& [ip, c] : visibleCellsByRow())
        if (auto* cell = dynamic_cast<kvxEditStockTableCell*>(c.get()); cell && cell->dragHandle)
          held = held || cell->dragHandle->isDragging();
      if (held) return false;
    }
    return ui::TableView::gestureRecognizerShouldBegin(g);
  }

 private:
  std::vector<std::pair<ui::IndexPath, ui::TableViewCellPtr>> visibleCellsByRow() {
    std::vector<std::pair<ui::IndexPath, ui::TableViewCellPtr>> out;
    for (const auto& ip : indexPathsForVisibleRows())
      if (auto c = cellForRowAtIndexPath(ip)) out.emplace_back(ip, c);
    return out;
  }
};

// The x of the centres of a row's alert and pin buttons in a row W wide; the header's titles
// stand over them.
struct EditColumns {
  double alert, top;
};
// Both the header and the rows take their centres from here, which keeps them aligned. On a 375 by
// 667 screen with W = 375 the alert button starts at 131.25 + 45 = 176.25, so its centre is
// 191.25; the pin button is a third of the remaining 243.75 further on, with its centre at 272.5.
// Screens of other sizes than the two named use 35 in place of 45.
EditColumns editColumns(double W) {
  cg::Size screen = ui::Screen::mainScreen().bounds().size;
  bool wide = (screen.width == 375 && screen.height == 667) || (screen.width == 414 && screen.height == 736);
  double ax = W * 0.35 + (wide ? 45 : 35);
  return {ax + kEditButtonSide / 2, ax + W * 0.65 / 3 + kEditButtonSide / 2};
}

}  // namespace

// --- drag handle -------------------------------------------------------------------------

void kvxEditStockDragHandle::drawRect(const cg::Rect&) {
  auto* ctx = cg::currentContext();
  if (!ctx) return;
  // Three short grey bars, the usual picture of a handle.
  cg::Rect b = bounds();
  ctx->setFillColor(cg::Color::rgb255(170, 170, 170));
  // The bars start 6 above the middle and step by 5, so they cover 12 points evenly about it. In a
  // handle 44 wide they run from x = 24 to 42.
  double w = 18, x = b.maxX() - w - 2, y = b.midY() - 6;
  for (int i = 0; i < 3; ++i) ctx->fillRect(cg::Rect(x, y + 5.0 * i, w, 2));
}

// Walks up the superviews to the nearest cell, so the handle needs no stored pointer to its row.
// The result is null while the handle is not inside a cell, and callers must test for it.
ui::TableViewCell* kvxEditStockDragHandle::cell() const {
  for (ui::View* v = superview().get(); v; v = v->superview().get())
    if (auto* c = dynamic_cast<ui::TableViewCell*>(v)) return c;
  return nullptr;
}

ui::TableView* kvxEditStockDragHandle::table() const {
  for (ui::View* v = superview().get(); v; v = v->superview().get())
    if (auto* t = dynamic_cast<ui::TableView*>(v)) return t;
  return nullptr;
}

void kvxEditStockDragHandle::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  ui::TableView* t = table();
  ui::TableViewCell* c = cell();
  if (!t || !c || touches.empty()) return;
  // The row is looked up by the cell's centre at the moment of touch and not remembered from an
  // earlier layout, because moves and reloads change which row a cell shows.
  from_ = t->indexPathForRowAtPoint(cg::Point(c->frame().midX(), c->frame().midY()));
  if (!from_) return;
  dragging_ = true;
  lift_ = 0;
  // The resting frame is the base for the whole drag: lifts are added to it and never to an
  // already shifted frame, so the movement does not add up.
  rest_ = c->frame();
  startY_ = touches.front()->locationInView(t).y;
  // Keeps the lifted row drawn above its neighbours while it passes over them.
  t->bringSubviewToFront(c);
}

void kvxEditStockDragHandle::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
  ui::TableView* t = table();
  ui::TableViewCell* c = cell();
  if (!dragging_ || !t || !c || touches.empty()) return;
  // The distance is measured from the starting point in the table's own coordinates. A touch that
  // began at y = 100 and is now at 130 gives a lift of 30.
  lift_ = touches.front()->locationInView(t).y - startY_;
  // The unshifted frame is passed on purpose: the cell's setFrame adds the lift itself. Adding it
  // here too would move the row twice as far as the finger.
  c->setFrame(rest_);
}

// The lift has to be zero before the frame is set, because the cell's setFrame adds whatever lift
// the handle reports.
void kvxEditStockDragHandle::putBack() {
  dragging_ = false;
  lift_ = 0;
  if (ui::TableViewCell* c = cell()) {
    c->setFrame(rest_);
  }
}

void kvxEditStockDragHandle::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  ui::TableView* t = table();
  // A drag that never started properly, or that ended without a touch, only restores the row and
  // moves nothing.
  if (!dragging_ || !t || !from_ || touches.empty()) return putBack();
  lift_ = touches.front()->locationInView(t).y - startY_;
  // The row goes where its middle was let go: above the first row it is first, below the
  // last it is last.
  double mid = rest_.midY() + lift_;
  int64_t rows = t->numberOfRowsInSection(from_->section);
  std::optional<ui::IndexPath> to = t->indexPathForRowAtPoint(cg::Point(rest_.midX(), mid));
  if (!to && rows > 0) {
    cg::Rect first = t->rectForRowAtIndexPath({from_->section, 0});
    to = ui::IndexPath{from_->section, mid < first.minY() ? 0 : rows - 1};
  }
  // The start is copied out because from_ is cleared before the move is reported. The row is also
  // put back first, so the table handles the move with no lift left on the cell.
  ui::IndexPath from = *from_;
  putBack();
  from_.reset();
  // A drop on the row's own place or in another section changes nothing, so no needless save
  // follows.
  if (to && to->section == from.section && to->row != from.row) t->userMoveRow(from, *to);
}

void kvxEditStockDragHandle::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
  putBack();
  from_.reset();
}

// --- row ---------------------------------------------------------------------------------

kvxEditStockTableCell::kvxEditStockTableCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
  ui::View* content = contentView();
  // Makes the three buttons alike: they share one handler, and the tag alone tells it which one
  // was tapped. The tag must therefore be set and stay unique within the row.
  auto button = [&](int64_t tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    b->addTarget(this, [this](ui::Control& c, const ui::Event*) { OnButtonClick(static_cast<ui::Button&>(c)); },
                 ui::ControlEventTouchUpInside);
    content->addSubview(b);
    return b;
  };
  btnLeft = button(kTagLeft);
  // The pictures are chosen once per cell, when it is built. A type other than 0 or 1 leaves the
  // left button without a picture, and its taps give no action.
  int type = editDeleteType();
  if (type == 0) {
    btnLeft->setBackgroundImage(imageKvxNamed("KVXEditStockDelete.png"), ui::ControlStateNormal);
  } else if (type == 1) {
    btnLeft->setImage(imageKvxNamed("kvxUserStockUnSelect.png"), ui::ControlStateNormal);
    btnLeft->setImage(imageKvxNamed("kvxUserStockSelected.png"), ui::ControlStateSelected);
  }
  lbName = std::make_shared<ui::Label>();
  lbName->setTag(kTagName);
  lbName->setFont(kvxThemeHQLeftFont(false));
  lbName->setTextColor(kvxThemeTextColorLabel());
  lbName->setAdjustsFontSizeToFitWidth(true);
  lbName->setBackgroundColor(cg::Color::clear());
  content->addSubview(lbName);
  lbCode = std::make_shared<ui::Label>();
  lbCode->setTag(kTagCode);
  lbCode->setFont(kvxThemeReportCodeFont());
  lbCode->setTextColor(cg::Color::rgb255(153, 153, 153));
  lbCode->setBackgroundColor(cg::Color::clear());
  content->addSubview(lbCode);
  imgMark = std::make_shared<ui::ImageView>();
  imgMark->setTag(kTagMark);
  content->addSubview(imgMark);
  btnAlert = button(kTagAlert);
  btnAlert->setImage(imageKvxNamed("kvxWarningSel.png"), ui::ControlStateNormal);
  btnTop = button(kTagTop);
  btnTop->setImage(imageKvxNamed("KVXEditStockTop.png"), ui::ControlStateNormal);
  dragHandle = std::make_shared<kvxEditStockDragHandle>();
  dragHandle->setBackgroundColor(cg::Color::clear());
  content->addSubview(dragHandle);
  pSepLineView = std::make_shared<ui::View>();
  content->addSubview(pSepLineView);
  // A theme without the pictures still shows what each button does.
  auto fallback = [](ui::Button& b, const char* title) {
    // The title is added only if neither an image nor a background image was found, so text and
    // picture never appear together.
    if (b.imageForState(ui::ControlStateNormal) || b.backgroundImageForState(ui::ControlStateNormal)) return;
    b.setTitle(title, ui::ControlStateNormal);
    b.setTitleColor(cg::Color::rgb255(153, 153, 153), ui::ControlStateNormal);
    b.titleLabel()->setFont(cg::Font::systemFont(12));
  };
  if (type == 0) fallback(*btnLeft, "删除");
  fallback(*btnAlert, "预警");
  fallback(*btnTop, "置顶");
}

void kvxEditStockTableCell::SetContentText(const std::string& name, const std::string& code) {
  lbName->setText(name);
  lbCode->setText(code);
}

// The first range that fits chooses the mark. 0x5F4A masked with 0xFFF0 gives 0x5F40 and takes the
// first picture; 111, or 0x2101 masked with 0xF000, takes the second. Other types clear the image
// and hide the view, which matters because cells are reused and could still hold the mark of an
// earlier row.
void kvxEditStockTableCell::setNStockType(int64_t type) {
  nStockType = type;
  const char* mark = nullptr;
  if ((type & 0xFFF0) == 0x5F40) mark = "KVXUSIcon@2x.png";
  else if ((type >= 110 && type <= 112) || (type & 0xF000) == 0x2000) mark = "KVXHKIcon@2x.png";
  imgMark->setImage(mark ? imageKvxNamed(mark) : nullptr);
  imgMark->setHidden(!mark);
}

// The flag and the button's selected state change together here. OnButtonClick and the table's
// cell setup both go through it, so the two don't drift apart.
void kvxEditStockTableCell::setChecked(bool on) {
  bSelected = on;
  btnLeft->setSelected(on);
}

// Translates a button into the number the view's switch expects: 2 delete, 0 checked, 17
// unchecked, 1 pin, 3 alert. Anything else stays at -1 and is dropped.
void kvxEditStockTableCell::OnButtonClick(ui::Button& b) {
  int action = -1;
  if (b.tag() == kTagLeft) {
    int type = editDeleteType();
    if (type == 0) {
      action = 2;
    } else if (type == 1) {
      setChecked(!bSelected);
      // Read after the toggle: a box that was off is now on and reports 0, one that was on reports
      // 17.
      action = bSelected ? 0 : 17;
    }
  } else if (b.tag() == kTagTop) {
    action = 1;
  } else if (b.tag() == kTagAlert) {
    action = 3;
  }
  if (action < 0) return;
  // The delegate is held weakly, so a tap after the view is gone does nothing.
  if (auto d = kvxDelegate.lock()) d->kvxEditStockTableCell_WithType(*this, action);
}

void kvxEditStockTableCell::setFrame(const cg::Rect& frame) {
  cg::Rect f = frame;
  // A layout pass during a drag sets the row's normal frame again; adding the lift here keeps the
  // row under the finger. With no drag the lift is 0, and before the handle exists the frame is
  // taken as it is.
  if (dragHandle) f.origin.y += dragHandle->lift();
  ui::TableViewCell::setFrame(f);
}

void kvxEditStockTableCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // The rows have their own handles and no delete control: the editing table's indent
  // would set them off the header's columns.
  contentView()->setFrame(bounds());
  double W = bounds().size.width, H = bounds().size.height;
  // Boxes are centred by the row's height: at H = 50 the 32-point button starts at y = 9.
  btnLeft->setFrame(cg::Rect(5, (H - 32) / 2, 32, 32));
  lbName->setFrame(cg::Rect(45, 6, W * 0.35, 24));
  lbCode->setFrame(cg::Rect(45, 32, 100, 12));
  imgMark->setFrame(cg::Rect(90, 32 + (12 - 9) / 2.0, 12, 9));
  const double side = kEditButtonSide;
  EditColumns cols = editColumns(W);
  // The centres come from editColumns and half the side is taken off. For W = 375 on a 375 by 667
  // screen the alert button covers 176.25 to 206.25.
  btnAlert->setFrame(cg::Rect(cols.alert - side / 2, (H - side) / 2, side, side));
  btnTop->setFrame(cg::Rect(cols.top - side / 2, (H - side) / 2, side, side));
  // Under the header's 拖动, which ends 10 from the right edge.
  dragHandle->setFrame(cg::Rect(W - 10 - 44, 0, 44, H - 1));
  pSepLineView->setFrame(cg::Rect(0, H - 1, W, 1));
  pSepLineView->setBackgroundColor(kvxThemeBorderColorGrid());
}

// --- editor view -------------------------------------------------------------------------

kvxUserStockEditView::~kvxUserStockEditView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void kvxUserStockEditView::initdata() {
  kvxHqBaseView::initdata();
  observe();
}

// Removes the old registration before adding the new one. Calling it again therefore leaves one
// observer, under the name that fits the current kind of list.
void kvxUserStockEditView::observe() {
  auto& nc = ns::NotificationCenter::defaultCenter();
  nc.removeObserver(this);
  nc.addObserver(this, [this](const ns::Notification&) { LoadUserStock(); }, isOptions() ? "kvxGGQQUserStock" : "kvxUserStock");
}

// The notification name is fixed when the observer is added, so a new type needs a new
// registration.
void kvxUserStockEditView::setNMsgType(int64_t type) {
  nMsgType = type;
  observe();
}

void kvxUserStockEditView::setFrame(const cg::Rect& frame) {
  // An empty frame is ignored altogether: the view keeps its former frame, and the table is not
  // made until there is a usable size.
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  kvxHqBaseView::setFrame(frame);
  if (!pTableView) {
    pTableView = std::make_shared<kvxEditStockTable>(bounds(), ui::TableViewStyle::Plain);
    pTableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    pTableView->setBackgroundColor(cg::Color::clear());
    addSubview(pTableView);
    // The table takes shared pointers to its delegate and data source, so this view must already
    // be owned by a shared pointer when its first real frame arrives.
    auto self = std::static_pointer_cast<kvxUserStockEditView>(selfPtr());
    pTableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    pTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    pTableView->setEditing(true);
  }
  pTableView->setFrame(bounds());
}

// Replaces the shown list with the stored one and forgets the check marks. It runs on each
// appearance and on the list's notification, so the marks last only until the next load. Without a
// table yet, just the data is updated.
void kvxUserStockEditView::LoadUserStock() {
  ayDelUserStock.clear();
  bUserStockChanged = false;
  pAyStockList = isOptions() ? kvxUserStock::GetGGQQUserStockArray() : kvxUserStock::GetUserStockArray();
  if (pTableView) pTableView->reloadData();
}

void kvxUserStockEditView::saveShown() {
  bUserStockChanged = true;
  // The list is handed to the store last row first: rows shown as A, B, C are saved as C, B, A.
  // Code that saves must go through here to keep that order.
  ns::Array stored(pAyStockList.rbegin(), pAyStockList.rend());
  if (isOptions()) kvxUserStock::SaveGGQQUserStockArray(stored, true);
  else kvxUserStock::SaveUserStockArray(stored, true);
}

// Recovers the row from the tag given in cellForRowAtIndexPath, kRowTagBase + row. A tag below the
// base, or a row past the end of a list that has since become shorter, gives no row, and the tap
// is ignored.
std::optional<size_t> kvxUserStockEditView::rowOf(const kvxEditStockTableCell& cell) const {
  if (cell.tag() < kvxEditStockTableCell::kRowTagBase) return std::nullopt;
  size_t row = static_cast<size_t>(cell.tag() - kvxEditStockTableCell::kRowTagBase);
  if (row >= pAyStockList.size()) return std::nullopt;
  return row;
}

void kvxUserStockEditView::kvxEditStockTableCell_WithType(kvxEditStockTableCell& cell, int action) {
  auto row = rowOf(cell);
  if (!row) return;
  // A copy, because the pin case erases the element from the list and the delete box answers
  // later.
  const ns::Value entry = pAyStockList[*row];
  switch (action) {
    case 0:
      // Checked rows are kept as entries and not as row numbers, so a pin or a move in between
      // does not make the mark point at another stock.
      ayDelUserStock.push_back(entry);
      break;
    case 17: {
      auto it = std::find_if(ayDelUserStock.begin(), ayDelUserStock.end(),
                             [&](const ns::Value& v) { return editSameEntry(v, entry); });
      if (it != ayDelUserStock.end()) ayDelUserStock.erase(it);
      break;
    }
    case 1: {
      const ns::Dictionary& d = entry.dictionary();
      // The pinned entry is rebuilt with just these three keys, so other keys of the old entry are
      // not carried over. StockType becomes decimal text whether it was stored as a number or as
      // text.
      ns::Dictionary pinned{{"Code", ns::Value(editText(d, "Code"))},
                            {"Name", ns::Value(editText(d, "Name"))},
                            {"StockType", ns::Value(std::to_string(ns::textIntegerValue(editText(d, "StockType"))))}};
      pAyStockList.erase(pAyStockList.begin() + static_cast<std::ptrdiff_t>(*row));
      pAyStockList.insert(pAyStockList.begin(), ns::Value(std::move(pinned)));
      saveShown();
      if (pTableView) pTableView->reloadData();
      break;
    }
    case 2: {
      // The closure holds the view weakly: an open box does not keep the editor alive, and an
      // answer after it is gone does nothing.
      std::weak_ptr<kvxUserStockEditView> weak = std::static_pointer_cast<kvxUserStockEditView>(selfPtr());
      // The box's title names the row, so the user knows which one goes.
      const ns::Dictionary& d = entry.dictionary();
      std::string name = editText(d, "Name"), code = editText(d, "Code");
      // The displayed form of the code is used only beside a name; an entry without a name is
      // titled with its stored code. Name "ABC" and shown code "123" give "ABC(123)", while equal
      // texts are shown once.
      if (!name.empty()) code = kvxShownStockCode(code, ns::textIntegerValue(editText(d, "StockType")));
      std::string title = name.empty() || name == code ? code : code.empty() ? name : name + "(" + code + ")";
      kvxShowMessageBox(isOptions() ? "确定删除该期权合约? " : "确定删除该股票? ", title, {}, 3,
                        [weak, entry](int64_t index) {
                          auto self = weak.lock();
                          if (!self || index != 0) return;
                          // The entry is searched for again by code and type, because the list may
                          // have changed between the question and the answer. If it is no longer
                          // there, nothing is saved.
                          auto it = std::find_if(self->pAyStockList.begin(), self->pAyStockList.end(),
                                                 [&](const ns::Value& v) { return editSameEntry(v, entry); });
                          if (it == self->pAyStockList.end()) return;
                          self->pAyStockList.erase(it);
                          self->saveShown();
                          if (self->pTableView) self->pTableView->reloadData();
                        });
      break;
    }
    case 3: {
      const ns::Dictionary& d = entry.dictionary();
      auto stock = std::make_shared<kvxStockInfo>();
      stock->setStockCode(editText(d, "Code"));
      stock->setStockName(editText(d, "Name"));
      // The alert page gets a stock object built from the entry's texts, so the list itself is not
      // handed out.
      stock->setStockType(static_cast<int32_t>(ns::textIntegerValue(editText(d, "StockType"))));
      kvxRouterOnMsg(10419, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value());
      break;
    }
    default: break;
  }
}

// Removes all checked entries after one confirmation. With nothing checked it shows a message and
// asks no question.
void kvxUserStockEditView::DeleteUserStock() {
  if (ayDelUserStock.empty()) {
    kvxShowMessage("请选择要删除的自选股!");
    return;
  }
  std::weak_ptr<kvxUserStockEditView> weak = std::static_pointer_cast<kvxUserStockEditView>(selfPtr());
  kvxShowMessageBox("确定删除所选自选股？", "", {}, 3, [weak](int64_t index) {
    auto self = weak.lock();
    if (!self || index != 0) return;
    ns::Array selected = self->ayDelUserStock;
    // Runs over the list as it is when the box is answered. With A, B, C shown and B and C
    // checked, A remains; a checked entry that has already left the list is simply not met.
    std::erase_if(self->pAyStockList, [&](const ns::Value& v) {
      return std::any_of(selected.begin(), selected.end(), [&](const ns::Value& s) { return editSameEntry(s, v); });
    });
    self->saveShown();
    if (self->pTableView) self->pTableView->reloadData();
  });
}

int64_t kvxUserStockEditView::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(pAyStockList.size());
}

ui::TableViewCellPtr kvxUserStockEditView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<kvxEditStockTableCell>(t.dequeueReusableCellWithIdentifier("kvxEditStockCell"));
  if (!cell) {
    cell = std::make_shared<kvxEditStockTableCell>("kvxEditStockCell");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  }
  cell->setBackgroundColor(kvxThemeHQReportCellColor());
  // The cell's handler needs this to reach the view, and the tag below to name the row; both are
  // set for new and reused cells alike.
  cell->kvxDelegate = std::static_pointer_cast<kvxUserStockEditView>(selfPtr());
  cell->setWarningBtnHidden(isOptions());
  cell->setTag(kvxEditStockTableCell::kRowTagBase + ip.row);
  size_t row = static_cast<size_t>(ip.row);
  if (row < pAyStockList.size()) {
    const ns::Value& e = pAyStockList[row];
    const ns::Dictionary& d = e.dictionary();
    cell->SetContentText(editText(d, "Name"),
                         kvxShownStockCode(editText(d, "Code"), ns::textIntegerValue(editText(d, "StockType"))));
    cell->setNStockType(ns::textIntegerValue(editText(d, "StockType")));
    // The mark is worked out from the checked entries each time, so a reused cell does not keep
    // the box state of the row it showed before.
    cell->setChecked(std::any_of(ayDelUserStock.begin(), ayDelUserStock.end(),
                                 [&](const ns::Value& s) { return editSameEntry(s, e); }));
  }
  cell->setNeedsLayout();
  return cell;
}

ui::ViewPtr kvxUserStockEditView::viewForHeaderInSection(ui::TableView& t, int64_t) {
  // The header repeats the rows' geometry. For W = 375 a column is 81.25 wide, and the last title
  // spans 293.75 to 365, ending where the rows' handles end.
  double W = t.bounds().size.width, col = W * 0.65 / 3;
  auto v = std::make_shared<ui::View>(cg::Rect(0, 0, W, 30));
  v->setBackgroundColor(kvxThemeBackgroundColorSection());
  auto label = [&](const cg::Rect& r, const std::string& text, cg::TextAlignment a) {
    auto l = std::make_shared<ui::Label>(r);
    l->setText(text);
    l->setFont(kvxThemeReportTitleFont());
    l->setTextColor(kvxThemeTextColorForSection());
    l->setTextAlignment(a);
    l->setBackgroundColor(cg::Color::clear());
    v->addSubview(l);
  };
  label(cg::Rect(10, 0, W * 0.35, 30), "名称代码", cg::TextAlignment::Left);
  // Each title centred over its buttons (the columns' width, the buttons' centres).
  EditColumns cols = editColumns(W);
  label(cg::Rect(cols.alert - col / 2, 0, col, 30), isOptions() ? "" : "预警", cg::TextAlignment::Center);
  label(cg::Rect(cols.top - col / 2, 0, col, 30), "置顶", cg::TextAlignment::Center);
  label(cg::Rect(W * 0.35 + 2 * col, 0, col - 10, 30), "拖动", cg::TextAlignment::Right);
  return v;
}

// Only rows backed by an entry may move.
std::optional<bool> kvxUserStockEditView::canMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return ip.row >= 0 && static_cast<size_t>(ip.row) < pAyStockList.size();
}

void kvxUserStockEditView::moveRowAtIndexPath(ui::TableView& t, const ui::IndexPath& from, const ui::IndexPath& to) {
  size_t n = pAyStockList.size();
  // Both rows are checked against the present size, since either could be stale. The insertion
  // below happens in a list one shorter, where the highest accepted row, n - 1, is still a valid
  // end position.
  if (from.row < 0 || to.row < 0 || static_cast<size_t>(from.row) >= n || static_cast<size_t>(to.row) >= n) return;
  ns::Value moved = pAyStockList[static_cast<size_t>(from.row)];
  pAyStockList.erase(pAyStockList.begin() + from.row);
  // The target counts in the list without the moved entry. Moving row 0 of A, B, C, D to row 2
  // first leaves B, C, D and then gives B, C, A, D, so A does end at row 2.
  pAyStockList.insert(pAyStockList.begin() + to.row, moved);
  saveShown();
  // The reload gives the cells new row tags; with the old ones a tap would act on the wrong entry.
  t.reloadData();
}

// --- screen ------------------------------------------------------------------------------

void kvxUserStockEditViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  // Layout comes first because it creates the edit view that is loaded next. Returning to the
  // screen loads the stored list again.
  LoadLayoutView();
  if (pEditView) pEditView->LoadUserStock();
}

void kvxUserStockEditViewController::viewWillDisappear(bool animated) {
  KVXUIBaseViewController::viewWillDisappear(animated);
  if (pEditView) pEditView->SaveUserStock();
}

// Runs on each appearance, so the edit view, the delete button and the login strip are made only
// once. A base view without a size ends it early, and a later call does the work.
void kvxUserStockEditViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  if (!base) return;
  cg::Rect b = base->bounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  const bool pad = dev::facts().idiom == dev::InterfaceIdiom::Pad;
  std::string title = kvxFunctionTitle(nMsgType()).value_or("");
  // The function's own title wins, then the screen's title, then the built-in text.
  if (title.empty()) title = nsTitle();
  if (title.empty()) title = "编辑自选";
  // A tablet shows the title bar's search bar and has no bottom tool bar.
  onSetKvxTitleView(title, pad ? 257 | 4096 : 257);
  // The back button reads 完成: leaving is how the edits are done (they are saved as made).
  if (auto* t = kvxTitleView().get(); t && t->firstBtn()) {
    t->firstBtn()->setImage(nullptr, ui::ControlStateNormal);
    t->firstBtn()->setBackgroundImage(nullptr, ui::ControlStateNormal);
    t->firstBtn()->setTitle("完成", ui::ControlStateNormal);
    t->firstBtn()->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  }
  double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : b.origin.y;
  double bottom = b.maxY();
  // The base view can reach below the window, so the lower of the two limits that is still visible
  // is used, measured in the base view's coordinates.
  if (ui::View* w = base->window()) bottom = std::min(bottom, w->convertRectToView(w->bounds(), base.get()).maxY());
  int32_t tool = KVXCSystermConfig::getShareClass()->nToolBarHeight();
  if (tool < 1) tool = 44;
  // Must follow the default above: set earlier, the 0 for a tablet would be turned into 44.
  if (pad) tool = 0;
  // With top 64, bottom 667 and a tool bar of 44 the list is 559 high. The height is held at 0
  // when the bars leave no room.
  cg::Rect frame(b.origin.x, top, b.size.width, std::max(0.0, bottom - top - tool));
  if (!pEditView) {
    pEditView = kvxHqBaseView::create<kvxUserStockEditView>(frame);
    // The type is set before isOptions is asked further down, where it chooses the configuration
    // keys.
    pEditView->setNMsgType(nMsgType());
    base->addSubview(pEditView);
  }
  pEditView->setFrame(frame);
  // This button belongs to the check-box type alone: its tap ends in DeleteUserStock, while the
  // other types have no checked rows to delete.
  if (editDeleteType() == 1 && !pButtonAdd) {
    pButtonAdd = std::make_shared<ui::Button>(cg::Rect(b.maxX() - 100, top - 44, 44, 44));
    pButtonAdd->setImage(imageKvxNamed("kvxClearStock.png"), ui::ControlStateNormal);
    pButtonAdd->addTarget(this, [this](ui::Control&, const ui::Event*) { OnSearchStock(); }, ui::ControlEventTouchUpInside);
    base->addSubview(pButtonAdd);
  }
  CreateEditToolBar(tool);
  const char* need = pEditView->isOptions() ? "kvxGGQQUserStockNeedTradeLogin" : "kvxUserStockNeedTradeLogin";
  if (ns::textIntegerValue(KVXCSystermConfig::getStringWithKey(need).value_or("")) > 0) {
    if (!pButtonLogin) {
      pButtonLogin = std::make_shared<ui::Button>();
      pButtonLogin->setBackgroundColor(cg::Color::rgb255(229, 229, 229));
      pButtonLogin->setTitleColor(cg::Color::black(), ui::ControlStateNormal);
      pButtonLogin->titleLabel()->setFont(cg::Font::systemFont(12));
      std::string text = "登录%@账号同步自选股";
      text.replace(text.find("%@"), 2, KVXCSystermConfig::getShareClass()->strMainTitle());
      pButtonLogin->setTitle(text, ui::ControlStateNormal);
      pButtonLogin->addTarget(this, [this](ui::Control&, const ui::Event*) { OnLogin(); }, ui::ControlEventTouchUpInside);
      arrowImg = std::make_shared<ui::ImageView>();
      arrowImg->setImage(imageKvxNamed("kvxRoundArrow@2x.png"));
      pButtonLogin->addSubview(arrowImg);
      base->addSubview(pButtonLogin);
    }
    // The strip lies over the last part of the list, directly above the tool bar. With the list
    // ending at 623 and a height of 44 it starts at 579.
    pButtonLogin->setFrame(cg::Rect(b.origin.x, frame.maxY() - tool, b.size.width, tool));
    double tw = cg::sizeWithFont(pButtonLogin->titleForState(ui::ControlStateNormal).value_or(""), cg::Font::systemFont(12)).width;
    // Places the arrow 2 points after the centred title: a width of 375 and a title 150 wide put
    // it at x = 264.5.
    arrowImg->setFrame(cg::Rect((b.size.width + tw) / 2 + 2, (tool - 12) / 2.0, 12, 12));
    CheckLoginStates();
  }
}

void kvxUserStockEditViewController::CreateEditToolBar(double height) {
  auto base = kvxBaseView();
  // A height of 0, as on a tablet, means no tool bar at all.
  if (!base || height <= 0) return;
  const char* key = pEditView && pEditView->isOptions() ? "KVXToolUserStockEditGGQQ" : "KVXToolUserStockEdit";
  std::vector<std::string> entries;
  auto cfg = KVXCSystermConfig::getShareClass();
  if (const ns::Value* v = cfg && cfg->pDict() ? cfg->pDict()->find(key) : nullptr; v && v->isArray())
    for (const auto& e : v->array())
      if (!e.description().empty()) entries.push_back(e.description());
  if (entries.empty()) return;
  // The buttons' handler holds the controller weakly, so the bar does not keep its own screen
  // alive.
  std::weak_ptr<kvxUserStockEditViewController> weak =
      std::static_pointer_cast<kvxUserStockEditViewController>(shared_from_this());
  kvxUIBarButtonItem::getTradeBottomItemByArray(entries, [weak](ui::Button& b) {
    if (auto self = weak.lock()) self->OnToolbarMenuClick(b);
  }, base.get(), height);
}

void kvxUserStockEditViewController::OnToolbarMenuClick(ui::Button& button) {
  const int64_t tag = button.tag();
  // With check boxes on, either of these two tags leads to one route, 3302 for stocks or 12035 for
  // options. Other tags, and other delete types, go to the base class.
  if ((tag == 12057 || tag == 3302) && editDeleteType() == 1) {
    bool options = pEditView && pEditView->isOptions();
    kvxRouterOnMsg(options ? 12035 : 3302, ns::Value(), ns::Value());
    return;
  }
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

// The login strip is hidden when there is a trade login of the matching kind or a non-empty
// "fund_account" value; one of them is enough.
void kvxUserStockEditViewController::CheckLoginStates() {
  if (!pButtonLogin) return;
  bool options = pEditView && pEditView->isOptions();
  bool loggedIn = KVXUserInfoDeal::IsHaveTradeLogin(options ? 64 : 1);
  auto fund = kvxHTTPData::getShareInstance()->getmapValue("fund_account");
  bool hidden = loggedIn || (fund && !fund->empty());
  pButtonLogin->setHidden(hidden);
  // The strip shares its place with the bottom of the list, so it is raised whenever it is to be
  // seen.
  if (!hidden && pButtonLogin->superview()) pButtonLogin->superview()->bringSubviewToFront(pButtonLogin.get());
}

void kvxUserStockEditViewController::OnLogin() {
  bool options = pEditView && pEditView->isOptions();
  kvxRouterOnMsg(3100, ns::Value(options ? "10090/?logintype=8" : "10090/?logintype=1"), ns::Value());
}

// Despite its name this starts the deletion of the checked rows; no search is opened here.
void kvxUserStockEditViewController::OnSearchStock() {
  if (pEditView) pEditView->DeleteUserStock();
}

void kvxRegisterUserStockEditScreens() {
  kvxRegisterClass("kvxUserStockEditViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUserStockEditViewController>(); });
}
