/*
 * Hosts one settings view, chosen by the screen's message number. Setting the number looks up its
 * settings row and keeps the view's class name and the title; layout then creates the view by that
 * name and places it under the title bar. The view loads its values when the screen appears and
 * stores them when it disappears and once more on destruction. Server screens also get an add
 * button that sends 5815. The two free functions at the end do the placing and also serve screens
 * outside this class.
 */
#include "kvxBaseSetViewController.h"

#include "KVXUIBaseVCMsg.h"
#include "kvxGCDDataSocket.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"

namespace {
constexpr int32_t kSetTitlePlain = 257;
constexpr int32_t kSetTitleWithAdd = 513;
}  // namespace

kvxBaseSetViewController::kvxBaseSetViewController() = default;

kvxBaseSetViewController::~kvxBaseSetViewController() {
  // The view's own destructor can no longer reach its subclass: the last store runs here,
  // while the view is whole.
  if (kvxSetView_) {
    kvxSetView_->onReadWriteSettingValue(false);
    // A view that receives answers leaves its channel with its superview.
    kvxSetView_->removeFromSuperview();
  }
}

// Empty when the number has no settings row or the row names no view; setNMsgType then leaves the
// class and title as they were.
std::optional<kvxBaseSetViewController::Choice> kvxBaseSetViewController::choiceFor(int64_t type) {
  // The number's settings row says the view and the title.
  const kvxRoute* row = kvxRouteOfPart("settings", type);
  if (!row) return std::nullopt;
  const std::string view = row->settings.get("view").stringValue();
  if (view.empty()) return std::nullopt;
  return Choice{view, row->settings.get("title").stringValue()};
}

void kvxBaseSetViewController::setNMsgType(int64_t type) {
  KVXUIBaseViewController::setNMsgType(type);
  auto choice = choiceFor(type);
  if (!choice) return;
  kvxSetViewClass_ = choice->viewClass;
  std::string title;
  // A server screen takes its title from the row, marked in test mode. For others a non-empty
  // "title" text in the options comes first, then the function's own title, then the row's.
  if (isServerSetting()) {
    title = std::string(choice->title) + (g_bTestServerMode.load() ? "(测)" : "");
  } else {
    const ns::Value* given = dictOption().find("title");
    if (given && given->isText() && !given->text().empty()) title = given->text();
    else if (auto local = kvxFunctionTitle(type); local && !local->empty()) title = *local;
    else title = choice->title;
  }
  setTitle(title);
}

void kvxBaseSetViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  // Again, now that the title bar exists.
  setNMsgType(nMsgType());
}

void kvxBaseSetViewController::LoadLayoutView() {
  onSetKvxTitleView(nsTitle(), isServerSetting() ? kSetTitleWithAdd : kSetTitlePlain);
  if (!kvxSetView_) {
    // A name that yields no settings view falls back to the plain base view, so the pointer is set
    // from here on. It is created once: a later change of number does not replace it.
    kvxSetView_ = kvxCreateObjectAs<kvxUIBaseSetView>(kvxSetViewClass_);
    if (!kvxSetView_) kvxSetView_ = std::make_shared<kvxUIBaseSetView>();
    setKvxCornerType(*kvxSetView_, static_cast<uint64_t>(-1));
    kvxSetView_->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(selfPtr()));
  }
  kvxPlaceBelowTitleBar(*this, kvxSetView_);
  placeAddButton();
}

void kvxBaseSetViewController::placeAddButton() {
  // The title bar draws no right-hand add button of its own: the server screens put theirs
  // where it goes, at the right end of the bar under the status bar.
  auto title = kvxTitleView();
  // A button made earlier is hidden, not removed, and can be shown again.
  if (!title || !isServerSetting()) {
    if (addButton_) addButton_->setHidden(true);
    return;
  }
  if (!addButton_) {
    addButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    addButton_->setTag(kAddButtonTag);
    if (auto img = imageKvxNamed("KVXAddButton.png")) addButton_->setBackgroundImage(img, ui::ControlStateNormal);
    else addButton_->setTitle("+", ui::ControlStateNormal);
    addButton_->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnAddStock(); },
                          ui::ControlEventTouchUpInside);
    title->addSubview(addButton_);
  }
  const cg::Rect t = title->bounds();
  // In a bar 320 wide and 64 high the button sits at 267, 27: 5 points from the right edge and
  // centred in the bottom 44, with 7 above and below.
  addButton_->setFrame(cg::Rect(t.size.width - 48 - 5, t.size.height - 44 + 7, 48, 30));
  addButton_->setHidden(false);
  title->bringSubviewToFront(addButton_.get());
}

void kvxBaseSetViewController::viewDidAppear(bool animated) {
  KVXUIBaseViewController::viewDidAppear(animated);
  // True loads the values on every appearance; false, used on leaving and in the destructor,
  // stores them.
  if (kvxSetView_) kvxSetView_->onReadWriteSettingValue(true);
}

void kvxBaseSetViewController::viewWillDisappear(bool animated) {
  KVXUIBaseViewController::viewWillDisappear(animated);
  if (kvxSetView_) kvxSetView_->onReadWriteSettingValue(false);
}

void kvxBaseSetViewController::OnBtnAddStock(ui::Button&) { OnBtnAddStock(); }

void kvxBaseSetViewController::OnBtnAddStock() {
  if (isServerSetting()) KVXUIBaseVCMsg::OnMsg(5815, ns::Value(), ns::Value());
}

// With bounds of 320 by 568 and a 64-point bar the result starts at 64 and is 504 high. Without a
// bar it is the whole bounds.
cg::Rect kvxBelowTitleBar(const KVXUIBaseViewController& vc) {
  const double top = vc.kvxTitleView() ? vc.kvxTitleView()->frame().size.height : 0;
  const cg::Rect b = vc.kvxBounds();
  return cg::Rect{b.origin.x, b.origin.y + top, b.size.width, b.size.height - top};
}

// Can be called on each layout: the view is added only while it has no superview, and the title
// bar is raised last so the view cannot cover it.
void kvxPlaceBelowTitleBar(const KVXUIBaseViewController& vc, const std::shared_ptr<ui::View>& view) {
  if (!view || !vc.kvxBaseView()) return;
  view->setFrame(kvxBelowTitleBar(vc));
  if (!view->superview()) vc.kvxBaseView()->addSubview(view);
  if (vc.kvxTitleView()) vc.kvxBaseView()->bringSubviewToFront(vc.kvxTitleView().get());
}
