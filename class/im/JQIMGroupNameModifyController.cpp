/*
 * Edits a group's name in a text field and sends it to the server, leaving the shared room record
 * alone until the reply reports success. Text change notifications switch the save item on or off,
 * and pressing it runs groupNameModify, whose reply may come after the screen has gone. The room
 * has to be set before the view loads, since viewDidLoad fills the field from it or puts an empty
 * room in its place.
 */
#include "JQIMGroupNameModifyController.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMManager.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"

JQIMGroupNameModifyController::~JQIMGroupNameModifyController() {
  // The observer's block holds a bare this, so it must be gone before the object is.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

const std::shared_ptr<ui::TextField>& JQIMGroupNameModifyController::textField() {
  if (!textField_) {
    textField_ = std::make_shared<ui::TextField>(cg::Rect(0, 20, view()->bounds().width(), 40));
    textField_->setBackgroundColor(cg::Color::white());
    textField_->textColor = cg::Color::black();
    textField_->setFont(cg::Font::systemFont(15));
    textField_->setLeftView(std::make_shared<ui::View>(cg::Rect(0, 0, 4, 40)), ui::TextFieldViewMode::Always);
    textField_->clearButtonMode = ui::TextFieldViewMode::Always;
    // Bound to this one field, so typing in other fields does not arrive here.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification&) { textDidChange(); }, ui::TextFieldTextDidChangeNotification,
        ns::Value(std::static_pointer_cast<ns::Object>(textField_)));
  }
  return textField_;
}

const std::shared_ptr<ui::Label>& JQIMGroupNameModifyController::tipLabel() {
  if (!tipLabel_) {
    const double y = textField()->frame().maxY() + 5;
    tipLabel_ = std::make_shared<ui::Label>(cg::Rect(4, y, view()->bounds().width(), 40));
    tipLabel_->setFont(cg::Font::systemFont(15));
    addCssClass(tipLabel_, ".IMListSubTitle");
    tipLabel_->setText("(注:限制输入1~20个字符。)");
  }
  return tipLabel_;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMGroupNameModifyController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMGroupNameModifyController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->title = "修改群名称";
  JQIMSetBackItem(*this);
  navigationItem()->setRightBarButtonItem(JQIMBarItem("保存", [this](ui::BarButtonItem&) { groupNameModify(); }));
}

void JQIMGroupNameModifyController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (!room_) room_ = std::make_shared<JQIMRoom>();
  addCssClass(view(), ".IMBground");
  view()->addSubview(textField());
  textField_->setText(room_->roomName());
  // Off screen the field cannot take the keyboard yet: it does once the screen shows.
  focusPending_ = !textField_->becomeFirstResponder();
  view()->addSubview(tipLabel());
}

void JQIMGroupNameModifyController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Tries again only if the attempt in viewDidLoad failed, and stays pending if this one fails
  // too.
  if (focusPending_) focusPending_ = !textField()->becomeFirstResponder();
}

void JQIMGroupNameModifyController::textDidChange() {
  // Counts UTF-16 units, not bytes or visible characters: ten emoji of two units each make 20 and
  // can be saved, eleven make 22 and cannot.
  const size_t units = ns::utf16Length(textField()->text());
  auto item = navigationItem();
  if (auto save = item->rightBarButtonItem()) save->enabled = units >= 1 && units <= kJQIMGroupNameMaxLength;
  if (item->changed) item->changed();
}

void JQIMGroupNameModifyController::groupNameModify() {
  textField()->resignFirstResponder();
  layerUtils()->showLoading(true, std::string("正在修改群名称..."));
  const std::string name = textField()->text();
  // A copy goes out: a refused name stays out of the shared record.
  auto changed = std::make_shared<JQIMRoom>(*room_);
  changed->setRoomName(name);
  // Held weakly so that a pending request does not keep a closed screen alive; the room is held
  // strongly because it must be renamed either way.
  std::weak_ptr<JQIMGroupNameModifyController> weak =
      std::dynamic_pointer_cast<JQIMGroupNameModifyController>(sharedSelf());
  std::shared_ptr<JQIMRoom> shared = room_;
  JQIMManager::shareInstance()->roomImpl()->modifyGroupInfo(changed, [weak, shared, name](const JQIMResultVoRef& r) {
    const bool ok = r && r->errorNo == 0;
    // Comes before the check on self: a name the server took reaches the record even if the screen
    // was closed meanwhile.
    if (ok) shared->setRoomName(name);
    auto self = weak.lock();
    if (!self) return;
    self->layerUtils()->showLoading(false);
    if (!ok) {
      // A missing reply counts as a failure and gives an empty tip text.
      JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
      return;
    }
    if (self->successBlock_) self->successBlock_(name);
    if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
  });
}
