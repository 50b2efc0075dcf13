/*
 * Works with files, folders and XML settings, reporting failure through return values and, in many
 * cases, a log line. Paths are screened by given, so a blank path is treated as absent before the
 * file system is touched. Moving and copying share transfer, which differs between them only in
 * its last step. The two XML readers share readXml, which locates the file with findConfigFile and
 * hands over a document that the reader must free. The last two functions work on names and paths:
 * one turns any text into a single path component, the other decides whether a path lies within a
 * folder.
 */
#include "JQFileHelper.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "JQKeyedArchiver.h"
#include "JQStringHelper.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace fs = std::filesystem;

namespace {
bool given(const std::string& path) { return JQStringHelper::isNotEmpty(ns::Value(path)); }
void logf(std::string msg) { ns::logLine(msg); }
}  // namespace

std::string JQFileHelper::documentFolder() { return ns::documentsDirectory(); }
std::string JQFileHelper::bundleFolder() { return ns::Bundle::mainBundle()->bundlePath(); }
std::string JQFileHelper::homeFolder() { return ns::homeDirectory(); }
std::string JQFileHelper::libFolder() { return ns::libraryDirectory(); }
std::string JQFileHelper::cacheFolder() { return ns::cachesDirectory(); }
std::string JQFileHelper::tempFolder() { return ns::temporaryDirectory(); }

bool JQFileHelper::isFileExists(const std::string& path) { return given(path) && ns::FileManager::fileExists(path); }

bool JQFileHelper::isDirectory(const std::string& path) { return given(path) && ns::FileManager::isDirectory(path); }

std::optional<std::vector<std::string>> JQFileHelper::listFiles(const std::string& folder) {
  // A path that is no folder gives nullopt, so a caller can tell it from a folder without entries.
  if (!given(folder) || !ns::FileManager::isDirectory(folder)) return std::nullopt;
  return ns::FileManager::contentsOfDirectory(folder);
}

bool JQFileHelper::createFile(const std::string& path, bool isDirectory) {
  if (!given(path)) return false;
  bool ok;
  if (!isDirectory) {
    if (ns::FileManager::fileExists(path)) return true;
    // No missing folders on the way: only inside an existing one.
    std::string parent = ns::deletingLastPathComponent(path);
    // An empty parent means a bare file name, which is created in the current directory; there is
    // no folder to check then.
    ok = (parent.empty() || ns::FileManager::isDirectory(parent)) && ns::FileManager::createFile(path);
  } else {
    if (ns::FileManager::isDirectory(path)) return true;
    ok = ns::FileManager::createDirectory(path, true);
  }
  if (!ok) logf("创建文件[" + path + "]失败!");
  return ok;
}

bool JQFileHelper::removeFile(const std::string& path) {
  if (!given(path)) return false;
  // A path that is already gone counts as removed. The extra link test covers a link whose target
  // is missing, which can look like a missing file but still has to be deleted.
  if (!ns::FileManager::fileExists(path) && !fs::is_symlink(path)) return true;
  std::error_code ec;
  // Folders go with all their contents, while a symbolic link is removed without touching its
  // target.
  fs::remove_all(path, ec);
  if (ec) {
    logf("删除文件[" + path + "]失败,失败原因:" + ec.message());
    return false;
  }
  return true;
}

void JQFileHelper::writeXml(const std::optional<std::string>& text, const std::string& path) {
  if (!text) return;
  ns::Value v(*text);
  writeContent(&v, path, false);
}

bool JQFileHelper::writeContent(const ns::Value* content, const std::string& path, bool isExtend) {
  if (!content || content->isNull() || !given(path)) return false;
  if (!ns::FileManager::fileExists(path) && !ns::FileManager::createFile(path)) {
    logf("创建文件[" + path + "]失败!");
    return false;
  }
  std::string bytes;
  // Texts, raw bytes and numbers are written in readable or unchanged form; any other value goes
  // through the archiver and needs JQKeyedArchiver to be read back.
  if (content->isText()) {
    bytes = content->text();
  } else if (content->isData()) {
    bytes.assign(content->data().begin(), content->data().end());
  } else if (content->isNumber()) {
    bytes = content->description();
  } else if (auto archived = JQKeyedArchiver::archivedDataWithRootObject(*content)) {
    bytes.assign(archived->begin(), archived->end());
  } else {
    logf("写入文件[" + path + "]失败!");
    return false;
  }
  std::ofstream out(path, std::ios::binary | (isExtend ? std::ios::app : std::ios::trunc));
  if (!out) {
    logf("写入文件[" + path + "]失败!");
    return false;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so an error such as a full disk may show only now. The stream
  // state must therefore be read after this call.
  out.close();
  return static_cast<bool>(out);
}

std::optional<ns::Data> JQFileHelper::readContentOfFile(const std::string& path) {
  if (!given(path)) return std::nullopt;
  if (!ns::FileManager::fileExists(path)) {
    logf("读取文件内容失败!源文件[" + path + "]不存在!");
    return std::nullopt;
  }
  auto d = ns::FileManager::contentsAtPath(path);
  if (!d) logf("读取文件[" + path + "]失败!");
  return d;
}

namespace {
bool transfer(const std::string& from, const std::string& to, bool move) {
  const char* verb = move ? "移动" : "复制";
  if (!given(from) || !given(to)) return false;
  if (!ns::FileManager::fileExists(from)) {
    logf(std::string(verb) + "文件[" + from + "]到[" + to + "]失败,失败原因:源文件[" + from + "]不存在!");
    return false;
  }
  if (ns::FileManager::fileExists(to)) {
    std::error_code ec;
    fs::remove_all(to, ec);
    if (ec) {
      logf("删除文件[" + to + "]失败,失败原因:" + ec.message());
      return false;
    }
  }
  int64_t slash = JQStringHelper::string_lastIndexOf(to, "/");
  // Zero means the parent is the root folder, and a negative index means no slash, so neither
  // needs a folder made. For "/a/b.txt" the index is 2 and the folder "/a".
  if (slash > 0) {
    std::string folder = ns::utf16Substring(to, 0, static_cast<size_t>(slash));
    // The result is not looked at here; if the folder could not be made, the rename or copy below
    // fails and reports it.
    if (!ns::FileManager::isDirectory(folder)) JQFileHelper::createFile(folder, true);
  }
  std::error_code ec;
  if (move) {
    fs::rename(from, to, ec);
    // A rename cannot cross file systems. The move then becomes a copy, and the source is deleted
    // only once that copy has succeeded; links are copied as links.
    if (ec == std::errc::cross_device_link) {
      ec.clear();
      fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
      if (!ec) fs::remove_all(from, ec);
    }
  } else {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  }
  // Both branches leave their outcome in ec. For a move across file systems this includes a source
  // that could not be deleted after copying.
  if (ec) {
    logf(std::string(verb) + "文件[" + from + "]到[" + to + "]失败,失败原因:" + ec.message());
    return false;
  }
  return true;
}
}  // namespace

bool JQFileHelper::moveFile(const std::string& from, const std::string& to) { return transfer(from, to, true); }
bool JQFileHelper::copyFile(const std::string& from, const std::string& to) { return transfer(from, to, false); }

// Adds up sizes recursively, including the size of each subfolder's own entry but not that of the
// starting folder. With a 100-byte file and a subfolder of entry size 4096 holding 50 bytes, the
// result is 50 + 4096 + 100 = 4246.
int64_t JQFileHelper::getFolderSizeAtPath(const char* folderPath) {
  if (!folderPath) return 0;
  std::error_code ec;
  fs::directory_iterator it(folderPath, ec), end;
  if (ec) return 0;
  std::string base(folderPath);
  if (base.empty() || base.back() != '/') base += '/';
  int64_t total = 0;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::string p = base + it->path().filename().string();
    struct stat st;
    // lstat describes a link itself and does not follow it, so linked folders are not entered and
    // a link cycle cannot trap the recursion. An entry that vanished since the listing is skipped.
    if (::lstat(p.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      total += getFolderSizeAtPath(p.c_str());
      total += st.st_size;
    } else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
      total += st.st_size;
    }
  }
  return total;
}

std::optional<std::string> JQFileHelper::getFilePathByName(const std::string& name, const std::string& folder) {
  if (!given(name) || !given(folder)) return std::nullopt;
  std::error_code ec;
  std::vector<std::string> entries;
  fs::recursive_directory_iterator it(folder, ec), end;
  if (ec) return std::nullopt;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    entries.push_back(fs::relative(it->path(), folder, ec).string());
  }
  // The directory order is unspecified; sorting makes the choice among several matches repeatable,
  // with the first relative path in byte order winning.
  std::sort(entries.begin(), entries.end());
  bool nameHasDot = name.find('.') != std::string::npos;
  for (const auto& rel : entries) {
    std::string k = ns::lastPathComponent(rel);
    // A name without a dot is compared with the part before the first dot, so "config" finds both
    // "Config.xml" and "config.tar.gz". A name with a dot must match the whole file name, ignoring
    // case.
    if (!nameHasDot) k = k.substr(0, k.find('.'));
    if (ns::equalsIgnoreCase(k, name)) return ns::appendingPathComponent(folder, rel);
  }
  return std::nullopt;
}

std::optional<std::string> JQFileHelper::findConfigFile(const std::string& fileName) {
  std::string base = ns::deletingPathExtension(fileName), ext = ns::pathExtension(fileName);
  auto bundle = ns::Bundle::mainBundle();
  // The main bundle takes precedence; a file of the same name in a sub-bundle is found only when
  // this lookup gives nothing.
  if (auto p = bundle->pathForResource(base, ext)) return p;
  // Only a plain file name is looked up inside the sub-bundles.
  if (fileName.find('/') != std::string::npos || fileName == "." || fileName == "..") return std::nullopt;
  auto entries = ns::FileManager::contentsOfDirectory(bundle->bundlePath());
  if (!entries) return std::nullopt;
  for (const auto& e : *entries) {
    if (ns::pathExtension(e) != "bundle") continue;
    std::string p = bundle->bundlePath() + "/" + e + "/" + fileName;
    if (ns::FileManager::fileExists(p)) return p;
  }
  return std::nullopt;
}

namespace {

std::string attr(xmlNode* n, const char* name) {
  // xmlGetProp returns a copy that the caller owns, so it is freed once its text is in s. A
  // missing attribute and an empty one both end as an empty string.
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  if (v) xmlFree(v);
  return JQStringHelper::stringWithTrim(ns::Value(s));
}

bool named(xmlNode* n, const char* name) {
  // The type is checked because white space between elements appears as text nodes among the
  // children. The name comparison is case-sensitive.
  return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// No network, no external entities: the file's own text only.
xmlDoc* readXml(const std::string& fileName, std::string& error) {
  auto path = JQFileHelper::findConfigFile(fileName);
  if (!path) {
    error = "file not found: " + fileName;
    return nullptr;
  }
  // The two silencing options keep the parser from printing messages itself; the callers log the
  // error text instead.
  xmlDoc* doc = xmlReadFile(path->c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Both readers use the root element without testing it, so a document lacking one must be freed
  // and refused here.
  if (!doc || !xmlDocGetRootElement(doc)) {
    if (doc) xmlFreeDoc(doc);
    error = "no root element: " + *path;
    return nullptr;
  }
  return doc;
}

}  // namespace

std::optional<ns::Dictionary> JQFileHelper::readSystemConfigXml(const std::string& fileName) {
  std::string error;
  xmlDoc* doc = readXml(fileName, error);
  if (!doc) {
    logf("读取XML文件失败:" + error);
    return std::nullopt;
  }
  ns::Dictionary out;
  for (xmlNode* c = xmlDocGetRootElement(doc)->children; c; c = c->next) {
    if (!named(c, "catalog")) continue;
    std::string catalog = attr(c, "name");
    // Keys join the catalog and item names with a dot: item "port" in catalog "net" is stored as
    // "net.port". A repeated key keeps its last value.
    for (xmlNode* i = c->children; i; i = i->next)
      if (named(i, "item")) out.set(catalog + "." + attr(i, "name"), attr(i, "value"));
  }
  // The dictionary holds copies made by attr, so the document can be freed before returning.
  xmlFreeDoc(doc);
  return out;
}

std::optional<ns::Dictionary> JQFileHelper::readPlugnConfigXml(const std::string& fileName) {
  std::string error;
  xmlDoc* doc = readXml(fileName, error);
  if (!doc) {
    logf("读取XML文件失败" + error);
    return std::nullopt;
  }
  ns::Dictionary out;
  // Items are read directly below the root and keyed by their plain names, without the catalog
  // level of readSystemConfigXml.
  for (xmlNode* i = xmlDocGetRootElement(doc)->children; i; i = i->next)
    if (named(i, "item")) out.set(attr(i, "name"), attr(i, "value"));
  xmlFreeDoc(doc);
  return out;
}

std::string JQFileHelper::safePathComponent(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  // Separators and NUL become underscores, so "a/b" turns into "a_b". The mapping cannot be
  // reversed, and different names may end up equal.
  for (char c : name) out += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  // An empty name or a single dot would mean the folder itself, and two dots its parent, so none
  // of them may pass as a file name.
  if (out.empty() || out == "." || out == "..") return "_";
  // One component fits the file system's name limit.
  if (out.size() > 255) {
    // The cut moves back to the start of a UTF-8 character. With one ASCII letter and 85
    // three-byte characters, 256 bytes in all, byte 255 is inside the last character, so the cut
    // goes to 253 and drops it whole.
    size_t cut = 255;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

bool JQFileHelper::isPathInside(const std::string& path, const std::string& folder, bool allowSame) {
  if (path.empty() || folder.empty()) return false;
  std::error_code ec;
  // Links and ".." are resolved for the part of the path that exists, and the rest is normalized,
  // so the path need not exist yet.
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return false;
  fs::path rel = p.lexically_relative(f);
  if (rel.empty()) return false;
  if (rel == "." || rel == "./") return allowSame;
  // Comparing whole components avoids the trap of a text prefix: "/a/bc" relative to "/a/b" is
  // "../bc" and lies outside, while a file named "..x" within the folder still counts as inside.
  return *rel.begin() != "..";
}
