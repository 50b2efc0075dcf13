#pragma once
// "创建群组": a group owned by the user, from a name, a description and the "公开群" switch
// (on at first). Both texts must be given ("群名称和简介不能为空", nothing sent); the engine
// makes the room with the public flag "1" or "0" in its form and answers when it is
// configured: back to the group list, or the error text as a tip with the inputs kept
// ("IM服务器未连接" offline). Main thread.
//
//   nav->pushViewController(std::make_shared<JQIMGroupCreateController>(), true);
#include <memory>
#include <string>

#include "chat/JQIMTextView.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/TextInput.h"
#include "ui/ViewController.h"

class JQIMGroupCreateController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  JQIMGroupCreateController() {
    edgesForExtendedLayout = ui::RectEdgeNone;
    navigationItem()->title = "创建群组";
  }
  std::string className() const override { return "JQIMGroupCreateController"; }
  void viewDidLoad() override;
  const std::shared_ptr<ui::ScrollView>& scrollView();
  const std::shared_ptr<ui::TextField>& textField();
  const std::shared_ptr<JQIMTextView>& textView();
  const std::shared_ptr<ui::Switch>& swi() const { return swi_; }
  void setupUI();
  void createBottomView();
  void createGroup();
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void scrollViewWillBeginDragging(ui::ScrollView&) override;

 private:
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::TextField> textField_;
  std::shared_ptr<JQIMTextView> textView_;
  std::shared_ptr<ui::Switch> swi_;
  std::shared_ptr<ui::AlertView> alert_;
};
