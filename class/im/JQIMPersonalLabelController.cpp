/*
 * Runs the tag editor: loads the catalogue, lets the tag view collect votes, and saves the result
 * to the friend. The catalogue items are shared by pointer between available_ and the tag view,
 * which is how a chip chosen there shows up in selectedLabelIds. The friend's tags go in as copies
 * and come back as new copies after a successful save. viewDidLoad creates layerUtils_, which both
 * requests rely on.
 */
#include "JQIMPersonalLabelController.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMSDKHelper.h"
#include "JQViewTheme.h"

JQIMPersonalLabelController::JQIMPersonalLabelController() : service_(std::make_shared<JQIMRequestService>()) {
  navigationItem()->title = "贴标签";
  navigationItem()->setRightBarButtonItem(JQIMBarItem("保存", [this](ui::BarButtonItem&) { save(); }));
}

// The card is shared, not copied, so a successful save changes the caller's object. A null card
// leaves no tags, and save then does nothing.
void JQIMPersonalLabelController::setFriend(const std::shared_ptr<JQIMFriend>& card) {
  friend_ = card;
  impress_ = card ? card->labels : std::vector<Item>{};
}

const std::shared_ptr<JQIMPersonalLableView>& JQIMPersonalLabelController::personlLableView() {
  if (!lableView_) {
    lableView_ = std::make_shared<JQIMPersonalLableView>(view()->bounds());
    view()->addSubview(lableView_);
  }
  return lableView_;
}

void JQIMPersonalLabelController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  addCssClass(view(), ".IMBground");
  layerUtils_->showLoading(true);
  loadLabels();
}

void JQIMPersonalLabelController::loadLabels() {
  // The reply may come after the screen has gone; the weak pointer lets the callback drop out
  // instead of prolonging the controller's life.
  std::weak_ptr<JQIMPersonalLabelController> weak =
      std::static_pointer_cast<JQIMPersonalLabelController>(sharedSelf());
  service_->searchAllAvailabelLabelsCallBack([weak](const JQIMResultVo& r) {
    auto self = weak.lock();
    if (!self) return;
    self->layerUtils_->showLoading(false);
    if (r.errorNo != 0) {
      self->layerUtils_->showTip(r.errorInfo.empty() ? std::string("标签加载失败") : r.errorInfo);
      return;
    }
    self->available_.clear();
    for (const auto& v : r.rows())
      if (auto item = v.objectAs<JQIMPersonaImperssItem>()) self->available_.push_back(item);
    // Copies: votes change the shown counts, the friend's only once saved.
    std::vector<Item> shown;
    for (const auto& t : self->impress_)
      if (t) shown.push_back(std::make_shared<JQIMPersonaImperssItem>(*t));
    self->personlLableView()->setHasPersonImpressArray(std::move(shown), self->available_);
  });
}

std::string JQIMPersonalLabelController::selectedLabelIds() const {
  std::string ids;
  for (const auto& t : available_)
    if (t && t->isSelected) ids += "," + std::to_string(t->labelid);
  // Chosen ids 3 and 7 build ",3,7", which becomes "3,7". With nothing chosen the string stays
  // empty and there is no comma to remove.
  if (ids.size() > 1) ids.erase(0, 1);
  return ids;
}

void JQIMPersonalLabelController::save() {
  if (!friend_ || !layerUtils_) return;
  layerUtils_->showLoading(true);
  std::weak_ptr<JQIMPersonalLabelController> weak =
      std::static_pointer_cast<JQIMPersonalLabelController>(sharedSelf());
  service_->labelingWithUserName(
      JQIMSDKHelper::getLoginUserName().value_or(""), friend_->userID(), selectedLabelIds(),
      [weak](const JQIMResultVo& r) {
        auto self = weak.lock();
        if (!self) return;
        self->layerUtils_->showLoading(false);
        if (r.errorNo != 0) {
          self->layerUtils_->showTip(r.errorInfo.empty() ? std::string("保存失败") : r.errorInfo);
          return;
        }
        // The friend's own records: a chosen chip stays the catalogue's.
        std::vector<Item> tags;
        // lableView_ is still null if the catalogue never arrived; the tags set by setFriend are
        // used then.
        for (const auto& t : self->lableView_ ? self->lableView_->hasPersonImpressArray() : self->impress_) {
          if (!t) continue;
          auto copy = std::make_shared<JQIMPersonaImperssItem>(*t);
          copy->isSelected = false;
          tags.push_back(copy);
        }
        // The card and impress_ are updated before the block runs, so the block already sees the
        // saved state, and the pop comes last.
        self->friend_->labels = tags;
        self->impress_ = tags;
        if (self->saveBlock_) self->saveBlock_(tags);
        if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
      });
}
