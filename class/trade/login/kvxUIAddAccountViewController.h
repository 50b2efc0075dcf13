#pragma once
// Account management ("账号管理"): registers a further trading account with the trade
// server. The form asks for the securities companies (200), a company's branches and
// account types (201), and adds the account (208); the communication password row shows
// when the branch asks for it. The router opens the screen for 3842 and 10403. Main queue.
//
//   auto vc = std::make_shared<kvxUIAddAccountViewController>();
//   vc->setNMsgType(10403);
//   nav->pushViewController(vc, false);   // the form asks for the companies once laid out
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIBaseViewController.h"
#include "kvxBaseTradeView.h"
#include "kvxUIBaseViewDelegate.h"

class kvxUIVCBaseView;
namespace ui {
class SegmentedControl;
}

class kvxAddAccountViewDelegate {
 public:
  virtual ~kvxAddAccountViewDelegate() = default;
  virtual void OnPopSelf() {}
};

class kvxAddAccountView : public kvxBaseTradeView, public kvxUIDroplistViewDelegate, public kvxUIButtonDelegate {
 public:
  struct Entry {
    std::string code, name;
  };
  static std::shared_ptr<kvxAddAccountView> make();
  std::string className() const override { return "kvxAddAccountView"; }

  void setFrame(const cg::Rect& f) override;
  void OnRefreshData();
  void OnLoadYYB();
  void AddAccount();
  void SetDefaultData() override;
  void doSelect(int64_t segment);

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  void OnButtonClick(kvxUIButton& button) override;

  // The account-type pairs of a 201 answer's "accounttype" text for a login type.
  static std::vector<Entry> AccountTypes(const std::string& text, int64_t loginType);

  int64_t nLoginType = 0;
  std::vector<Entry> ayZQGS, ayYYB, ayType;
  int64_t nZQGSIndex = -1, nYYBIndex = -1, nTypeIndex = -1;
  bool bNeedComPwd = false;
  std::weak_ptr<kvxAddAccountViewDelegate> popDelegate;
  std::shared_ptr<kvxUIVCBaseView> pForm;
  std::shared_ptr<ui::View> pTopBar;
  std::shared_ptr<ui::SegmentedControl> pSegment;

 private:
  kvxAddAccountView() = default;
  void fillCombo(const std::vector<Entry>& list, int64_t tag);
  void show(const std::string& message);
};

class kvxUIAddAccountViewController : public KVXUIBaseViewController, public kvxAddAccountViewDelegate {
 public:
  ~kvxUIAddAccountViewController() override;
  std::string className() const override { return "kvxUIAddAccountViewController"; }
  void setMsgID(int64_t msg, ns::Value info, ns::Value lParam);
  void setNLoginType(int64_t t) { nLoginType = t; }
  void viewWillAppear(bool animated) override;
  void LoadLayoutView() override;
  void OnPopSelf() override;
  void OnReturnBack() override { OnPopSelf(); }

  int64_t nLoginType = 0;
  std::shared_ptr<kvxAddAccountView> pView;
};

void kvxRegisterAddAccountScreen();
