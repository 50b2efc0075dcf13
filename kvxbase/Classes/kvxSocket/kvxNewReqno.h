#pragma once
// Request-number strings: up to ten values joined by "=" that the server copies into its
// answer. The first value is the caller key (the receiver key of the asking object), by
// which the channel routes the answer back.
// Pure functions over texts: any thread.
//
//   d.set("Reqno", kvxMakeReqno(kvxReceiverKey(), reqno_));        // on the request
//   ...
//   if (answer->IsIphoneKey(kvxReceiverKey(), reqno_)) show(*answer);  // on its answer
//   int64_t asker = kvxReqnoCallerKey(reqnoText);                  // 0 for a missing text
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"

class kvxSocketDataDelegate;

class kvxNewReqno : public ns::Object {
 public:
  kvxNewReqno() = default;
  std::string className() const override { return "kvxNewReqno"; }

  static std::shared_ptr<kvxNewReqno> reqnoWithString(const std::optional<std::string>& text);
  // Six values, token kind, slot and caller-defined number 0.
  static std::string key(int64_t key, int32_t reqno);
  static std::string key(int64_t key, int32_t reqno, int32_t tokenkind, int32_t tokenindex, int32_t reqdefone);
  // Seven values.
  static std::string key(int64_t key, int32_t reqno, int32_t tokenkind, int32_t tokenindex, int64_t reqdefone,
                         const std::optional<std::string>& pagedata);
  // Ten values.
  static std::string key(int64_t key, int32_t reqno, int32_t tokenkind, int32_t tokenindex, int64_t reqdefone,
                         const std::optional<std::string>& pagedata, const std::optional<std::string>& urlpath,
                         int32_t httpstring, int32_t session);

  // Defaults, then the parsed text when present and not empty.
  void initwithString(const std::optional<std::string>& text);

  int64_t getIphoneKey() const { return _iphonekey; }
  void setIphoneKey(int64_t v) { _iphonekey = v; }
  int32_t getReqno() const { return _reqno; }
  void setReqno(int32_t v) { _reqno = v; }
  int32_t getTokenKind() const { return _tokenkind; }
  void setTokenKind(int32_t v) { _tokenkind = v; }
  int32_t getTokenIndex() const { return _tokenindex; }
  void setTokenIndex(int32_t v) { _tokenindex = v; }
  int64_t getReqdefOne() const { return _reqdefone; }
  void setReqdefOne(int64_t v) { _reqdefone = v; }
  int32_t getHTTPString() const { return _nHTTPString; }
  void setHTTPString(int32_t v) { _nHTTPString = v; }
  int32_t getSessionType() const { return _nSessionType; }
  void setSessionType(int32_t v) { _nSessionType = v; }
  int32_t nHTTPString() const { return _nHTTPString; }
  void setNHTTPString(int32_t v) { _nHTTPString = v; }
  int32_t nSessionType() const { return _nSessionType; }
  void setNSessionType(int32_t v) { _nSessionType = v; }
  // The "%@" text of the object, "" when missing.
  const std::string& getPageData() const { return _nsPageData; }
  void setPageData(const ns::Value& v) { _nsPageData = v.isNull() ? std::string() : v.description(); }
  const std::string& getURLPath() const { return _nsURLPath; }
  void setURLPath(const ns::Value& v) { _nsURLPath = v.isNull() ? std::string() : v.description(); }
  const std::string& nsPageData() const { return _nsPageData; }
  void setNsPageData(std::string v) { _nsPageData = std::move(v); }
  const std::string& nsURLPath() const { return _nsURLPath; }
  void setNsURLPath(std::string v) { _nsURLPath = std::move(v); }

  // The ten-value text of the fields with a fresh time stamp.
  std::string getReqnoValue() const;

 private:
  int64_t _iphonekey = 0;
  int32_t _reqno = 0;
  int32_t _tokenkind = 0;
  int32_t _tokenindex = 1;
  int64_t _reqdefone = 0;
  std::string _nsPageData;
  std::string _nsURLPath;
  int32_t _nHTTPString = 0;
  int32_t _nSessionType = 0;
};

// The time stamp of a request-number string: seconds since the latest midnight UTC.
double kvxReqnoTimeStamp();

std::string kvxMakeReqno(int64_t callerKey, int32_t reqno);
std::string kvxMakeReqno(const kvxSocketDataDelegate& caller, int32_t reqno);
std::string kvxMakeReqnoWithToken(int64_t callerKey, int32_t reqno, int32_t tokenkind, int32_t tokenindex,
                                  int32_t reqdefone);
std::string kvxMakeReqnoFull(int64_t callerKey, int32_t reqno, int32_t tokenkind, int32_t tokenindex,
                             int64_t reqdefone, const std::optional<std::string>& pagedata,
                             const std::optional<std::string>& urlpath, int32_t httpstring, int32_t session);
// -1 for a missing or empty string.
int32_t kvxReqnoNumber(const std::optional<std::string>& reqno);
// 0 for a missing or empty string.
int64_t kvxReqnoCallerKey(const std::optional<std::string>& reqno);
