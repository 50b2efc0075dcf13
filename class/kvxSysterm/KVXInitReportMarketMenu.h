#pragma once
// The shared market-menu object: asks the quote server for the market menu (function
// 20190) at start-up and tells the start-up screen when it is in. The tree itself, its
// cache and the by-name requests (fuzzy search, outer indexes) come with the market menu's
// own issue. None exists before the connection data is prepared; main queue only.
//
//   KVXInitReportMarketMenu::getShareInstance()->RequestReportMarketMenu();
//   // later "KVX_OnInitFinish" with "KVXOnInitReportMarketInfo"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

class KVXInitReportMarketMenu : public ns::Object, public kvxSocketDataDelegate {
 public:
  std::string className() const override { return "KVXInitReportMarketMenu"; }
  // Creates the shared object and registers it on the quote channel.
  static std::shared_ptr<KVXInitReportMarketMenu> initShareInstance();
  // nullptr before initShareInstance.
  static std::shared_ptr<KVXInitReportMarketMenu> getShareInstance();
  static void freeShareInstance();

  void RequestReportMarketMenu();
  // The menu rows of the last answer (its "Grid").
  const std::vector<std::vector<std::string>>& ayMenuRows() const { return rows_; }

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

 private:
  uint16_t nReqNo_ = 0;
  std::vector<std::vector<std::string>> rows_;
};
