#pragma once
// What a report grid tells its owner and what its areas tell the grid. Every operation is
// optional: the defaults answer that they are not implemented (false or nullopt). The areas
// pass nullptr as the grid.
//
// Called on the main thread; a grid holds its delegate weakly.
//
//   class Ranking : public kvxGridViewDelegate {
//     bool kvxGridView_didSelectRowAtIndex(KVXUIReportGridView*, int64_t row, int64_t clicks,
//                                          const KVXGridRow*) override {
//       if (clicks == 1) openDetail(row);
//       return true;
//     }
//   };
#include <cstdint>
#include <optional>

#include "KVXGridData.h"

class KVXUIReportGridView;

class kvxGridViewDelegate {
 public:
  virtual ~kvxGridViewDelegate() = default;
  virtual bool kvxGridView_shouldSelectRowAtIndex(KVXUIReportGridView*, int64_t /*row*/) { return false; }
  // clicknum: 1 single tap, 2 double tap, 3 a frozen data row in the header.
  virtual bool kvxGridView_didSelectRowAtIndex(KVXUIReportGridView*, int64_t /*row*/, int64_t /*clicknum*/,
                                               const KVXGridRow* /*gridData*/) {
    return false;
  }
  // Page requests answer the new first list position.
  virtual std::optional<int64_t> kvxGridView_pageRefreshAtPage(KVXUIReportGridView*, int64_t) { return std::nullopt; }
  virtual std::optional<int64_t> kvxGridView_pageBackAtPage(KVXUIReportGridView*, int64_t) { return std::nullopt; }
  virtual std::optional<int64_t> kvxGridView_pageNextAtPage(KVXUIReportGridView*, int64_t) { return std::nullopt; }
  virtual bool kvxGridView_didClickTitle(KVXUIReportGridView*, int64_t /*column*/,
                                         const KVXGridDataTitlePtr& /*title*/) {
    return false;
  }
  virtual std::optional<KVXGridRow> kvxGetPreStock() { return std::nullopt; }
  virtual std::optional<KVXGridRow> kvxGetNextStock() { return std::nullopt; }
  virtual std::optional<KVXGridRow> kvxGetCurrent() { return std::nullopt; }
};
