/*
 * Describes each configuration record to the by-name filler as a table of storage name, declared
 * class and member, and registers a factory for it. Nested records are made through these
 * registrations, so a class named in a table has to be registered before a document is read. The
 * item record is archivable too, and its archiving walks the same table as the filler.
 */
#include "PLWAConfigModels.h"

namespace {

// T needs a static fields() and a default constructor, as the factory makes an empty record for
// the filler to fill.
template <class T>
bool plwaRegisterModel() {
  return PLWARegisterModelClass(&T::fields(), [] { return std::make_shared<T>(); });
}

// The comma operator runs the void function and leaves true as the value, which lets the
// registration happen in an initialiser at load time.
[[maybe_unused]] const bool kPLWAConfigModelsRegistered = (PLWARegisterConfigModels(), true);

}  // namespace

void PLWARegisterConfigModels() {
  plwaRegisterModel<PLWAConfigItemDetail>();
  plwaRegisterModel<PLWAConfigItemInfo>();
  plwaRegisterModel<PLWAConfigType>();
  plwaRegisterModel<PLWAConfig>();
  plwaRegisterModel<PLWABaseConfigRespond>();
  plwaRegisterModel<PLWABaseConfigModel>();
  // The archiver has its own register of classes; without this line saved items could not be made
  // again by name.
  PLWAKeyedArchiver::registerClass("PLWAConfigItemDetail", [] { return std::make_shared<PLWAConfigItemDetail>(); });
}

const PLWAClassFields& PLWAConfigItemDetail::fields() {
  using T = PLWAConfigItemDetail;
  // Built at the first call, so registration during static initialisation finds it ready. The
  // names are archive keys as well: renaming one leaves the values in saved files unread.
  static const PLWAClassFields f{"PLWAConfigItemDetail",
                                 "",
                                 {PLWAObjectField<T>("_funcId", "NSString", &T::funcId_),
                                  PLWAObjectField<T>("_funcType", "NSString", &T::funcType_),
                                  PLWAObjectField<T>("_title", "NSString", &T::title_),
                                  PLWAObjectField<T>("_defImg", "NSString", &T::defImg_),
                                  PLWAObjectField<T>("_linkUrl", "NSString", &T::linkUrl_),
                                  PLWAObjectField<T>("_iconUrl", "NSString", &T::iconUrl_),
                                  PLWAObjectField<T>("_reserve", "NSString", &T::reserve_)}};
  return f;
}

void PLWAConfigItemDetail::encodeWithCoder(ns::Dictionary& coder) const {
  for (const auto& field : fields().fields) {
    ns::Value v = field.get(*this);
    // Only null is left out; an empty text is a value and is written.
    if (!v.isNull()) coder.set(field.name, std::move(v));
  }
}

void PLWAConfigItemDetail::initWithCoder(const ns::Dictionary& coder) {
  // A missing or null key leaves the member alone, so reading into a fresh record gives null
  // there.
  for (const auto& field : fields().fields)
    if (const ns::Value* v = coder.find(field.name); v && !v->isNull()) field.set(*this, *v);
}

const PLWAClassFields& PLWAConfigItemInfo::fields() {
  using T = PLWAConfigItemInfo;
  // "NSArray" says nothing about the elements; their class comes from getModelClass, here
  // PLWAConfigItemDetail.
  static const PLWAClassFields f{"PLWAConfigItemInfo",
                                 "",
                                 {PLWAObjectField<T>("_items", "NSArray", &T::items_),
                                  PLWAObjectField<T>("_itemType", "NSString", &T::itemType_),
                                  PLWAObjectField<T>("_itemName", "NSString", &T::itemName_)}};
  return f;
}

const PLWAClassFields& PLWAConfigType::fields() {
  using T = PLWAConfigType;
  static const PLWAClassFields f{"PLWAConfigType", "", {PLWAObjectField<T>("_itemList", "NSArray", &T::itemList_)}};
  return f;
}

const PLWAClassFields& PLWAConfig::fields() {
  using T = PLWAConfig;
  static const PLWAClassFields f{"PLWAConfig",
                                 "",
                                 {PLWAObjectField<T>("_normalTrade", "PLWAConfigType", &T::normalTrade_),
                                  PLWAObjectField<T>("_creditTrade", "PLWAConfigType", &T::creditTrade_)}};
  return f;
}

const PLWAClassFields& PLWABaseConfigRespond::fields() {
  using T = PLWABaseConfigRespond;
  // getModelClass gives one name for the whole record, so both arrays hold PLWAConfigItemInfo;
  // tradeConfig is made from the class named in its own row.
  static const PLWAClassFields f{"PLWABaseConfigRespond",
                                 "",
                                 {PLWAObjectField<T>("_configVersion", "NSString", &T::configVersion_),
                                  PLWAObjectField<T>("_homeConfig", "NSArray", &T::homeConfig_),
                                  PLWAObjectField<T>("_otherConfig", "NSArray", &T::otherConfig_),
                                  PLWAObjectField<T>("_tradeConfig", "PLWAConfig", &T::tradeConfig_)}};
  return f;
}

const PLWAClassFields& PLWABaseConfigModel::fields() {
  static const PLWAClassFields f{"PLWABaseConfigModel", "", {}};
  return f;
}
