#include "SimPageSite.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "SimBodyCodec.h"

namespace kvxsim {

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool enciphered(const std::string& path) {
  for (const char* t : {".htm", ".html", ".css", ".js"})
    if (endsWith(path, t)) return true;
  return false;
}

Bytes gzipOf(const Bytes& in) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, in.size()) + 32);
  z.next_in = const_cast<Bytes::value_type*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

void pageCipher(const std::string& key, Bytes& data) {
  if (key.empty()) return;
  int S[256], K[256];
  for (int i = 0; i < 256; ++i) {
    S[i] = i + 1;
    K[i] = static_cast<signed char>(key[static_cast<size_t>(i) % key.size()]);
  }
  int j = 0;
  for (int i = 0; i < 256; ++i) {
    j = (j + S[i] + K[i]) & 0xFF;
    std::swap(S[i], S[j]);
  }
  int i = 0;
  j = 0;
  for (auto& b : data) {
    i = (i + 1) & 0xFF;
    j = (j + S[i]) & 0xFF;
    std::swap(S[i], S[j]);
    b = static_cast<uint8_t>(b ^ (S[(S[i] + S[j]) & 0xFF] & 0xFF));
  }
}

Bytes pageEntry(const std::string& urlPath, const Bytes& content, const std::string& key) {
  Bytes entry = content;
  if (enciphered(urlPath)) {
    entry = gzipOf(content);
    pageCipher(key, entry);
  }
  uint32_t version = crc32Of(content.data(), content.size());
  for (int k = 0; k < 4; ++k) entry.push_back(static_cast<uint8_t>(version >> (8 * k)));
  return entry;
}

namespace {

// A store name ("/zx/zx.js.d") as its page path inside the folder; nullopt when it names no
// page path there (no ".d", empty, a NUL, a backslash or a "..").
std::optional<std::filesystem::path> siteFileOf(const std::string& folder, const std::string& name) {
  if (!endsWith(name, ".d")) return std::nullopt;
  std::string path = name.substr(0, name.size() - 2);
  std::filesystem::path rel = std::filesystem::path(path).relative_path();
  if (path.empty() || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  return std::filesystem::path(folder) / rel;
}

std::optional<Bytes> regularFileBytes(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

Handler pageSiteHandler(std::string folder, std::string key) {
  return [folder, key](const Request& req) {
    std::string name = req.exactField("filename");
    if (!endsWith(name, ".d")) return Answer::error(-202007, "no such file");
    auto file = siteFileOf(folder, name);
    if (!file) return Answer::error(-1, "bad file name");
    auto content = regularFileBytes(*file);
    if (!content) return Answer::error(-202007, "no such file");
    ns::Dictionary f;
    f.set("filename", name);
    f.set("BINDATA", base64Text(pageEntry(name.substr(0, name.size() - 2), *content, key)));
    return Answer::reply(std::move(f));
  };
}

Handler siteCheckHandler(std::string folder) {
  return [folder](const Request& req) {
    std::string grid, rows = req.exactField("grid");
    size_t at = 0;
    while (at < rows.size()) {
      size_t end = rows.find("\r\n", at);
      std::string row = rows.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? rows.size() : end + 2;
      size_t bar = row.find('|');
      if (bar == std::string::npos || bar == 0) continue;
      const std::string name = row.substr(0, bar), kept = row.substr(bar + 1, row.find('|', bar + 1) - bar - 1);
      auto file = siteFileOf(folder, name);
      if (!file) continue;  // not a page of this site: not the site's to judge
      auto content = regularFileBytes(*file);
      const bool stale = !content || kept != std::to_string(crc32Of(content->data(), content->size()));
      if (stale) grid += name + "|\r\n";
    }
    return Answer::reply({{"Grid", grid}});
  };
}

Handler resourceCheckHandler(std::vector<std::string> staleNames) {
  return [staleNames](const Request&) {
    std::string grid;
    for (const auto& n : staleNames) grid += n + "|\r\n";
    return Answer::reply({{"Grid", grid}});
  };
}

Handler documentHandler() {
  return [](const Request&) {
    std::string doc = kSimDocument;
    return Answer::reply({{"Grid", base64Text(Bytes(doc.begin(), doc.end()))}});
  };
}

}  // namespace kvxsim
