#pragma once
// The investor-suitability check: whether a product suits the logged-in customer. 6796
// reads the customer's data (stored with the login; a tips view "基本信息校验" when some of it
// is incomplete), 6797 the product's match with the customer's profile; the decision opens
// the signing pages (local pages through router 3100) from message boxes. A flag that is
// missing or empty never counts as a match nor as signed: the check fails closed.
//
// Promises: main queue only; an error answer, an answer for another account, a time-out or a
// send that fails ends the check silently.
//
//   auto s = kvxSuitableManage::getShareInstance();
//   s->onUpdateSuitableInfoLoginType(0, true);                  // the customer's data
//   s->pDictStockInfo = {{"stockcode", "000002"}, {"wtaccounttype", "SZACCOUNT"}};
//   s->onRequestSuitableInfo({{"stockcode", "000002"}, {"tokentype", "0"}, ...});
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIBaseView.h"
#include "foundation/Value.h"
#include "kvxHTTPSendData.h"

class kvxSuitableTipsView;

class kvxSuitableTipsDelegeta {
 public:
  virtual ~kvxSuitableTipsDelegeta() = default;
  virtual void kvxSuitableTipsView_didClickOK(kvxSuitableTipsView& view, int64_t buttonTag) = 0;
};

class kvxSuitableTipsView : public ui::View {
 public:
  static std::shared_ptr<kvxSuitableTipsView> initWithFrame(const cg::Rect& frame,
                                                            std::weak_ptr<kvxSuitableTipsDelegeta> delegate);
  std::string className() const override { return "kvxSuitableTipsView"; }
  void setNsURL(const std::string& url);
  const std::string& nsURL() const { return nsURL_; }
  void setFrame(const cg::Rect& f) override;
  void OnBtnOK(int64_t tag);
  std::shared_ptr<ui::View> pPanel, pWebView;
  std::shared_ptr<ui::Button> pBtnOK, pBtnClose;

 private:
  kvxSuitableTipsView() : ui::View(cg::Rect()) {}
  void build();
  std::weak_ptr<kvxSuitableTipsDelegeta> delegate_;
  std::string nsURL_;
};

class kvxSuitableManage : public ns::Object,
                          public kvxHTTPSendDataDelegate,
                          public kvxSuitableTipsDelegeta {
 public:
  std::string className() const override { return "kvxSuitableManage"; }
  static std::shared_ptr<kvxSuitableManage> getShareInstance();
  static void resetForTests();

  void onUpdateSuitableInfoLoginType(int64_t loginType, bool tips);
  void onRequestSuitableInfo(const ns::Dictionary& product);
  void onCheckSuitable(const std::string& stockCode, const ns::Dictionary& dict);
  void onClearDataWithStockCode();
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam,
                                       const ns::Dictionary& sendData) override;
  void kvxSuitableTipsView_didClickOK(kvxSuitableTipsView& view, int64_t buttonTag) override;

  // The rules (shown boxes); "flags" holds the four match flags.
  void retailRule(const ns::Dictionary& flags, const std::string& code, const std::string& accountType);
  void professionalRule(const std::string& code, const std::string& accountType);
  // The page link of a signing page.
  std::string pageLink(const std::string& path, bool withLoginType, const std::string& code,
                       const std::string& accountType) const;

  int64_t nKVXReqNoJY = 1, nSessionType = 2, nsAccountType = 0;
  bool bNeedTips = false, bOpenSuitableManage = false, bCheckUserStatus = false;
  std::string pSuitableSginCode, pNOTSuitableSginCode, pStockRiskJSSginCode, nsAccount;
  ns::Dictionary pDictStockInfo;
  std::shared_ptr<kvxSuitableTipsView> pSuitableTipsView;

 private:
  std::shared_ptr<kvxSuitableManage> me() {
    return std::static_pointer_cast<kvxSuitableManage>(ns::Object::shared_from_this());
  }
  void riskDisclosure(const std::string& code, const std::string& accountType);
  void send(const std::string& action, ns::Dictionary fields);
  // Ends the requests still waiting: each holds this manager as its delegate and its channel,
  // which holds it back among its receivers, so a dropped manager would never be freed.
  void cancelRequests();
  void openPage(const std::string& link);
  std::string loginFlag(const std::string& name) const;
  std::vector<std::weak_ptr<kvxHTTPSendData>> requests_;  // weak: a request ends on its own
};

extern const char* const kvxSuitablePageElectron;
extern const char* const kvxSuitablePageAptness;
extern const char* const kvxSuitablePageNoAptness;
extern const char* const kvxSuitablePageRiskEva;
extern const char* const kvxSuitablePageRiskJS;

// The service by name ("kvxSuitableManage": getShareInstance and the operations above).
void kvxRegisterSuitableManage();
