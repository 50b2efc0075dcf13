#include "KVXInitReportMarketMenu.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"

namespace {
std::shared_ptr<KVXInitReportMarketMenu> g_menu;
[[maybe_unused]] const bool kInitReportMarketMenuReset =
    gcd::registerTestReset("KVXInitReportMarketMenu", [] { KVXInitReportMarketMenu::freeShareInstance(); });
constexpr int32_t kQuoteChannel = 1, kTradeChannel = 2;
constexpr const char* kMenuFile = "kvxMarketMenu";

void postInit(const char* what) {
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value(std::string(what)));
}

const std::string& column(const std::vector<std::string>& row, int32_t i) {
  static const std::string empty;
  return i >= 0 && static_cast<size_t>(i) < row.size() ? row[static_cast<size_t>(i)] : empty;
}

std::string initReportMarketMenuTextOf(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

// The description strings of every entry below the node, each before its own children.
void collectMenuData(const ns::Array& entries, ns::Array& out) {
  for (const ns::Value& e : entries) {
    const ns::Dictionary* d = e.ifDictionary();
    if (!d) continue;
    out.push_back(ns::Value(initReportMarketMenuTextOf(*d, "MenuData")));
    if (const ns::Value* c = d->find("children"); c && c->ifArray()) collectMenuData(*c->ifArray(), out);
  }
}

bool menuIdIsAscii(std::string_view id) {
  for (unsigned char c : id)
    if (c >= 0x80) return false;
  return true;
}

std::string menuIdAsciiLower(std::string_view id) {
  std::string out(id);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Every entry's id (its "Image") to the first entry of it in depth-first order, as
// findById meets them; false when an id is not plain ASCII (case folding beyond ASCII can
// make such an id equal to an ASCII one: those trees are searched entry by entry).
bool indexMenuIds(const ns::Array& entries, std::unordered_map<std::string, const ns::Dictionary*>& index) {
  for (const ns::Value& e : entries) {
    const ns::Dictionary* d = e.ifDictionary();
    if (!d) continue;
    const std::string id = initReportMarketMenuTextOf(*d, "Image");
    if (!menuIdIsAscii(id)) return false;
    index.emplace(menuIdAsciiLower(id), d);
    if (const ns::Value* c = d->find("children"); c && c->ifArray())
      if (!indexMenuIds(*c->ifArray(), index)) return false;
  }
  return true;
}

const ns::Dictionary* findById(const ns::Array& entries, const std::string& lowerId) {
  for (const ns::Value& e : entries) {
    const ns::Dictionary* d = e.ifDictionary();
    if (!d) continue;
    if (ns::equalsIgnoreCase(initReportMarketMenuTextOf(*d, "Image"), lowerId)) return d;
    if (const ns::Value* c = d->find("children"); c && c->ifArray())
      if (const ns::Dictionary* hit = findById(*c->ifArray(), lowerId)) return hit;
  }
  return nullptr;
}

}  // namespace

KVXInitReportMarketMenu::KVXInitReportMarketMenu() { loadStored(); }

KVXInitReportMarketMenu::~KVXInitReportMarketMenu() = default;

std::shared_ptr<KVXInitReportMarketMenu> KVXInitReportMarketMenu::initShareInstance() {
  if (!g_menu) {
    g_menu = std::make_shared<KVXInitReportMarketMenu>();
    if (auto comm = kvxMoblieStockComm::getShareInstance(kQuoteChannel)) comm->addObj(g_menu);
    if (auto comm = kvxMoblieStockComm::getShareInstance(kTradeChannel)) comm->addObj(g_menu);
    std::weak_ptr<KVXInitReportMarketMenu> weak = g_menu;
    ns::NotificationCenter::defaultCenter().addObserver(
        g_menu.get(), [weak](const ns::Notification&) {
          if (auto m = weak.lock()) m->kvxCheckLogVolume();
        },
        "kvxCheckLogVolume");
  }
  return g_menu;
}

std::shared_ptr<KVXInitReportMarketMenu> KVXInitReportMarketMenu::getShareInstance() { return g_menu; }

void KVXInitReportMarketMenu::freeShareInstance() {
  if (!g_menu) return;
  auto menu = std::move(g_menu);
  ns::NotificationCenter::defaultCenter().removeObserver(menu.get());
  for (int32_t bit : {kQuoteChannel, kTradeChannel, 4})
    if (auto comm = kvxMoblieStockComm::getInstance(bit)) comm->removeObj(menu);
}

void KVXInitReportMarketMenu::loadStored() {
  pReportMenu_ = kvxLoadDictionaryPlist(kMenuFile);
  strGridDate_.clear();
  strVolume_.clear();
  strVersion_ = "0.00";
  if (pReportMenu_) {
    strVolume_ = initReportMarketMenuTextOf(*pReportMenu_, "Volume");
    std::string v = initReportMarketMenuTextOf(*pReportMenu_, "BankIndent");
    if (!v.empty()) strVersion_ = v;
    initMarketData(*pReportMenu_);
  }
}

void KVXInitReportMarketMenu::RequestReportMarketMenu() {
  auto comm = kvxMoblieStockComm::getShareInstance(kQuoteChannel);
  if (!comm) return;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, kReqNo)), "Reqno");
  setKvxValue(d, ns::Value(strVolume_), "Volume");
  setKvxValue(d, ns::Value(strVersion_), "BankIndent");
  setKvxValue(d, ns::Value("1"), "AccountType");
  // No "kvxIphoneReSend": the channel kept the frame and sent it again once connected, and
  // the start-up took the doubled answer as two menu steps.
  comm->onSendDataAction("20190", d, false);
}

void KVXInitReportMarketMenu::setIndices() {
  nMenuIDIndex = 0;
  nParentIDIndex = 1;
  nMenuNameIndex = 2;
  nMenuType = 3;
  nMarketIndex = 4;
  nMenuPaixu = 5;
  nShowFlag = 8;
}

ns::Dictionary KVXInitReportMarketMenu::BuildMenu(const std::vector<std::vector<std::string>>& rows,
                                                  const std::string& volume, const std::string& bankIndent,
                                                  bool tablet) const {
  // Entries are built as nodes first: children are attached by index, then the tree is
  // turned into dictionaries once.
  struct Node {
    std::vector<ns::Dictionary::Entry> d;  // made a dictionary at once, its keys all distinct
    std::vector<size_t> children;
    bool top = false;
  };
  std::vector<Node> nodes;
  nodes.reserve(rows.size());
  std::vector<size_t> top;
  // Ids to their first node, in a table open-addressed by the id's hash (ids are the rows'
  // own texts, which outlive the build); the later nodes of an id (ids are unique as a rule)
  // follow the first in made order through sameNext.
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<std::string_view> idOf;
  std::vector<size_t> sameNext;
  idOf.reserve(rows.size());
  sameNext.reserve(rows.size());
  size_t slotCount = 16;
  while (slotCount < rows.size() * 2) slotCount *= 2;
  std::vector<size_t> slots(slotCount, kNone);
  auto slotOf = [&](std::string_view id) -> size_t& {
    size_t h = std::hash<std::string_view>{}(id) & (slotCount - 1);
    while (slots[h] != kNone && idOf[slots[h]] != id) h = (h + 1) & (slotCount - 1);
    return slots[h];
  };
  ns::Array system;
  system.reserve(rows.size());
  const int32_t needed = std::max({nMenuIDIndex, nMenuNameIndex, nParentIDIndex, nMarketIndex, nMenuType});

  // The first node in depth-first order among those of an id.
  auto firstDepthFirst = [&](size_t first) -> size_t {
    if (sameNext[first] == kNone) return first;
    std::vector<size_t> stack(top.rbegin(), top.rend());
    while (!stack.empty()) {
      size_t n = stack.back();
      stack.pop_back();
      for (size_t c = first; c != kNone; c = sameNext[c])
        if (c == n) return n;
      for (auto it = nodes[n].children.rbegin(); it != nodes[n].children.rend(); ++it) stack.push_back(*it);
    }
    return first;
  };
  const std::string_view look = tablet ? "KVXMenuCellColor.png|KVXMenuSelect.png|" : "26,26,26||";
  std::string param;
  // Level of the parent: true when it is a top-level entry.
  for (const auto& row : rows) {
    if (row.size() <= static_cast<size_t>(needed)) continue;
    const std::string& id = column(row, nMenuIDIndex);
    const std::string& type = column(row, nMenuType);
    const int32_t t = ns::textIntValue(type);
    std::string_view order = column(row, nMenuPaixu);
    param.clear();
    if (t == 20193 || t == 20198 || t == 60) {
      param += t == 20193 ? "3202" : t == 20198 ? "3203" : "3204";
      if (order.empty()) order = "18";
    } else {
      param += column(row, nMarketIndex);
    }
    param += '#';
    param += type;
    const std::string& name = column(row, nMenuNameIndex);
    const std::string_view six = row.size() > 7 ? std::string_view(column(row, 6)) : std::string_view();
    const std::string_view seven = row.size() > 8 ? std::string_view(column(row, 7)) : std::string_view();
    const std::string& flag = column(row, nShowFlag);
    std::string data;
    data.reserve(id.size() + name.size() + param.size() + order.size() + look.size() + six.size() + seven.size() +
                 flag.size() + 16);
    using namespace std::string_view_literals;
    data += id;
    data += '|';
    data += name;
    data += "|3201|"sv;
    data += param;
    data += '|';
    data += order;
    data += "|||||"sv;
    data += look;
    data += six;
    data += '|';
    data += seven;
    data += '|';
    data += flag;
    system.push_back(ns::Value(data));

    Node node;
    node.d.reserve(6);  // these four, a level, children
    node.d.emplace_back("Image", ns::Value(id));
    node.d.emplace_back("Show", ns::Value("1"));
    node.d.emplace_back("Expanded", ns::Value("0"));
    node.d.emplace_back("MenuData", ns::Value(std::move(data)));
    const std::string& parent = column(row, nParentIDIndex);
    if (ns::textIntValue(parent) == 0) {
      node.top = true;
      nodes.push_back(std::move(node));
      top.push_back(nodes.size() - 1);
    } else {
      const size_t first = slotOf(parent);
      // A parent not yet in the tree leaves the row out of it.
      if (first == kNone) continue;
      size_t p = firstDepthFirst(first);
      node.d.emplace_back("Level", ns::Value(nodes[p].top ? "1" : "2"));
      nodes.push_back(std::move(node));
      nodes[p].children.push_back(nodes.size() - 1);
    }
    const size_t made = nodes.size() - 1;
    idOf.push_back(id);
    sameNext.push_back(kNone);
    size_t& slot = slotOf(id);
    if (slot == kNone) {
      slot = made;
    } else {
      size_t last = slot;
      while (sameNext[last] != kNone) last = sameNext[last];
      sameNext[last] = made;
    }
  }
  // Children are always made after their parents: build the dictionaries from the end.
  std::vector<ns::Value> built(nodes.size());
  for (size_t i = nodes.size(); i-- > 0;) {
    std::vector<ns::Dictionary::Entry>& d = nodes[i].d;
    if (!nodes[i].children.empty()) {
      ns::Array kids;
      kids.reserve(nodes[i].children.size());
      for (size_t c : nodes[i].children) kids.push_back(std::move(built[c]));
      d.emplace_back("children", ns::Value(std::move(kids)));
    }
    built[i] = ns::Value(ns::Dictionary(std::move(d)));
  }
  ns::Array tradelist;
  tradelist.reserve(top.size());
  for (size_t t : top) tradelist.push_back(std::move(built[t]));
  ns::Dictionary menu;
  menu.set("tradelist", ns::Value(std::move(tradelist)));
  menu.set("system", ns::Value(std::move(system)));
  menu.set("Volume", ns::Value(volume));
  menu.set("BankIndent", ns::Value(bankIndent));
  return menu;
}

void KVXInitReportMarketMenu::initMarketData(const ns::Dictionary& menu) {
  if (const ns::Value* list = menu.find("tradelist"); list && list->ifArray()) {
    pOutlineList_ = *list->ifArray();
    idIndexFor_ = nullptr;
    idIndex_.clear();
  }
  if (!menu.contains("system")) return;
  ns::Dictionary cells;
  if (pReportMenu_)
    if (const ns::Value* sys = pReportMenu_->find("system"); sys && sys->ifArray())
      for (const ns::Value& s : *sys->ifArray()) {
        auto fields = ns::componentsSeparatedByString(s.stringValue(), "|");
        ns::Array a;
        a.reserve(fields.size());
        for (auto& f : fields) a.push_back(ns::Value(std::move(f)));
        std::string key = fields.empty() ? std::string() : a.front().stringValue();
        cells.set(key, ns::Value(std::move(a)));
      }
  pOutlineCell_ = std::move(cells);
}

std::optional<ns::Dictionary> KVXInitReportMarketMenu::GetSubMenuById(const std::optional<ns::Dictionary>& menu,
                                                                      const std::string& nsID) {
  if (nsID.empty()) return pReportMenu_;
  if (menu) {
    initMarketData(*menu);
  } else {
    if (!pReportMenu_) loadStored();
    // The stored menu's tables are already built from it (every load renews them).
    if (!pReportMenu_) return std::nullopt;
  }
  if (!pOutlineCell_ || pOutlineList_.empty()) return std::nullopt;
  const ns::Dictionary* match = nullptr;
  if (menuIdIsAscii(nsID)) {
    // Lookups by id come many to a screen: the ids of the tree are indexed once per tree.
    // (An index made for another list, a copy's, is made again.)
    if (idIndexFor_ != &pOutlineList_) {
      idIndexFor_ = &pOutlineList_;
      idIndex_.clear();
      idIndexUsable_ = indexMenuIds(pOutlineList_, idIndex_);
    }
    if (idIndexUsable_) {
      auto it = idIndex_.find(menuIdAsciiLower(nsID));
      match = it == idIndex_.end() ? nullptr : it->second;
    } else {
      match = findById(pOutlineList_, ns::lowercaseString(nsID));
    }
  } else {
    match = findById(pOutlineList_, ns::lowercaseString(nsID));
  }
  if (!match) return std::nullopt;
  ns::Dictionary out;
  ns::Array system;
  const ns::Value* kids = match->find("children");
  if (kids && kids->ifArray() && !kids->ifArray()->empty()) {
    out.set("tradelist", *kids);
    collectMenuData(*kids->ifArray(), system);
  } else {
    out.set("tradelist", ns::Value(ns::Array{ns::Value(*match)}));
    system.push_back(ns::Value(initReportMarketMenuTextOf(*match, "MenuData")));
  }
  out.set("system", ns::Value(std::move(system)));
  out.set("MenuData", ns::Value(initReportMarketMenuTextOf(*match, "MenuData")));
  return out;
}

std::string KVXInitReportMarketMenu::GetMarketNameByType(int64_t type) const {
  std::string given = initReportMarketMenuTextOf(dictMarketName, std::to_string(type));
  if (!given.empty()) return given;
  const int64_t high = type & 0xF000, low = type & 0x000F;
  switch (high) {
    case 0x1000: {
      static const char* names[16] = {"指数", "A股", "B股", "债券", "基金", "股转", "中小", "沪深",
                                      "LOF", "ETF", "权证", "创业板", "警示板", "沪深", "沪深", "沪深"};
      return names[low];
    }
    case 0x2000: return "港股";
    case 0x4000:
      if ((type & 0xFFF0) == 0x4660) return "指数";
      if ((type & 0xFFF0) == 0x4600) return "基金";
      return "期货";
    case 0x5000: return (type & 0xFFF0) == 0x5F40 ? "美股" : "外盘";
    case 0x6000: return "期权";
    case 0x8000: return "外汇";
    default: return "";
  }
}

std::optional<uint64_t> KVXInitReportMarketMenu::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  switch (answer->GetAction()) {
    case 20190: {
      if (!answer->IsIphoneKey(kvxReceiverKey(), kReqNo)) return 0;
      nNewMenu_ = answer->GetErrorNo();
      setIndices();
      auto grid = answer->GetArrayByName("Grid");
      if (!grid || grid->empty()) {
        postInit("KVXOnInitReportMarketInfo");
        return 1;
      }
      ns::Dictionary menu = BuildMenu(*grid, answer->GetByName("Volume").value_or(""),
                                      answer->GetByName("BankIndent").value_or(""),
                                      dev::facts().idiom == dev::InterfaceIdiom::Pad);
      kvxWriteToDocuments(ns::Value(std::move(menu)), std::string(kMenuFile) + ".plist");
      loadStored();
      postInit("KVXOnInitReportMarketInfo");
      return 1;
    }
    default:
      return OnDataAnswer(answer);
  }
}
