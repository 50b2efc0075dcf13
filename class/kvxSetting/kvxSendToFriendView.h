#pragma once
// "好友推荐" (5807) of the settings host, form "kvxUISendToFriend": the friend's mobile
// number (3000), the contacts' numbers (3001: "name   number" titles, bare numbers as
// values; a pick fills the number field), send (6000) and load the contacts (6001). Send
// asks the server (function 48 on the trade channel, "StockCode" the number) to text the
// recommendation, and shows its "ErrorMessage". Only a mobile number of 11 digits
// beginning with 1 is sent; anything else shows a message and sends nothing. Nothing is
// stored. Main queue only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kits/AddressBook.h"
#include "kvxUIBaseSetView.h"

// A typed or listed number with "(", ")", blanks and "-" removed.
std::string kvxBarePhoneNumber(const std::string& number);
// Whether the text is a mobile number the server may text: 11 digits beginning with 1.
bool kvxIsMobileNumber(const std::string& text);

class kvxSendToFriendView : public kvxUIBaseSetView {
 public:
  // Registers the view on the trade channel.
  static std::shared_ptr<kvxSendToFriendView> create();
  ~kvxSendToFriendView() override;
  std::string className() const override { return "kvxSendToFriendView"; }
  void setFrame(const cg::Rect& frame) override;
  void removeFromSuperview() override;
  void unregister();

  void OnButtonClick(kvxUIButton& button) override;
  void kvxDroplistViewGetData(kvxUIDroplistView& list) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  void sendTo();
  // The people of the address book; nullopt without access (the message shown).
  std::optional<std::vector<kits::AddressBookPerson>> getAddressBookPeople();
  void getPhoneList();
  const std::vector<std::string>& ayPhoneAy() const { return ayPhoneAy_; }

  static constexpr const char* kNoContacts = "通讯录没有相关好友号码,您可以直接手动输入!";
  static constexpr const char* kNotMobile = "请输入11位手机号码!";

 private:
  std::vector<std::string> ayPhoneAy_;
  int32_t reqNo_ = 0;
};
