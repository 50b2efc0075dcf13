/*
 * Turns menu property lists, or plain lists of titles and contents, into outline rows plus a table
 * of split item lines. Outlinelist gives the display order and OutlineCell the fields, and the two
 * are joined by the item name, which is field 0 of each line. The accessors all go through
 * arrayForKey or the same lookup, so a missing item or field ends as an empty result and not an
 * error. Generated rows are written as text lines and split like those from a file, so both kinds
 * are read by the same field positions.
 */
#include "KVXOutLineData.h"

#include "kvxUIImagePrivate.h"

#include <cstdio>

#include "foundation/Plist.h"
#include "kvxResourcePath.h"

// Gives one field more than there are separators, so the result is never empty: "" gives one empty
// field, and callers may read fields[0] unchecked.
std::vector<std::string> kvxSplitFields(std::string_view text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

ns::Dictionary kvxMenuItemFields(std::string_view line) {
  ns::Dictionary d;
  if (line.empty() || line.front() == ';') return d;
  static const char* const kKeys[] = {"kvxiconname", "kvxicontitle", "kvxiconmsgtype", "kvxiconchild",
                                      "kvxiconvalue"};
  auto fields = kvxSplitFields(line, '|');
  // A short line leaves the later keys unset, and fields past the fifth are dropped here but
  // remain in the whole line stored below.
  for (size_t i = 0; i < fields.size() && i < std::size(kKeys); ++i) d.set(kKeys[i], fields[i]);
  d.set("kvxiconinit", std::string(line));
  return d;
}

std::optional<ns::Dictionary> kvxLoadMenuPlist(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // The order makes the Documents copy win. A copy that cannot be read or is not a dictionary does
  // not end the search; the resource is tried next.
  for (auto path : {kvxDocumentsPlistPath(name, false), kvxPlistResourcePath(name)}) {
    if (!path) continue;
    if (auto v = ns::readPlistFile(*path); v && v->isDictionary()) return v->dictionary();
  }
  return std::nullopt;
}

std::shared_ptr<KVXOutLineData> KVXOutLineData::initWithFile(std::string_view name) {
  if (name.empty()) return nullptr;
  // A failed load becomes an empty dictionary, so for a non-empty name callers get an object with
  // no rows and not nullptr.
  return initWithData(kvxLoadMenuPlist(name).value_or(ns::Dictionary{}));
}

std::shared_ptr<KVXOutLineData> KVXOutLineData::initWithData(const ns::Dictionary& dict) {
  auto d = std::make_shared<KVXOutLineData>();
  if (const ns::Value* list = dict.find("tradelist"); list && list->isArray()) d->Outlinelist = list->array();
  if (const ns::Value* sys = dict.find("system"); sys && sys->isArray()) {
    for (const auto& line : sys->array()) {
      const std::string* text = line.ifText();
      if (!text) continue;
      auto fields = kvxSplitFields(*text, '|');
      // Copied, not moved, because the name must stay as field 0 of the stored line. When two
      // lines share a name, the later one replaces the earlier.
      std::string key = fields[0];
      d->OutlineCell[key] = std::move(fields);
    }
  }
  return d;
}

namespace {

std::string format(const char* fmt, const std::string& a, const std::string& b, const std::string& c) {
  // The patterns hold three texts in order; "%@" stands for each.
  std::string out;
  const std::string* args[] = {&a, &b, &c};
  size_t n = 0;
  for (const char* p = fmt; *p; ++p) {
    // Inserted texts are not scanned again, so a "%@" inside a title stays as it is. A fourth "%@"
    // in the pattern would be copied literally.
    if (p[0] == '%' && p[1] == '@' && n < 3) {
      out += *args[n++];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Adds the row and its fields under one name; a row without the matching OutlineCell entry would
// show no title or controls.
void addRow(KVXOutLineData& d, const std::string& name, std::string line) {
  d.Outlinelist.push_back(ns::Dictionary{{"Image", name}, {"Expanded", "0"}, {"Show", "1"}});
  d.OutlineCell[name] = kvxSplitFields(line, '|');
}

}  // namespace

std::shared_ptr<KVXOutLineData> KVXOutLineData::initWithData(const std::vector<std::string>& titles,
                                                             const std::vector<std::string>& contents) {
  auto d = std::make_shared<KVXOutLineData>();
  for (size_t i = 0; i < titles.size(); ++i) {
    std::string name = std::to_string(i);
    std::string content = i < contents.size() ? contents[i] : "";
    // The five bars after the title leave fields 2 to 5 empty and put the control descriptor in
    // field 6, where controlTypeForKey reads it.
    addRow(*d, name, format("%@|%@|||||KVXLabel=0^%@^Left^15", name, titles[i], content));
  }
  return d;
}

std::shared_ptr<KVXOutLineData> KVXOutLineData::initWithData(const std::vector<std::string>& titles,
                                                             const std::vector<std::string>& contents,
                                                             int64_t nButtonTag, bool bShowAdd) {
  auto d = std::make_shared<KVXOutLineData>();
  for (size_t i = 0; i < titles.size(); ++i) {
    std::string name = std::to_string(1024 + i);
    std::string content = i < contents.size() ? contents[i] : "";
    // With nButtonTag 500, row 2 is named "1026" and its button gets tag 502.
    std::string tag = std::to_string(nButtonTag + static_cast<int64_t>(i));
    std::string line;
    // With bShowAdd the first row gets a button without a tag or picture and the last row an
    // editor with the account button. A single row counts as first, so it gets no editor. Without
    // bShowAdd every row takes the clear button.
    if (i == 0 && bShowAdd) {
      line = format("%@|%@|||||KVXLabel=0^%@^Left^15#KVXButton=0^^^^^Customer^15^0|||", name, titles[i], content);
    } else if (i >= 1 && i + 1 == titles.size() && bShowAdd) {
      // format fills three texts only, so the tag is joined on afterwards.
      line = format("%@|%@|||||KVXEditorSys=2000^%@^^Comm^16#KVXButton=", name, titles[i], content) + tag +
             "^^KVXTradeSelectAccount.png^^^Customer^15^1|||";
    } else {
      line = format("%@|%@|||||KVXLabel=0^%@^Left^15#KVXButton=", name, titles[i], content) + tag +
             "^^KVXBaseTextFieldClear.png^^^Customer^15^0|||";
    }
    addRow(*d, name, std::move(line));
  }
  return d;
}

const ns::Dictionary* KVXOutLineData::objectAtIndex(int64_t index) const {
  if (index < 0 || index >= OutlineCount()) return nullptr;
  // Also nullptr when the entry is not a dictionary, so callers must check even for an index in
  // range.
  return Outlinelist[static_cast<size_t>(index)].ifDictionary();
}

// The pointer leads into OutlineCell: setObjecyForKey changes what it shows, and it dangles once
// the entry is removed.
const std::vector<std::string>* KVXOutLineData::arrayForKey(std::string_view name) const {
  auto it = OutlineCell.find(name);
  return it == OutlineCell.end() ? nullptr : &it->second;
}

std::string KVXOutLineData::stringForKey(std::string_view name, int64_t index) const {
  const auto* fields = arrayForKey(name);
  if (!fields || index < 0 || index >= static_cast<int64_t>(fields->size())) return "";
  return (*fields)[static_cast<size_t>(index)];
}

// Never adds an item or lengthens a line; an unknown name or an index past the last field is
// ignored.
void KVXOutLineData::setObjecyForKey(std::string_view name, int64_t index, std::string value) {
  auto it = OutlineCell.find(name);
  if (it == OutlineCell.end() || index < 0 || index >= static_cast<int64_t>(it->second.size())) return;
  it->second[static_cast<size_t>(index)] = std::move(value);
}

int64_t KVXOutLineData::msgTypeForKey(std::string_view name) const {
  std::string s = stringForKey(name, 2);
  return s.empty() ? 0 : ns::Value(s).integerValue();
}

std::optional<std::vector<std::string>> KVXOutLineData::controlTypeForKey(std::string_view name) const {
  std::string s = stringForKey(name, 6);
  if (s.empty()) return std::nullopt;
  return kvxSplitFields(s, '#');
}

// Reads a field as a picture name ending ".png" or as "r,g,b" in 0 to 255. "255,180,21" gives 1.0,
// about 0.71 and about 0.08 with alpha 1; parts after the third are ignored, and an empty field
// gives nullopt.
std::optional<cg::Color> KVXOutLineData::colorField(std::string_view name, int64_t index) const {
  std::string s = stringForKey(name, index);
  // The size test comes first because size() - 4 would wrap round for a shorter text.
  if (s.size() >= 4 && s.compare(s.size() - 4, 4, ".png") == 0) {
    if (auto img = imageKvxNamed(s)) return cg::Color::withPatternImage(img);
    return std::nullopt;
  }
  auto parts = kvxSplitFields(s, ',');
  if (parts.size() < 3 || parts[0].empty() || parts[1].empty() || parts[2].empty()) return std::nullopt;
  auto comp = [](const std::string& p) { return static_cast<double>(ns::Value(p).integerValue()) / 255.0; };
  return cg::Color(comp(parts[0]), comp(parts[1]), comp(parts[2]), 1);
}
