#pragma once
// The parsed answer that receivers get: fields by upper-cased name, values the raw bytes
// as received, with typed getters. Filled once from an answer unit (2013 or 2016 layout)
// or from a cache file, then only read, on the main queue.
//
//   std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) override {
//     if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), reqno_)) return std::nullopt;  // not ours
//     if (answer->GetErrorNo() < 0) {
//       showError(answer->GetErrorMessage());
//       return 1;
//     }
//     std::string text = answer->GetByName("responsemsg").value_or("");  // looked up as RESPONSEMSG
//     return 1;
//   }
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

class kvxNewMSParse : public ns::Object {
 public:
  using Rows = std::vector<std::vector<std::string>>;

  std::string className() const override { return "kvxNewMSParse"; }

  const ns::Dictionary& dictvalue() const { return _dictvalue; }
  void setDictvalue(ns::Dictionary d) { _dictvalue = std::move(d); }

  void setActionAns2013(const ns::Data& unit) { setActionAns2013(unit.data(), unit.size()); }
  void setActionAns2013(const uint8_t* unit, size_t length);
  void setActionAns2016(const ns::Data& unit) { setActionAns2016(unit.data(), unit.size()); }
  void setActionAns2016(const uint8_t* unit, size_t length);
  // Replaces the fields with the dictionary of a property-list file (empty when unreadable).
  void ReadParse(const std::string& path);
  // Writes the fields as a property list, atomically, creating missing folders.
  bool WriteParse(const std::string& path) const;

  // Getters; the name is upper-cased before the lookup.
  std::optional<ns::Data> GetNSData(std::string_view name) const;
  std::optional<ns::Data> GetNSDataBase64(std::string_view name) const;
  std::optional<std::string> GetValueData(std::string_view name) const;
  // "" when missing; nullopt when the value is a null marker or no UTF-8 text.
  std::optional<std::string> GetByName(std::string_view name) const;
  std::optional<std::string> GetByNameGBK(std::string_view name) const { return GetByName(name); }
  std::optional<std::string> GetByNameUnicode(std::string_view name) const { return GetByName(name); }
  // -1 when missing, empty or unreadable.
  int32_t GetIntByName(std::string_view name) const;
  std::optional<Rows> GetArrayByName(std::string_view name) const;
  std::string GetToken() const;
  int32_t GetErrorNo() const;
  std::string GetErrorMessage() const;
  int32_t GetAction() const;
  int32_t GetReqno() const;

  bool IsAction(std::string_view action) const;
  bool IsAllJyLogin() const;
  // Whether the answer belongs to that caller and request; keeps a token that comes with it.
  bool IsIphoneKey(int64_t key, int32_t reqno);

  // The dictionary form of the answer (logs, stored lists, page replies); nullopt when empty.
  std::optional<ns::Dictionary> GetJsonData() const;

  // Stores an answer's token in the token table. The token table belongs to the account
  // layer (kvxUserinfo), which sits above this one and installs its store; until then this
  // does nothing.
  void SetCommToken();
  using TokenStore = std::function<void(const kvxNewMSParse& answer)>;
  static void setCommTokenStore(TokenStore store);
  // The page value store, where an accepted answer's token is also kept for the pages, as
  // the local value "KVXTOKEN_<token kind>". It belongs to the page layer (kvxServer), which
  // sits above this one and installs it; a program without pages has none.
  using PageValueStore = std::function<void(const std::string& name, const std::string& value)>;
  static void setPageValueStore(PageValueStore store);
  // The statistics hook run on every answer: nothing to do.
  void kvxDealWithStatisticsObj() {}

 private:
  void expandHsString();
  ns::Dictionary _dictvalue;
};
