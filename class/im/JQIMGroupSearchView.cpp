/*
 * Filters a given array of groups by the typed text and shows the matches as rows. searchText
 * produces the matches, while the row methods read them back from the base class through
 * resultSource(), whose entries must be cast to JQIMRoom again.
 */
#include "JQIMGroupSearchView.h"

#include <algorithm>

#include "chat/JQIMRouterEvent.h"
#include "JQIMStringHelper.h"
#include "JQIMUITableViewCell.h"
#include "JQViewTheme.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace {

// One character between U+4E00 and U+9FA5 is enough, so "a群" counts. Characters stored as
// surrogate pairs lie outside this range and do not count.
bool hasChineseCharacter(const std::string& text) {
  for (char16_t c : ns::utf8ToUtf16(text))
    if (c >= 0x4E00 && c <= 0x9FA5) return true;
  return false;
}

// Removes plain spaces only, so pinyin such as "zhong guo" becomes "zhongguo" and can be matched
// across syllables.
std::string withoutBlanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

}  // namespace

std::shared_ptr<JQIMGroupSearchView> JQIMGroupSearchView::initWithFrame(const cg::Rect& frame,
                                                                        const std::shared_ptr<ui::SearchBar>& bar) {
  auto view = std::make_shared<JQIMGroupSearchView>(frame);
  view->attach(bar, nullptr);
  return view;
}

// The text alone picks the rule, once for all names. "ZHONGG" becomes "zhongg" and is found in
// "zhongguo"; a mixed "中guo" takes the plain branch and needs a name with exactly those
// characters. That branch also keeps case: "A群" does not find "a群".
JQIMRoomList JQIMGroupSearchView::filterGroups(const JQIMRoomList& groups, const std::string& text) {
  JQIMRoomList out;
  const bool chinese = hasChineseCharacter(text);
  // The search text keeps its blanks: "zhong guo" finds no name.
  const std::string key = ns::lowercaseString(text);
  for (const JQIMRoomRef& g : groups) {
    if (!g) continue;
    const std::string& name = g->roomName();
    const bool match = chinese ? name.find(text) != std::string::npos
                               : ns::containsString(withoutBlanks(ns::lowercaseString(JQIMStringHelper::parseCnToEn(ns::Value(name)))), key);
    if (match) out.push_back(g);
  }
  return out;
}

// The optional is filled even when nothing matches, so no match is an empty result, not a missing
// one.
std::optional<JQIMSearchView::Results> JQIMGroupSearchView::searchText(const std::string& text) {
  Results out;
  for (auto& g : filterGroups(groupsArray_, text)) out.push_back(g);
  return out;
}

void JQIMGroupSearchView::searchResult(const std::string& text) {
  // The overlay searches as the user types; the search key adds nothing.
  ns::logLine("JQIMGroupSearchView: search key with \"" + text + "\"");
}

ui::TableViewCellPtr JQIMGroupSearchView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(table.dequeueReusableCellWithIdentifier("Cell"));
  if (!cell) {
    cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->followSkin();
  }
  // An index out of range or an entry of another type gives null here, and the cell then gets an
  // empty title.
  auto room = ip.row >= 0 && ip.row < static_cast<int64_t>(resultSource().size())
                  ? std::dynamic_pointer_cast<JQIMRoom>(resultSource()[static_cast<size_t>(ip.row)])
                  : nullptr;
  cell->title()->setText(room ? room->roomName() : "");
  addCssClass(std::static_pointer_cast<ui::View>(cell->imageView()->shared_from_this()), ".IMIconGroup");
  return cell;
}

void JQIMGroupSearchView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(resultSource().size())) return;
  auto room = std::dynamic_pointer_cast<JQIMRoom>(resultSource()[static_cast<size_t>(ip.row)]);
  if (!room) return;
  // The event carries the group object itself, cast up to ns::Object so that ns::Value can hold
  // it.
  JQIMRouterEvent(*this, "JQIMGroupClickEvent", ns::Value(std::static_pointer_cast<ns::Object>(room)));
}
