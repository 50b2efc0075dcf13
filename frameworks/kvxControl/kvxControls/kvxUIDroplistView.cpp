#include "kvxUIDroplistView.h"

#include <algorithm>
#include <cmath>

#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "KVXUIMessageBox.h"
#include "NSString_kvxExtern.h"
#include "ui/Window.h"
#include "kvxThemeColor.h"

namespace {
const char* kDropImage = "KVXSelectBtnBack_dropDown.png";
const char* kTickImage = "KVXChoosed@2x.png";
const char* kCellId = "kvxDroplistCell";
// Negative, so they never meet the tags of form rows and controls.
constexpr int64_t kTickTag = -1001;
constexpr int64_t kTitleTag = -1002;

// Drops as many trailing characters as the count text says (the whole text when shorter).
std::string dropTail(const std::string& s, const std::string& countText) {
  int64_t n = ns::textIntegerValue(countText);
  int64_t len = static_cast<int64_t>(ns::utf16Length(s));
  if (n <= 0 || len < n) return s;
  return ns::utf16Substring(s, 0, static_cast<size_t>(len - n));
}
}  // namespace

kvxUIDroplistView::kvxUIDroplistView() : ui::View(cg::Rect()) {}

kvxUIDroplistView::~kvxUIDroplistView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<kvxUIDroplistView> kvxUIDroplistView::initWithProperty(std::string_view property) {
  auto d = std::make_shared<kvxUIDroplistView>();
  d->build();
  d->setProperty(property);
  return d;
}

std::shared_ptr<kvxUIDroplistView> kvxUIDroplistView::initWithFrame(const cg::Rect& frame) {
  auto d = std::make_shared<kvxUIDroplistView>();
  d->build();
  d->setFrame(frame);
  return d;
}

void kvxUIDroplistView::creationDefaults() {
  ui::View::setBackgroundColor(cg::Color::clear());
  placeholder_.clear();
  text_.clear();
  title.clear();
  nsData = std::string();
  textColor = cg::Color::black();
  dropbtnMode = true;
  droplistdel = kvxcheckdate = false;
  droplistViewType = kvxDroplistEdit;
  enabled_ = true;
  nShowListRow_ = 0;
  nMinShowNumber = 4;
  nShowSuper = false;
  tag_.reset();
  delegate_.reset();
  szDropImg_ = {20, 20};
  if (auto img = kvxNamedImage(kDropImage))
    szDropImg_ = {std::max(20.0, img->size().width), std::max(20.0, img->size().height)};
}

void kvxUIDroplistView::build() {
  creationDefaults();
  pBackView = std::make_shared<ui::View>();
  pBackView->layer()->setBorderWidth(1);
  pBackView->layer()->setCornerRadius(2);
  addSubview(pBackView);

  textfield = kvxUITextField::initWithProperty("");
  textfield->keyboardType = ui::KeyboardType::Default;
  textfield->setFont(kvxStandardFont());
  textfield->textColor = textColor;
  textfield->setKvxdelegate(std::static_pointer_cast<ns::Object>(shared_from_this()));
  textfield->borderStyle = ui::TextBorderStyle::None;
  textfield->layer()->setBorderWidth(0.5);
  textfield->layer()->setCornerRadius(2);
  textfield->textAlignment = cg::TextAlignment::Left;
  textfield->layer()->setBorderColor(cg::Color::clear());
  textfield->setBackgroundColor(cg::Color::white());
  addSubview(textfield);

  textbtn = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
  textbtn->titleLabel()->setFont(kvxStandardFont());
  textbtn->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
  textbtn->titleLabel()->setTextAlignment(cg::TextAlignment::Left);
  textbtn->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  textbtn->setTitleColor(textColor, ui::ControlStateNormal);
  textbtn->layer()->setCornerRadius(2);
  textbtn->setBackgroundColor(cg::Color::white());
  textbtn->addTarget(this, [this](ui::Control&, const ui::Event*) { doShowList(); }, ui::ControlEventTouchUpInside);
  addSubview(textbtn);

  dropbtn = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
  dropbtn->setBackgroundImage(kvxNamedImage(kDropImage), ui::ControlStateNormal);
  dropbtn->addTarget(this, [this](ui::Control&, const ui::Event*) { doShowList(); }, ui::ControlEventTouchUpInside);
  dropbtn->setBackgroundColor(cg::Color::clear());
  addSubview(dropbtn);

  listView = std::make_shared<ui::TableView>();
  auto self = std::dynamic_pointer_cast<kvxUIDroplistView>(shared_from_this());
  listView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  listView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  listView->setBackgroundColor(cg::Color::rgb255(236, 236, 236));
  listView->layer()->setCornerRadius(2);
  listView->layer()->setBorderWidth(0.5);
  listView->separatorColor = kvxThemeBorderColorGrid();
  listView->setHidden(true);
  addSubview(listView);

  ayValue_ = std::make_shared<std::vector<std::string>>();
  ayData_ = std::make_shared<std::vector<std::string>>();
  selectindex_ = -1;
  listviewwidth = 0;
}

void kvxUIDroplistView::setProperty(std::string_view property) {
  ns::Dictionary p = kvxReadProperty(property);
  std::optional<std::string> rect;
  if (!p.empty()) {
    droplistViewType = 0;
    text_.clear();
    nsData.reset();
    if (auto t = kvxPropNonEmpty(p, "tag")) tag_ = t;
    if (auto b = kvxPropNonEmpty(p, "backgroundcolor")) {
      cg::Color c = kvxBackgroundFromText(*b);
      ui::View::setBackgroundColor(c);
      if (ns::equalsIgnoreCase(*b, "clearcolor")) {
        for (ui::View* v : {static_cast<ui::View*>(pBackView.get()), static_cast<ui::View*>(textfield.get()),
                            static_cast<ui::View*>(textbtn.get()), static_cast<ui::View*>(dropbtn.get()),
                            static_cast<ui::View*>(listView.get())})
          v->setBackgroundColor(c);
      }
    }
    cg::Color border = kvxThemeBorderColorEditor();
    if (auto c = kvxPropNonEmpty(p, "bordercolor")) border = kvxColorFromText(*c);
    layer()->setBorderColor(border);
    pBackView->layer()->setBorderColor(border);
    rect = kvxPropText(p, "rect");
    if (auto t = kvxPropNonEmpty(p, "type")) {
      for (const auto& w : ns::componentsSeparatedByString(ns::lowercaseString(*t), "&")) {
        if (w == "listedit") droplistViewType |= kvxDroplistEdit;
        else if (w == "issys") droplistViewType |= kvxDroplistSys;
        else if (w == "listsecure") droplistViewType |= kvxDroplistSecure;
        else if (w == "listdate") droplistViewType |= kvxDroplistDate;
        else if (w == "listhour") droplistViewType |= kvxDroplistHour;
      }
      if (droplistViewType & kvxDroplistEdit) {
        nTextMaxLen_ = static_cast<int32_t>(kvxPropInt(p, "textlen"));
        if (nTextMaxLen_ <= 0) nTextMaxLen_ = 6;
      }
    }
    if (auto k = kvxPropNonEmpty(p, "keyboardtype")) {
      if (*k == "number") textfield->setKeyboardType(ui::KeyboardType::NumbersAndPunctuation);
      else if (*k == "chinese") textfield->setKeyboardType(ui::KeyboardType::Default);
      else if (*k == "numberonly") textfield->setKeyboardType(ui::KeyboardType::NumberPad);
    }
    if (auto bw = kvxPropNonEmpty(p, "borderwidth")) {
      double w = ns::textDoubleValue(*bw);
      pBackView->layer()->setBorderWidth(w);
      layer()->setBorderWidth(w);
      textfield->layer()->setBorderWidth(0);
    } else {
      pBackView->layer()->setBorderWidth(0.5);
    }
    if (auto cr = kvxPropNonEmpty(p, "cornerradius")) {
      double r = ns::textDoubleValue(*cr);
      layer()->setCornerRadius(r);
      pBackView->layer()->setCornerRadius(r);
      textfield->layer()->setCornerRadius(r);
    }
    if (kvxPropInt(p, "placechange") != 0) textfield->kvxBPlaceChange = true;
    if (auto ph = kvxPropNonEmpty(p, "placeholder")) setPlaceholder(*ph);
    setText(kvxPropText(p, "text").value_or(""));
    if (p.contains("text")) nsData = text_;
    if (auto c = kvxPropNonEmpty(p, "textcolor")) textColor = kvxColorFromText(*c);
    else textColor = kvxThemeTextColorEditor();
    textfield->textColor = textColor;
    if (auto a = kvxPropNonEmpty(p, "textalignment")) setTextAlignment(kvxAlignmentFromText(*a, false));
    if (auto f = kvxPropNonEmpty(p, "font")) {
      cg::Font font = kvxStandardFont(ns::textDoubleValue(*f));
      textfield->setFont(font);
      textbtn->titleLabel()->setFont(font);
    }
    if (auto e = kvxPropNonEmpty(p, "enabled")) enabled_ = ns::textIntegerValue(*e) != 0;
    if (auto t = kvxPropNonEmpty(p, "title")) title = *t;
    if (auto c = kvxPropNonEmpty(p, "checkdata")) kvxcheckdate = ns::textIntegerValue(*c) != 0;
    if (auto pw = kvxPropNonEmpty(p, "password")) {
      droplistViewType |= kvxDroplistSecure;
      if (*pw == "2") nServerSecu = 1;
    }
    if (auto b = kvxPropNonEmpty(p, "dropbtn")) dropbtnMode = ns::textIntegerValue(*b) != 0;
    if (auto im = kvxPropNonEmpty(p, "dropimage")) {
      if (auto img = kvxNamedImage(*im)) {
        dropbtn->setBackgroundImage(img, ui::ControlStateNormal);
        if (img->size().width > 0 && img->size().height > 0) szDropImg_ = img->size();
      }
    }
    if (auto d = kvxPropNonEmpty(p, "dropdelete")) droplistdel = ns::textIntegerValue(*d) != 0;
    if (auto lv = kvxPropNonEmpty(p, "listvalue")) {
      ayValue_ = std::make_shared<std::vector<std::string>>(ns::componentsSeparatedByString(*lv, ","));
      ayData_ = ayValue_;
    }
    if (auto ld = kvxPropNonEmpty(p, "listdata"))
      ayData_ = std::make_shared<std::vector<std::string>>(ns::componentsSeparatedByString(*ld, ","));
    if (auto t = kvxPropNonEmpty(p, "transform")) bTransfom = ns::textIntegerValue(*t) > 0;
  }
  setEnabled(enabled_);
  setFrame(kvxRectFromText(rect, kvxDefaultControlRect(30), kvxScreenWidth() - 20));
  setNeedsLayout();
}

bool kvxUIDroplistView::editable() const { return (droplistViewType & kvxDroplistEdit) && textfield->isEnabled(); }

void kvxUIDroplistView::setEnabled(bool e) {
  enabled_ = e;
  textbtn->setEnabled(e);
  textfield->setEnabled(e);
  dropbtn->setUserInteractionEnabled(e);
}

void kvxUIDroplistView::setAyValue(std::vector<std::string> v) {
  bool shared = ayData_ == ayValue_;
  ayValue_ = std::make_shared<std::vector<std::string>>(std::move(v));
  if (shared) ayData_ = ayValue_;
}

void kvxUIDroplistView::setAyData(std::vector<std::string> v) {
  ayData_ = std::make_shared<std::vector<std::string>>(std::move(v));
}

void kvxUIDroplistView::setFrame(const cg::Rect& f) {
  ui::View::setFrame(f);
  if (bounds().size.height >= 1)
    fCellHeight_ = bounds().size.height / (nShowSuper ? 1 : static_cast<double>(nShowListRow_ + 1));
}

void kvxUIDroplistView::layoutSubviews() {
  double W = bounds().size.width, H = bounds().size.height;
  double A = dropbtnMode ? szDropImg_.width : 0;
  cg::Color grey = cg::Color::gray();
  if (bgColor) {
    for (ui::View* v : {static_cast<ui::View*>(this), static_cast<ui::View*>(textfield.get()),
                        static_cast<ui::View*>(textbtn.get()), static_cast<ui::View*>(listView.get()),
                        static_cast<ui::View*>(pBackView.get())})
      v->setBackgroundColor(*bgColor);
    textfield->textColor = textColor;
    textbtn->setTitleColor(text_.empty() ? grey : textColor, ui::ControlStateNormal);
  } else {
    cg::Color ed = kvxThemeBackgroundColorEditor();
    for (ui::View* v : {static_cast<ui::View*>(this), static_cast<ui::View*>(textfield.get()),
                        static_cast<ui::View*>(textbtn.get()), static_cast<ui::View*>(listView.get()),
                        static_cast<ui::View*>(pBackView.get())})
      v->setBackgroundColor(ed);
    dropbtn->setBackgroundColor(cg::Color::clear());
    textfield->textColor = kvxThemeTextColorEditor();
    textbtn->setTitleColor(text_.empty() ? grey : kvxThemeTextColorEditor(), ui::ControlStateNormal);
  }
  bool edit = editable();
  if (edit) textfield->layer()->setBorderWidth(0);
  if (H >= 1) fCellHeight_ = H / (nShowSuper ? 1 : static_cast<double>(nShowListRow_ + 1));
  pBackView->setHidden(false);
  pBackView->setFrame(cg::Rect(0, 0, W, fCellHeight_));
  pBackView->setBackgroundColor(textfield->backgroundColor());

  textfield->setHidden(!edit);
  cg::Rect tf = cg::Rect(0, 0, W - A, fCellHeight_);
  if (tf.insetBy(0, 1).size.height >= 0 && tf.insetBy(0, 1).size.width >= 0) tf = tf.insetBy(0, 1);
  if (textfield->textAlignment == cg::TextAlignment::Center) {
    tf.origin.x += A / 2;
    tf.size.width -= A / 2;
  }
  textfield->setFrame(tf);
  textfield->setKvxtagcode(tag_);

  textbtn->setHidden(edit);
  cg::Rect tb = cg::Rect(0, 0, W - A, fCellHeight_);
  if (tb.insetBy(1, 2).size.height >= 0 && tb.insetBy(1, 2).size.width >= 0) tb = tb.insetBy(1, 2);
  if (textbtn->contentHorizontalAlignment == ui::ContentHorizontalAlignment::Center) {
    tb.origin.x += A / 3;
    tb.size.width -= A / 3;
  }
  textbtn->setFrame(tb);

  dropbtn->setHidden(!dropbtnMode);
  double ih = szDropImg_.height;
  double y = edit ? (H - ih) / 2 : tb.origin.y + (H - ih) / 2;
  dropbtn->setFrame(cg::Rect(W - szDropImg_.width, y, szDropImg_.width, ih));
  fitList();
}

void kvxUIDroplistView::fitList() {
  cg::Point origin(0, fCellHeight_);
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_))
    if (auto pt = d->kvxDroplistView_point(*this, origin)) origin = *pt;
  cg::Rect f = listView->frame();
  listView->setFrame(cg::Rect(origin.x, origin.y, std::max(listviewwidth, bounds().size.width), f.size.height));
}

void kvxUIDroplistView::setText(const std::string& t) {
  text_ = t;
  if (t.empty()) {
    onSetPlaceholder();
    if (!(droplistViewType & kvxDroplistEdit)) {
      setNeedsLayout();
      return;
    }
  }
  bool secure = droplistViewType & kvxDroplistSecure;
  if (editable()) {
    textfield->setText(secure ? securetext(t) : t);
  } else {
    textbtn->setTitle(secure ? securetext(t) : t, ui::ControlStateNormal);
    textbtn->setTitleColor(textColor, ui::ControlStateNormal);
  }
  setNeedsLayout();
  setNeedsDisplay();
}

void kvxUIDroplistView::setPlaceholder(const std::string& p) {
  placeholder_ = p;
  onSetPlaceholder();
}

void kvxUIDroplistView::onSetPlaceholder() {
  textbtn->setTitle(placeholder_, ui::ControlStateNormal);
  textbtn->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
  if (droplistViewType & kvxDroplistEdit) textfield->setPlaceholder(placeholder_);
}

void kvxUIDroplistView::setTextFieldText() {
  if (droplistViewType & kvxDroplistEdit) textfield->setText("");
}

void kvxUIDroplistView::setSelectindex(int64_t index) {
  selectindex_ = index;
  if (index >= 0 && index < static_cast<int64_t>(ayValue_->size())) {
    setText((*ayValue_)[static_cast<size_t>(index)]);
    if (index < static_cast<int64_t>(ayData_->size())) nsData = (*ayData_)[static_cast<size_t>(index)];
  }
}

void kvxUIDroplistView::setTextAlignment(cg::TextAlignment a) {
  textfield->textAlignment = a;
  textfield->kvxalignment = true;
  textbtn->titleLabel()->setTextAlignment(a);
  textbtn->contentHorizontalAlignment = a == cg::TextAlignment::Right    ? ui::ContentHorizontalAlignment::Right
                                        : a == cg::TextAlignment::Center ? ui::ContentHorizontalAlignment::Center
                                                                         : ui::ContentHorizontalAlignment::Left;
  setNeedsLayout();
}

std::string kvxUIDroplistView::securetext(const std::string& t) const {
  if (t.empty()) return "";
  if (nServerSecu != 1) return kvxSecuretext(t);
  auto parts = ns::componentsSeparatedByString(t, ".");
  if (parts.size() < 2) return t;
  std::string out = parts.front();
  for (size_t i = 1; i + 1 < parts.size(); ++i) out += ".***";
  return out + "." + parts.back();
}

std::optional<bool> kvxUIDroplistView::onCheckdata() {
  if (!kvxcheckdate || isHidden()) return true;
  return !text_.empty();
}

bool kvxUIDroplistView::becomeFirstResponder() {
  ui::View::becomeFirstResponder();
  if (editable()) {
    textfield->becomeFirstResponder();
    kvxPostKeyboardNotification(KVX_ShowKeyBoard, *this);
  } else {
    textbtn->becomeFirstResponder();
  }
  return true;
}

bool kvxUIDroplistView::resignFirstResponder() {
  auto keep = shared_from_this();
  doHideList();
  textbtn->resignFirstResponder();
  textfield->resignFirstResponder();
  return ui::View::resignFirstResponder();
}

bool kvxUIDroplistView::isDroplistFirstResponder() const {
  if (editable()) return textfield->isFirstResponder();
  return isFirstResponder();
}

// --- editable mode ---------------------------------------------------------------------

void kvxUIDroplistView::kvxUIBaseView_textchange(ui::View& sender, const std::string& t) {
  auto keep = shared_from_this();
  auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_);
  if (t.empty()) {
    text_ = t;
    if (d) d->kvxUIBaseView_textchange(sender, t);
    onSetPlaceholder();
    return;
  }
  std::string cut = t;
  if (nTextMaxLen_ > 0 && static_cast<int64_t>(ns::utf16Length(t)) > nTextMaxLen_)
    cut = ns::utf16Substring(t, 0, static_cast<size_t>(nTextMaxLen_));
  text_ = cut;
  if (cut != textfield->text()) textfield->setText(cut);
  if (d) d->kvxUIBaseView_textchange(sender, cut);
  if (nTextMaxLen_ > 0 && static_cast<int64_t>(ns::utf16Length(cut)) >= nTextMaxLen_) resignFirstResponder();
}

void kvxUIDroplistView::kvxUIBaseView_beginEditText(ui::View& sender, const std::string&) {
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_)) d->kvxUIBaseView_beginEditText(sender, text_);
}

void kvxUIDroplistView::kvxUIBaseView_focuseChanged(ui::View& sender, const std::string&) {
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_)) d->kvxUIBaseView_focuseChanged(sender, text_);
}

// --- the list ------------------------------------------------------------------------

void kvxUIDroplistView::doShowList() {
  auto keep = shared_from_this();
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_)) d->kvxDroplistViewBeginShowData(*this);
  if (listView->isHidden()) doShowList(1);
  else doHideList();
}

void kvxUIDroplistView::doShowList(int64_t n) {
  auto keep = shared_from_this();
  textfield->resignFirstResponder();
  doHideList();
  if (n == 0) return;
  auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_);
  if (droplistViewType & (kvxDroplistDate | kvxDroplistHour)) {
    if (d) d->kvxDroplistViewWithDataview(*this);
    return;
  }
  int64_t count = static_cast<int64_t>(ayValue_->size());
  if (count == 0) {
    if (d) d->kvxDroplistViewGetData(*this);
    return;
  }
  listView->setHidden(false);
  if (selectindex_ < 0 || selectindex_ > count) selectindex_ = 0;
  nShowListRow_ = 0;
  nShowSuper = false;
  cg::Rect f = frame();
  ui::View::setFrame(cg::Rect(f.origin.x, f.origin.y, f.size.width, fCellHeight_));
  cg::Rect lf = listView->frame();
  listView->setFrame(cg::Rect(lf.origin.x, lf.origin.y, lf.size.width, 0));
  if (nMinShowNumber < 1) nMinShowNumber = 4;
  nShowListRow_ = std::min(nMinShowNumber, count);
  ui::View::beginAnimations("ainimage");
  ui::View::setAnimationDuration(0.2);
  ui::View::setAnimationCurve(ui::AnimationCurve::EaseIn);
  ui::View::setAnimationRepeatCount(0);
  lf = listView->frame();
  listView->setFrame(cg::Rect(lf.origin.x, lf.origin.y, lf.size.width, fCellHeight_ * nShowListRow_));
  if (bTransfom) dropbtn->setTransform(cg::AffineTransform::rotation(M_PI));
  ui::View::commitAnimations();
  if (d) d->kvxDroplistView_showlistview(*this, listView);
  if (!nShowSuper) {
    f = frame();
    ui::View::setFrame(cg::Rect(f.origin.x, f.origin.y, f.size.width, fCellHeight_ * (nShowListRow_ + 1)));
  }
  if (!nShowSuper) bringSubviewToFront(listView.get());
  listView->reloadData();
  if (ayValue_->empty() && d) d->kvxDroplistViewGetData(*this);
  listView->flashScrollIndicators();
  setNeedsLayout();
}

void kvxUIDroplistView::doHideList() {
  auto keep = shared_from_this();
  kvxPostKeyboardNotification(KVX_HideKeyBoard, *this);
  doHideListEx();
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_)) d->kvxDroplistViewWithDataviewHide(*this);
}

void kvxUIDroplistView::doHideListEx() {
  nShowListRow_ = 0;
  cg::Rect lf = listView->frame();
  listView->setFrame(cg::Rect(lf.origin.x, lf.origin.y, lf.size.width, 0));
  cg::Rect f = frame();
  ui::View::setFrame(cg::Rect(f.origin.x, f.origin.y, f.size.width, fCellHeight_));
  ui::View::beginAnimations("ainimage");
  ui::View::setAnimationDuration(0.2);
  ui::View::setAnimationCurve(ui::AnimationCurve::EaseIn);
  ui::View::setAnimationRepeatCount(0);
  listView->setHidden(true);
  if (bTransfom) dropbtn->setTransform(cg::AffineTransform::identity());
  ui::View::commitAnimations();
  setNeedsLayout();
}

bool kvxUIDroplistView::rowTicked(int64_t row) const {
  const std::string& t = (*ayValue_)[static_cast<size_t>(row)];
  if (dropTail(t, nsIgnoreEx) != dropTail(text_, nsIgnore)) return false;
  if (!nsData) return true;
  std::string data = row < static_cast<int64_t>(ayData_->size()) ? (*ayData_)[static_cast<size_t>(row)] : "";
  return *nsData == data;
}

int64_t kvxUIDroplistView::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(ayValue_->size());
}

ui::TableViewCellPtr kvxUIDroplistView::cellForRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) {
  double L = std::max(listviewwidth, bounds().size.width);
  auto cell = tv.dequeueReusableCellWithIdentifier(kCellId);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
    auto tickImg = kvxNamedImage(kTickImage);
    cg::Size is = tickImg ? tickImg->size() : cg::Size{0, 0};
    auto tick = std::make_shared<ui::ImageView>(tickImg);
    tick->setFrame(cg::Rect(5, (fCellHeight_ - is.height) / 2, is.width, is.height));
    tick->setTag(kTickTag);
    cell->contentView()->addSubview(tick);
    auto lab = std::make_shared<ui::Label>(
        cg::Rect(is.width + 10, 0, L - is.width - 10 - (droplistdel ? 20 : 0), fCellHeight_));
    lab->setBackgroundColor(cg::Color::clear());
    lab->setAdjustsFontSizeToFitWidth(true);
    lab->setTextColor(bgColor ? textColor : kvxThemeTextColorEditor());
    lab->setTag(kTitleTag);
    cell->contentView()->addSubview(lab);
  }
  int64_t row = ip.row;
  if (row >= 0 && row < static_cast<int64_t>(ayValue_->size())) {
    if (auto* lab = dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(kTitleTag))) {
      lab->setFont(kvxStandardFont());
      lab->setTextAlignment(cg::TextAlignment::Left);
      const std::string& t = (*ayValue_)[static_cast<size_t>(row)];
      lab->setText((droplistViewType & kvxDroplistSecure) ? securetext(t) : t);
    }
    if (auto* tick = cell->contentView()->viewWithTag(kTickTag)) tick->setHidden(!rowTicked(row));
    if (droplistdel) {
      auto del = std::make_shared<ui::Button>(cg::Rect(L - 32, 2, 32, 32), ui::ButtonType::Custom);
      del->setImage(kvxNamedImage("KVXBaseTextFieldClear.png"), ui::ControlStateNormal);
      del->setImage(kvxNamedImage("KVXBaseTextFieldClearBG.png"), ui::ControlStateHighlighted);
      del->setTag(row);
      std::weak_ptr<ns::Object> weakSelf = shared_from_this();
      del->addTarget(this, [this, weakSelf](ui::Control& s, const ui::Event*) {
        if (auto keep = weakSelf.lock()) doDeleteData(s.tag());
      }, ui::ControlEventTouchUpInside);
      cell->accessoryView = del;
    } else {
      cell->accessoryView = nullptr;
    }
  }
  return cell;
}

void kvxUIDroplistView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (!enabled_) return;
  auto keep = shared_from_this();
  doShowList(0);
  int64_t row = ip.row;
  selectindex_ = row;
  if (row >= 0 && row < static_cast<int64_t>(ayValue_->size())) setText((*ayValue_)[static_cast<size_t>(row)]);
  if (row >= 0 && row < static_cast<int64_t>(ayData_->size())) nsData = (*ayData_)[static_cast<size_t>(row)];
  else nsData.reset();
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_)) d->kvxDroplistView_didSelectIndex(*this, row);
}

void kvxUIDroplistView::doDeleteData(int64_t rowTag) {
  if (ayValue_->empty()) return;
  int64_t last = static_cast<int64_t>(ayValue_->size()) - 1;
  deleteindex_ = std::clamp<int64_t>(rowTag, 0, last);
  std::string boxTitle = "删除" + title;
  std::string content = "确定要删除 " + title + ": " + (*ayValue_)[static_cast<size_t>(deleteindex_)] + "的信息记录么？";
  auto self = std::dynamic_pointer_cast<kvxUIDroplistView>(shared_from_this());
  confirm_ = KVXUIMessageBox::initWithFrame(ui::Screen::mainScreen().bounds(), 3,
                                            std::static_pointer_cast<KVXUIMessageBoxDelegate>(self));
  confirm_->setM_nsTitle(boxTitle);
  confirm_->setM_nsContent(content);
  confirm_->showForView(this, true);
}

void kvxUIDroplistView::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox&, int64_t index) {
  confirmed(index);
}

void kvxUIDroplistView::confirmed(int64_t index) {
  if (index != 0) return;
  auto keep = shared_from_this();
  doHideList();
  if (auto d = kvxDelegateAs<kvxUIDroplistViewDelegate>(delegate_)) d->kvxDroplistView_didDeleteIndex(*this, deleteindex_);
}
