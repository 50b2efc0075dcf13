#pragma once
// The parameter set of one technical indicator: its title format, one label format per
// output line, the working parameters in the order the calculation reads them, the factory
// parameters the settings screen restores, and the hidden switch (used by the price pane's
// moving averages). Shared by reference: a chart pane holds the very set object of
// kvxTechSetting, so an edit is seen by the pane's next calculation. Main thread only.
//
//   auto set = std::make_shared<kvxtechParamSet>();
//   set->setJsonData(stored);                       // the stored dictionary form
//   if (kvxTechParamSetUsable(kvxTechIdKDJ, *set)) ...  // KDJ can be computed from it
//   ns::Dictionary d = set->GetJsonData();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"

class kvxtechParamSet : public ns::Object {
 public:
  std::string className() const override { return "kvxtechParamSet"; }

  bool bHiddenParam = false;
  bool bEdit = false;  // not stored
  int32_t valueNums = 0;
  std::string kindName;
  std::vector<std::string> ayNames;
  std::vector<int64_t> ayParams;
  std::vector<int64_t> ayDefaultParams;

  // Working parameter i, 0 when there is none (readers format missing ones as 0).
  int64_t param(size_t i) const { return i < ayParams.size() ? ayParams[i] : 0; }

  // The stored form: "kindName" (only when set), "valueNums" ("%d"), "ayNames", "ayParams",
  // "ayDefault" (numbers) and "HiddenParam" ("1"/"0").
  ns::Dictionary GetJsonData() const;
  // Fills the set from a stored form; an empty dictionary changes nothing. Texts and numbers
  // are both read as numbers; a missing array empties its list.
  void setJsonData(const ns::Dictionary& dict);
  void setJsonData(const ns::Value& dict);
};

using kvxtechParamSetPtr = std::shared_ptr<kvxtechParamSet>;

// Whether a set carries what the calculation of the indicator reads: enough parameters and
// lines, and the parameters that divide at least 1. A stored set that fails it is not
// loaded (the factory set stays), and a calculation given one makes no values.
bool kvxTechParamSetUsable(int64_t indicator, const kvxtechParamSet& set);

// The printf-style formats of the sets hold only "%d" placeholders; these fill them with the
// given values (a missing value gives 0), the rest of the text unchanged.
std::string kvxTechFormatParams(const std::string& format, const std::vector<int64_t>& values);
