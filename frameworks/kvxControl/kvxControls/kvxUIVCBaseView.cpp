#include "kvxUIVCBaseView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIBaseControlsView.h"
#include "kvxUIButton.h"
#include "kvxUICheckButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUILabel.h"
#include "kvxUITextField.h"
#include "kvxUITextView.h"
#include "kvxUIViewPrivate.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {
double uivcBaseViewScreenWidth() { return ui::Screen::mainScreen().bounds().size.width; }
double screenHeight() { return ui::Screen::mainScreen().bounds().size.height; }
double whole(double v) { return std::trunc(v); }

// A "rect" field: empty keeps the default, "N%" is N percent of ref.
double rectField(const std::vector<std::string>& fields, size_t i, double def, double ref) {
  if (i >= fields.size()) return def;
  std::string f = ns::trimWhitespace(fields[i]);
  if (f.empty()) return def;
  if (f.back() == '%') return ref * ns::textDoubleValue(f.substr(0, f.size() - 1)) / 100.0;
  return ns::textDoubleValue(f);
}

void animateFromCurrentState(const std::function<void()>& changes) {
  ui::View::beginAnimations("kvxUIVCBaseView");
  ui::View::setAnimationDuration(0.3);
  ui::View::setAnimationBeginsFromCurrentState(true);
  changes();
  ui::View::commitAnimations();
}

const char* pickerFormat(const kvxUIDroplistView& d) {
  return (d.droplistViewType & kvxDroplistHour) ? "HH:mm" : "yyyyMMdd";
}
}  // namespace

kvxUIVCBaseView::kvxUIVCBaseView() : ui::ScrollView(cg::Rect()) {}

kvxUIVCBaseView::~kvxUIVCBaseView() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  for (const auto& t : tablelist) t->removeFromSuperview();
  tableControls_.clear();
}

std::shared_ptr<kvxUIVCBaseView> kvxUIVCBaseView::init() {
  auto v = std::make_shared<kvxUIVCBaseView>();
  if (!v->observing_) {
    std::weak_ptr<kvxUIVCBaseView> weak = v;
    auto& nc = ns::NotificationCenter::defaultCenter();
    nc.addObserver(v.get(), [weak](const ns::Notification& n) { if (auto s = weak.lock()) s->keyboardWasShown(n); },
                   KVX_ShowKeyBoard);
    nc.addObserver(v.get(), [weak](const ns::Notification& n) { if (auto s = weak.lock()) s->keyboardWasHidden(n); },
                   KVX_HideKeyBoard);
    v->observing_ = true;
  }
  return v;
}

std::shared_ptr<kvxUIVCBaseView> kvxUIVCBaseView::initWithFrame(const cg::Rect& frame) {
  auto v = init();
  v->setFrame(frame);
  return v;
}

// --- building ------------------------------------------------------------------------

void kvxUIVCBaseView::setTableConfig(const std::string& name) {
  if (name.empty()) return;
  if (name != tableConfig_) {
    for (const auto& t : tablelist) t->removeFromSuperview();
    tablelist.clear();
  }
  tableConfig_ = name;
  onCreatetablelist();
}

void kvxUIVCBaseView::setFrame(const cg::Rect& f) {
  ui::ScrollView::setFrame(f);
  onCreatetablelist();
}

void kvxUIVCBaseView::onCreatetablelist() {
  cg::Rect b = bounds();
  if (b.size.width <= 0 || b.size.height <= 0 || tableConfig_.empty() || weak_from_this().expired()) return;
  auto keep = shared_from_this();
  tableShowSize = cg::Size();
  ns::Array tables;
  if (auto path = kvxPlistResourcePath(tableConfig_))
    if (auto v = ns::readPlistFile(*path); v && v->isArray()) tables = v->array();

  double mx = static_cast<double>(nXMargin), my = static_cast<double>(nYMargin);
  if (kvxIsTablet()) {
    mx *= 2;
    my *= 2;
  }
  const double W = b.size.width - 2 * mx, H = b.size.height - 2 * my;
  double dx = mx, dy = my, rw = W, rh = H, t = 0;
  int64_t L = 0, R = 0;
  auto self = std::static_pointer_cast<ns::Object>(keep);
  for (size_t i = 0; i < tables.size(); ++i) {
    const ns::Dictionary* info = tables[i].ifDictionary();
    if (!info || info->empty()) continue;
    int64_t tag = static_cast<int64_t>(i + 1) * 10000;
    std::shared_ptr<kvxUIBaseControlsView> table;
    for (const auto& sub : subviews())
      if (sub->tag() == tag) table = std::dynamic_pointer_cast<kvxUIBaseControlsView>(sub);
    if (!table) {
      table = std::make_shared<kvxUIBaseControlsView>();
      table->setTag(tag);
      tablelist.push_back(table);
      tableControls_.insert(tableConfig_);
      table->setKvxdelegate(self);
      addSubview(table);

      ns::Dictionary props = kvxReadProperty(info->get("tableproperty").stringValue());
      std::optional<std::string> cellheight = kvxPropNonEmpty(props, "cellheight");
      if (props.contains("radius")) table->setNRadius(kvxPropInt(props, "radius"));
      if (props.contains("layout")) L = kvxPropInt(props, "layout");
      if (props.contains("autocalcul")) table->bAutoCalcul = kvxPropInt(props, "autocalcul") != 0;
      if (auto g = kvxPropText(props, "gridcolor")) table->nsgridcolor = *g;
      if (props.contains("gridline")) table->bGridLine = kvxPropInt(props, "gridline") != 0;
      if (auto c = kvxPropNonEmpty(props, "bordercolor")) table->layer()->setBorderColor(kvxColorFromText(*c));
      if (props.contains("borderwidth")) table->layer()->setBorderWidth(kvxPropDouble(props, "borderwidth"));
      if (auto c = kvxPropNonEmpty(props, "backgroundcolor")) {
        cg::Color colour = kvxBackgroundFromText(*c);
        if (props.contains("coloralpha") && !colour.isPattern() && colour != cg::Color::clear())
          colour = cg::Color(colour.r, colour.g, colour.b, kvxPropDouble(props, "coloralpha"));
        table->setClBackground(colour);
      }
      if (props.contains("row")) {
        int64_t row = kvxPropInt(props, "row");
        if (row != R) {
          R = row;
          rw = b.size.width;
          dx = 0;
          dy = t;
        }
      }
      auto fields = ns::componentsSeparatedByString(kvxPropText(props, "rect").value_or(",,,"), ",");
      cg::Rect f(rectField(fields, 0, 0, rw), rectField(fields, 1, L == 1 ? t : 0, rh), rectField(fields, 2, rw, rw),
                 rectField(fields, 3, rh, rh));
      f = f.offsetBy(dx, dy);
      if (fCellHeight > 0) table->cellheight = fCellHeight;
      else if (cellheight) {
        if (cellheight->back() == '%')
          table->cellheight = f.size.height * ns::textDoubleValue(cellheight->substr(0, cellheight->size() - 1)) / 100;
        else table->cellheight = ns::textDoubleValue(*cellheight);
      }
      table->setFrame(f);
      table->setTableinfo(*info);
    }
    cg::Rect tf = table->frame();
    if (L != 1) dx = tf.origin.x + tf.size.width;
    t = tf.origin.y + tf.size.height;
    rh = b.size.height - dy;
    if (L != 1) rw = W - dx;
    tableShowSize = cg::Size(dx, t);
    setContentSize(cg::Size(0, std::max(t - b.origin.y, b.size.height)));
    if (table->clBackground() == cg::Color::clear()) {
      table->layer()->setBorderWidth(0);
    } else {
      table->setBackgroundColor(kvxThemeBackgroundColorTableJY());
      table->layer()->setBorderColor(kvxThemeBorderColor());
    }
  }
}

void kvxUIVCBaseView::OnRefreshTableView() {
  for (const auto& t : std::vector(tablelist)) t->OnRefreshView();
}

void kvxUIVCBaseView::SetImageHidenFlag(const std::string& rowName, bool show) {
  for (const auto& t : tablelist) {
    ns::Dictionary info = t->tableinfo();
    ns::Value* list = info.find("tablelist");
    if (!list || !list->isArray()) continue;
    ns::Array rows = list->array();
    bool changed = false;
    for (auto& row : rows) {
      const ns::Dictionary* d = row.ifDictionary();
      if (!d || d->get("Image").stringValue() != rowName) continue;
      ns::Dictionary copy = *d;
      copy.set("Show", show ? "1" : "0");
      row = copy;
      changed = true;
    }
    if (!changed) continue;
    info.set("tablelist", rows);
    t->setTableinfo(info);
  }
}

const std::vector<std::shared_ptr<kvxUIBaseControlsView>>* kvxUIVCBaseView::getBaseControlsWithtableConfig(
    const std::string& name) const {
  if (name.empty() || !tableControls_.count(name)) return nullptr;
  return &tablelist;
}

kvxUIBaseControlsCell* kvxUIVCBaseView::getCellWithFlag(const std::string& rowName) const {
  for (const auto& t : tablelist)
    for (const auto& c : t->getAyCells())
      if (c->cellname && *c->cellname == rowName) return c.get();
  return nullptr;
}

bool kvxUIVCBaseView::OnCloseKeybord(ui::View& view) {
  if (view.isFirstResponder()) view.resignFirstResponder();
  for (const auto& sub : std::vector<ui::ViewPtr>(view.subviews())) OnCloseKeybord(*sub);
  return false;
}

void kvxUIVCBaseView::keyboardDidHide() { OnCloseKeybord(*this); }

void kvxUIVCBaseView::touchesBegan(const ui::TouchSet&, const ui::Event&) { keyboardDidHide(); }

// --- access by tag code --------------------------------------------------------------

std::shared_ptr<ui::View> kvxUIVCBaseView::getViewWithTag(int64_t tag) const {
  std::string key = std::to_string(tag);
  for (const auto& t : tablelist)
    if (auto v = t->getkvxUIBaseViewWithTag(key)) return v;
  return nullptr;
}

void kvxUIVCBaseView::setLabelText(const std::string& text, int64_t tag) {
  if (auto l = controlAs<kvxUILabel>(tag)) l->setText(text);
}

std::optional<std::string> kvxUIVCBaseView::GetLabelText(int64_t tag) const {
  if (auto l = controlAs<kvxUILabel>(tag)) return l->text();
  return std::nullopt;
}

void kvxUIVCBaseView::setEditorBecomeFirstResponder(int64_t tag) {
  if (auto s = controlAs<kvxAddDelTextView>(tag)) s->becomeFirstResponder();
  else if (auto f = controlAs<kvxUITextField>(tag)) f->becomeFirstResponder();
}

void kvxUIVCBaseView::setEditorResignFirstResponder(int64_t tag) {
  if (auto s = controlAs<kvxAddDelTextView>(tag)) s->resignFirstResponder();
  else if (auto f = controlAs<kvxUITextField>(tag)) f->resignFirstResponder();
}

void kvxUIVCBaseView::setEditorDotValue(int64_t places, int64_t tag) {
  if (places < 0) return;
  if (auto s = controlAs<kvxAddDelTextView>(tag)) s->setDotValue(places);
  else if (auto f = controlAs<kvxUITextField>(tag)) f->kvxdotvalue = places;
}

void kvxUIVCBaseView::setEditorEnable(bool enabled, int64_t tag) {
  if (auto s = controlAs<kvxAddDelTextView>(tag)) s->setEnabled(enabled);
  else if (auto f = controlAs<kvxUITextField>(tag)) f->setEnabled(enabled);
}

void kvxUIVCBaseView::setEditorText(const std::string& text, const std::optional<std::string>& placeholder,
                                    int64_t tag, bool notify) {
  if (auto s = controlAs<kvxAddDelTextView>(tag)) {
    s->setText(text, placeholder, notify);
  } else if (auto f = controlAs<kvxUITextField>(tag)) {
    if (f->text() != text) {
      f->setText(text);
      if (notify)
        ns::NotificationCenter::defaultCenter().postNotificationName(
            ui::TextFieldTextDidChangeNotification, ns::Value(std::static_pointer_cast<ns::Object>(f)));
    }
    if (placeholder) f->setPlaceholder(*placeholder);
  }
}

std::optional<std::string> kvxUIVCBaseView::GetEidtorText(int64_t tag) const {
  if (auto s = controlAs<kvxAddDelTextView>(tag)) return s->GetText();
  if (auto f = controlAs<kvxUITextField>(tag)) return f->text();
  return std::nullopt;
}

void kvxUIVCBaseView::setCheckBoxValue(bool value, int64_t tag) {
  if (auto c = controlAs<kvxUICheckButton>(tag)) c->setkvxUIBaseViewValue(value ? "1" : "0");
}

bool kvxUIVCBaseView::getCheckBoxValue(int64_t tag) const {
  if (auto c = controlAs<kvxUICheckButton>(tag)) return ns::textIntValue(c->getkvxUIBaseViewValue()) != 0;
  return false;
}

void kvxUIVCBaseView::setComBoxData(const std::optional<std::vector<std::string>>& shown,
                                    const std::optional<std::vector<std::string>>& data, int64_t index, int64_t tag,
                                    bool drop) {
  auto d = controlAs<kvxUIDroplistView>(tag);
  if (!d) return;
  if (shown || data) {
    d->setAyValue(shown.value_or(std::vector<std::string>{}));
    d->setAyData(data.value_or(std::vector<std::string>{}));
  } else {
    d->setAyValue({});
    d->setAyData({});
    d->setText("");
    index = -1;
  }
  d->setSelectindex(index);
  if (drop && data && !data->empty()) d->doShowList();
}

void kvxUIVCBaseView::setComBoxText(const std::string& text, int64_t tag) {
  if (auto d = controlAs<kvxUIDroplistView>(tag)) d->setText(text);
}

std::string kvxUIVCBaseView::getComBoxText(int64_t tag) const {
  if (auto d = controlAs<kvxUIDroplistView>(tag)) return d->text();
  return "";
}

int64_t kvxUIVCBaseView::getComBoxSelctedIndex(int64_t tag) const {
  if (auto d = controlAs<kvxUIDroplistView>(tag)) return d->selectindex();
  return -1;
}

void kvxUIVCBaseView::setComBoxPlaceholder(const std::string& text, int64_t tag) {
  if (auto d = controlAs<kvxUIDroplistView>(tag)) d->setPlaceholder(text);
}

void kvxUIVCBaseView::setComBoxTextField(int64_t tag) {
  if (auto d = controlAs<kvxUIDroplistView>(tag)) d->setTextFieldText();
}

void kvxUIVCBaseView::setComBoxShowType(int64_t bits, int64_t tag) {
  if (auto d = controlAs<kvxUIDroplistView>(tag)) {
    d->droplistViewType |= bits;
    d->setNeedsLayout();
  }
}

void kvxUIVCBaseView::setButtonTitle(const std::string& title, const cg::Color& colour, unsigned state, int64_t tag) {
  if (auto b = controlAs<kvxUIButton>(tag)) {
    b->kvxSetTitle(title, state);
    b->kvxSetTitleColor(colour, state);
  }
}

std::optional<std::string> kvxUIVCBaseView::getButtonTitle(int64_t tag, unsigned state) const {
  if (auto b = controlAs<kvxUIButton>(tag)) {
    if (b->valuebtn) return b->valuebtn->titleForState(state);
    return b->titleForState(state);
  }
  return std::nullopt;
}

void kvxUIVCBaseView::setButtonBGImage(const std::string& image, int64_t tag) {
  if (auto b = controlAs<kvxUIButton>(tag)) b->kvxSetBackgroundImage(kvxNamedImage(image));
}

bool kvxUIVCBaseView::CheckInput() {
  const auto* list = getBaseControlsWithtableConfig(tableConfig_);
  if (!list || list->empty()) return false;
  auto keep = shared_from_this();
  for (const auto& t : std::vector(*list))
    if (!t->OnCheckData()) return false;
  return true;
}

// --- keyboard ------------------------------------------------------------------------

void kvxUIVCBaseView::keyboardWasShown(const ns::Notification& n) {
  if (n.name != KVX_ShowKeyBoard) return;
  auto keep = shared_from_this();
  auto control = n.object.objectAs<ui::View>();
  for (const auto& t : std::vector(tablelist)) t->doHiddenDroplistEx(control.get());
  if (!control || !(dynamic_cast<kvxUITextField*>(control.get()) || dynamic_cast<kvxUITextView*>(control.get())))
    return;
  double bottom = getkvxwindowy(*control, nullptr) + control->frame().size.height;
  double keyboard = kvxIsTablet() ? 350 : 216;
  if (bottom <= screenHeight() - keyboard - 44) return;
  double shift = whole(bottom - screenHeight() + keyboard + 44);
  keyboardHeight = whole(keyboardHeight) + shift;
  animateFromCurrentState([&] {
    cg::Rect f = frame();
    ui::View::setFrame(f.offsetBy(0, -shift));
    setContentOffset(cg::Point(0, whole(contentOffset().y)));
  });
  if (kvxLogEnabled(kvxLogBitTrace)) kvxLogIf(kvxLogBitTrace, "keyboardWillShow :" + std::to_string(int(shift)));
}

void kvxUIVCBaseView::keyboardWasHidden(const ns::Notification& n) {
  if (n.name != KVX_HideKeyBoard || keyboardHeight <= 0) return;
  double back = keyboardHeight;
  animateFromCurrentState([&] { ui::View::setFrame(frame().offsetBy(0, back)); });
  keyboardHeight = 0;
  kvxLogIf(kvxLogBitTrace, "keyboardWillHideEx");
}

// --- relays --------------------------------------------------------------------------

void kvxUIVCBaseView::OnButtonClick(kvxUIButton& b) {
  if (auto d = kvxDelegateAs<kvxUIButtonDelegate>(kvxDelegate_)) d->OnButtonClick(b);
}
void kvxUIVCBaseView::kvxUIBaseView_checked(ui::View& c, bool v) {
  if (auto d = kvxDelegateAs<kvxUIBaseViewCheckDelegate>(kvxDelegate_)) d->kvxUIBaseView_checked(c, v);
}
void kvxUIVCBaseView::kvxUIBaseView_textchange(ui::View& c, const std::string& t) {
  if (!dynamic_cast<kvxUITextField*>(&c)) return;
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(kvxDelegate_)) d->kvxUIBaseView_textchange(c, t);
}
void kvxUIVCBaseView::kvxUIBaseView_focuseChanged(ui::View& c, const std::string& t) {
  if (!dynamic_cast<kvxUITextField*>(&c)) return;
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(kvxDelegate_)) d->kvxUIBaseView_focuseChanged(c, t);
}
void kvxUIVCBaseView::kvxUIBaseView_beginEditText(ui::View& c, const std::string& t) {
  if (!dynamic_cast<kvxUITextField*>(&c)) return;
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(kvxDelegate_)) d->kvxUIBaseView_beginEditText(c, t);
}
void kvxUIVCBaseView::kvxAddDelTextView_onButtonClick(kvxAddDelTextView& v, kvxUIButton& b, int64_t type) {
  if (auto d = kvxDelegateAs<kvxAddDelTextViewDelegate>(kvxDelegate_)) d->kvxAddDelTextView_onButtonClick(v, b, type);
}
void kvxUIVCBaseView::kvxDroplistView_didSelectIndex(kvxUIDroplistView& l, int64_t i) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(kvxDelegate_)) d->kvxDroplistView_didSelectIndex(l, i);
}
std::optional<bool> kvxUIVCBaseView::kvxDroplistView_didDeleteIndex(kvxUIDroplistView& l, int64_t i) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(kvxDelegate_))
    if (auto r = d->kvxDroplistView_didDeleteIndex(l, i)) return r;
  return true;
}
void kvxUIVCBaseView::kvxDroplistViewBeginShowData(kvxUIDroplistView& l) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(kvxDelegate_)) d->kvxDroplistViewBeginShowData(l);
}
void kvxUIVCBaseView::kvxDroplistViewGetData(kvxUIDroplistView& l) {
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(kvxDelegate_)) d->kvxDroplistViewGetData(l);
}
void kvxUIVCBaseView::kvxDidKeyboardViewClicked(const ns::Value& key) {
  if (auto d = kvxDelegate_.lock()) kvxperformSelector(d.get(), "kvxDidKeyboardViewClicked:", key);
}
void kvxUIVCBaseView::OnTap(const ns::Value& gesture) {
  if (auto d = kvxDelegate_.lock()) kvxperformSelector(d.get(), "OnTap:", gesture);
}

// --- drop lists and pickers ----------------------------------------------------------

std::optional<cg::Point> kvxUIVCBaseView::kvxDroplistView_point(kvxUIDroplistView& d, cg::Point) {
  double listWidth = std::max(d.frame().size.width, d.listviewwidth);
  double base = (d.droplistViewType & kvxDroplistEdit) ? d.textfield->frame().size.height
                                                       : d.textbtn->frame().size.height;
  double x = whole(getkvxwindowx(d, this));
  double y = whole(whole(base) + getkvxwindowy(d, this) + contentOffset().y);
  double excess = x + whole(listWidth) - uivcBaseViewScreenWidth();
  if (excess > 0) x -= excess;
  return cg::Point(x, y);
}

ui::View* kvxUIVCBaseView::pickerHost() {
  auto d = kvxDelegate_.lock();
  if (auto v = std::dynamic_pointer_cast<ui::View>(d)) return v.get();
  if (auto vc = std::dynamic_pointer_cast<ui::ViewController>(d)) return vc->view().get();
  return nullptr;
}

std::optional<bool> kvxUIVCBaseView::kvxDroplistView_showlistview(kvxUIDroplistView& d,
                                                                  const std::shared_ptr<ui::View>& l) {
  auto keep = shared_from_this();
  cg::Point origin = *kvxDroplistView_point(d, l->frame().origin);
  cg::Rect lf(origin, l->frame().size);
  l->setFrame(lf);
  if (lf.size.height < frame().size.height + contentOffset().y - lf.origin.y) {
    addSubview(l);
  } else if (kvxDelegate_.lock()) {
    lf.origin.y = getkvxwindowy(*this, nullptr) + d.textfield->frame().size.height / 2;
    l->setFrame(lf);
    if (ui::View* host = pickerHost()) host->addSubview(l);
  } else {
    addSubview(l);
  }
  d.nShowSuper = true;
  bringSubviewToFront(l.get());

  double bottom = whole(getkvxwindowy(*l, nullptr) + l->frame().size.height);
  if (bottom > screenHeight() - 44) {
    double shift = whole(bottom - screenHeight() + 44);
    keyboardHeight = whole(keyboardHeight) + shift;
    double listBottom = l->frame().origin.y + l->frame().size.height;
    animateFromCurrentState([&] {
      cg::Rect f = frame().offsetBy(0, -shift);
      if (listBottom > f.size.height) f.size.height = listBottom;
      ui::View::setFrame(f);
    });
    kvxLogIf(kvxLogBitTrace, "keyboardWillShow :" + std::to_string(int(shift)));
  }
  if (auto del = kvxDelegateAs<kvxUIDroplistViewDelegate>(kvxDelegate_)) del->kvxDroplistView_showlistview(d, l);
  return true;
}

std::shared_ptr<kvxFormDatePicker> kvxUIVCBaseView::makePicker(kvxUIDroplistView& d, ui::DatePickerMode mode) {
  auto picker = std::make_shared<kvxFormDatePicker>();
  picker->setBackgroundColor(cg::Color::white());
  picker->droplist = std::static_pointer_cast<kvxUIDroplistView>(d.shared_from_this());
  picker->locale = kLocale;
  picker->timeZone = kTimeZone;
  picker->datePickerMode = mode;
  std::weak_ptr<kvxUIVCBaseView> weak = std::static_pointer_cast<kvxUIVCBaseView>(shared_from_this());
  picker->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
    if (auto s = weak.lock()) s->shouldDatePickerChanged(static_cast<kvxFormDatePicker&>(c));
  }, ui::ControlEventValueChanged);
  return picker;
}

void kvxUIVCBaseView::kvxDroplistViewWithDataview(kvxUIDroplistView& d) {
  if (kvxIsTablet()) {
    kvxDroplistViewWithDataview_Ipad(d);
    return;
  }
  auto keep = shared_from_this();
  bool hour = d.droplistViewType & kvxDroplistHour;
  const char* format = pickerFormat(d);
  std::optional<ns::Date> value;
  if (d.text().size() == (hour ? 5u : 8u)) value = ns::parseDate(d.text(), format, kTimeZone);
  auto picker = makePicker(d, hour ? ui::DatePickerMode::Time : ui::DatePickerMode::Date);
  kvxDatePicker = picker;
  ns::Date now = ns::dateNow();
  if (!value) d.setText(ns::formatDate(now, format, kTimeZone));
  if (!hour) setMinAndMaxDatefor(*picker);
  picker->setDate(value.value_or(now).secondsSince1970);
  double h = picker->frame().size.height;
  picker->setFrame(cg::Rect(0, screenHeight() - h, uivcBaseViewScreenWidth(), h));
  if (ui::View* host = pickerHost()) host->addSubview(picker);
  else addSubview(picker);
}

void kvxUIVCBaseView::kvxDroplistViewWithDataview_Ipad(kvxUIDroplistView& d) {
  auto keep = shared_from_this();
  auto sheet = std::make_shared<ui::ActionSheet>(
      "  ", std::static_pointer_cast<kvxUIVCBaseView>(shared_from_this()), std::nullopt, std::nullopt);
  for (int i = 0; i < 3; ++i) sheet->addButtonWithTitle("");
  auto picker = makePicker(d, ui::DatePickerMode::Date);
  setMinAndMaxDatefor(*picker);
  auto value = d.text().empty() ? std::nullopt : NSStringToDate(d.text());
  picker->setDate(value.value_or(ns::dateNow()).secondsSince1970);
  picker->setFrame(cg::Rect(0, 0, 280, 300));
  sheet->addSubview(picker);
  kvxDateSheet = sheet;
  cg::Point p = *kvxDroplistView_point(d, cg::Point());
  cg::Rect from(d.frame().origin.x + d.frame().size.width / 2 - 140, p.y - 218, 280, 300);
  if (auto host = std::dynamic_pointer_cast<ui::View>(kvxDelegate_.lock())) sheet->showFromRect(from, host.get(), true);
}

void kvxUIVCBaseView::kvxDroplistViewWithDataviewHide(kvxUIDroplistView&) {
  if (kvxDatePicker) kvxDatePicker->setHidden(true);
}

void kvxUIVCBaseView::shouldDatePickerChanged(kvxFormDatePicker& picker) {
  auto d = picker.droplist.lock();
  if (!d) return;
  const char* format = (d->droplistViewType & kvxDroplistDate) ? "yyyyMMdd" : "HH:mm";
  d->setText(ns::formatDate(ns::Date{picker.date()}, format, kTimeZone));
}

void kvxUIVCBaseView::setMinAndMaxDatefor(ui::DatePicker& picker) const {
  double now = ns::dateNow().secondsSince1970;
  double min = isAMonthAgo ? now - 2592000 : isTomorrowBegin ? now + 86400 : now;
  picker.setMinimumDate(min);
  if (isTodayEnd) picker.setMaximumDate(now);
}

std::optional<ns::Date> kvxUIVCBaseView::NSStringToDate(const std::string& text) {
  return ns::parseDate(text, "yyyyMMdd", kTimeZone);
}
