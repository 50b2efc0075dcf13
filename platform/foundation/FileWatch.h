#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ns {

// Tells whether a file still holds the bytes it held when it was marked, mostly without
// reading it: the file's device, inode, size and change times are compared, and only while
// its modification time is too recent to tell an edit within the same clock tick apart
// (the first second after a write) are the bytes read and compared as well. A missing file
// is a state of its own. Not thread-safe: its owner locks. Bytes kept for the comparison
// are wiped when no longer needed, so it may watch files that hold secrets.
//
//   ns::FileWatch watch;
//   watch.mark(dbPath);
//   if (!watch.unchanged(dbPath)) reopen();  // another process wrote it
class FileWatch {
 public:
  FileWatch() = default;
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;
  ~FileWatch() { forget(); }

  // Marks the file as it is now; false (and nothing marked) when it cannot be read.
  bool mark(const std::string& path);
  // True when the file is as marked (never before a mark).
  bool unchanged(const std::string& path);
  void forget();

 private:
  struct Stamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  static std::optional<Stamp> stampOf(const std::string& path);
  static bool tooRecent(const Stamp& s);
  void dropBytes();

  bool marked_ = false;
  std::string path_;
  Stamp stamp_;
  bool compareBytes_ = false;
  std::string bytes_;
};

}  // namespace ns
