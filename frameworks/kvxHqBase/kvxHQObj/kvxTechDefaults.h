#pragma once
// The defaults of the technical indicators, one row per indicator number: its title format
// and line labels, the factory parameters (and the ones the settings screen restores), the
// display scale a pane sets when the indicator is chosen, what a parameter set must carry to
// be computed, and the slider range of each parameter on the settings screen. The factory
// sets (kvxTechSetting), the panes (kvxTechObj), the set check (kvxTechParamSetUsable) and
// the settings screen (kvxTechMASettingViewController) all read this one table, so a default
// changes in one place. Built once and never changed: any thread may read it.
//
//   const kvxTechDefaults* kdj = kvxTechDefaultsFor(kvxTechIdKDJ);
//   if (kdj) kdj->params;                          // {9, 3, 3}
//   kvxTechSliderRange(kvxTechIdKDJ, 1);           // {2, 40}: D and J take 2 to 40 days
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kvxTechIds.h"

// lDiv = 10^power, shown with `decimals` places.
struct kvxTechScale {
  int64_t power, decimals;
};
// The least a usable set carries: parameters, lines, and how many leading parameters must be
// at least 1 (they divide).
struct kvxTechNeed {
  size_t params;
  int32_t lines;
  size_t atLeastOne;
};
struct kvxTechRange {
  double least, most;
};

struct kvxTechDefaults {
  int number;
  bool factorySet = true;  // false: no set of its own (VOL reads the price pane's)
  std::string kind;        // title format ("": the first label is the title)
  int32_t lines = 0;
  std::vector<std::string> names;
  std::vector<int64_t> params;
  std::vector<int64_t> restore;  // what the settings screen restores; empty: params
  std::string tabletKind;        // the tablet's title format and lines, when they differ
  int32_t tabletLines = 0;
  std::optional<kvxTechScale> scale;  // the price and big-order panes: the newer pane only
  std::optional<kvxTechNeed> need;    // none: any set is computed
  std::vector<kvxTechRange> ranges;   // by parameter; a later parameter takes the last
};

// Every row, by number.
const std::vector<kvxTechDefaults>& kvxTechDefaultsTable();
// The row of a number, nullptr when there is none.
const kvxTechDefaults* kvxTechDefaultsFor(int64_t number);
// The settings slider's range of a parameter; {0, 0} when the indicator has none.
kvxTechRange kvxTechSliderRange(int64_t number, size_t param);
