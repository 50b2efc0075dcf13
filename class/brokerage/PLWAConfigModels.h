#pragma once
// The records a brokerage configuration document is read into: the whole document
// (PLWABaseConfigRespond), the trade menus (PLWAConfig, PLWAConfigType), item groups
// (PLWAConfigItemInfo) and single items (PLWAConfigItemDetail). They are filled by field
// name (PLWARuntime.h); fields keep the values the document gives, so a number where a text
// is expected stays a number (callers read funcId, funcType and itemType by their integer
// value). The item record is archivable ("_funcId", "_funcType", "_title", "_defImg",
// "_linkUrl", "_iconUrl", "_reserve"; a field without a value is not written), which is
// how the user's own home items are kept ("subItemsPlist.plst").
//
//   auto respond = std::make_shared<PLWABaseConfigRespond>();
//   PLWARuntimeToModelWithDictionary(*respond, PLWAUtils::jsonToObject(bytes).dictionary());
//   for (auto& group : respond->homeConfig())
//     for (auto& item : group->items()) open(item->funcId().intValue(), item->linkUrl().stringValue());
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PLWAKeyedArchiver.h"
#include "PLWARuntime.h"

class PLWAConfigItemDetail : public PLWARuntimeObject, public PLWACoding {
 public:
  std::string className() const override { return "PLWAConfigItemDetail"; }
  static const PLWAClassFields& fields();
  const PLWAClassFields* runtimeFields() const override { return &fields(); }

  const ns::Value& funcId() const { return funcId_; }
  void setFuncId(ns::Value v) { funcId_ = std::move(v); }
  const ns::Value& funcType() const { return funcType_; }
  void setFuncType(ns::Value v) { funcType_ = std::move(v); }
  const ns::Value& title() const { return title_; }
  void setTitle(ns::Value v) { title_ = std::move(v); }
  const ns::Value& defImg() const { return defImg_; }
  void setDefImg(ns::Value v) { defImg_ = std::move(v); }
  const ns::Value& linkUrl() const { return linkUrl_; }
  void setLinkUrl(ns::Value v) { linkUrl_ = std::move(v); }
  const ns::Value& iconUrl() const { return iconUrl_; }
  void setIconUrl(ns::Value v) { iconUrl_ = std::move(v); }
  const ns::Value& reserve() const { return reserve_; }
  void setReserve(ns::Value v) { reserve_ = std::move(v); }

  // Each field this class declares that holds a value, under its storage name; reading
  // sets each field found (the others keep their values).
  void encodeWithCoder(ns::Dictionary& coder) const override;
  void initWithCoder(const ns::Dictionary& coder) override;
  std::vector<std::string> archiveClassChain() const override { return {"PLWAConfigItemDetail"}; }

  ns::Value funcId_, funcType_, title_, defImg_, linkUrl_, iconUrl_, reserve_;
};
using PLWAConfigItemDetailPtr = std::shared_ptr<PLWAConfigItemDetail>;

class PLWAConfigItemInfo : public PLWARuntimeObject {
 public:
  std::string className() const override { return "PLWAConfigItemInfo"; }
  static const PLWAClassFields& fields();
  const PLWAClassFields* runtimeFields() const override { return &fields(); }
  std::optional<std::string> getModelClass() const override { return "PLWAConfigItemDetail"; }

  std::vector<PLWAConfigItemDetailPtr> items() const { return PLWAModelsOf<PLWAConfigItemDetail>(items_); }
  void setItems(const std::vector<PLWAConfigItemDetailPtr>& items) { items_ = PLWAModelArray(items); }
  const ns::Value& itemType() const { return itemType_; }
  void setItemType(ns::Value v) { itemType_ = std::move(v); }
  const ns::Value& itemName() const { return itemName_; }
  void setItemName(ns::Value v) { itemName_ = std::move(v); }

  ns::Value items_, itemType_, itemName_;
};
using PLWAConfigItemInfoPtr = std::shared_ptr<PLWAConfigItemInfo>;

class PLWAConfigType : public PLWARuntimeObject {
 public:
  std::string className() const override { return "PLWAConfigType"; }
  static const PLWAClassFields& fields();
  const PLWAClassFields* runtimeFields() const override { return &fields(); }
  std::optional<std::string> getModelClass() const override { return "PLWAConfigItemInfo"; }

  std::vector<PLWAConfigItemInfoPtr> itemList() const { return PLWAModelsOf<PLWAConfigItemInfo>(itemList_); }
  void setItemList(const std::vector<PLWAConfigItemInfoPtr>& list) { itemList_ = PLWAModelArray(list); }

  ns::Value itemList_;
};
using PLWAConfigTypePtr = std::shared_ptr<PLWAConfigType>;

class PLWAConfig : public PLWARuntimeObject {
 public:
  std::string className() const override { return "PLWAConfig"; }
  static const PLWAClassFields& fields();
  const PLWAClassFields* runtimeFields() const override { return &fields(); }

  PLWAConfigTypePtr normalTrade() const { return normalTrade_.objectAs<PLWAConfigType>(); }
  void setNormalTrade(const PLWAConfigTypePtr& t) { normalTrade_ = t ? ns::Value(ns::ObjectRef(t)) : ns::Value(); }
  PLWAConfigTypePtr creditTrade() const { return creditTrade_.objectAs<PLWAConfigType>(); }
  void setCreditTrade(const PLWAConfigTypePtr& t) { creditTrade_ = t ? ns::Value(ns::ObjectRef(t)) : ns::Value(); }

  ns::Value normalTrade_, creditTrade_;
};
using PLWAConfigPtr = std::shared_ptr<PLWAConfig>;

class PLWABaseConfigRespond : public PLWARuntimeObject {
 public:
  std::string className() const override { return "PLWABaseConfigRespond"; }
  static const PLWAClassFields& fields();
  const PLWAClassFields* runtimeFields() const override { return &fields(); }
  std::optional<std::string> getModelClass() const override { return "PLWAConfigItemInfo"; }

  const ns::Value& configVersion() const { return configVersion_; }
  void setConfigVersion(ns::Value v) { configVersion_ = std::move(v); }
  std::vector<PLWAConfigItemInfoPtr> homeConfig() const { return PLWAModelsOf<PLWAConfigItemInfo>(homeConfig_); }
  void setHomeConfig(const std::vector<PLWAConfigItemInfoPtr>& v) { homeConfig_ = PLWAModelArray(v); }
  std::vector<PLWAConfigItemInfoPtr> otherConfig() const { return PLWAModelsOf<PLWAConfigItemInfo>(otherConfig_); }
  void setOtherConfig(const std::vector<PLWAConfigItemInfoPtr>& v) { otherConfig_ = PLWAModelArray(v); }
  PLWAConfigPtr tradeConfig() const { return tradeConfig_.objectAs<PLWAConfig>(); }
  void setTradeConfig(const PLWAConfigPtr& t) { tradeConfig_ = t ? ns::Value(ns::ObjectRef(t)) : ns::Value(); }

  ns::Value configVersion_, homeConfig_, otherConfig_, tradeConfig_;
};
using PLWABaseConfigRespondPtr = std::shared_ptr<PLWABaseConfigRespond>;

// A record without fields, kept beside the response by the configuration manager.
class PLWABaseConfigModel : public PLWARuntimeObject {
 public:
  std::string className() const override { return "PLWABaseConfigModel"; }
  static const PLWAClassFields& fields();
  const PLWAClassFields* runtimeFields() const override { return &fields(); }
};

// Makes the configuration records known by name (done when the program loads; callers
// that look records up by name early may call it; it is idempotent).
void PLWARegisterConfigModels();
