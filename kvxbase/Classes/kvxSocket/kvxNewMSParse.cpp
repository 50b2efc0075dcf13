#include "kvxNewMSParse.h"

#include <mutex>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxLogFile.h"
#include "kvxNewReqno.h"
#include "kvxWire.h"

namespace {

std::mutex g_tokenStoreMutex;
// A function-local store: other libraries install theirs during static initialisation.
kvxNewMSParse::TokenStore& tokenStore() {
  static kvxNewMSParse::TokenStore store;
  return store;
}
kvxNewMSParse::PageValueStore& pageValueStore() {
  static kvxNewMSParse::PageValueStore store;
  return store;
}

// Field names are ASCII but for rare exceptions; those go through the full case mapping.
std::string upper(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) return ns::uppercaseString(name);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

// Room for the fields of a usual answer at once, not one allocation per doubling.
constexpr size_t kFieldRoom = 8;

// upper() of a name asked for, without a string for the usual short ASCII ones: the getters
// run for every answer and every receiver that looks at it.
class UpperName {
 public:
  explicit UpperName(std::string_view name) {
    if (name.size() <= sizeof buf_) {
      size_t i = 0;
      for (; i < name.size(); ++i) {
        const char c = name[i];
        if (static_cast<unsigned char>(c) >= 0x80) break;
        buf_[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      }
      if (i == name.size()) {
        view_ = std::string_view(buf_, i);
        return;
      }
    }
    other_ = upper(name);
    view_ = other_;
  }
  UpperName(const UpperName&) = delete;
  UpperName& operator=(const UpperName&) = delete;
  std::string_view view() const { return view_; }

 private:
  char buf_[32];
  std::string other_;
  std::string_view view_;
};

std::string bytesText(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }
std::string_view bytesView(const uint8_t* p, size_t n) { return std::string_view(reinterpret_cast<const char*>(p), n); }

// Characters of code 1 to 9 are the servers' in-cell separators.
std::string withoutControl1to9(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (!(c >= 1 && c <= 9)) out.push_back(c);
  return out;
}

}  // namespace

void kvxNewMSParse::setActionAns2013(const uint8_t* unit, size_t n) {
  _dictvalue.clear();
  if (!unit || n <= 5) return;
  _dictvalue.reserve(kFieldRoom);
  kvxwire::Reader r(unit, n);
  uint16_t action = r.u16();
  _dictvalue.set("ACTION", kvxwire::textData(std::to_string(action)));
  r.skip(2);
  uint16_t R = r.u16();
  if (R != 0) {
    if (!r.has(R)) return;
    _dictvalue.set("REQNO", ns::Data(r.ptr(), r.ptr() + R));
  }
  r.skip(R);
  if (!r.has(2)) return;
  uint16_t T = r.u16();
  if (!r.has(size_t(T) + 4)) return;
  r.skip(size_t(T) + 4);
  while (r.remaining() > 5) {
    size_t K = r.peekU16();
    if (!r.has(K + 6)) break;
    r.skip(2);
    const std::string_view key = bytesView(r.ptr(), K);
    r.skip(K);
    size_t V = r.u32();
    if (!r.has(V)) break;
    if (!key.empty() && ns::isValidUtf8(key)) {
      const UpperName up(key);
      if (up.view() != "ACTION" && up.view() != "REQNO") _dictvalue.set(up.view(), ns::Data(r.ptr(), r.ptr() + V));
    }
    r.skip(V);
  }
  expandHsString();
}

void kvxNewMSParse::setActionAns2016(const uint8_t* unit, size_t n) {
  _dictvalue.clear();
  if (!unit || n == 0) return;
  _dictvalue.reserve(kFieldRoom);
  kvxwire::Reader r(unit, n);
  while (r.remaining() > 0) {
    size_t K = r.peekU8();
    if (!r.has(K + 5)) break;
    r.skip(1);
    const std::string_view key = bytesView(r.ptr(), K);
    r.skip(K);
    size_t V = r.u32();
    if (!r.has(V)) break;
    if (!key.empty() && ns::isValidUtf8(key)) _dictvalue.set(UpperName(key).view(), ns::Data(r.ptr(), r.ptr() + V));
    r.skip(V);
  }
  expandHsString();
}

void kvxNewMSParse::expandHsString() {
  const ns::Value* hs = _dictvalue.find("HSSTRING");
  if (!hs) return;
  ns::Data bytes = hs->isData() ? hs->data() : kvxwire::textData(hs->stringValue());
  _dictvalue.remove("HSSTRING");
  size_t i = 0, n = bytes.size();
  while (i < n) {
    size_t start = i;
    while (i < n && bytes[i] != '\r' && bytes[i] != '\n') ++i;
    size_t end = i;
    while (i < n && (bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    if (end == start) continue;
    size_t eq = start;
    while (eq < end && bytes[eq] != '=') ++eq;
    if (eq == end || eq == start) continue;
    const std::string_view name = bytesView(bytes.data() + start, eq - start);
    if (!ns::isValidUtf8(name)) continue;
    _dictvalue.set(UpperName(name).view(), ns::Data(bytes.begin() + long(eq + 1), bytes.begin() + long(end)));
  }
}

void kvxNewMSParse::ReadParse(const std::string& path) {
  _dictvalue.clear();
  auto v = ns::readPlistFile(path);
  if (v && v->isDictionary()) _dictvalue = v->dictionary();
}

bool kvxNewMSParse::WriteParse(const std::string& path) const {
  std::string dir = ns::deletingLastPathComponent(path);
  if (!dir.empty()) ns::FileManager::createDirectory(dir, true);
  return ns::writePlistFile(path, ns::Value(_dictvalue), ns::PlistFormat::Xml, true);
}

std::optional<ns::Data> kvxNewMSParse::GetNSData(std::string_view name) const {
  if (name.empty() || _dictvalue.empty()) return std::nullopt;
  const ns::Value* v = _dictvalue.find(UpperName(name).view());
  if (!v) return std::nullopt;
  if (v->isData()) return v->data();
  if (v->isText()) return kvxwire::textData(v->text());
  return std::nullopt;
}

std::optional<ns::Data> kvxNewMSParse::GetNSDataBase64(std::string_view name) const {
  auto text = GetByName(name);
  if (!text || text->empty()) return std::nullopt;
  return kvxdataFromBase64String(std::string_view(*text));
}

std::optional<std::string> kvxNewMSParse::GetValueData(std::string_view name) const {
  auto d = GetNSData(name);
  if (!d || d->empty()) return std::nullopt;
  for (uint8_t c : *d)
    if (c >= 0x80) return std::nullopt;
  return bytesText(d->data(), d->size());
}

std::optional<std::string> kvxNewMSParse::GetByName(std::string_view name) const {
  if (name.empty() || _dictvalue.empty()) return std::string();
  const ns::Value* v = _dictvalue.find(UpperName(name).view());
  if (!v) return std::string();
  if (v->isNull()) return std::nullopt;
  if (v->isText()) return v->text();
  if (!v->isData()) return v->stringValue();
  std::string s = bytesText(v->data().data(), v->data().size());
  if (!ns::isValidUtf8(s)) return std::nullopt;
  return s;
}

int32_t kvxNewMSParse::GetIntByName(std::string_view name) const {
  auto s = GetByName(name);
  if (!s || s->empty()) return -1;
  return ns::textIntValue(*s);
}

std::optional<kvxNewMSParse::Rows> kvxNewMSParse::GetArrayByName(std::string_view name) const {
  // The rows and cells are cut from the stored bytes themselves (the text that GetByName
  // would copy, checked the same way).
  std::string other;
  std::string_view text;
  const ns::Value* v = name.empty() || _dictvalue.empty() ? nullptr : _dictvalue.find(UpperName(name).view());
  if (!v) return std::nullopt;
  if (v->isNull()) return std::nullopt;
  if (const ns::Data* d = v->ifData()) {
    text = std::string_view(reinterpret_cast<const char*>(d->data()), d->size());
    if (!ns::isValidUtf8(text)) return std::nullopt;
  } else if (const std::string* t = v->ifText()) {
    text = *t;
  } else {
    other = v->stringValue();
    text = other;
  }
  if (text.empty()) return std::nullopt;
  Rows rows;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view row = text.substr(start, end - start);
    start = end + 2;
    if (row.empty()) continue;
    std::vector<std::string> cells;
    for (size_t c = 0;;) {
      size_t bar = row.find('|', c);
      if (bar == std::string_view::npos) {
        // A row that ends with "|" has no cell after it.
        if (c < row.size()) cells.emplace_back(row.substr(c));
        break;
      }
      cells.emplace_back(row.substr(c, bar - c));
      c = bar + 1;
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::string kvxNewMSParse::GetToken() const { return GetByName("Token").value_or(""); }

int32_t kvxNewMSParse::GetErrorNo() const { return ns::textIntValue(GetByName("ErrorNo").value_or("")); }

std::string kvxNewMSParse::GetErrorMessage() const { return GetByNameUnicode("ErrorMessage").value_or(""); }

int32_t kvxNewMSParse::GetAction() const { return ns::textIntValue(GetByName("Action").value_or("")); }

int32_t kvxNewMSParse::GetReqno() const { return kvxReqnoNumber(GetByName("Reqno").value_or("")); }

bool kvxNewMSParse::IsAction(std::string_view action) const { return ns::textIntValue(action) == GetAction(); }

bool kvxNewMSParse::IsAllJyLogin() const {
  int32_t a = GetAction();
  return a == 100 || a == 104;
}

bool kvxNewMSParse::IsIphoneKey(int64_t key, int32_t reqno) {
  std::string text = GetByName("Reqno").value_or("");
  if (text.empty()) {
    std::string entry = std::string("File=kvxNewMSParse\r\nFunction=IsIphoneKey\r\nLine=") +
                        std::to_string(__LINE__) + "\r\n==============应答数据Reqno为空！！！！！！！=============";
    ns::logIf(kvxLogBitErrorRecord | kvxLogBitTrace, entry);
    return false;
  }
  auto r = kvxNewReqno::reqnoWithString(text);
  if (r->getReqno() != reqno || r->getIphoneKey() != key) return false;
  std::string token = GetToken();
  if (!token.empty()) {
    PageValueStore pages;
    {
      std::lock_guard<std::mutex> lock(g_tokenStoreMutex);
      pages = pageValueStore();
    }
    if (pages) pages("KVXTOKEN_" + std::to_string(r->getTokenKind()), token);
    SetCommToken();
  }
  return true;
}

void kvxNewMSParse::SetCommToken() {
  TokenStore store;
  {
    std::lock_guard<std::mutex> lock(g_tokenStoreMutex);
    store = tokenStore();
  }
  if (store) store(*this);
}

void kvxNewMSParse::setCommTokenStore(TokenStore store) {
  std::lock_guard<std::mutex> lock(g_tokenStoreMutex);
  tokenStore() = std::move(store);
}

void kvxNewMSParse::setPageValueStore(PageValueStore store) {
  std::lock_guard<std::mutex> lock(g_tokenStoreMutex);
  pageValueStore() = std::move(store);
}

std::optional<ns::Dictionary> kvxNewMSParse::GetJsonData() const {
  if (_dictvalue.empty()) return std::nullopt;
  ns::Dictionary out;
  for (const auto& [name, value] : _dictvalue) {
    if (name.rfind("GRID", 0) == 0) continue;
    if (ns::equalsIgnoreCase(name, "title") || ns::equalsIgnoreCase(name, "bankmoney") ||
        ns::equalsIgnoreCase(name, "accountlist")) {
      out.set(upper(name), withoutControl1to9(GetByName(name).value_or("")));
    } else {
      out.set(upper(name), value);
    }
  }
  for (int i = 0; i < 10; ++i) {
    std::string key = "GRID" + std::to_string(i);
    std::string text = GetByNameUnicode(key).value_or("");
    if (i == 0 && text.empty()) text = GetByNameUnicode("GRID").value_or("");
    text = ns::trimWhitespaceAndNewlines(text);
    if (text.empty()) continue;
    ns::Array rows;
    for (const std::string& row : ns::componentsSeparatedByString(text, "\r\n")) {
      std::string r;
      for (char c : row) {
        if (c >= 1 && c <= 9)
          r += "\r\n";
        else
          r.push_back(c);
      }
      rows.emplace_back(std::move(r));
    }
    out.set(i == 0 ? "GRID0" : key, ns::Value(std::move(rows)));
  }
  return out;
}
