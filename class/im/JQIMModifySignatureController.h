#pragma once
// "个性签名": the login user edits his signature (the profile's description). "完成" is
// enabled while the text differs from the signature at opening (unset counts as empty);
// saving sends the profile (1003028) with the text as typed. A refusal puts the old
// signature back on the record and shows the server's text over the window; a success
// stores the login user. The screen stays open either way. Main thread.
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "chat/JQIMTextView.h"
#include "ui/ViewController.h"

class JQIMModifySignatureController : public ui::ViewController {
 public:
  JQIMModifySignatureController();
  ~JQIMModifySignatureController() override;
  std::string className() const override { return "JQIMModifySignatureController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  const std::shared_ptr<JQIMTextView>& textView();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  const std::string& oldDes() const { return oldDes_; }
  ui::BarButtonItemPtr doneItem() { return navigationItem()->rightBarButtonItem(); }

  void finishModify();
  void textViewTextDidChanged();
  // A touch ending on the background ends editing.
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;

 private:
  void setDoneEnabled(bool enabled);
  std::string oldDes_;
  bool focusPending_ = false;
  std::shared_ptr<JQIMTextView> textView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
