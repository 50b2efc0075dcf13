/*
 * Shows a group's description in a text box and lets the owner change it. viewDidLoad fills the
 * box and chooses between editing and reading; saveModify sends the text and, on success, hands it
 * to successBlock_ and closes the screen. room_ is not updated here: that is left to the callback.
 */
#include "JQIMGroupIntroModifyController.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMGroupInformationView.h"
#include "JQIMManager.h"
#include "JQViewTheme.h"

const std::shared_ptr<JQIMTextView>& JQIMGroupIntroModifyController::textView() {
  if (!textView_) {
    textView_ = std::make_shared<JQIMTextView>(cg::Rect(10, 10, view()->bounds().width() - 20, 200));
    textView_->setPlaceHolder("请在此输入群简介...");
    textView_->setFont(cg::Font::systemFont(15));
    textView_->setPlaceHolderColor(cg::Color::lightGray());
  }
  return textView_;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMGroupIntroModifyController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMGroupIntroModifyController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  if (!room_) room_ = std::make_shared<JQIMRoom>();
  navigationItem()->title = "群简介";
  JQIMSetBackItem(*this);
  addCssClass(view(), ".IMBground");
  view()->addSubview(textView());
  textView_->setText(room_->roomDescription());
  if (JQIMIsGroupOwner(*room_)) {
    navigationItem()->setRightBarButtonItem(JQIMBarItem("保存", [this](ui::BarButtonItem&) { saveModify(); }));
    // The text box can refuse the focus while the view is not on screen yet; viewDidAppear then
    // tries again.
    focusPending_ = !textView_->becomeFirstResponder();
  } else {
    textView_->editable = false;
  }
}

void JQIMGroupIntroModifyController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (focusPending_) focusPending_ = !textView()->becomeFirstResponder();
}

// A touch outside the text box puts the keyboard away.
void JQIMGroupIntroModifyController::touchesEnded(const ui::TouchSet&, const ui::Event&) { view()->endEditing(true); }

void JQIMGroupIntroModifyController::saveModify() {
  layerUtils()->showLoading(true, std::string("正在修改群简介..."));
  // One copy is both sent and reported, so typing on during the request does not change what the
  // callback gets.
  const std::string text = textView()->text();
  std::weak_ptr<JQIMGroupIntroModifyController> weak =
      std::dynamic_pointer_cast<JQIMGroupIntroModifyController>(sharedSelf());
  // This screen's group, whichever room the engine joined last.
  JQIMManager::shareInstance()->roomImpl()->modifyGroupDescription(
      room_->roomId(), text, [weak, text](const JQIMResultVoRef& r) {
        auto self = weak.lock();
        if (!self) return;
        self->layerUtils()->showLoading(false);
        // No result counts as a failure: the screen stays open and the typed text is kept.
        if (!r || r->errorNo != 0) {
          JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
          return;
        }
        if (self->successBlock_) self->successBlock_(text);
        if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
      });
}
