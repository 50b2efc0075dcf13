/*
 * Takes a stat snapshot of a path and later compares a fresh one with it, falling back to the
 * file's contents while the snapshot is young. mark stores the path, the stamp and, if needed, the
 * bytes; unchanged checks them in order of cost: path, stamp, then contents. A mark has to succeed
 * before unchanged can return true, and forget or a failed mark ends that.
 */
#include "foundation/FileWatch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "foundation/FileManager.h"

namespace ns {

std::optional<FileWatch::Stamp> FileWatch::stampOf(const std::string& path) {
  struct stat st;
  Stamp s;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    // Only a missing file or a missing directory on the way counts as absent; other errors, such
    // as EACCES, give nullopt, which equals no state.
    if (!path.empty() && (errno == ENOENT || errno == ENOTDIR)) return s;
    return std::nullopt;
  }
  s.exists = true;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.size = static_cast<uint64_t>(st.st_size);
  s.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

// File times move in clock ticks (a few milliseconds); a second leaves room for coarse ones.
bool FileWatch::tooRecent(const Stamp& s) {
  if (!s.exists) return false;
  using namespace std::chrono;
  const int64_t now = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  // A time ahead of the clock counts as recent too, so the bytes are compared.
  return std::max(s.modifiedNs, s.changedNs) > now - 1000000000;
}

void FileWatch::dropBytes() {
  if (!bytes_.empty()) ::explicit_bzero(bytes_.data(), bytes_.size());
  std::string().swap(bytes_);
  compareBytes_ = false;
}

void FileWatch::forget() {
  dropBytes();
  marked_ = false;
  path_.clear();
}

bool FileWatch::mark(const std::string& path) {
  forget();
  auto before = stampOf(path);
  if (!before) return false;
  const bool compare = tooRecent(*before);
  std::string bytes;
  if (compare && before->exists) {
    auto text = readFileText(path);
    if (!text) return false;
    bytes = std::move(*text);
  }
  // A writer between the two looks leaves nothing marked.
  auto after = stampOf(path);
  if (!after || !(*after == *before)) {
    if (!bytes.empty()) ::explicit_bzero(bytes.data(), bytes.size());
    return false;
  }
  marked_ = true;
  path_ = path;
  stamp_ = *after;
  compareBytes_ = compare;
  bytes_ = std::move(bytes);
  return true;
}

bool FileWatch::unchanged(const std::string& path) {
  if (!marked_ || path != path_) return false;
  auto now = stampOf(path);
  if (!now || !(*now == stamp_)) return false;
  if (!compareBytes_) return true;
  auto text = readFileText(path);
  const bool same = text && *text == bytes_;
  if (text && !text->empty()) ::explicit_bzero(text->data(), text->size());
  // Written at 10.0 s and marked at 10.2 s: a look at 10.5 s keeps the bytes, one at 11.3 s finds
  // them equal and drops them.
  if (same && !tooRecent(stamp_)) dropBytes();  // old enough now: the stamp alone tells
  return same;
}

}  // namespace ns
