#pragma once
// A model whose fields are kept by name in one dictionary and read and written through
// the typed data-row operations. Subclasses give themselves typed properties as fixed
// keys, override className() and newInstance(), and register with the archiver.
// Not locked: a model belongs to one thread at a time (hand it over, or copy() it).
// Example:
//   DynModel m;
//   m.setString("600000", "code");
//   m.setInt(1, "market");
//   std::string code = m.getStringWithKey("code").value_or("");  // "600000"
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JQKeyedArchiver.h"
#include "foundation/Value.h"

// A property a model declares: its name and its attribute text (T@"ClassName",& for an
// object of a class, Ti for a scalar), as the object-dictionary conversions read them.
struct JQPropertyInfo {
  std::string name;
  std::string attributes;
};

class DynModel : public JQCoding {
 public:
  DynModel();
  std::string className() const override { return "DynModel"; }
  // An empty model of the receiver's own class (copies are made through it).
  virtual std::shared_ptr<DynModel> newInstance() const { return std::make_shared<DynModel>(); }

  void setString(const ns::Value& value, std::string_view key);
  void setInt(int32_t value, std::string_view key);
  void setLong(int64_t value, std::string_view key);
  void setLongLong(int64_t value, std::string_view key);
  void setFloat(float value, std::string_view key);
  void setDouble(double value, std::string_view key);
  void setInteger(int64_t value, std::string_view key);
  void setNumber(std::optional<double> value, std::string_view key);
  void setBool(bool value, std::string_view key);
  void setObject(const ns::Value& value, std::string_view key);

  // A model without inner dictionary (restored from an archive lacking it) gives absent.
  std::optional<std::string> getStringWithKey(std::string_view key) const;
  int32_t getIntWithKey(std::string_view key) const;
  int64_t getLongWithKey(std::string_view key) const;
  int64_t getLongLongWithKey(std::string_view key) const;
  float getFloatWithKey(std::string_view key) const;
  double getDoubleWithKey(std::string_view key) const;
  int64_t getIntegerWithKey(std::string_view key) const;
  std::optional<double> getNumberWithKey(std::string_view key) const;
  bool getBoolWithKey(std::string_view key) const;
  const ns::Value* getObjectWithKey(std::string_view key) const;

  size_t count() const;
  std::vector<std::string> allKeys() const;
  ns::Array allValues() const;
  // Replaces the contents; an absent or empty dictionary changes nothing, and entries
  // holding the null marker are left out.
  void setDictionary(const ns::Dictionary* dict);
  void setDictionary(const ns::Dictionary& dict) { setDictionary(&dict); }
  // The inner dictionary itself; changes through it change the model. nullptr when absent.
  ns::Dictionary* dictionary() { return innerMap_ ? &*innerMap_ : nullptr; }
  const ns::Dictionary* dictionary() const { return innerMap_ ? &*innerMap_ : nullptr; }
  void clearAll();

  // The typed properties of the receiver's own class; none for a plain model, whose
  // entries are then its fields.
  virtual std::vector<JQPropertyInfo> declaredProperties() const { return {}; }
  // Key-value access to a declared property (by default the entry of that name).
  virtual ns::Value valueForProperty(std::string_view name) const;
  virtual void setValueForProperty(std::string_view name, const ns::Value& value);

  void encodeWithCoder(ns::Dictionary& coder) const override;
  void initWithCoder(const ns::Dictionary& coder) override;

  // A new model of the receiver's class with the entries (shallow); copy and mutable
  // copy are the same.
  std::shared_ptr<DynModel> copy() const;
  std::shared_ptr<DynModel> mutableCopy() const { return copy(); }

 private:
  std::optional<ns::Dictionary> innerMap_;
};
