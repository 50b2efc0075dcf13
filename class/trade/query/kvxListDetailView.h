#pragma once
// One record of a query list in full: its column titles with their values, one line each,
// in a scrolling view (kvxListDetailView); and the row-detail screen around it
// (kvxUIListDetailViewController, router message 6808) that steps through the rows the list
// had loaded ("上条"/"下条", swipes) and opens the quote or the sell form of the row's
// security. Stepping never asks the server for more. Main queue only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "KVXUIBaseViewController.h"
#include "foundation/Value.h"
#include "ui/ScrollView.h"

class kvxUIBaseControlsView;

class kvxListDetailView : public ui::ScrollView {
 public:
  std::string className() const override { return "kvxListDetailView"; }
  void setFrame(const cg::Rect& f) override;
  void SetDetailData(const KVXGridRow& titles, const KVXGridRow& cells);
  void SetDetailData(const KVXGridRow& cells);
  bool OnToolbarMenuClick(int64_t /*tag*/) { return false; }
  // Asks the delegate to restore its tool bar ("setToolBarBtn") and leaves the screen.
  void OnReturnBack();

  std::shared_ptr<kvxUIBaseControlsView> detailview;
  std::vector<std::string> pAyTitle, pAyContent;
  std::weak_ptr<ns::Object> kvxdelegate;

 private:
  void fill();
};

class kvxUIListDetailViewController : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxUIListDetailViewController"; }

  void setPAyData(const ns::Value& rows);
  void setPAyTitle(const ns::Value& titles);
  void setPAyToolBar(const ns::Value& entries);
  void setPDictIndex(const ns::Value& dict);
  void viewWillAppear(bool animated) override;
  void LoadLayoutView() override;
  void CreateTradeToolBar();
  KVXGridRow GetContent() const;
  void OnBtnPreStock(ui::Button& button) override;
  void OnBtnNextStock(ui::Button& button) override;
  void OnToolbarMenuClick(ui::Button& button) override;
  // Previous / next row; false at an end (the first/last record message is shown).
  bool ShowPrevious();
  bool ShowNext();

  std::shared_ptr<kvxListDetailView> pDetailView;
  KVXGridRows pAyData;
  KVXGridRow pAyTitle, pAyContent;
  int64_t nCurIndex = 0;
  std::vector<std::string> pAyToolBar;
  ns::Dictionary pDictIndex;

 private:
  int64_t dictIndex(const char* key) const;
  bool swipes_ = false;
};

void kvxRegisterListDetailScreen();
