/*
 * Implements file operations on POSIX calls and the error-code forms of std::filesystem, and path
 * helpers that work purely on text. Whole-file reads go through one reader and writes through one
 * writer, which by default fills a temporary sibling and renames it over the target. Moving tries
 * a rename first and falls back to copying and removing. New folders and files are created for
 * their owner alone.
 */
#include "foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>

namespace ns {
namespace fs = std::filesystem;

namespace FileManager {

// Follows symbolic links, so a link whose target is gone counts as missing. The flag, when given,
// is set on failure too.
bool fileExists(const std::string& path, bool* isDirectory) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    if (isDirectory) *isDirectory = false;
    return false;
  }
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return true;
}

bool isDirectory(const std::string& path) {
  bool dir = false;
  return fileExists(path, &dir) && dir;
}

bool createDirectory(const std::string& path, bool withIntermediates) {
  if (path.empty()) return false;
  if (withIntermediates) return createOwnerDirectories(path);
  // Without intermediates, a missing parent or an entry already at the path makes this fail.
  return ::mkdir(path.c_str(), 0700) == 0;
}

bool createFile(const std::string& path, std::string_view contents) {
  return writeFile(path, contents, true);
}

bool removeItem(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  // Looks at the link itself, so a dangling link can still be removed. The check is also what
  // makes a missing item a failure, as remove_all reports no error for one.
  if (!fs::exists(fs::symlink_status(path, ec))) return false;
  fs::remove_all(path, ec);
  return !ec;
}

bool moveItem(const std::string& from, const std::string& to) {
  std::error_code ec;
  // The destination is tested first because a POSIX rename would silently replace a file there.
  if (from.empty() || to.empty() || !fs::exists(fs::symlink_status(from, ec)) ||
      fs::exists(fs::symlink_status(to, ec)))
    return false;
  fs::rename(from, to, ec);
  if (!ec) return true;
  // Across file systems: copy, then remove the source.
  if (!copyItem(from, to)) return false;
  return removeItem(from);
}

bool copyItem(const std::string& from, const std::string& to) {
  std::error_code ec;
  // The source test follows links, so a dangling link is not copied, while the destination test
  // also counts a dangling link as taken.
  if (from.empty() || to.empty() || !fs::exists(from, ec) || fs::exists(fs::symlink_status(to, ec)))
    return false;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  return !ec;
}

std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) {
  std::error_code ec;
  if (!isDirectory(path)) return std::nullopt;
  std::vector<std::string> names;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  // An error ends the loop early, so the names gathered so far are dropped instead of being passed
  // off as the full list.
  if (ec) return std::nullopt;
  // Directory iteration has no defined order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<FileAttributes> attributesOfItem(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileAttributes a;
  a.isDirectory = S_ISDIR(st.st_mode);
  a.size = a.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
  // A double near 1.5e9 has steps of about a quarter of a microsecond, so the nanoseconds are
  // rounded.
  a.modificationDate.secondsSince1970 =
      static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  return a;
}

std::optional<Data> contentsAtPath(const std::string& path) {
  auto text = readFileText(path);
  if (!text) return std::nullopt;
  return Data(text->begin(), text->end());
}

}  // namespace FileManager

namespace {

// A write may take fewer bytes than offered, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated.
bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// The process id, a process-wide counter and a random part keep concurrent writers on different
// names. Staying in the target's folder keeps the later rename within one file system.
std::string temporarySibling(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  thread_local std::mt19937_64 rng{std::random_device{}()};
  return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
         std::to_string(rng() & 0xffffff);
}

}  // namespace

bool createOwnerDirectories(const std::string& path) {
  if (path.empty()) return false;
  // Each missing folder is made 0700 (a umask only takes bits away); folders already there
  // are left as they are.
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    // For "/a/b" the parts are "/a" and then "/a/b"; the search starts at index 1 to pass over the
    // root slash.
    std::string part = path.substr(0, at);
    // EEXIST is accepted even when the entry is a file; the directory check at the end catches
    // that for the last part.
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  return FileManager::isDirectory(path);
}

bool writeFile(const std::string& path, std::string_view bytes, bool atomically) {
  if (path.empty() || FileManager::isDirectory(path)) return false;
  const std::string target = atomically ? temporarySibling(path) : path;
  // The mode applies to a newly created file. An atomic write therefore leaves a 0600 file in
  // place of the old one, whatever mode that had.
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
  // The bytes must reach the disk before the rename, or a crash could leave the new name on
  // incomplete contents.
  if (ok && atomically) ok = ::fsync(fd) == 0;
  // Close stands first so that it runs even after a failed write; its own error counts as failure
  // too.
  ok = (::close(fd) == 0) && ok;
  if (!atomically) return ok;
  if (ok && ::rename(target.c_str(), path.c_str()) == 0) return true;
  ::unlink(target.c_str());
  return false;
}

std::optional<std::string> readFileText(const std::string& path) {
  // A folder can be opened for reading, so it is refused up front. An empty file gives an empty
  // text, not nullopt.
  if (path.empty() || FileManager::isDirectory(path)) return std::nullopt;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  struct stat st;
  // A reported size of zero is not taken to mean empty: some special files report zero yet have
  // contents, which the loop below reads.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    // Its size known, the file is read straight into the text (one copy, one call for most);
    // what it grew by since is read below.
    const size_t expect = static_cast<size_t>(st.st_size);
    out.resize(expect);
    size_t got = 0;
    while (got < expect) {
      ssize_t n = ::read(fd, out.data() + got, expect - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        return std::nullopt;
      }
      // The file became shorter after its size was taken.
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    // Drops the zero bytes that the first resize put beyond what was read.
    out.resize(got);
    if (got < expect) {
      ::close(fd);
      return out;
    }
  }
  char buf[65536];
  // After a full first read this usually gets zero bytes at once; otherwise it appends what was
  // added meanwhile.
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string appendingPathComponent(std::string_view base, std::string_view component) {
  std::string out(base);
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  // An empty base gives the component without its leading slashes, so "" and "/b" make the
  // relative path "b".
  if (out.empty()) return std::string(component);
  if (component.empty()) return out;
  if (out.back() != '/') out += '/';
  out += component;
  return out;
}

std::string lastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  // The size test keeps "/" as its own last component; cutting after its slash would leave
  // nothing.
  if (slash == std::string_view::npos || path.size() == 1) return std::string(path);
  return std::string(path.substr(slash + 1));
}

std::string deletingLastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // The parent of "/a" is the root, which would otherwise come out as an empty text.
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string pathExtension(std::string_view path) {
  std::string last = lastPathComponent(path);
  auto dot = last.rfind('.');
  // A leading dot marks a hidden name, not an extension: ".profile" has none, while "a.tar.gz" has
  // "gz".
  if (dot == std::string::npos || dot == 0) return {};
  return last.substr(dot + 1);
}

std::string deletingPathExtension(std::string_view path) {
  std::string ext = pathExtension(path);
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (ext.empty()) return p;
  // The extra 1 removes the dot, so "a.tar.gz" gives "a.tar".
  return p.substr(0, p.size() - ext.size() - 1);
}

}  // namespace ns
