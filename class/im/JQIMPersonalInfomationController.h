#pragma once
// "个人资料": a messaging user's profile. It shows the card built from the user at once and
// the server's card (1003120) when it answers; a refusal keeps the first and shows the
// server's text. Labelling opens the tag editor and puts the saved tags back; "发送消息"
// opens the chat with the user (going back when that chat is the screen below); "拨打电话"
// dials the card's number when it is one. The own profile (isSelf) has no buttons and
// offers "编辑" (the account details); another user's offers "更多" (the contact's more
// information). Made by name ("JQIMPersonalInfomationController", with "setUser:" and
// "setIsSelf:"). Main thread.
//
//   auto vc = std::make_shared<JQIMPersonalInfomationController>();
//   vc->setUser(friendUser);
//   nav->pushViewController(vc, true);
#include <memory>
#include <optional>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "JQIMPersonalInformationView.h"
#include "JQIMRecords.h"
#include "JQIMRequestService.h"
#include "chat/JQIMRouterEvent.h"
#include "JQIMScreenRecords.h"
#include "ui/ViewController.h"

class JQIMPersonalInfomationController : public ui::ViewController, public JQIMRouterEventResponder {
 public:
  JQIMPersonalInfomationController();
  std::string className() const override { return "JQIMPersonalInfomationController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  void setUser(const std::shared_ptr<JQIMUser>& user) { user_ = user; }
  const std::shared_ptr<JQIMUser>& user() const { return user_; }
  void setIsSelf(bool s) { isSelf_ = s; }
  bool isSelf() const { return isSelf_; }
  // The card the editor and the dial action read; empty until the screen loads.
  const std::shared_ptr<JQIMFriend>& friendCard();
  const std::shared_ptr<JQIMPersonalInformationView>& personInformationView();
  const std::shared_ptr<JQIMRequestService>& service();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();

  void editMySelfInformation();
  void viewFriendInformation();
  void moreInformaiton();
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

  // "tel:" with the number percent-escaped; nullopt unless the number has a digit and only
  // digits, "+", "-", "*", "#" and blanks.
  static std::optional<std::string> telURL(const std::string& number);

 private:
  void sendMessage();
  void dialPhone();
  std::shared_ptr<JQIMUser> user_;
  bool isSelf_ = false;
  std::shared_ptr<JQIMFriend> friend_;
  std::shared_ptr<JQIMPersonalInformationView> infoView_;
  std::shared_ptr<JQIMRequestService> service_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
