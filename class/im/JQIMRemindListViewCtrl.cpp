/*
 * Loads a room's members into a list and writes the picked one into the chat's input at the
 * selection saved by setInput. The group and the input have to be set before the view loads and a
 * pick is made. Picking and cancelling both pop the screen and then give the input the keyboard
 * after a delay.
 */
#include "JQIMRemindListViewCtrl.h"

#include <any>

#include "chat/JQIMChatScreens.h"
#include "JQIMEngineServices.h"
#include "JQIMHelper.h"
#include "chat/JQIMTextBinding.h"
#include "dispatch/Queue.h"
#include "graphics/Text.h"

JQIMRemindListViewCtrl::JQIMRemindListViewCtrl() : service_(std::make_shared<JQIMRoomService>()) {}

void JQIMRemindListViewCtrl::setInput(const std::shared_ptr<ui::RichTextView>& input) {
  input_ = input;
  if (input) opened_ = input->selectedRange();
}

void JQIMRemindListViewCtrl::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->title = "选择成员";
  setTitle("选择成员");
  navigationItem()->setLeftBarButtonItem(
      JQIMBarItem("取消", [this](ui::BarButtonItem&) { cancel(); }, ui::BarButtonItemStyle::Done));
  const cg::Rect b = view()->bounds();
  remindListView_ = JQIMReminListView::initWithFrame(
      cg::Rect(0, 0, b.width(), b.height()), std::dynamic_pointer_cast<JQIMRemindListViewCtrl>(sharedSelf()));
  view()->addSubview(remindListView_);
}

void JQIMRemindListViewCtrl::viewWillLayoutSubviews() {
  if (remindListView_) remindListView_->setFrame(view()->bounds());
}

void JQIMRemindListViewCtrl::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // It needs the loaded view, and loadGroupMembers uses it unchecked, so it is made first.
  layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  loadGroupMembers();
}

void JQIMRemindListViewCtrl::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  service_->cancelAllRequets();
  // A cancelled request never answers: its indicator goes now.
  if (layerUtils_) layerUtils_->showLoading(false);
}

void JQIMRemindListViewCtrl::loadGroupMembers() {
  if (!group_) return;
  layerUtils_->showLoading(true);
  std::weak_ptr<JQIMRemindListViewCtrl> weak = std::dynamic_pointer_cast<JQIMRemindListViewCtrl>(sharedSelf());
  // The block can run twice, for the kept answer and for the server's; each good one replaces the
  // whole list, and a failed one leaves the list on show.
  service_->queryGroupMembers(group_->roomId(), [weak](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self) return;
    self->layerUtils_->showLoading(false);
    if (!r || r->errorNo != 0) return;
    self->dataSource_ = JQIMObjectsOf<JQIMUser>(r->results);
    self->remindListView_->reloadData(self->dataSource_);
  });
}

void JQIMRemindListViewCtrl::cancel() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
  refocusInput();
}

void JQIMRemindListViewCtrl::refocusInput() {
  // The chat's input types on where it was left, once the chat is back on screen.
  std::weak_ptr<ui::RichTextView> weak = input_;
  gcd::after(gcd::seconds(kRefocusSeconds), gcd::mainQueue(), [weak] {
    // The input may be gone, off screen or already focused by then; in these cases nothing
    // happens.
    if (auto in = weak.lock(); in && in->window() && !in->isFirstResponder()) in->becomeFirstResponder();
  });
}

std::optional<JQIMUserList> JQIMRemindListViewCtrl::textDidChange(const std::string& text) {
  JQIMUserList found;
  // Matching is by bytes and case: "ab" does not find "Abby". An empty text finds everybody.
  for (const auto& u : dataSource_)
    if (u && JQIMHelper::getShowNameWithUser(*u).find(text) != std::string::npos) found.push_back(u);
  return found;
}

void JQIMRemindListViewCtrl::toChat(const JQIMUserRef& user) {
  if (!user) return;
  if (auto in = input()) {
    const size_t L = opened_.location, K = opened_.length;
    const cg::AttributedString s(JQIMHelper::getShowNameWithUser(*user) + " ");
    cg::AttributedString text = in->attributedText();
    text.replaceCharacters(L, K, s);
    // The "@" before the caret and the name: one unit; the blank stays outside.
    if (L + K > 0)
      text.addCustomAttribute(JQIMTextBinding::kAttributeName, std::any(JQIMTextBinding::bindingWithDeleteConfirm(true)),
                              L + K - 1, s.length());
    cg::TextAttributes font;
    font.font = in->font();
    // The inserted name brings no font, so the input's own is laid over the whole text.
    text.addAttributes(font, 0, text.length());
    in->setAttributedText(text);
    in->setSelectedRange({L + s.length(), 0});
  }
  // The pop may release the last owner; this reference keeps the object alive until the callback
  // has run.
  auto keep = sharedSelf();
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
  refocusInput();
  if (callBack_) callBack_(user);
}
