#include "JQCss.h"

#include <algorithm>

#include "JQFileHelper.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"

std::shared_ptr<JQCssStyleSheet> JQCssStyleSheet::parse(std::string_view text) {
  // Drop comments first.
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 2;
    } else {
      s += text[i++];
    }
  }
  auto sheet = std::make_shared<JQCssStyleSheet>();
  size_t pos = 0;
  while (pos < s.size()) {
    size_t open = s.find('{', pos);
    if (open == std::string::npos) break;
    size_t close = s.find('}', open + 1);
    if (close == std::string::npos) break;
    std::string selectors = s.substr(pos, open - pos);
    std::string body = s.substr(open + 1, close - open - 1);
    pos = close + 1;
    ns::Dictionary props;
    for (const auto& decl : ns::componentsSeparatedByString(body, ";")) {
      size_t colon = decl.find(':');
      if (colon == std::string::npos) continue;
      std::string name = ns::trimWhitespaceAndNewlines(decl.substr(0, colon));
      std::string value = ns::trimWhitespaceAndNewlines(decl.substr(colon + 1));
      if (!name.empty()) props.set(name, value);
    }
    for (const auto& sel : ns::componentsSeparatedByString(selectors, ",")) {
      std::string name = ns::trimWhitespaceAndNewlines(sel);
      if (name.empty()) continue;
      ns::Dictionary& target = sheet->rules_[name].mutableDictionary();
      for (const auto& [k, v] : props) target.set(k, v);
    }
  }
  return sheet;
}

void JQCssStyleSheet::merge(const JQCssStyleSheet& other) {
  for (const auto& [sel, props] : other.rules_) {
    ns::Dictionary& target = rules_[sel].mutableDictionary();
    for (const auto& [k, v] : props.dictionary()) target.set(k, v);
  }
}

std::optional<ns::Dictionary> JQCssStyleSheet::rulesetFor(std::string_view selector) const {
  const ns::Value* v = rules_.find(selector);
  if (!v || !v->isDictionary()) return std::nullopt;
  return v->dictionary();
}

std::shared_ptr<JQCssStyleSheet> JQCssStyleSheetCache::sheet(const std::string& relativePath, const std::string& theme) {
  std::string key = relativePath + theme;
  std::lock_guard lock(mutex_);
  if (auto it = sheets_.find(key); it != sheets_.end()) return it->second;
  std::string path = ns::appendingPathComponent(prefix_, relativePath);
  if (!JQFileHelper::isPathInside(path, prefix_)) return nullptr;
  auto text = ns::readFileText(path);
  if (!text) return nullptr;
  auto sheet = JQCssStyleSheet::parse(*text);
  ++parsed_;
  sheets_[key] = sheet;
  return sheet;
}

size_t JQCssStyleSheetCache::parsedCount() const {
  std::lock_guard lock(mutex_);
  return parsed_;
}

JQCssDom::Entry* JQCssDom::find(const std::shared_ptr<JQStyleable>& view) {
  if (!view) return nullptr;
  auto it = index_.find(view.get());
  if (it == index_.end()) return nullptr;
  Entry& e = entries_[it->second];
  // A view gone may have left its entry at the address a new view has now.
  return e.view.expired() ? nullptr : &e;
}

JQCssDom::Entry& JQCssDom::findOrAdd(const std::shared_ptr<JQStyleable>& view) {
  if (Entry* e = find(view)) return *e;
  if (auto it = index_.find(view.get()); it != index_.end()) {
    // The gone view's entry: the new view starts with its own type and no classes.
    Entry& e = entries_[it->second];
    e.view = view;
    e.selectors = {view->cssTypeName()};
    return e;
  }
  constexpr size_t kFewestToSweep = 64;
  if (entries_.size() >= std::max(kFewestToSweep, 2 * keptAtSweep_)) dropGone();
  index_.emplace(view.get(), entries_.size());
  entries_.push_back({view, view.get(), {view->cssTypeName()}});
  return entries_.back();
}

void JQCssDom::dropGone() {
  std::erase_if(entries_, [](const Entry& e) { return e.view.expired(); });
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].identity, i);
  keptAtSweep_ = entries_.size();
}

void JQCssDom::apply(Entry& e) {
  auto view = e.view.lock();
  if (!view || !sheet_) return;
  ns::Dictionary merged;
  for (const auto& sel : e.selectors)
    if (auto rs = sheet_->rulesetFor(sel))
      for (const auto& [k, v] : *rs) merged.set(k, v);
  view->applyCss(merged);
}

void JQCssDom::refreshAll() {
  // Views gone without removing themselves are dropped.
  dropGone();
  for (auto& e : entries_) apply(e);
}

void JQCssDom::refresh(const std::shared_ptr<JQStyleable>& view) {
  if (Entry* e = find(view)) apply(*e);
}

void JQCssDom::addView(const std::shared_ptr<JQStyleable>& view) {
  if (!view) return;
  apply(findOrAdd(view));
}

void JQCssDom::addSelector(const std::shared_ptr<JQStyleable>& view, const std::string& selector) {
  if (!view) return;
  Entry* e = find(view);
  if (!e) {
    // A view new here takes its type's rules first: a value of the class's that does not
    // parse then leaves the type's in place.
    apply(findOrAdd(view));
    if (!(e = find(view))) return;  // found again: applying may register other views
  }
  if (std::find(e->selectors.begin(), e->selectors.end(), selector) == e->selectors.end())
    e->selectors.push_back(selector);
  apply(*e);
}

void JQCssDom::removeSelector(const std::shared_ptr<JQStyleable>& view, const std::string& selector) {
  if (Entry* e = find(view)) std::erase(e->selectors, selector);
}

void JQCssDom::removeView(const std::shared_ptr<JQStyleable>& view) {
  // Left as a gone view's entry, dropped with the next sweep.
  if (Entry* e = find(view)) {
    e->view.reset();
    e->selectors.clear();
    index_.erase(view.get());
  }
}

size_t JQCssDom::viewCount() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.view.expired(); }));
}

bool JQCssDom::isRegistered(const std::shared_ptr<JQStyleable>& view) {
  return find(view) != nullptr;
}
