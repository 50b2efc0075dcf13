#pragma once
// The style-sheet layer the themes are built on: sheets of selector rules parsed from
// files, a cache of parsed sheets per file and theme, and a registry of styled views
// that applies the matching rules to each of them.
// Threads: a sheet cache locks itself and may be shared; a parsed sheet is read-only once
// shared (merge() only while it is still private); a JQCssDom is not locked and runs on the
// main thread, as the theme manager uses it. The registry holds its views weakly.
// Example:
//   auto sheet = JQCssStyleSheet::parse(".title { color: #333333; font-size: 15; }");
//   auto rules = sheet->rulesetFor(".title");  // color, font-size
//   JQCssDom dom(sheet);
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Value.h"

// A view that takes styles: its type selector and how it applies a rule set.
class JQStyleable : public ns::Object {
 public:
  virtual std::string cssTypeName() const { return className(); }
  // The merged properties of every selector the view carries, in registration order.
  virtual void applyCss(const ns::Dictionary& properties) = 0;
};

class JQCssStyleSheet {
 public:
  // Selector lists ("a, .b") give each selector the block's properties; comments are
  // skipped; a malformed block ends the sheet without error.
  static std::shared_ptr<JQCssStyleSheet> parse(std::string_view text);

  // Properties of the other sheet replace those of the same name; new selectors are taken over.
  void merge(const JQCssStyleSheet& other);
  std::optional<ns::Dictionary> rulesetFor(std::string_view selector) const;
  const ns::Dictionary& rules() const { return rules_; }  // selector -> properties

 private:
  ns::Dictionary rules_;
};

class JQCssStyleSheetCache {
 public:
  explicit JQCssStyleSheetCache(std::string pathPrefix) : prefix_(std::move(pathPrefix)) {}
  // One sheet per path and theme; nullptr when the file cannot be read or lies outside
  // the prefix folder.
  std::shared_ptr<JQCssStyleSheet> sheet(const std::string& relativePath, const std::string& theme);
  size_t parsedCount() const;

 private:
  std::string prefix_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<JQCssStyleSheet>> sheets_;
  size_t parsed_ = 0;
};

class JQCssDom {
 public:
  explicit JQCssDom(std::shared_ptr<JQCssStyleSheet> sheet) : sheet_(std::move(sheet)) {}
  void setSheet(std::shared_ptr<JQCssStyleSheet> sheet) { sheet_ = std::move(sheet); }
  const std::shared_ptr<JQCssStyleSheet>& sheet() const { return sheet_; }

  void refreshAll();
  void refresh(const std::shared_ptr<JQStyleable>& view);
  // Register a view (by its type) and optionally a ".class" or "#id" selector; applies at once.
  void addView(const std::shared_ptr<JQStyleable>& view);
  void addSelector(const std::shared_ptr<JQStyleable>& view, const std::string& selector);
  void removeSelector(const std::shared_ptr<JQStyleable>& view, const std::string& selector);
  void removeView(const std::shared_ptr<JQStyleable>& view);
  bool isRegistered(const std::shared_ptr<JQStyleable>& view);
  // The registered views still alive.
  size_t viewCount() const;
  // Entries held, those of views gone since included (they are dropped in batches).
  size_t entryCount() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<JQStyleable> view;
    const void* identity = nullptr;
    std::vector<std::string> selectors;
  };
  Entry* find(const std::shared_ptr<JQStyleable>& view);
  Entry& findOrAdd(const std::shared_ptr<JQStyleable>& view);
  void apply(Entry& e);
  void dropGone();

  std::shared_ptr<JQCssStyleSheet> sheet_;
  std::vector<Entry> entries_;
  // Entry index by view address: a screen of lists registers thousands of views.
  std::unordered_map<const void*, size_t> index_;
  // The entries left after the last sweep of views gone; the next sweep comes when the
  // registry has doubled since, so each registration pays a constant share of it.
  size_t keptAtSweep_ = 0;
};
