/*
 * Builds a form out of a dictionary: each entry of "tablelist" becomes a cell, stacked downwards,
 * and each entry of its "itemarray" a control, placed from left to right. setTableinfo, setFrame
 * and OnRefreshView all lead to onCreateTable, which goes through onCreateTableCell and
 * onCreateControls to setControlsFrame. Cells and controls are found again by tags worked out from
 * their positions, so a later pass updates them instead of making new ones. Controls with a tag
 * code also enter tableControls_, which lookup and OnCheckData share. Events from the controls
 * come to the section, which relays them to its own delegate.
 */
#include "kvxUIBaseControlsView.h"

#include <algorithm>

#include "foundation/Text.h"
#include "KVXUIMessageBox.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIButton.h"
#include "kvxUICheckButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUILabel.h"
#include "kvxUISwitch.h"
#include "kvxUITextField.h"
#include "kvxUITextView.h"
#include "ui/Window.h"

namespace {
// The custom keyboard's position keys, passed on to the owner by name.
[[maybe_unused]] const bool kRelayKeyboardKey = kvxRegisterSelector(
    "kvxUIBaseControlsView", "kvxDidKeyboardViewClicked:", [](ns::Object& self, const ns::Array& args) {
      // The static cast relies on the class name registered above: self has to be a
      // kvxUIBaseControlsView. Without an owner the key is dropped, and a call without arguments
      // passes on an empty value.
      if (auto owner = static_cast<kvxUIBaseControlsView&>(self).kvxdelegate())
        kvxperformSelector(owner.get(), ns::Value("kvxDidKeyboardViewClicked:"), args.empty() ? ns::Value() : args[0]);
      return ns::Value();
    });
// Marks the band behind the first control of a detail row, so that later passes find it and reuse
// it.
constexpr int64_t kDetailBackTag = 34697;
// Guards the closing pass against nested passes, across all sections.
bool gHidingDroplists = false;

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && ns::equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

// Resigns the view and everything inside it.
void closeKeyboard(ui::View& v) {
  if (v.isFirstResponder()) v.resignFirstResponder();
  // Resigning can run code that changes the subviews, so the loop walks a copy, which also keeps
  // each view alive until its turn.
  for (const auto& sub : std::vector<ui::ViewPtr>(v.subviews())) closeKeyboard(*sub);
}

// A direct subview with the tag.
ui::View* childWithTag(ui::View& parent, int64_t tag) {
  // Looks one level down and no further, unlike viewWithTag, so a view nested deeper with the same
  // tag is not taken for the child.
  for (const auto& v : parent.subviews())
    if (v->tag() == tag) return v.get();
  return nullptr;
}
}  // namespace

// --- cell ----------------------------------------------------------------------------

kvxUIBaseControlsCell::kvxUIBaseControlsCell() : ui::View(cg::Rect()) {
  nsgridcolor_ = kvxThemeGridColorString();
  // The line must exist before setNsgridcolor and layLine use it. The base constructor cannot
  // reach this class's setFrame, so nothing asks for the line earlier.
  line_ = std::make_shared<ui::View>();
  line_->setAlpha(0.5);
  line_->setUserInteractionEnabled(false);
  addSubview(line_);
  setNsgridcolor(nsgridcolor_);
}

void kvxUIBaseControlsCell::setFrame(const cg::Rect& f) {
  cg::Rect r = f;
  // The height is cut here, so the frame read back can be lower than the one asked for.
  if (r.size.height > maxHeight) r.size.height = maxHeight;
  ui::View::setFrame(r);
  layLine();
}

void kvxUIBaseControlsCell::setNsgridcolor(std::string c) {
  nsgridcolor_ = std::move(c);
  // An empty text gives this grey. Otherwise the text is tried as an image name first, and the
  // image becomes a pattern; if there is no such image, a text such as "255,0,0" is read as a
  // colour.
  cg::Color colour = kvxColorFromText("43,43,43");
  if (!nsgridcolor_.empty()) {
    if (auto img = kvxNamedImage(nsgridcolor_)) colour = cg::Color::withPatternImage(img);
    else colour = kvxColorFromText(nsgridcolor_);
  }
  line_->setBackgroundColor(colour);
}

void kvxUIBaseControlsCell::setBgridline(bool b) {
  bgridline_ = b;
  layLine();
}

void kvxUIBaseControlsCell::layLine() {
  // The line is inset by 2 on both sides, so a cell of 375 gets 371. The lower bound covers a cell
  // that has no width yet.
  line_->setFrame(cg::Rect(2, 0, std::max(0.0, bounds().size.width - 4), 0.5));
  line_->setHidden(!bgridline_);
  // Controls are added after the line and would cover it. The setFrame that ends each cell's
  // layout brings it back to the top.
  bringSubviewToFront(line_.get());
}

void kvxUIBaseControlsCell::touchesBegan(const ui::TouchSet&, const ui::Event&) {
  // The section is the cell's delegate, so a touch on a bare part of a row travels on to the
  // section's own delegate.
  if (auto d = kvxDelegateAs<kvxSysKeyboardDelegate>(delegate_)) d->keyboardDidHide();
}

// --- section -------------------------------------------------------------------------

kvxUIBaseControlsView::kvxUIBaseControlsView() : ui::View(cg::Rect()), cellheight(kvxStandardRowHeight()) {}

// A cell may be held elsewhere and outlive the section, so its name and its way back to the
// section are cleared here.
kvxUIBaseControlsView::~kvxUIBaseControlsView() {
  for (const auto& c : tablecells_) {
    c->cellname.reset();
    c->setKvxdelegate({});
  }
}

std::shared_ptr<kvxUIBaseControlsView> kvxUIBaseControlsView::initWithFrame(const cg::Rect& frame) {
  // Set-up follows make_shared because building a table calls shared_from_this, which needs an
  // owning pointer. Nothing is built yet, since there is no table description.
  auto s = std::make_shared<kvxUIBaseControlsView>();
  s->setNRadius(10);
  s->setClBackground(s->clBackground_);
  s->layer()->setBorderColor(kvxThemeBorderColor());
  s->setFrame(frame);
  return s;
}

void kvxUIBaseControlsView::setNRadius(int64_t r) {
  // A radius below 1 becomes 0 and also removes the border; from 1 up the border is 0.5 wide.
  nRadius_ = r < 1 ? 0 : r;
  layer()->setCornerRadius(static_cast<double>(nRadius_));
  layer()->setBorderWidth(nRadius_ < 1 ? 0 : 0.5);
}

void kvxUIBaseControlsView::setClBackground(const cg::Color& c) {
  clBackground_ = c;
  setBackgroundColor(c);
}

void kvxUIBaseControlsView::setTableinfo(const ns::Dictionary& info) {
  // An empty dictionary does not clear the form, and an equal one does not touch it, so the
  // controls keep what was entered. OnRefreshView runs the pass again with the same description.
  if (info.empty() || info == tableinfo_) return;
  tableinfo_ = info;
  onCreateTable(true);
}

void kvxUIBaseControlsView::setFrame(const cg::Rect& f) {
  cg::Rect old = bounds();
  ui::View::setFrame(f);
  viewMaxheight = std::max(viewMaxheight, f.size.height);
  // Only a change of size lays the rows out again; a mere move does not. The pass runs without
  // reload, so existing controls keep their state and just get new frames. While a pass is
  // running, building_ stops it from starting another.
  if (!building_ && bounds() != old) onCreateTable(false);
}

void kvxUIBaseControlsView::OnRefreshView() { onCreateTable(true); }

void kvxUIBaseControlsView::onCreateTable(bool reload) {
  cg::Rect b = bounds();
  // A section without a size builds nothing. The description stays stored, and setFrame builds the
  // rows once there is a size.
  if (b.size.width <= 0 || b.size.height <= 0) return;
  const ns::Value* list = tableinfo_.find("tablelist");
  if (!list || !list->isArray() || list->array().empty()) return;
  building_ = true;
  // Code called while the controls are built could drop the last outside reference, so the section
  // holds itself until the pass ends.
  auto keep = shared_from_this();
  double y = 0;
  // Copied so that the rows stay valid if tableinfo_ is replaced during the pass.
  const ns::Array rows = list->array();
  for (size_t i = 0; i < rows.size(); ++i) {
    const ns::Dictionary* row = rows[i].ifDictionary();
    if (!row) continue;
    std::string name = row->get("Image").stringValue();
    if (name.empty()) continue;
    // A row is left out only if Create is present, not empty and 0; a missing or empty entry means
    // yes. Show is read the same way, but a row with Show 0 is built and kept hidden.
    if (const ns::Value* c = row->find("Create"); c && !c->stringValue().empty() && c->intValue() == 0) continue;
    const ns::Value* show = row->find("Show");
    bool hidden = show && !show->stringValue().empty() && show->intValue() == 0;
    // Rows are 100 apart: in a section with tag 0 the first cell is 100 and its controls are 101,
    // 102 and so on. Skipped rows count in i, so the tags of later rows do not depend on which
    // rows were created.
    int64_t cellTag = tag() + static_cast<int64_t>(i + 1) * 100;
    std::shared_ptr<kvxUIBaseControlsCell> cell;
    // A cell that has been taken out of this section is not used again; a new one is made for the
    // row.
    for (const auto& c : tablecells_)
      if (c->tag() == cellTag && c->superviewPtr() == this) cell = c;
    if (!cell) {
      cell = std::make_shared<kvxUIBaseControlsCell>();
      cell->setTag(cellTag);
      cell->bDetailShow = bDetailShow;
      cell->setKvxdelegate(std::static_pointer_cast<ns::Object>(shared_from_this()));
      tablecells_.push_back(cell);
      addSubview(cell);
    }
    cell->cellname = name;
    if (!nsgridcolor.empty()) cell->setNsgridcolor(nsgridcolor);
    // The line runs along a cell's top edge, so the first row has none.
    cell->setBgridline(i != 0 && bGridLine);
    cell->setHidden(hidden);
    // Each pass starts again from the standard height, so a row can also become lower when its
    // content shrinks. The final height is set further down, once the controls are placed.
    cell->setFrame(cg::Rect(0, y, b.size.width, cellheight));
    if (const ns::Value* items = row->find("itemarray"); items && items->isArray()) {
      onCreateTableCell(*cell, items->array(), reload);
      double h = std::max(cellheight, cell->frame().size.height);
      // Separator rows ignore the standard height: they are 2 high, or as high as the "height"
      // property of an item says. If several items give one, the last counts.
      if (startsWithIgnoreCase(name, "kvxline")) {
        h = 2;
        for (const auto& it : items->array()) {
          ns::Dictionary props = kvxReadProperty(it["itemproperty"].stringValue());
          if (props.contains("height")) h = kvxPropDouble(props, "height");
        }
      }
      cell->setFrame(cg::Rect(0, y, b.size.width, h));
      // A hidden row keeps its frame but does not move y, so the next row closes up to it.
      if (!hidden) y += h;
    }
  }
  // The section takes on the height of its rows: three visible rows of 40 make it 120. The base
  // setFrame is called directly, so this change does not pass through the override above.
  if (y != bounds().size.height) {
    cg::Rect f = frame();
    f.size.height = y;
    ui::View::setFrame(f);
    viewMaxheight = std::max(viewMaxheight, y);
  }
  building_ = false;
}

void kvxUIBaseControlsView::onCreateTableCell(kvxUIBaseControlsCell& cell, const ns::Array& items, bool reload) {
  double h = cell.frame().size.height;
  double x = 0;
  for (size_t j = 0; j < items.size(); ++j) {
    const ns::Dictionary* item = items[j].ifDictionary();
    if (!item || item->empty()) continue;
    // Each control tells where the next may start and how much height it needs; the row ends up as
    // high as the tallest need.
    auto [nx, extent] = onCreateControls(cell, *item, j, x, reload);
    h = std::max(h, extent);
    x = nx;
    // At this point x is the end of the first control, so the band covers just the title column.
    if (j == 0 && cell.bDetailShow) {
      ui::View* back = childWithTag(cell, kDetailBackTag);
      if (!back) {
        auto v = std::make_shared<ui::View>();
        v->setTag(kDetailBackTag);
        cell.insertSubview(v, 0);
        back = v.get();
      }
      // The colour is chosen on each pass, so a changed theme shows after the next one.
      back->setBackgroundColor(kvxThemeIsWhite() ? kvxColorFromText("247, 247, 247") : kvxColorFromText("41,41,41"));
      back->setFrame(cg::Rect(0, 0, x, h));
      cell.sendSubviewToBack(back);
    }
  }
  cg::Rect f = cell.frame();
  f.size.height = h;
  cell.setFrame(f);
  // Later controls may have raised h since the band was framed, so its height is brought up to
  // date.
  if (ui::View* back = childWithTag(cell, kDetailBackTag)) {
    cg::Rect bf = back->frame();
    bf.size.height = h;
    back->setFrame(bf);
  }
}

std::pair<double, double> kvxUIBaseControlsView::onCreateControls(kvxUIBaseControlsCell& cell,
                                                                  const ns::Dictionary& item, size_t index,
                                                                  double orgx, bool reload) {
  // Types are compared in lower case, so "KVXLabel" and "kvxlabel" are the same, and "kvxedit" is
  // another name for the text field. An empty or unknown type returns orgx unchanged with height
  // 0, as if the item were not there.
  std::string kind = ns::lowercaseString(item.get("itemtype").stringValue());
  if (kind.empty()) return {orgx, 0};
  if (kind == "kvxedit") kind = "kvxtextfield";
  std::string property = item.get("itemproperty").stringValue();
  // The second item of cell 200 gets tag 202. Skipped items count too, so the number follows the
  // place in the item list.
  int64_t ctlTag = cell.tag() + static_cast<int64_t>(index) + 1;
  double cellW = cell.frame().size.width, cellH = cell.frame().size.height;
  ui::View* existing = viewWithTag(ctlTag);
  // viewWithTag can return the section itself when its own tag matches, and that is not a control.
  if (existing == this) existing = nullptr;
  std::shared_ptr<ui::View> control;
  auto self = std::static_pointer_cast<ns::Object>(shared_from_this());
  if (existing) {
    control = existing->shared_from_this() ? std::dynamic_pointer_cast<ui::View>(existing->shared_from_this()) : nullptr;
    // With reload the property text is applied again to a control that already exists. Drop lists
    // are left out and keep the property they were created with.
    if (reload && !dynamic_cast<kvxUIDroplistView*>(existing))
      if (auto* c = dynamic_cast<kvxUIBaseViewDelegate*>(existing)) c->setProperty(property);
  } else {
    if (kind == "kvxlabel") {
      control = kvxUILabel::initWithProperty(property, static_cast<float>(cellW), static_cast<float>(cellheight));
    } else if (kind == "kvxtextfield") {
      auto c = kvxUITextField::initWithProperty(property);
      c->setKvxdelegate(self);
      control = c;
    } else if (kind == "kvxtextview") {
      auto c = kvxUITextView::initWithProperty(property);
      c->setKvxdelegate(self);
      cg::Rect f = c->frame();
      // The text view is fitted into the rest of the row before the common placement reads its
      // frame: from x 120 in a cell of 375 it gets at most 250, with 5 left free at the right.
      f.origin.x = std::max(f.origin.x, orgx);
      f.size.width = std::min(cellW - f.origin.x - 5, f.size.width);
      c->setFrame(f);
      control = c;
    } else if (kind == "kvxtextfieldex") {
      auto c = kvxAddDelTextView::initWithProperty(property);
      c->setKvxdelegate(self);
      control = c;
    } else if (kind == "kvxbutton") {
      auto c = kvxUIButton::initWithProperty(property, static_cast<float>(cellW));
      c->setKvxdelegate(self);
      control = c;
    } else if (kind == "kvxcheckbox") {
      auto c = kvxUICheckButton::initWithProperty(property);
      c->setKvxdelegate(self);
      control = c;
    } else if (kind == "kvxcombox") {
      auto c = kvxUIDroplistView::initWithProperty(property);
      c->setKvxdelegate(self);
      control = c;
    } else if (kind == "kvxswitch") {
      auto c = kvxUISwitch::initWithProperty(property);
      c->setKvxdelegate(self);
      control = c;
    } else {
      return {orgx, 0};
    }
    // The tag is what later passes search for; without it each pass would add another control.
    control->setTag(ctlTag);
    cell.addSubview(control);
  }
  if (!control) return {orgx, 0};
  // Set on each pass, so the controls follow a row whose Show entry has changed.
  control->setHidden(cell.isHidden());
  // Entered again on each pass, so a tag code changed by the property text is picked up. If two
  // controls share a code, the later one takes the entry.
  if (auto* c = dynamic_cast<kvxUIBaseViewDelegate*>(control.get()))
    if (auto t = c->kvxtagcode(); t && !t->empty()) setkvxUIBaseViewControl(*t, control);
  auto [nx, extent] = setControlsFrame(*control, orgx, cellW, cellH);
  if (auto* b = dynamic_cast<kvxUIButton*>(control.get())) b->kvxSetTitleColor(cg::Color::white(), ui::ControlStateNormal);
  return {nx, extent};
}

std::pair<double, double> kvxUIBaseControlsView::setControlsFrame(ui::View& control, double orgx, double maxwidth,
                                                                  double maxheight) {
  double gap = bAutoCalcul ? 5 : 0;
  cg::Rect f = control.frame();
  double x = std::max(f.origin.x, orgx);
  // A control keeps its width unless the row is too short. From x 120 in a row of 375 with a gap
  // of 5 at most 250 remain, and the next control would start at 375.
  double w = std::min(maxwidth - x - gap, f.size.width);
  double h = f.size.height;
  // Lower controls are centred: a height of 20 in a row of 40 gives y 10 and an extent of 40. A
  // taller one first tries its own y: a height of 60 at y 5 needs 70, which is over 40, so it
  // moves to y 0 and asks the row for 60.
  double y = h < maxheight ? (maxheight - h) / 2 : f.origin.y;
  double extent = 2 * y + h;
  if (extent > maxheight) {
    y = std::max((maxheight - h) / 2, 0.0);
    extent = 2 * y + h;
  }
  cg::Rect nf(x, y, w, h);
  if (nf != f) control.setFrame(nf);
  return {x + w + gap, extent};
}

// --- registry and check --------------------------------------------------------------

void kvxUIBaseControlsView::setkvxUIBaseViewControl(const std::string& tag, const std::shared_ptr<ui::View>& control) {
  if (tag.empty() || !control) return;
  tableControls_.set(tag, ns::Value(std::static_pointer_cast<ns::Object>(control)));
}

std::shared_ptr<ui::View> kvxUIBaseControlsView::getkvxUIBaseViewWithTag(const std::string& tag) const {
  if (tag.empty()) return nullptr;
  const ns::Value* v = tableControls_.find(tag);
  return v ? v->objectAs<ui::View>() : nullptr;
}

// Numbers share the dictionary with the controls, so a key used for both holds whichever was set
// last.
void kvxUIBaseControlsView::setkvxUIBaseView(const std::string& key, int64_t value) { tableControls_.set(key, value); }

void kvxUIBaseControlsView::removekvxUIBaseView(const std::string& key) { tableControls_.remove(key); }

bool kvxUIBaseControlsView::OnCheckData() {
  auto keep = shared_from_this();
  // Walks a copy, since a control's check may run code that changes the registry. The first
  // control that fails ends the check.
  for (const auto& [key, value] : ns::Dictionary(tableControls_)) {
    auto* c = dynamic_cast<kvxUIBaseViewDelegate*>(value.object().get());
    if (!c) continue;
    auto ok = c->onCheckdata();
    // No answer from a control counts as passed; only an explicit false fails.
    if (!ok || *ok) continue;
    if (auto msg = c->placeholder()) {
      // The keyboard is told to go before the message box comes up. An empty message shows no box,
      // but the check still fails.
      if (auto d = kvxDelegateAs<kvxSysKeyboardDelegate>(delegate_)) d->keyboardDidHide();
      if (!msg->empty()) showMessageBox(*this, *msg, 0, 0);
    }
    return false;
  }
  return true;
}

// The argument is ignored: whichever view is passed, the whole section is checked.
std::optional<bool> kvxUIBaseControlsView::OnCheckData(ui::View*) { return OnCheckData(); }

// --- keyboards and lists -------------------------------------------------------------

void kvxUIBaseControlsView::keyboardDidHide() {
  if (auto d = kvxDelegateAs<kvxSysKeyboardDelegate>(delegate_)) d->keyboardDidHide();
}

void kvxUIBaseControlsView::touchesBegan(const ui::TouchSet&, const ui::Event&) { keyboardDidHide(); }

void kvxUIBaseControlsView::doHiddenDroplist(ui::View* spare) {
  // Closing a drop list can report back through kvxDroplistViewWithDataviewHide, which calls this
  // method again. The flag makes that inner call return at once, also when it arrives at another
  // section.
  if (gHidingDroplists) return;
  gHidingDroplists = true;
  auto keep = shared_from_this();
  for (const auto& cell : std::vector(tablecells_)) {
    if (cell.get() != spare && cell->isFirstResponder()) cell->resignFirstResponder();
    // spare is compared with the cell's direct subviews, and a match is left alone together with
    // everything inside it.
    for (const auto& v : std::vector<ui::ViewPtr>(cell->subviews()))
      if (v.get() != spare) closeKeyboard(*v);
  }
  gHidingDroplists = false;
}

// Closes drop lists without searching the other controls for the first responder, so an active
// text field is not resigned here. Just the cells themselves and the lists directly inside them
// are handled.
void kvxUIBaseControlsView::doHiddenDroplistEx(ui::View* spare) {
  auto keep = shared_from_this();
  for (const auto& cell : std::vector(tablecells_)) {
    if (cell.get() != spare && cell->isFirstResponder()) cell->resignFirstResponder();
    CloseDropList(*cell, spare);
  }
}

void kvxUIBaseControlsView::CloseDropList(ui::View& cell, ui::View*) {
  for (const auto& v : std::vector<ui::ViewPtr>(cell.subviews()))
    if (auto* d = dynamic_cast<kvxUIDroplistView*>(v.get())) d->doHideListEx();
}

// --- relays --------------------------------------------------------------------------

void kvxUIBaseControlsView::OnButtonClick(kvxUIButton& b) {
  // The request to close the keyboard goes out before the click, so the delegate handles the click
  // after it. The drag relays below do not do this.
  keyboardDidHide();
  if (auto d = kvxDelegateAs<kvxUIButtonDelegate>(delegate_)) d->OnButtonClick(b);
}
void kvxUIBaseControlsView::OnButtonDragIn(kvxUIButton& b) {
  if (auto d = kvxDelegateAs<kvxUIButtonDelegate>(delegate_)) d->OnButtonDragIn(b);
}
void kvxUIBaseControlsView::OnButtonDragOut(kvxUIButton& b) {
  if (auto d = kvxDelegateAs<kvxUIButtonDelegate>(delegate_)) d->OnButtonDragOut(b);
}
void kvxUIBaseControlsView::kvxUIBaseView_checked(ui::View& c, bool v) {
  if (auto d = kvxDelegateAs<kvxUIBaseViewCheckDelegate>(delegate_)) d->kvxUIBaseView_checked(c, v);
}
void kvxUIBaseControlsView::kvxUIBaseView_beginEditText(ui::View& c, const std::string& t) {
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_)) d->kvxUIBaseView_beginEditText(c, t);
}
void kvxUIBaseControlsView::kvxUIBaseView_textchange(ui::View& c, const std::string& t) {
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_)) d->kvxUIBaseView_textchange(c, t);
}
void kvxUIBaseControlsView::kvxUIBaseView_focuseChanged(ui::View& c, const std::string& t) {
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_)) d->kvxUIBaseView_focuseChanged(c, t);
}
std::optional<cg::Point> kvxUIBaseControlsView::kvxDroplistView_point(kvxUIDroplistView& l, cg::Point p) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_))
    if (auto r = d->kvxDroplistView_point(l, p)) return r;
  // The delegate's answer wins. With no delegate, or one that gives no answer, the list keeps the
  // point it proposed; in the same way the two methods below fall back to false for showing and
  // true for deleting.
  return p;
}
std::optional<bool> kvxUIBaseControlsView::kvxDroplistView_showlistview(kvxUIDroplistView& l,
                                                                        const std::shared_ptr<ui::View>& v) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_))
    if (auto r = d->kvxDroplistView_showlistview(l, v)) return r;
  return false;
}
std::optional<bool> kvxUIBaseControlsView::kvxDroplistView_didDeleteIndex(kvxUIDroplistView& l, int64_t i) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_))
    if (auto r = d->kvxDroplistView_didDeleteIndex(l, i)) return r;
  return true;
}
void kvxUIBaseControlsView::kvxDroplistViewWithDataview(kvxUIDroplistView& l) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_)) d->kvxDroplistViewWithDataview(l);
}
void kvxUIBaseControlsView::kvxDroplistViewWithDataviewHide(kvxUIDroplistView& l) {
  // When one list hides, the rest of the section lets go of the keyboard as well. The list itself
  // is spared because it is already closing.
  doHiddenDroplist(&l);
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_)) d->kvxDroplistViewWithDataviewHide(l);
}
void kvxUIBaseControlsView::kvxDroplistViewBeginShowData(kvxUIDroplistView& l) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_)) d->kvxDroplistViewBeginShowData(l);
}
void kvxUIBaseControlsView::kvxDroplistViewGetData(kvxUIDroplistView& l) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_)) d->kvxDroplistViewGetData(l);
}
void kvxUIBaseControlsView::kvxDroplistView_didSelectIndex(kvxUIDroplistView& l, int64_t i) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_)) d->kvxDroplistView_didSelectIndex(l, i);
}

void kvxUIBaseControlsView::kvxAddDelTextView_onButtonClick(kvxAddDelTextView& v, kvxUIButton& b, int64_t type) {
  if (auto d = kvxDelegateAs<kvxAddDelTextViewDelegate>(delegate_)) d->kvxAddDelTextView_onButtonClick(v, b, type);
}

// --- detail list ---------------------------------------------------------------------

void kvxUIBaseControlsView::setListViewData(const std::vector<std::string>& titles,
                                            const std::vector<std::string>& values) {
  // Titles and values are paired by index, so lists of different length are refused and the form
  // stays as it was.
  if (titles.size() != values.size()) return;
  bool white = kvxThemeIsWhite();
  ns::Array rows;
  for (size_t i = 0; i < titles.size(); ++i) {
    // The theme's colours are written into the property text. After a theme change the same titles
    // and values therefore give a different description, which setTableinfo does not ignore.
    std::string label = white ? "text=  " + titles[i] + "|textcolor=0,0,0|rect=,,120,|adjustsfontsizetofitwidth=1|"
                              : "text=  " + titles[i] + "|textcolor=123,123,123|rect=,,120,|adjustsfontsizetofitwidth=1|";
    std::string value = white ? "text= " + values[i] + "|maxlines=100|enabled=0|textcolor=0,0,0|"
                              : "text=" + values[i] + "|maxlines=100|enabled=0|textcolor=255,255,255|";
    ns::Array items{ns::Dictionary{{"itemtype", "KVXLabel"}, {"itemproperty", label}},
                    ns::Dictionary{{"itemtype", "KVXTextView"}, {"itemproperty", value}}};
    // The name does not begin with "kvxline", so these rows grow with their content instead of
    // getting a separator's height.
    rows.push_back(ns::Dictionary{{"Image", "kvxlistdetail" + std::to_string(i)}, {"itemarray", items}});
  }
  ns::Dictionary info{{"tablelist", rows},
                      {"tableproperty", "radius=0|autocalcul=0|gridline=1|gridcolor=255,0,0|backgroundcolor=48,48,48|"
                                        "bordercolor=48,48,48|cellheight=40|"}};
  // Set before setTableinfo, which may build at once and gives each cell this colour during the
  // pass.
  nsgridcolor = "kvxGridSeperoter.png";
  setTableinfo(info);
}

// Replaces the values of rows that already exist, without a new layout pass from here. It relies
// on the other overload having built the rows: values without a cell are skipped, and rows beyond
// the end of the list keep their text.
void kvxUIBaseControlsView::setListViewData(const std::vector<std::string>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    int64_t cellTag = tag() + static_cast<int64_t>(i + 1) * 100;
    auto* cell = dynamic_cast<kvxUIBaseControlsCell*>(childWithTag(*this, cellTag));
    if (!cell) continue;
    // The value is the second item of its row, hence + 2: with section tag 0 the first row is cell
    // 100, its title 101 and its value 102.
    if (auto* v = dynamic_cast<kvxUIBaseViewDelegate*>(cell->viewWithTag(cellTag + 2))) v->setkvxUIBaseViewValue(values[i]);
  }
}
