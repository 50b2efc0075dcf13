#pragma once
// The quoted repo order form: a six-character product code asks the product (380), every
// product answer asks the available balance (381), and a confirmed amount places the order
// (382), with an end date when its box is ticked. Only the answer to the latest request is
// taken. Main queue only.
//
//   auto form = kvxBJHGOpenView::make();
//   form->setNMsgType(13810);
//   host->addSubview(form);
//   form->setFrame(bounds);
#include <map>
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxBaseTradeView.h"
#include "kvxRepoFormCommon.h"
#include "kvxUIBaseViewDelegate.h"

class kvxUITextField;
class kvxUICheckButton;
class kvxUIButton;
namespace ui {
class Label;
}

// Today as yyyyMMdd in Asia/Shanghai (UTC+8 all year) for a moment in seconds since 1970.
std::string kvxBJHGToday(int64_t unixSeconds);

class kvxBJHGOpenView : public kvxBaseTradeView,
                        public kvxUIBaseViewTextDelegate,
                        public kvxUIBaseViewCheckDelegate,
                        public kvxUIButtonDelegate {
 public:
  static constexpr int32_t kConfirmTag = 4369;
  static std::shared_ptr<kvxBJHGOpenView> make();
  ~kvxBJHGOpenView() override;
  std::string className() const override { return "kvxBJHGOpenView"; }

  void setNMsgType(int64_t type) { nMsgType = type; }
  void setFrame(const cg::Rect& f) override;
  void ClearData() override;
  void ClearDataWithOutCode() override;
  void OnRefresh() override;
  void SendYE();
  void OnTrade(bool confirmed);
  bool OnToolbarMenuClick(int64_t tag) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void DealInquireStockData(const std::vector<std::string>& row);

  void kvxUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_checked(ui::View& control, bool checked) override;
  void OnButtonClick(kvxUIButton& button) override;
  void OnButton(int64_t tag);

  // The control of a tag (1000, 1001, 2000 to 2006, 3000, 4000, 5000 to 5002).
  ui::View* control(int64_t tag) const;
  std::string textOf(int64_t tag) const;
  bool dateWanted() const;

  std::shared_ptr<ui::View> kvxTableView;
  std::string CurStockCode;

 protected:
  kvxBJHGOpenView() = default;

 private:
  std::shared_ptr<kvxBJHGOpenView> self();
  void build();
  void setTextOf(int64_t tag, const std::string& text);
  kvxRepoControls controls_;
  std::vector<std::shared_ptr<ui::Label>> titles_;
  kvxRepoOrderSend orderSend_;
};

// The form by name ("kvxBJHGOpenView"), for the quoted-repo host screen of the query layer.
void kvxRegisterQuotedRepoScreen();
