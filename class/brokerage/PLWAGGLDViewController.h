#pragma once
// The stock radar list ("个股雷达"): one page of short notes about the stocks of the
// user's watch list, each row with its stock's name; rows come from the home data loader
// (a loader of this screen's own), the names and changes from the radar quote model. A
// pull-down asks for page 0, a pull-up for the next page when the page on show is full
// (else the same page again); each answer replaces the rows. A tap opens the note's
// detail page. It is the news root's second page, which makes it by name.
//
// Promises: main queue only; both models live as long as the screen (the quote model
// leaves the quote channel when the screen goes); replies after the screen has gone are
// dropped.
//
//   auto radar = std::make_shared<PLWAGGLDViewController>();
//   nav->pushViewController(radar, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PLWAFinacingHomeViewModel.h"
#include "PLWAGGLDDetailViewModel.h"
#include "PLWARefreshTableView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class PLWAGGLDViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
 public:
  PLWAGGLDViewController() = default;
  std::string className() const override { return "PLWAGGLDViewController"; }
  // Makes the screen and the detail page known by name ("PLWAGGLDViewController",
  // "PLWAGGLDDetailViewController" with its class operation "initWithInfoId:").
  static void registerByName();

  void viewDidLoad() override;

  int64_t numberOfRowsInSection(ui::TableView& table, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

  // The pull block's work: 1 pulled down, 0 pulled up.
  void pulled(int64_t isPullDown);
  // The distinct row stocks, in row order.
  std::vector<std::string> rowCodes() const;

  const std::shared_ptr<PLWARefreshTableView>& myTableView() const { return myTableView_; }
  const PLWAFinacingHomeViewModelPtr& homeViewModel() const { return homeViewModel_; }
  const PLWAGGLDDetailViewModelPtr& myViewModel() const { return myViewModel_; }
  int64_t page() const { return page_; }
  void setPage(int64_t p) { page_ = p; }
  int64_t size() const { return size_; }
  void setSize(int64_t s) { size_ = s; }
  const ns::Array& myStockDataArray() const { return myStockDataArray_; }
  void setMyStockDataArray(ns::Array a) { myStockDataArray_ = std::move(a); }

 private:
  std::shared_ptr<PLWAGGLDViewController> selfPtr() {
    return std::static_pointer_cast<PLWAGGLDViewController>(shared_from_this());
  }
  void rowsArrived();

  std::shared_ptr<PLWARefreshTableView> myTableView_;
  PLWAFinacingHomeViewModelPtr homeViewModel_;
  PLWAGGLDDetailViewModelPtr myViewModel_;
  int64_t page_ = 0;
  int64_t size_ = 10;
  ns::Array myStockDataArray_;
};
