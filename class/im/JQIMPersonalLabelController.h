#pragma once
// "贴标签": tags a friend. It loads the catalogue of tags (1003124) under its loading layer
// into the tag view with copies of the friend's tags, so counts change on screen only until
// saved. "保存" sends the chosen tags' ids (1003121, "3,7"); on success the friend takes the
// shown tags, the block gets them and the screen pops; a refusal shows the server's text
// and stays. Main thread.
//
//   auto editor = std::make_shared<JQIMPersonalLabelController>();
//   editor->setFriend(card);
//   editor->setSaveImpressLabelsBlock([](const auto& tags) { infoView->setImpressArray(tags); });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/JQIMLayerUtils.h"
#include "JQIMPersonalLableView.h"
#include "JQIMRequestService.h"
#include "JQIMScreenRecords.h"
#include "ui/ViewController.h"

class JQIMPersonalLabelController : public ui::ViewController {
 public:
  using Item = JQIMPersonImperssView::Item;
  using SaveBlock = std::function<void(const std::vector<Item>& tags)>;
  JQIMPersonalLabelController();
  std::string className() const override { return "JQIMPersonalLabelController"; }
  void viewDidLoad() override;

  // Keeps the card and takes its labels as the current tags.
  void setFriend(const std::shared_ptr<JQIMFriend>& card);
  const std::shared_ptr<JQIMFriend>& friendCard() const { return friend_; }
  const std::vector<Item>& impressArray() const { return impress_; }
  void setSaveImpressLabelsBlock(SaveBlock b) { saveBlock_ = std::move(b); }
  // The "保存" action.
  void save();
  // ",<id>" for every chosen tag of the catalogue, without the first comma.
  std::string selectedLabelIds() const;

  const std::shared_ptr<JQIMPersonalLableView>& personlLableView();
  const std::vector<Item>& availableLabels() const { return available_; }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }
  const std::shared_ptr<JQIMRequestService>& service() const { return service_; }

 private:
  void loadLabels();
  std::shared_ptr<JQIMFriend> friend_;
  std::vector<Item> impress_, available_;
  std::shared_ptr<JQIMPersonalLableView> lableView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  std::shared_ptr<JQIMRequestService> service_;
  SaveBlock saveBlock_;
};
