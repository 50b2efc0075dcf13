#pragma once
// The transfer-system quote screens: the selection form (intention type and code), its
// screen (router 13020 and 3909), and the query screen that lists the chosen intentions
// (function 199 through the transfer-system query list) with "详细", "分时" and "刷新".
//
// The selection screen itself is the query layer's host, which makes the form by name
// ("kvxSBTradeHQSelectView") and pushes "kvxUISBTradeSearchViewController" on confirm.
//
//   kvxRegisterTransferQuoteScreens();
//   KVXUIBaseVCMsg::OnTradeMsg(13020, ns::Value(), ns::Value());
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseView.h"
#include "KVXUIBaseViewController.h"
#include "kvxTradeListHostController.h"
#include "kvxUIBaseViewDelegate.h"

class kvxUIVCBaseView;

class kvxSBTradeHQSelectView : public KVXUIBaseView, public kvxUIButtonDelegate {
 public:
  static std::shared_ptr<kvxSBTradeHQSelectView> make();
  std::string className() const override { return "kvxSBTradeHQSelectView"; }
  // The intention types offered (the short list in the edition that names itself so) and
  // the code of a type's text ("" for all; nullopt for an unknown text).
  static std::vector<std::string> TypesOffered();
  static std::optional<std::string> TypeCodeOf(const std::string& text);

  void setFrame(const cg::Rect& f) override;
  bool OnToolbarMenuClick(int64_t tag);
  void OnButtonClick(kvxUIButton& button) override;

  std::shared_ptr<kvxUIVCBaseView> kvxTradeView;
  std::vector<std::string> ayType;
  std::function<void()> onOK;  // the hosting screen's confirm

 private:
  kvxSBTradeHQSelectView() = default;
};

class kvxUISBTradeSearchViewController : public kvxTradeListHostController {
 public:
  std::string className() const override { return "kvxUISBTradeSearchViewController"; }
  std::vector<std::string> ToolEntries() const override { return {"详细|6808", "分时|3300", "刷新|6802"}; }
  std::string ScreenTitle() const override;
  void OnToolbarMenuClick(ui::Button& button) override;
  std::string nsStock;
  std::optional<std::string> nsType;

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override;
};

void kvxRegisterTransferQuoteScreens();
