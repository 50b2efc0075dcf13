#pragma once
// The notice for a Hong Kong connect security whose viewer holds no ten-level quote right:
// the exchange shows such securities at the first price level only. Two link buttons: buy
// the ten-level quote (no action yet) and log in for users who have paid (the login pages,
// login type 1). A plain view; it sends no request. Main thread only.
//
//   auto notice = kvxHKViewWithOutRight::initWithFrame(cg::Rect(0, 0, 320, 100), 0);
//   panel->addSubview(notice);
#include <cstdint>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/View.h"

class kvxHKViewWithOutRight : public ui::View {
 public:
  static constexpr const char* kNoticeText = "香港交易所规定港股通个股只能查看\r\n实时一档行情";
  static constexpr const char* kBuyText = "如需查看十档港股行情请点击购买";
  static constexpr const char* kLoginText = "如已付费，请登录查看";
  using ui::View::View;
  std::string className() const override { return "kvxHKViewWithOutRight"; }
  static std::shared_ptr<kvxHKViewWithOutRight> initWithFrame(const cg::Rect& frame, int64_t style);
  void layoutSubviews() override;
  void OnBtnBuy() {}
  // Router message 3100 with the login pages' link, login type 1.
  void OnBtnLogin();

  std::shared_ptr<ui::ImageView> backImageView;
  std::shared_ptr<ui::Label> labelText;
  std::shared_ptr<ui::Button> btnBuy, btnLogin;
  int64_t nShowStyle = 0;

 private:
  void initViews();
};
