#pragma once
// The follow-trade share offer after an accepted order: the decision (a non-participant
// sees only the answer message; a participant with sharing on gets the share dialog; with
// sharing off the one-time hint, then the plain message box), the share dialog
// kvxChaoGenView and the hint kvxChaogenShareSet. Both are plain views over the key window;
// neither talks to a server: confirming the dialog with the box ticked calls the form's
// share operation. Main queue only.
//
//   kvxChaogenOfferAfterOrder(form, {message, account, code, price, amount, name, "0"});
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/View.h"

class kvxUICheckButton;
namespace ui {
class Button;
class Label;
}

// The order form's share operation (the dialog's delegate).
class kvxChaoGenShareDelegate {
 public:
  virtual ~kvxChaoGenShareDelegate() = default;
  // remark (empty), the order: "Account", "Code", "Price", "Amount", "Name".
  virtual void OnFenXiang(const std::string& remark, const ns::Dictionary& order) = 0;
};

class kvxChaoGenView : public ui::View, public kvxUIBaseViewCheckDelegate {
 public:
  static constexpr int64_t kTag = 39048, kTagClose = 3000, kTagConfirm = 3001, kTagShare = 5000;
  static std::shared_ptr<kvxChaoGenView> initWithDelegate(std::weak_ptr<ns::Object> delegate,
                                                          std::function<void(int64_t)> block);
  std::string className() const override { return "kvxChaoGenView"; }

  void show();
  void OnBtn(int64_t tag);
  void kvxUIBaseView_checked(ui::View&, bool) override {}

  std::string nsWTMsg, nsNeiRong, nsLYMsg;
  ns::Dictionary ayData;
  std::weak_ptr<ns::Object> kvxdelegate;
  std::function<void(int64_t)> blockcomple;
  std::shared_ptr<kvxUICheckButton> pShareBox;

 private:
  void LoadlayoutViews(const cg::Rect& window);
  void finish();
};

class kvxChaogenShareSet : public ui::View {
 public:
  static constexpr int64_t kTagClose = 1111, kTagSet = 2222, kTagCancel = 3333;
  static std::shared_ptr<kvxChaogenShareSet> initWithFrame(const cg::Rect& frame);
  std::string className() const override { return "kvxChaogenShareSet"; }
  void setFrame(const cg::Rect& f) override;
  void setContentMessage(const std::string& message);
  void btnClick(int64_t tag);

  std::string strErrorr;
  std::shared_ptr<ui::Label> pMessage;

 private:
  void build();
  bool built_ = false;
};

// The order of a successful order answer, as the share offer needs it.
struct kvxChaogenOrder {
  std::string message, account, code, price, amount, name;
  std::string priceType = "0";  // "0": limit price; any other: market price
};
// The share text of an order: "委托买入： %@|委托价格： %@元" or "委托买入： %@|委托类型： 市价委托".
std::string kvxChaogenShareText(const kvxChaogenOrder& order);
// What the form does after a successful order (the form is the dialog's delegate).
void kvxChaogenOfferAfterOrder(const std::shared_ptr<ns::Object>& form, const kvxChaogenOrder& order);
