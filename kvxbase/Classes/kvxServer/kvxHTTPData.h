#pragma once
// The page value store: the one process-wide place where the hybrid pages find the
// session's values by name. Two tables of strings (local values that native code and
// pages deposit, map values that pages share with each other), a few device names that
// the store answers itself, and the filling of "($name)" placeholders in the fields of a
// page's request. The app's extension (registered on the class name "kvxHTTPData" through
// kvxSelector) answers everything else: login sessions, settings, account lists, filters.
//
// Promises: one lock guards both tables and the creation of the shared instance; the two
// class operations take no lock of their own and run the extension's hooks on the
// caller's thread, outside the lock. Keys stored from dictionaries are upper-cased; reads
// ignore the case of names. Answers to pages follow the caller's kind (kvxHTTPCaller):
// "password" never reaches a page, tokens only pages of the local server.
//
//   auto store = kvxHTTPData::getShareInstance();
//   store->setlocalValue("KVXTOKEN_0", token);              // from an answer's "Token"
//   ns::Dictionary request;                                 // what the route will send
//   kvxHTTPData::replaceValue(request, pageFields, 0);      // "($token)" filled
//   ns::Dictionary answer;                                  // what a page asked for
//   kvxHTTPData::getlocalValue(answer, names, 0, kvxHTTPCaller::LocalPage);
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/Value.h"

// Who asks for values: native code of the app, a page served by the local server, or any
// other page (a remote site in the in-app browser).
enum class kvxHTTPCaller { Native, LocalPage, OtherPage };

// A request dictionary handed to a hook that edits it in place (kvxReplaceData:); valid
// only during the hook's call.
class kvxHTTPMutableFields : public ns::Object {
 public:
  explicit kvxHTTPMutableFields(ns::Dictionary& fields) : fields(fields) {}
  std::string className() const override { return "NSMutableDictionary"; }
  ns::Dictionary& fields;
};

class kvxHTTPData : public ns::Object {
 public:
  std::string className() const override { return "kvxHTTPData"; }

  // The shared store, made on first use (both tables empty, then initdata).
  static std::shared_ptr<kvxHTTPData> getShareInstance();
  // Releases the shared store; the next getShareInstance makes a new, empty one.
  static void freeShareInstance();
  static void resetForTests();
  void initdata() {}

  // The local value of the key, the key as given; a missing value removes the key.
  void setlocalValue(std::string_view name, const std::optional<std::string>& value);
  // Every text pair ("%@" of numbers) under the upper-cased key.
  void setLocalValue(const ns::Dictionary& values);
  // Base lookup: the device names, else the local value; nullopt when none.
  std::optional<std::string> getlocalValue(std::string_view name) const;
  ns::Dictionary localValues() const;

  // Every pair whose key is not a request-control key, under the upper-cased key.
  void setMapValue(const ns::Dictionary& values);
  std::optional<std::string> getmapValue(std::string_view name) const;
  // A copy of the map table.
  ns::Dictionary getHTTPMapValue() const;
  // Every key of dict that has a map value gets it under its upper-cased form.
  ns::Dictionary& getHTTPMapValue(ns::Dictionary& dict) const;

  // "KVXREQUESTPARAM", "KVXREQUESTURL", "KVXREQUESTCRC" and "kvxIphoneReSend", any case.
  static bool isHttpUseAddKey(std::string_view key);
  // Whether the caller may be given the value of the name.
  static bool isPageReadable(std::string_view name, kvxHTTPCaller caller);

  // Fills result with the value of every name (the extension first, then the base
  // lookup), under the upper-cased name; a name without a value, or one the caller may not
  // read, takes the default the names dictionary holds. True when any name had a value.
  static bool getlocalValue(ns::Dictionary& result, const ns::Dictionary& names, int64_t tokenType,
                            kvxHTTPCaller caller = kvxHTTPCaller::OtherPage);
  // Copies the page fields into the request with every placeholder filled, through the
  // filter, file, signature and kvxReplaceData: hooks. True when a placeholder had a value.
  static bool replaceValue(ns::Dictionary& target, const ns::Dictionary& fields, int64_t tokenType);

  // The port of the local server of the default request channel ("webserverport"); the
  // local servers install it. Without one the name has no value.
  static void setWebServerPortProvider(std::function<std::optional<uint16_t>()> provider);

 private:
  // A table's keys lower-cased, each to the position of the last key of that spelling;
  // made again on the first read after a change of the table (under mutex_).
  struct CaseIndex {
    bool valid = false;
    std::unordered_map<std::string, size_t> at;
  };
  // The value of the name in the table ignoring case; lower is the name lower-cased.
  static const ns::Value* findIgnoringCase(const ns::Dictionary& table, CaseIndex& index, std::string_view name,
                                           const std::string& lower);

  mutable std::mutex mutex_;
  ns::Dictionary httplocalvalue_;
  ns::Dictionary httpmapvalue_;
  mutable CaseIndex localIndex_, mapIndex_;
};

// Set once a page asked for "kvxajaxversion" (pages use interface version 2); the
// router's handler of trade-login changes reads it. Any thread.
bool kvxPagesUseInterfaceVersion2();
void kvxSetPagesUseInterfaceVersion2(bool on);
