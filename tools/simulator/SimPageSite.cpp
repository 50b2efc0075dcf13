#include "SimPageSite.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>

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

Handler pageSiteHandler(std::string folder, std::string key) {
  return [folder, key](const Request& req) {
    std::string name = req.exactField("filename");
    if (!endsWith(name, ".d")) return Answer::error(-202007, "no such file");
    std::string path = name.substr(0, name.size() - 2);
    std::filesystem::path rel = std::filesystem::path(path).relative_path();
    bool bad = path.empty() || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos;
    for (const auto& part : rel)
      if (part == "..") bad = true;
    if (bad) return Answer::error(-1, "bad file name");
    std::filesystem::path file = std::filesystem::path(folder) / rel;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Answer::error(-202007, "no such file");
    std::ifstream in(file, std::ios::binary);
    Bytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ns::Dictionary f;
    f.set("filename", name);
    f.set("BINDATA", base64Text(pageEntry(path, content, key)));
    return Answer::reply(std::move(f));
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
