#pragma once
// The underlyings of the stock options: the picker in the title bar (the chosen underlying's
// name, last price and change, with a pop-up list of all) and the underlying board screen
// that router message 12032 opens (it asks for the list, 20410, and points the T-shaped board
// at the choice). The strip of an option's quote header is the detail screen's
// (kvxOptionBDStockView).
//
// Main thread only; channel answers arrive there. Delegates are not retained.
//
//   auto picker = std::make_shared<kvxOptionTTypeTitle>(cg::Rect(60, 0, 255, 64));
//   picker->setKvxdelegate(screen);             // kvxOptionTTypeTitleDelegate
//   picker->setStockData(kvxOptionUnderlyingRows(*answer));
//   auto chosen = picker->GetCurrentSelectData();   // {"Stock_Code", "Stock_Name", ...}
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "kvxPopMenuListView.h"
#include "kvxSocketDataDelegate.h"
#include "ui/Controls.h"

class kvxNewMSParse;
class kvxOptionTTypeTitle;
class kvxOptionHQTableView;

// The fixed request number of the underlying list (10241: a refresh of the options home).
inline constexpr int32_t kvxOptionUnderlyingFirstLoad = 10240;
inline constexpr int32_t kvxOptionUnderlyingRefresh = 10241;

// The underlying entries of a 20410 answer ({"Stock_Code", "Stock_Name", "Stock_NewPrice",
// "Stock_PriceRange", "kvxPopMenuTitle"}), from the rows after the header that have a code.
ns::Array kvxOptionUnderlyingRows(const kvxNewMSParse& answer);
// The same rows for a screen: an error answer shows its message and sets stopRequests, an answer
// without rows shows that there is no underlying; both give nothing.
std::optional<ns::Array> kvxOptionUnderlyingRowsShown(const kvxNewMSParse& answer, bool& stopRequests);
// The 20410 request fields with the request number.
ns::Dictionary kvxOptionUnderlyingRequest(const kvxSocketDataDelegate& caller, int32_t reqno);
// The detail colour of a change text: neutral for "--", down for "-…", up otherwise.
cg::Color kvxOptionChangeColor(const std::string& change, bool title);

class kvxOptionTTypeTitleDelegate {
 public:
  virtual ~kvxOptionTTypeTitleDelegate() = default;
  virtual std::optional<bool> kvxOptionTTypeTitle_didSelectWithData(kvxOptionTTypeTitle& /*picker*/,
                                                                    const ns::Dictionary& /*entry*/) {
    return std::nullopt;
  }
};

class kvxOptionTTypeTitle : public ui::View, public kvxPopMenuListViewDelegate {
 public:
  explicit kvxOptionTTypeTitle(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxOptionTTypeTitle"; }

  void setStockData(const ns::Array& entries);
  void setSelectData(int64_t index);
  std::optional<ns::Dictionary> GetCurrentSelectData() const;
  bool isHaveData() const { return !ayStockData.empty(); }
  void OnSelectStock();
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;
  void layoutSubviews() override;
  void setKvxdelegate(std::weak_ptr<kvxOptionTTypeTitleDelegate> d) { kvxdelegate = std::move(d); }

  ns::Array ayStockData;
  int64_t nCurrentSelect = 0;
  std::weak_ptr<kvxOptionTTypeTitleDelegate> kvxdelegate;
  std::shared_ptr<ui::Label> pLabelStockName, pLabelDetailData;
  std::shared_ptr<ui::ImageView> imageView;
  std::shared_ptr<ui::Button> btnDropList;

 private:
  void build();
};

class kvxOptionTTypeViewController : public KVXUIBaseViewController,
                                     public kvxSocketDataDelegate,
                                     public kvxOptionTTypeTitleDelegate {
 public:
  std::string className() const override { return "kvxOptionTTypeViewController"; }
  ~kvxOptionTTypeViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;
  void OnRequestTTypeData();
  void kvxSetOptionHQListStockCode();
  void OnToolbarMenuClick(ui::Button& button) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  std::optional<bool> kvxOptionTTypeTitle_didSelectWithData(kvxOptionTTypeTitle& picker,
                                                            const ns::Dictionary& entry) override;

  std::shared_ptr<kvxOptionTTypeTitle> titleView;
  std::shared_ptr<kvxOptionHQTableView> listView;
  bool bStopHqRequest = false;
};

void kvxRegisterOptionUnderlyingScreens();
