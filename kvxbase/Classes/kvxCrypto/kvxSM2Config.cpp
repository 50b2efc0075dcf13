#include "kvxSM2Config.h"

#include <string.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "foundation/Bundle.h"
#include "kvxBase64.h"
#include "kvxRC4Zlib.h"
#include "kvxSM2Settings.h"

namespace {

std::mutex g_locatorLock;
kvxSM2Config::ResourceLocator g_locator;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text between the end of the first opening tag and the start of the first closing tag.
std::optional<std::string> between(const std::string& text, const std::string& open,
                                   const std::string& close) {
  if (open.empty() || close.empty()) return std::nullopt;
  size_t o = text.find(open);
  size_t c = text.find(close);
  if (o == std::string::npos || c == std::string::npos) return std::nullopt;
  size_t start = o + open.size();
  if (c < start) return std::nullopt;
  return text.substr(start, c - start);
}

std::optional<std::string> tagged(const std::string& text, const std::string& name) {
  return between(text, "<" + name + ">", "</" + name + ">");
}

std::optional<std::string> nonEmpty(std::optional<std::string> v) {
  if (v && v->empty()) return std::nullopt;
  return v;
}

}  // namespace

kvxSM2Config::kvxSM2Config() { loadConfig(); }

void kvxSM2Config::setResourceLocator(ResourceLocator locator) {
  std::lock_guard<std::mutex> lock(g_locatorLock);
  g_locator = std::move(locator);
}

std::optional<std::string> kvxSM2Config::resourcePath(std::string_view name) {
  ResourceLocator locator;
  {
    std::lock_guard<std::mutex> lock(g_locatorLock);
    locator = g_locator;
  }
  if (locator) return locator(name);
  auto main = ns::Bundle::mainBundle();
  if (!main) return std::nullopt;
  if (auto sub = main->subBundle("kvx")) {
    if (auto p = sub->pathForResource(name, "")) return p;
  }
  return main->pathForResource(name, "");
}

std::optional<ns::Data> kvxSM2Config::convertToData(std::string_view hex) {
  if (hex.empty() || hex.size() % 2) return std::nullopt;
  ns::Data out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

void kvxSM2Config::loadConfig() {
  keyIndex_.reset();
  clientPrivateKey_.reset();
  clientPublicKeyX_.reset();
  clientPublicKeyY_.reset();
  serverPublicKeyX_.reset();
  serverPublicKeyY_.reset();
  iDA_.reset();
  iDB_.reset();

  auto path = resourcePath(kKvxSM2SecretName);
  if (!path) return;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return;
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!kvxIsUTF8(reinterpret_cast<const uint8_t*>(file.data()), file.size())) return;
  auto decoded = kvxdataFromBase64String(file);
  if (!decoded) return;
  ns::Data plain(decoded->size(), 0);
  const std::string key = kvxCurrentSM2Settings()->resourceKey;
  if (!kvxRC4Crypt(key.c_str(), decoded->data(), plain.data(), plain.size())) return;
  if (!kvxIsUTF8(plain.data(), plain.size())) {
    explicit_bzero(plain.data(), plain.size());
    return;
  }
  std::string text(plain.begin(), plain.end());
  explicit_bzero(plain.data(), plain.size());

  keyIndex_ = nonEmpty(tagged(text, "KeyIndex"));
  iDA_ = nonEmpty(tagged(text, "iDA"));
  iDB_ = nonEmpty(tagged(text, "iDB"));
  auto keyOf = [&](const char* tag) { return convertToData(tagged(text, tag).value_or("")); };
  clientPrivateKey_ = keyOf("Client_PrivateKey");
  clientPublicKeyX_ = keyOf("Client_Kx");
  clientPublicKeyY_ = keyOf("Client_Ky");
  serverPublicKeyX_ = keyOf("Server_Kx");
  serverPublicKeyY_ = keyOf("Server_Ky");
  explicit_bzero(text.data(), text.size());
}
