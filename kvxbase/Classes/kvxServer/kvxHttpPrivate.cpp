/*
 * Maps request paths to files under the server folder in the home directory, reads them without
 * following links, and holds the small text, dictionary and URL helpers used around that. A path
 * from outside first goes through kvxHttpSafePagePath, which looks only at its text; a path
 * builder then puts it under the root, and kvxHttpPathHasLink or kvxHttpReadBelow deals with the
 * names as they are on disk. The path builders check nothing themselves, so that order matters.
 * Nothing is cached here: folders, lists and sizes are worked out anew on each call.
 */
#include "kvxHttpPrivate.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "foundation/AppHome.h"
#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxChannelNumber.h"
#include "kvxResourcePath.h"

namespace {

std::string root() { return ns::homeDirectory() + "/" + kvxHttpServerFolder; }

bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// ASCII letters only and free of the locale, so the bytes of UTF-8 text pass through unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Adds the slash before the path only when it has none. An empty path gives the channel's folder
// with a trailing slash, which kvxHttpfilepathRSA builds on. Parts such as ".." are not looked at
// here; kvxHttpSitePath refuses them before it calls down to this.
std::string pagePath(std::string_view path, std::string_view key) {
  std::string out = root() + "/" + kvxHttpSiteFolder + "/" + std::string(key);
  if (path.empty() || path.front() != '/') out += '/';
  out += path;
  return out;
}

}  // namespace

std::string kvxHttpRootFolder() { return root(); }

std::string kvxHttpfilepath(std::string_view path, std::string_view channelKey) { return pagePath(path, channelKey); }

std::string kvxHttpfilepath(std::string_view path) {
  return pagePath(path, kvxSessionKey(kvxChannelBitOfIndex(-1)));
}

std::string kvxHttpfilepathRSA(std::string_view path, std::string_view channelKey) {
  return kvxHttpfilepathRSAIn(pagePath("", channelKey), path);
}

// The folder or the path must bring the slash between them: one of two is dropped, but none is
// added.
std::string kvxHttpfilepathRSAIn(std::string_view folder, std::string_view path) {
  std::string out(folder);
  if (!path.empty() && path.front() == '/' && !out.empty() && out.back() == '/') out.pop_back();
  out += path;
  // A name that already has the suffix keeps just one, so a page's path and its stored name lead
  // to the same file.
  if (!endsWith(path, kvxHttpFileSuffix)) out += kvxHttpFileSuffix;
  return out;
}

// Without a key this takes channel 4, while kvxHttpfilepath without one takes the channel that
// index -1 stands for; the two defaults are chosen separately.
std::string kvxHttpfilepathRSA(std::string_view path) { return kvxHttpfilepathRSA(path, kvxSessionKey(4)); }

std::string kvxHttpfilePathSite(std::string_view path) {
  std::string out = root() + "/" + kvxHttpSiteFolder;
  if (path.empty() || path.front() != '/') out += '/';
  out += path;
  return out;
}

// Gives a path, not a promise that the file exists: a missing file passes, since
// kvxHttpPathHasLink accepts names still to be made. Empty means the text was refused, the name
// lies in a channel's store, or a link is on the way.
std::optional<std::string> kvxHttpSiteFile(std::string_view name) {
  auto safe = kvxHttpSafePagePath(name);
  if (!safe) return std::nullopt;
  // The channels' page stores live in the site folder too; a page's file is no stored page.
  std::string first = safe->substr(1, safe->find('/', 1) == std::string::npos ? std::string::npos : safe->find('/', 1) - 1);
  // Compared in lower case, so other spellings of a store's name are refused too:
  // "/KVXSession_2/a.htm" has the first name "KVXSession_2", which becomes "kvxsession_2" and is
  // turned away, while "/kh/a.htm" gives "kh" and goes on.
  std::string lower;
  for (char c : first) lower += lowerAscii(c);
  if (lower.rfind("kvxsession_", 0) == 0) return std::nullopt;
  std::string folder = root() + "/" + kvxHttpSiteFolder;
  std::string file = kvxHttpfilePathSite(*safe);
  if (kvxHttpPathHasLink(folder, file)) return std::nullopt;
  return file;
}

// True means "do not use this path": a link was found, or the file is not below the folder at all.
// The folder itself is checked, the names above it are not.
bool kvxHttpPathHasLink(const std::string& folderIn, const std::string& file) {
  // The check is on the names as they are on disk, not on the text: a link inside the
  // folder would lead out of it.
  std::string folder = folderIn;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The character after the folder must be a slash; by the prefix alone "/a/site2/x" would count
  // as lying below "/a/site".
  if (file.size() <= folder.size() || file.compare(0, folder.size(), folder) != 0 || file[folder.size()] != '/')
    return true;
  std::error_code ec;
  std::string at = folder;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) return true;
  for (const std::string& piece : ns::componentsSeparatedByString(file.substr(folder.size() + 1), "/")) {
    if (piece.empty()) continue;
    at += "/" + piece;
    auto st = std::filesystem::symlink_status(at, ec);
    if (ec || st.type() == std::filesystem::file_type::not_found) return false;  // the rest is still to be made
    if (std::filesystem::is_symlink(st)) return true;
  }
  return false;
}

namespace {

// The bytes of the regular file open at fd (closed here); its modification time when asked.
std::optional<ns::Data> readOpenFile(int fd, double* modified) {
  // Asked of the open descriptor, not of the name, so the answer is about the very file that is
  // read. Directories, devices and pipes are refused.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // Whole seconds and nanoseconds are joined as integers before the division: 1700000000 s and
  // 250000000 ns give 1700000000.25.
  if (modified)
    *modified = static_cast<double>(static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) / 1e9;
  // Read in place, to the end (a file that grew meanwhile whole): room for its size and a
  // byte more. A read that stops short at the size the file had is at its end: no read
  // more to find it.
  const size_t size = static_cast<size_t>(st.st_size);
  // A file of 100 bytes gets room for 101; the read returns 100, less than the room and equal to
  // the size, and the loop ends after one call. Had it grown to 150, the first read would fill all
  // 101, the buffer would grow, the next would bring 49, and a last read of 0 would end it. An
  // empty file gives empty data, not nullopt.
  ns::Data out(size + 1);
  size_t have = 0;
  for (;;) {
    if (have == out.size()) out.resize(out.size() + 65536);
    const size_t room = out.size() - have;
    ssize_t n = ::read(fd, out.data() + have, room);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
    if (static_cast<size_t>(n) < room && have == size) break;
  }
  ::close(fd);
  out.resize(have);
  return out;
}

}  // namespace

// O_NOFOLLOW covers only the last name of the path; links in the folders before it are followed.
// kvxHttpReadBelow is the one that minds those as well.
std::optional<ns::Data> kvxHttpReadNoFollow(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return readOpenFile(fd, nullptr);
}

// Tries up to three ways, strictest and cheapest first, and the first that opens the file delivers
// it. The modification time is written only when a regular file was opened, so the caller may use
// it only with a result.
std::optional<ns::Data> kvxHttpReadBelow(const std::string& folderIn, const std::string& file, double* modified) {
  std::string folder = folderIn;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (file.size() <= folder.size() || file.compare(0, folder.size(), folder) != 0 || file[folder.size()] != '/')
    return std::nullopt;
  const std::string rest = file.substr(folder.size() + 1);
  struct open_how how {};
  how.flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  // The names are walked once, by the system, refusing links as it goes, and nothing
  // changes between the check and the read. Most often no name of the whole path is a
  // link: one call. Else (a link above the folder is no concern) the folder is opened
  // without following it and the rest resolved from there.
  bool plainRest = true;
  // The first call below is not held to the folder, so a "." or ".." in the rest skips it and goes
  // to the call that is. For "kh/a.js" the pieces are "kh" and "a.js"; then the position is 8,
  // past the length of 7, and the loop ends.
  for (size_t at = 0; at <= rest.size() && plainRest;) {
    const size_t end = std::min(rest.find('/', at), rest.size());
    const std::string_view piece = std::string_view(rest).substr(at, end - at);
    plainRest = piece != "." && piece != "..";
    at = end + 1;
  }
  if (plainRest) {
    const int fd = static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, file.c_str(), &how, sizeof how));
    if (fd >= 0) return readOpenFile(fd, modified);
    // A missing name is final. Other errors go on, above all the one for a link, which may lie
    // above the folder, where it is allowed.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
  }
  // RESOLVE_BENEATH makes the system refuse any step that would leave the folder, ".." included.
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
  // O_PATH gives a handle for resolving names only, so the folder need not be readable. If the
  // folder itself is a link this fails, and the walk of names further down refuses it too.
  const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir >= 0) {
    const int fd = static_cast<int>(::syscall(SYS_openat2, dir, rest.c_str(), &how, sizeof how));
    // Kept before the close, which may overwrite errno.
    const int error = errno;
    ::close(dir);
    if (fd >= 0) return readOpenFile(fd, modified);
    // A kernel without openat2 (or a sandbox refusing it) takes the walk of names below.
    if (error != ENOSYS && error != EPERM) return std::nullopt;
  }
  if (kvxHttpPathHasLink(folder, file)) return std::nullopt;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return readOpenFile(fd, modified);
}

// The list lies directly under the root in a folder named by the channel, not in the site folder
// where the pages are.
std::string kvxhttpcrcPath(std::string_view channelKey) {
  return root() + "/" + std::string(channelKey) + "/" + kvxHttpCrcFileName;
}

std::string kvxhttpcrcPath() { return kvxhttpcrcPath(kvxSessionKey(4)); }

// The result starts with a slash and has no doubled or trailing slashes: "kh//a.js/" becomes
// "/kh/a.js", and "/" alone gives nothing. Percent escapes are not decoded, so "%2e%2e" passes as
// an ordinary name; decoding has to come before this check, not after.
std::optional<std::string> kvxHttpSafePagePath(std::string_view path) {
  // A zero byte would end the name early once it is handed to the system as a C string.
  if (path.empty() || path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
    return std::nullopt;
  if (path.substr(0, 2) == "//" || path.front() == '~') return std::nullopt;
  std::string out;
  for (const std::string& piece : ns::componentsSeparatedByString(path, "/")) {
    if (piece.empty()) continue;
    if (piece == ".." || piece == ".") return std::nullopt;
    out += '/';
    out += piece;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> kvxHttpSitePath(std::string_view path, std::string_view channelKey) {
  auto safe = kvxHttpSafePagePath(path);
  if (!safe) return std::nullopt;
  return kvxHttpfilepath(*safe, channelKey);
}

// The case of the ending counts here, unlike in kvxhttpfileExptype: "A.HTM" is false here but
// "text/html" there.
bool kvxhttpfileIsEnc(std::string_view path) {
  return endsWith(path, ".htm") || endsWith(path, ".html") || endsWith(path, ".css") || endsWith(path, ".js");
}

std::string kvxhttpfileExptype(std::string_view path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".htm", "text/html"},       {".html", "text/html"},
      {".gif", "image/gif"},       {".bmp", "image/bmp"},
      {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},
      {".tif", "image/tiff"},      {".tiff", "image/tiff"},
      {".txt", "text/plain"},      {".css", "text/css"},
      {".wav", "audio/x-wav"},     {".ico", "image/x-icon"},
      {".pdf", "application/pdf"}, {".doc", "application/msword"},
      {".png", "image/png"},       {".xml", "text/xml"},
      {".xhtml", "application/xhtml+xml"}, {".js", "text/javascript"},
      {".mp4", "application/x-mpegURL"},
  };
  // The endings include their dot, so the order of the table does not matter: "a.xhtml" does not
  // end in ".html".
  std::string lower = kvxLowercaseASCII(path);
  for (const auto& [ending, type] : kTypes)
    if (endsWith(lower, ending)) return type;
  return "application/binary";
}

// True only if this call removed something; an empty path, a missing file and a failed removal all
// give false.
bool kvxfiledelete(const std::string& path) {
  if (path.empty() || !ns::FileManager::fileExists(path)) return false;
  return ns::FileManager::removeItem(path);
}

bool kvxhttpfiledel(std::string_view path, int32_t channelBit) {
  return kvxfiledelete(kvxHttpfilepath(path, kvxSessionKey(channelBit)));
}

bool kvxhttpfiledel(std::string_view path) { return kvxfiledelete(kvxHttpfilepath(path)); }

// 0 stands for no list, no entry or an empty one, and cannot be told from a recorded 0. The list
// is read from disk on each call.
int32_t kvxhttpfilecrc(std::string_view name, int32_t channelBit) {
  auto list = ns::readPlistFile(kvxhttpcrcPath(kvxSessionKey(channelBit)));
  if (!list || !list->isDictionary()) return 0;
  const ns::Value* v = list->dictionary().find(name);
  if (!v) return 0;
  std::string text = v->stringValue();
  return text.empty() ? 0 : ns::textIntValue(text);
}

int32_t kvxhttpfilecrc(std::string_view name) { return kvxhttpfilecrc(name, 0); }

// 0 for a missing file and for a directory as well as for an empty file.
uint64_t fileSizeAtPath(const std::string& path) {
  auto attrs = ns::FileManager::attributesOfItem(path);
  return attrs && !attrs->isDirectory ? attrs->size : 0;
}

// In units of 1048576 bytes, so 1572864 bytes give 1.5. An error in the walk ends it, and the sum
// so far is returned.
double getHTTPRootFloderSize() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(root(), ec)) return 0;
  uint64_t total = 0;
  for (auto it = fs::recursive_directory_iterator(root(), fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Kept apart from the walk's own error, which the loop tests: a file that vanishes meanwhile
    // is left out of the sum without ending the walk.
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) {
      uint64_t size = it->file_size(sizeError);
      if (!sizeError) total += size;
    }
  }
  return static_cast<double>(total) / 1048576.0;
}

// Empties the root but leaves the folder itself; the page stores and the lists of all channels go
// together.
void kvxHttpFileDeleteAll() {
  auto names = ns::FileManager::contentsOfDirectory(root());
  if (!names) return;
  for (const std::string& name : *names) ns::FileManager::removeItem(root() + "/" + name);
}

ns::Dictionary kvxNSMutableDictionarySeparatedByString(std::string_view s, std::string_view separator) {
  return kvxNSMutableDictionarySeparatedByString(s, separator, false);
}

// Pieces get their keys by position: "a|b" split at "|" sets kvxiconname to "a" and kvxicontitle
// to "b", and the other keys stay unset. Pieces after the fifth are dropped, but the whole text
// stays under kvxiconinit.
std::optional<ns::Dictionary> kvxPropertySeparatedByString(std::string_view s, std::string_view separator) {
  if (s.empty() || s.front() == ';') return std::nullopt;
  static const char* const kKeys[] = {"kvxiconname", "kvxicontitle", "kvxiconmsgtype", "kvxiconchild",
                                      "kvxiconvalue"};
  std::vector<std::string> pieces = separator.empty() ? std::vector<std::string>{std::string(s)}
                                                      : ns::componentsSeparatedByString(s, separator);
  ns::Dictionary out;
  for (size_t i = 0; i < pieces.size() && i < std::size(kKeys); ++i) out.set(kKeys[i], pieces[i]);
  out.set("kvxiconinit", std::string(s));
  return out;
}

// Splits at the first separator only: "a=b=c" gives "a" and "b=c". Without a separator the whole
// text is the key and the value is empty. Either pointer may be null.
void kvxhttpKeyValue(std::string_view s, std::string* key, std::string* value, std::string_view separator) {
  size_t at = separator.empty() ? std::string_view::npos : s.find(separator);
  if (key) *key = std::string(at == std::string_view::npos ? s : s.substr(0, at));
  if (value) *value = at == std::string_view::npos ? std::string() : std::string(s.substr(at + separator.size()));
}

bool kvxEqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::string kvxLowercaseASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

// An exact match wins; otherwise the last key in the dictionary's order that differs only in case.
// The pointer leads into the dictionary, so it must not outlive it or a change to it.
const ns::Value* kvxFindIgnoringCaseKey(const ns::Dictionary& dict, std::string_view key) {
  if (const ns::Value* v = dict.find(key)) return v;
  const ns::Value* hit = nullptr;
  for (const auto& [k, v] : dict)
    if (kvxEqualsIgnoringCase(k, key)) hit = &v;
  return hit;
}

// The bound is written as a sum so that a start past the end finds nothing instead of wrapping
// round. An empty target is never found.
size_t kvxFindIgnoringCase(std::string_view s, std::string_view target, size_t from) {
  if (target.empty() || target.size() > s.size()) return std::string_view::npos;
  const char first = lowerAscii(target.front());
  for (size_t i = from; i + target.size() <= s.size(); ++i) {
    if (lowerAscii(s[i]) != first) continue;
    size_t k = 1;
    while (k < target.size() && lowerAscii(s[i + k]) == lowerAscii(target[k])) ++k;
    if (k == target.size()) return i;
  }
  return std::string_view::npos;
}

std::string kvxReplaceAllIgnoringCase(std::string_view s, std::string_view target, std::string_view replacement) {
  if (target.empty()) return std::string(s);
  std::string out;
  size_t at = 0;
  // The search runs over the source, not the output, so a replacement that contains the target is
  // not replaced again: "x" to "xx" turns "aXb" into "axxb".
  for (size_t hit; (hit = kvxFindIgnoringCase(s, target, at)) != std::string_view::npos; at = hit + target.size()) {
    out.append(s.substr(at, hit - at));
    out.append(replacement);
  }
  out.append(s.substr(at));
  return out;
}

// Entries are applied one after another to the result so far, so a value that itself contains
// "($name)" is filled in if that entry comes later in the dictionary's order.
std::string kvxReplaceWithDictionary(std::string_view s, const ns::Dictionary& dict, unsigned options) {
  std::string out(s);
  for (const auto& [key, value] : dict) {
    std::string target = "($" + key + ")";
    std::string text = value.description();
    out = (options & ns::kCaseInsensitiveSearch) ? kvxReplaceAllIgnoringCase(out, target, text)
                                                 : ns::replaceOccurrences(out, target, text);
  }
  return out;
}

// Takes the key before the table, while kvxTableString wants the table first.
std::string kvxAppStringValue(std::string_view key, std::string_view table, std::string_view def) {
  return kvxTableString(table, key, def);
}

int32_t kvxAppStringInt(std::string_view key, std::string_view table, int32_t def) {
  return kvxTableInt(table, key, def);
}

// The sealed text is the time in whole seconds, the marker and the text: "a" at 1700000000 becomes
// "1700000000KVXWebSendContenta". A failed or empty encryption gives nullopt, not an empty string.
std::optional<std::string> kvxEncryptData(std::string_view text) {
  auto seconds = static_cast<unsigned long long>(ns::dateNow().secondsSince1970);
  std::string plain = std::to_string(seconds) + "KVXWebSendContent" + std::string(text);
  auto sealed = kvxRSAEncryptData(ns::Data(plain.begin(), plain.end()));
  if (!sealed || sealed->empty()) return std::nullopt;
  return kvxbase64EncodedString(*sealed);
}

std::optional<ns::Dictionary> getURLParameters(std::string_view url) {
  size_t q = url.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = url.substr(q + 1);
  auto split = [](std::string_view piece) {
    std::vector<std::string> parts = ns::componentsSeparatedByString(piece, "=");
    if (parts.empty()) parts.emplace_back();
    return std::pair<std::string, std::string>(parts.front(), parts.back());
  };
  // A lone pair with a broken escape makes the whole result empty, whereas among several pairs
  // only the broken one is left out.
  if (query.find('&') == std::string_view::npos) {
    if (query.find('=') == std::string_view::npos) return std::nullopt;
    auto [k, v] = split(query);
    auto key = ns::percentDecode(k), value = ns::percentDecode(v);
    if (!key || !value) return std::nullopt;
    return ns::Dictionary{{*key, *value}};
  }
  ns::Dictionary out;
  for (const std::string& piece : ns::componentsSeparatedByString(query, "&")) {
    auto [k, v] = split(piece);
    auto key = ns::percentDecode(k), value = ns::percentDecode(v);
    if (!key || !value) continue;
    // A repeated name collects its values in order: in "a=1&a=2&a=3" the first stores "1", the
    // second turns it into an array of "1" and "2", and the third appends "3".
    ns::Value* held = out.find(*key);
    if (!held)
      out.set(*key, *value);
    else if (held->isArray())
      held->mutableArray().push_back(*value);
    else
      *held = ns::Array{*held, ns::Value(*value)};
  }
  return out;
}

// Takes what stands between "action:" and the next "/?", or the end: "action:113/?x=1" gives
// "113". Nothing after the marker gives an empty string, a missing marker nullopt.
std::optional<std::string> actionStr(std::string_view s) {
  size_t at = s.find("action:");
  if (at == std::string_view::npos) return std::nullopt;
  size_t end = s.find("/?", at);
  std::string_view part = s.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  return ns::replaceOccurrences(part, "action:", "");
}
