#include "kvxUIImagePrivate.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "kvxResourcePath.h"

namespace {

std::atomic<int32_t> gThemeIndex{0};
const bool kUIImagePrivateReset = gcd::registerTestReset("kvxThemeIndex", [] { gThemeIndex = 0; });

// The resource bundles that exist, in the order of the lookup.
std::vector<std::string> bundleFolders() {
  std::vector<std::string> out;
  std::string name = kvxResourceBundleName();
  std::string inDocs = ns::documentsDirectory() + "/" + name + ".bundle";
  if (!name.empty() && ns::FileManager::isDirectory(inDocs)) out.push_back(inDocs);
  if (auto main = ns::Bundle::mainBundle()) {
    if (!name.empty()) {
      if (auto p = main->pathForResource(name, "bundle")) out.push_back(*p);
    }
    if (auto p = main->pathForResource("kvx", "bundle")) out.push_back(*p);
  }
  return out;
}

std::vector<std::string> variants(const std::string& v) { return {v, v + "@2x", v + ".9", v + ".9@2x"}; }

}  // namespace

void kvxSetThemeIndex(int32_t index) {
  (void)kUIImagePrivateReset;
  gThemeIndex = index;
}
int32_t kvxThemeIndex() { return gThemeIndex; }

namespace {

// The type and base of a name (with the suffix joined on) and the theme's names to try, in
// the lookup's order: the theme's variants first, then the plain ones.
struct ImageNames {
  std::string type = "png", base, variant;
  int32_t theme = 0;
  ImageNames(std::string_view name, std::string_view add) : base(name), theme(kvxThemeIndex()) {
    auto dot = base.rfind('.');
    if (dot != std::string::npos) {
      type = base.substr(dot + 1);
      base = base.substr(0, dot);
    }
    base += add;
    variant = theme < 1 ? base : base + "_" + std::to_string(theme);
  }
  std::vector<std::string> candidates() const {
    std::vector<std::string> out = variants(variant);
    if (theme >= 1) {
      for (auto& c : variants(base)) out.push_back(c);
    }
    return out;
  }
  // The app bundle's own images; the platform adds the resolution suffix itself.
  std::vector<std::string> own() const {
    std::vector<std::string> out = {variant, variant + "@2x." + type, variant + ".9." + type,
                                    variant + ".9@2x." + type};
    if (theme >= 1) {
      for (const auto& b : {base, base + "@2x." + type, base + ".9." + type, base + ".9@2x." + type}) out.push_back(b);
    }
    return out;
  }
};

// The first candidate file in the bundles, in their order.
std::optional<std::string> findInBundles(const std::vector<std::string>& folders, const ImageNames& names) {
  const std::vector<std::string> candidates = names.candidates();
  for (const auto& folder : folders) {
    for (const auto& c : candidates) {
      std::string p = folder + "/image/" + c + "." + names.type;
      bool dir = false;
      if (ns::FileManager::fileExists(p, &dir) && !dir) return p;
    }
  }
  return std::nullopt;
}

// Which of the lookup's names are where: a screen looks up the same few hundred names again
// and again, each a dozen or more file checks (several dozen for a name no bundle has). The
// answers are kept while every folder the lookup reads stays as it is: the folders are
// watched (inotify), and any change of their entries (a file or folder made, removed,
// renamed or given other attributes, the folder itself gone; in the documents folder only
// the bundle's own entry) or another bundle set (documents folder, bundle name, main
// bundle) drops them all. The pictures themselves are read afresh at every lookup. Without
// a watch (inotify refused) nothing is kept. The check is one read of the watch; any
// thread, under the lock.
class ImageLookupCache {
 public:
  struct Entry {
    std::optional<std::string> bundlePath;  // the bundles' file, or none
    bool ownKnown = false;                  // the own images were looked at
    std::optional<std::string> ownName;     // the name the platform's lookup found, or none
  };

  // The entry of the key, resolved against the current folders, and the generation of the
  // folders it holds for; false when nothing can be kept now.
  bool find(const std::string& key, const ImageNames& names, Entry& out, uint64_t& generation) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!current()) return false;
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      Entry e;
      e.bundlePath = findInBundles(folders_, names);
      it = entries_.emplace(key, std::move(e)).first;
    }
    out = it->second;
    generation = generation_;
    return true;
  }
  // What the own images gave for the key, kept only while the folders are still those of
  // the generation it was looked up in.
  void setOwn(const std::string& key, uint64_t generation, const std::optional<std::string>& ownName) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!current() || generation != generation_) return;
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    it->second.ownKnown = true;
    it->second.ownName = ownName;
  }

  void reset() {
    std::lock_guard<std::mutex> lock(mu_);
    drop();
  }

 private:
  // True when the kept answers hold (made afresh when they did not).
  bool current() {
    if (fd_ < 0) {
      if (refused_) return false;
      fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fd_ < 0) {
        refused_ = true;
        return false;
      }
    }
    if (changed()) drop();
    // The app home comes from the environment (asking for the documents folder makes it,
    // several file checks); a folder of it removed shows in the watch.
    const char* appHome = std::getenv("KVX_APP_HOME");
    const char* userHome = std::getenv("HOME");
    std::string home = appHome ? appHome : "";
    home += '\0';
    home += userHome ? userHome : "";
    const std::string name = kvxResourceBundleName();
    auto main = ns::Bundle::mainBundle();
    const std::string mainPath = main ? main->resourcePath() : std::string();
    if (valid_ && home == home_ && name == name_ && mainPath == main_) return true;
    drop();
    home_ = home, name_ = name, main_ = mainPath;
    const std::string docs = ns::documentsDirectory();
    // Every folder whose entries decide a lookup, the parents before what they hold, so
    // that a folder made later shows as a change in its parent. The watches come before
    // the looks: a change after them is seen.
    docsWatch_ = watch(docs);
    docsEntry_ = name + ".bundle";
    if (docsWatch_ < 0 || mainPath.empty() || watch(mainPath) < 0) return false;
    for (const char* sub : {"image", "images"}) watch(mainPath + "/" + sub);
    for (const char* loc : {"zh-Hans.lproj", "Base.lproj", "en.lproj"}) {
      if (watch(mainPath + "/" + loc) < 0) continue;
      for (const char* sub : {"image", "images"}) watch(mainPath + "/" + loc + "/" + sub);
    }
    if (!name.empty()) watch(docs + "/" + docsEntry_);
    folders_ = bundleFolders();
    for (const auto& f : folders_)
      if (watch(f) >= 0) watch(f + "/image");
    valid_ = !changed();
    return valid_;
  }

  // Drains the watch; true when anything that matters happened since the last look. In the
  // documents folder, which the app writes all the time, only the bundle's own entry does.
  bool changed() {
    bool any = false;
    alignas(struct inotify_event) char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) {
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
          struct inotify_event ev;
          std::memcpy(&ev, buf + at, sizeof ev);
          const char* name = buf + at + sizeof ev;
          const bool inDocs = ev.wd == docsWatch_ && docsWatch_ >= 0 && ev.len > 0 &&
                              !(ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW));
          if (!inDocs || docsEntry_ == std::string_view(name, ::strnlen(name, ev.len))) any = true;
          at += static_cast<ssize_t>(sizeof ev + ev.len);
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // EAGAIN: nothing more; any other failure: trust nothing kept.
      if (n < 0 && errno != EAGAIN) any = true;
      return any;
    }
  }

  // The watch of a folder's entries (what the lookup reads is whether files are there; the
  // pictures are read afresh each time); -1 when it cannot be watched.
  int watch(const std::string& path) {
    const int w = ::inotify_add_watch(fd_, path.c_str(),
                                      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                                          IN_MOVE_SELF | IN_ONLYDIR);
    if (w >= 0) watches_.push_back(w);
    return w;
  }

  void drop() {
    ++generation_;
    valid_ = false;
    entries_.clear();
    folders_.clear();
    if (fd_ >= 0) {
      for (int w : watches_) ::inotify_rm_watch(fd_, w);
      // The removals queue events of their own.
      changed();
    }
    watches_.clear();
    docsWatch_ = -1;
  }

  std::mutex mu_;
  int fd_ = -1;
  bool refused_ = false, valid_ = false;
  uint64_t generation_ = 0;
  std::string home_, name_, main_;
  std::vector<int> watches_;
  int docsWatch_ = -1;
  std::string docsEntry_;
  std::vector<std::string> folders_;
  std::unordered_map<std::string, Entry> entries_;
};

ImageLookupCache& lookupCache() {
  static ImageLookupCache* cache = new ImageLookupCache;  // outlives every caller
  return *cache;
}
const bool kUIImageLookupReset = gcd::registerTestReset("imageKvxNamed", [] { lookupCache().reset(); });

cg::ImagePtr ownImage(const ImageNames& names) {
  for (const auto& n : names.own()) {
    if (auto image = cg::Image::named(n)) return image;
  }
  return nullptr;
}

// The lookup as it reads the folders each time (names that reach into sub-folders, whose
// folders are not watched, or when nothing can be kept).
cg::ImagePtr lookUncached(const ImageNames& names) {
  std::optional<std::string> found = findInBundles(bundleFolders(), names);
  cg::ImagePtr image;
  if (found && found->find(names.base) != std::string::npos) image = cg::Image::fromFile(*found);
  if (image) return image;
  return ownImage(names);
}

}  // namespace

cg::ImagePtr imageKvxNamed(std::string_view name, std::string_view add) {
  (void)kUIImageLookupReset;
  if (name.empty()) return nullptr;
  const ImageNames names(name, add);
  if (name.find('/') != std::string_view::npos || add.find('/') != std::string_view::npos) return lookUncached(names);
  std::string key = names.type;
  key += '\0';
  key += names.base;
  key += '\0';
  key += std::to_string(names.theme);

  ImageLookupCache::Entry e;
  uint64_t generation = 0;
  if (!lookupCache().find(key, names, e, generation)) return lookUncached(names);
  cg::ImagePtr image;
  if (e.bundlePath && e.bundlePath->find(names.base) != std::string::npos) image = cg::Image::fromFile(*e.bundlePath);
  if (image) return image;

  // The own images: the name the platform's lookup found is asked again (it keeps what it
  // found); none found is kept as none.
  if (e.ownKnown && !e.ownName) return nullptr;
  if (e.ownKnown) {
    if ((image = cg::Image::named(*e.ownName))) return image;
  }
  // Not looked at yet, or the platform's lookup forgot it (its cache was reset): once more.
  std::optional<std::string> hit;
  for (const auto& n : names.own()) {
    if ((image = cg::Image::named(n))) {
      hit = n;
      break;
    }
  }
  lookupCache().setOwn(key, generation, hit);
  return image;
}

cg::ImagePtr kvxCreateImageWithColor(const cg::Color& color) { return cg::Image::withColor(color, {1, 1}, 1); }
