#pragma once
// What the query and withdraw screens share: one list view under the title bar, a bottom
// bar of "title|tag" entries whose taps go to the list first, the title bar's previous and
// next buttons stepping the list's rows, and the selected row kept over a visit to the row
// detail. Subclasses make the list, name the title and the buttons, and decide which taps
// the screen also handles.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseViewController.h"
#include "kvxBaseTradeView.h"

class kvxTradeSearchView;

class kvxTradeListHostController : public KVXUIBaseViewController, public kvxBaseTradeViewDelegate {
 public:
  ~kvxTradeListHostController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void LoadLayoutView() override;
  void OnBtnNextStock(ui::Button& button) override;
  void OnBtnPreStock(ui::Button& button) override;
  // Back closes the list's inline detail first.
  void OnReturnBack() override;
  std::optional<std::vector<std::string>> kvxTradeToolBarEntries() override { return ToolEntries(); }
  void onSetToolBarBtn(const std::optional<std::vector<std::string>>& entries, bool bDetail) override;

  // The bar's entries for the current message number.
  virtual std::vector<std::string> ToolEntries() const = 0;
  virtual std::string ScreenTitle() const = 0;
  // Points the bottom bar takes below the list.
  virtual double BottomBarHeight() const { return 44; }
  const std::shared_ptr<kvxTradeSearchView>& hostedList() const { return list_; }

  std::string nsBeginDate, nsEndDate;

 protected:
  virtual std::shared_ptr<kvxTradeSearchView> MakeList() = 0;
  void CreateTradeToolBar();
  void CreateTradeToolBar(const std::vector<std::string>& entries);

 private:
  std::shared_ptr<kvxTradeSearchView> list_;
};

// A title of the strings table ("Fuction:%ld"), else the built-in one.
std::string kvxTradeScreenTitle(int64_t msg, const std::string& builtIn);

// Titles a host screen with `title` and gives the frame its content takes: below the title,
// above a bottom bar `bottomBar` high.
cg::Rect kvxTradeHostTitled(KVXUIBaseViewController& host, const std::string& title, double bottomBar);
