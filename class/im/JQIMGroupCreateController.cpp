/*
 * Builds the form for a new group and sends it. viewDidLoad calls setupUI, which stacks the name
 * field, the description and the switch row in a scroll view; the first two and the scroll view
 * are made on first use, and each lower part takes its place from the frame of the one above.
 * createGroup reads the same views, checks the two texts and asks the room engine for the group,
 * leaving the screen on success.
 */
#include "JQIMGroupCreateController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "JQIMSDKHelper.h"
#include "JQIMUIView.h"
#include "JQViewTheme.h"
#include "ui/Alert.h"

void JQIMGroupCreateController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (auto* nav = navigationController()) nav->navigationBar()->setTintColor(cg::Color::white());
  navigationItem()->setRightBarButtonItem(JQIMBarItem("创建", [this](ui::BarButtonItem&) { createGroup(); }));
  addCssClass(view(), ".IMBground");
  setupUI();
  if (auto* nav = navigationController())
    addCss(std::static_pointer_cast<ui::View>(nav->navigationBar()->shared_from_this()));
}

const std::shared_ptr<ui::ScrollView>& JQIMGroupCreateController::scrollView() {
  if (!scrollView_) {
    scrollView_ = std::make_shared<ui::ScrollView>(view()->bounds());
    scrollView_->setDelegate(std::dynamic_pointer_cast<JQIMGroupCreateController>(sharedSelf()));
    scrollView_->alwaysBounceVertical = true;
    addCssClass(scrollView_, ".IMBground");
  }
  return scrollView_;
}

const std::shared_ptr<ui::TextField>& JQIMGroupCreateController::textField() {
  if (!textField_) {
    // The width is the view's less 10 on each side, held at zero or more: 320 gives 300, and 15
    // gives 0 instead of -5.
    textField_ = std::make_shared<ui::TextField>(cg::Rect(10, 10, std::max(0.0, view()->bounds().width() - 20), 35));
    textField_->setFont(cg::Font::systemFont(15));
    // The field's own placeholder is light grey already.
    textField_->setPlaceholder("请输入群名称");
    textField_->setLeftView(std::make_shared<ui::View>(cg::Rect(0, 0, 4, 35)), ui::TextFieldViewMode::Always);
    textField_->setBackgroundColor(cg::Color::white());
  }
  return textField_;
}

const std::shared_ptr<JQIMTextView>& JQIMGroupCreateController::textView() {
  if (!textView_) {
    // Sits 20 below the name field: that one ends at 10 + 35 = 45, so this starts at 65 and ends
    // at 215.
    textView_ = std::make_shared<JQIMTextView>(
        cg::Rect(10, textField()->frame().maxY() + 20, std::max(0.0, view()->bounds().width() - 20), 150));
    textView_->setFont(cg::Font::systemFont(15));
    textView_->setPlaceHolder("请输入群简介");
    textView_->setPlaceHolderColor(cg::Color::lightGray());
  }
  return textView_;
}

void JQIMGroupCreateController::setupUI() {
  view()->addSubview(scrollView());
  scrollView()->addSubview(textField());
  scrollView()->addSubview(textView());
  createBottomView();
}

// Adds a new row and a new switch on each call, so a second call would stack another row over the
// first. The row starts at 215 + 20 = 235. The switch is sized before it is placed, since its
// position depends on its size: in a row 300 wide, a switch 50 wide starts at 230.
void JQIMGroupCreateController::createBottomView() {
  auto row = std::make_shared<ui::View>(
      cg::Rect(10, textView()->frame().maxY() + 20, std::max(0.0, view()->bounds().width() - 20), 44));
  row->setBackgroundColor(cg::Color::white());
  auto label = std::make_shared<ui::Label>(cg::Rect(4, 0, std::max(0.0, row->bounds().width() - 4), 44));
  label->setText("公开群");
  label->setFont(cg::Font::systemFont(15));
  row->addSubview(label);
  swi_ = std::make_shared<ui::Switch>();
  swi_->sizeToFit();
  swi_->setOn(true);
  jqim::setLeft(*swi_, row->bounds().width() - swi_->frame().width() - 20);
  jqim::setTop(*swi_, (row->bounds().height() - swi_->frame().height()) / 2);
  row->addSubview(swi_);
  scrollView()->addSubview(row);
}

void JQIMGroupCreateController::createGroup() {
  const std::string userName = JQIMSDKHelper::getLoginUserName().value_or("");
  const std::string name = textField()->text(), description = textView()->text();
  if (name.empty() || description.empty()) {
    // Kept in a field so that the alert outlives this call; the empty delegate means nobody is
    // told of the press.
    alert_ = std::make_shared<ui::AlertView>("群名称和简介不能为空", "", std::weak_ptr<ui::AlertViewDelegate>(),
                                             std::string("确定"));
    alert_->show();
    return;
  }
  // The answer may come after the screen has gone; the weak pointer doesn't keep it alive, and the
  // callback then does nothing.
  std::weak_ptr<JQIMGroupCreateController> weak = std::dynamic_pointer_cast<JQIMGroupCreateController>(sharedSelf());
  JQIMManager::shareInstance()->roomImpl()->creatGroup(
      name, userName, description, swi_ && swi_->isOn(), [weak](const JQIMResultVoRef& r) {
        auto self = weak.lock();
        if (!self || !r) return;
        if (r->errorNo != 0) {
          JQIMLayerUtils::instance()->showTip(r->errorInfo.value_or(""));
          return;
        }
        if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
      });
}

// Closes the keyboard whichever of the two texts holds it, then passes the touch on to the base
// class.
void JQIMGroupCreateController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  view()->endEditing(true);
  ui::ViewController::touchesBegan(touches, event);
}

void JQIMGroupCreateController::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }
