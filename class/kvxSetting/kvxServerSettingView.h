#pragma once
// The server settings view of the settings host (5810, 10311), form "kvxUIServerSetting":
// the current trade (3000), quote (3002) and information (3012) addresses from the server
// address book, named entries shown as "name(address)" (bare trade entries in test-server
// mode), the ports of trade (3001) and quotes (3003) shown only, and the forced-list switch
// (7000, shown as a platform switch in the row "KVXForce"). Leaving the screen stores
// nothing: the apply button sets channels 2, 1, 4 and 16 (the log channel takes the quote
// address), logs every trade account out, saves the book and reconnects every channel but
// load balancing ("服务器地址设置成功！"). In test-server mode the test book serves. Main
// queue only.
#include <memory>
#include <string>

#include "kvxUIBaseSetView.h"
#include "ui/Controls.h"

class kvxServerSettingView : public kvxUIBaseSetView {
 public:
  std::string className() const override { return "kvxServerSettingView"; }
  void setFrame(const cg::Rect& frame) override;
  void onReadWriteSettingValue(bool read) override;
  void OnButtonClick(kvxUIButton& button) override;
  // The apply step of the form's button.
  void applyServers();
  const std::shared_ptr<ui::Switch>& pSwitch() const { return pSwitch_; }

 private:
  void loadChannel(int32_t bit, int64_t tag, bool bareInTestMode);
  std::string chosenAddress(int64_t tag);
  std::shared_ptr<ui::Switch> pSwitch_;
};
