/*
 * Keeps the book of server addresses and ports for every channel: which ones are known, which one
 * each channel uses and which comes next after a failure. It is filled from the saved file, else
 * from a plist of the app's version, with gaps closed from the "kvxappserver" table, and it is
 * written back after the larger changes. Channels report a failure by notification; the book then
 * moves to the next address and posts a notification in return. The load-balancing round connects
 * channel 8 until an answer brings fresh lists, which OnCommNotify stores. One recursive mutex
 * guards the state, since the public methods call each other, and notifications are posted after
 * it is released. Test servers have a separate, simpler book.
 */
#include "KVXServerListDeal.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "dispatch/TestReset.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxChannelNumber.h"
#include "kvxHttpStringExt.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxGCDDataSocket.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"

namespace {

// The channel bit of the load-balancing server. Its addresses live in ayJHAddList_, and the
// methods that work on every channel leave it out, so a general list never replaces them.
constexpr int32_t kJH = 8;
constexpr const char* kServerTable = "kvxappserver";

// Guards only the shared pointer. It is not recursive and is held while create() runs, so nothing
// called from create() may ask for getShareClass on the same thread.
std::mutex g_sharedMutex;
std::shared_ptr<KVXServerListDeal> g_serverListDealShared;

const bool kServerListDealReset = gcd::registerTestReset("KVXServerListDeal", [] { KVXServerListDeal::resetForTests(); });

// The format must take exactly one long long. Results longer than 63 characters are cut.
std::string fmt(const char* f, int64_t n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, static_cast<long long>(n));
  return buf;
}

int32_t idx(int64_t bit) { return kvxChannelIndexOfBit(static_cast<int32_t>(bit)); }

bool has(const ns::Array& a, const std::string& s) {
  for (const auto& v : a)
    if (v.isText() && v.text() == s) return true;
  return false;
}

// Returns -1 for a missing text. The address pickers add 1 to the result, so an address no longer
// in the list leads to entry 0.
int64_t position(const ns::Array& a, const std::string& s) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].isText() && a[i].text() == s) return static_cast<int64_t>(i);
  return -1;
}

// Keeps lists free of empty texts and duplicates; the first occurrence keeps its place, which
// matters because entry 0 is the preferred address.
void appendUnique(ns::Array& a, const std::string& s) {
  if (!s.empty() && !has(a, s)) a.emplace_back(s);
}

void appendAll(ns::Array& a, const ns::Array& b) {
  for (const auto& v : b)
    if (v.isText()) appendUnique(a, v.text());
}

ns::Array toArray(const std::vector<std::string>& v) {
  ns::Array a;
  for (const auto& s : v) appendUnique(a, s);
  return a;
}

// Only texts survive from a saved list; anything else in the file is dropped.
ns::Array textArray(const ns::Value& v) {
  // Unlike appendAll, this keeps duplicates and empty texts, and a value that is not an array
  // gives an empty list.
  ns::Array out;
  if (const ns::Array* a = v.ifArray())
    for (const auto& e : *a)
      if (e.isText()) out.push_back(e);
  return out;
}

std::string textAt(const ns::Array& a, size_t i) { return i < a.size() && a[i].isText() ? a[i].text() : std::string(); }

// Has no lock of its own; both callers of randomStart hold mutex_.
bool randSeeded = false;
// The result is never negative, so the remainder taken by the callers is a valid index.
int randomStart() {
  if (!randSeeded) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    randSeeded = true;
  }
  return std::rand();
}

// The file in the documents folder. The plist used when it does not fit has the same base name
// followed by "_" and the version.
std::string savedFileName() { return kvxTableString(kServerTable, "kvxfilename", "ipDkDataEx") + ".plist"; }

}  // namespace

// --- lifecycle ------------------------------------------------------------------------

KVXServerListDeal::KVXServerListDeal() = default;

KVXServerListDeal::~KVXServerListDeal() {
  // Observers are registered under the raw pointer, so they must be gone before the memory can be
  // used by another object.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void KVXServerListDeal::initShareClass() {
  std::lock_guard<std::mutex> lock(g_sharedMutex);
  if (g_serverListDealShared) return;
  // The object must belong to a shared_ptr before create() runs, because create() calls
  // shared_from_this(); that is why this set-up is not in the constructor.
  g_serverListDealShared = std::make_shared<KVXServerListDeal>();
  g_serverListDealShared->create();
}

// The two steps take the lock separately. If another thread frees the instance in between, the
// result is null, so callers test it.
std::shared_ptr<KVXServerListDeal> KVXServerListDeal::getShareClass() {
  initShareClass();
  std::lock_guard<std::mutex> lock(g_sharedMutex);
  return g_serverListDealShared;
}

// The pointer is taken out under the lock and the rest runs without it. The timer ends before the
// final save. Other holders may keep the object, but it no longer gets notifications, and the next
// getShareClass builds a new one from the saved file.
void KVXServerListDeal::freeShareClass() {
  std::shared_ptr<KVXServerListDeal> old;
  {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    old = std::move(g_serverListDealShared);
  }
  if (old) {
    old->endsendTimer();
    old->SaveAndLoadServerList(true);
    ns::NotificationCenter::defaultCenter().removeObserver(old.get());
  }
}

// Like freeShareClass but without saving, so a test leaves no file behind from here. Clearing
// bJHLoop_ lets a waiting onSendJHAction leave its loop.
void KVXServerListDeal::resetForTests() {
  std::shared_ptr<KVXServerListDeal> old;
  {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    old = std::move(g_serverListDealShared);
  }
  if (old) {
    old->endsendTimer();
    old->bJHLoop_.store(false);
    ns::NotificationCenter::defaultCenter().removeObserver(old.get());
  }
}

void KVXServerListDeal::create() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The channel count and nJHActive_ must be known before SystemDefault, since loading fills the
  // gaps per channel and chooses the table entry by them.
  nSessionMaxIndex_ = kvxMaxChannelCount();
  nJHActive_ = kvxTableInt(kServerTable, "kvxserver_3", 0);
  bOnlyOneLevel2_ = kvxTableInt(kServerTable, "kvxserver_onlyonelevel2", 0) != 0;
  nkvxPort_ = kvxTableInt(kServerTable, "kvxserver_port", 7778);
  if (nkvxPort_ < 1) nkvxPort_ = 7778;
  // The observers hold a weak pointer, so a registration does not keep the book alive.
  std::weak_ptr<KVXServerListDeal> weak = std::static_pointer_cast<KVXServerListDeal>(shared_from_this());
  ns::NotificationCenter::defaultCenter().addObserver(
      this,
      [weak](const ns::Notification& n) {
        if (auto self = weak.lock()) self->onChangeHostPort(n.object);
      },
      KVXNotifi_OnGetServerAddPort);
  SystemDefault();
  loadTestServerData();
  // Remembers where in its list each channel starts. onChangeHostPort compares with this position
  // to notice that every address has been tried once.
  dictFirstAddress_.clear();
  for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
    int32_t bit = kvxChannelBitOfIndex(i);
    const ns::Array* list = channelList(bit);
    std::string add = addressInUse(bit);
    if (list && !add.empty()) {
      int64_t p = position(*list, add);
      if (p >= 0) dictFirstAddress_.set(fmt("%lld", bit), ns::Value(p));
    }
  }
}

// --- keys -----------------------------------------------------------------------------

std::string KVXServerListDeal::kvxServerListKey(int32_t bit) { return fmt("kvxserver_list_%lld", idx(bit)); }
// The keys carry the channel's index, not its bit. Loading recognises lists and name tables by the
// prefixes "kvxserver_list_" and "kvxserver_name_list_" and keeps other entries only when they are
// texts, so a changed prefix would lose the saved lists.
std::string KVXServerListDeal::kvxServerNameListKey(int32_t bit) { return fmt("kvxserver_name_list_%lld", idx(bit)); }
std::string KVXServerListDeal::kvxServerAddKey(int32_t bit) { return fmt("kvxserver_add_%lld", idx(bit)); }
std::string KVXServerListDeal::kvxServerPortKey(int32_t bit) { return fmt("kvxserver_port_%lld", idx(bit)); }
std::string KVXServerListDeal::kvxServerActiveKey(int32_t bit) { return fmt("kvxserver_%lld", idx(bit)); }
std::string KVXServerListDeal::kvxServerNameAddKey(int32_t bit) { return fmt("kvxserver_name_%lld", idx(bit)); }
// SaveLoadTestServerInfo tells lists from single addresses by this prefix.
std::string KVXServerListDeal::kvxTestServerListKey(int64_t bit) { return fmt("kvxserver_test_list_%lld", idx(bit)); }
std::string KVXServerListDeal::kvxTestServerAddKey(int64_t bit) { return fmt("kvxserver_test_add_%lld", idx(bit)); }
// Group n of a parsed server list. The name key of the next method begins with "SERVER_" too, so
// readers must test for the longer "SERVER_NAME_".
std::string KVXServerListDeal::GetKeyString(int64_t n) { return fmt("SERVER_%lld", n); }
std::string KVXServerListDeal::GetNameKeyString(int64_t n) { return fmt("SERVER_NAME_%lld", n); }

// The pointer leads into kvxServerInfo_: use it only under mutex_ and not after that dictionary
// has been reset or reloaded. It is nullptr when the channel has no list, which callers treat much
// like an empty one.
ns::Array* KVXServerListDeal::channelList(int32_t bit) {
  ns::Value* v = kvxServerInfo_.find(kvxServerListKey(bit));
  return v && v->isArray() ? &v->mutableArray() : nullptr;
}

const ns::Array* KVXServerListDeal::channelList(int32_t bit) const {
  const ns::Value* v = kvxServerInfo_.find(kvxServerListKey(bit));
  return v ? v->ifArray() : nullptr;
}

// For each channel the address in use comes first and its list after it, without duplicates.
// Channel 8 is included. The general list ayAddList_ is not read, so an address found only there
// does not count as configured.
std::vector<std::string> KVXServerListDeal::configuredAddresses() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> out;
  auto add = [&out](const std::string& a) {
    if (!a.empty() && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
  };
  for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
    const int32_t bit = kvxChannelBitOfIndex(i);
    add(addressInUse(bit));
    if (const ns::Array* list = channelList(bit))
      for (const ns::Value& v : *list)
        if (v.isText()) add(v.text());
  }
  return out;
}

// Only reads, under the caller's lock, and gives an empty text when nothing is chosen.
// GetAddressInfo is the method that chooses.
std::string KVXServerListDeal::addressInUse(int32_t bit) const {
  const ns::Value* v = kvxValueForKey(kvxServerInfo_, kvxServerAddKey(bit));
  return v && v->isText() ? v->text() : std::string();
}

// There are six slots, for the indexes 0 to 5. Other channels have no copy, and strAddCopy returns
// an empty text for them.
void KVXServerListDeal::setCopy(int32_t bit, const std::string& address) {
  int32_t i = idx(bit);
  if (i >= 0 && i < 6) strAdd_[i] = address;
}

std::string KVXServerListDeal::strAddCopy(int32_t bit) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int32_t i = idx(bit);
  return i >= 0 && i < 6 ? strAdd_[i] : std::string();
}

// --- saved file -----------------------------------------------------------------------

bool KVXServerListDeal::SaveAndLoadServerList(bool save) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (save) {
    ns::Dictionary d;
    std::string ver = kvxTableString(kServerTable, "kvxver", "1.01.001");
    if (!ver.empty()) d.set("kvxver", ver);
    d.set("SET_FORCE", bForce_ ? "1" : "0");
    d.set("OnlyOneLevel2", bOnlyOneLevel2_ ? "1" : "0");
    // Empty collections are not written. On loading, a missing key leaves the member as it is.
    if (!kvxServerInfo_.empty()) d.set("AddInfo", kvxServerInfo_);
    if (!ayLocList_.empty()) d.set("LOC_LIST", ayLocList_);
    if (!ayList_.empty()) d.set("SERVER_LIST", ayList_);
    if (!ayAddList_.empty()) d.set("ADD_LIST", ayAddList_);
    if (!dictAddNameList_.empty()) d.set("ADD_NAME_LIST", dictAddNameList_);
    if (!ayPortList_.empty()) d.set("PORT_LIST", ayPortList_);
    if (!ayUserAddList_.empty()) d.set("USERADD_LIST", ayUserAddList_);
    if (!ayUserPortList_.empty()) d.set("USERPORT_LIST", ayUserPortList_);
    if (!ayJHAddList_.empty()) d.set("JHADD_LIST", ayJHAddList_);
    kvxWriteToDocuments(ns::Value(std::move(d)), savedFileName());
    return true;
  }
  std::optional<ns::Dictionary> d = kvxReadDictionaryFromDocuments(savedFileName());
  std::string ver = kvxTableString(kServerTable, "kvxver", "1.01.001");
  const ns::Value* fileVer = d ? d->find("kvxver") : nullptr;
  // The saved file counts only if its version equals the table's, ignoring case. With "1.01.001"
  // in the file and "1.02.000" in the table, the plist "<kvxfilename>_1.02.000" is loaded instead,
  // so a new version starts from its own lists.
  if (!d || ver.empty() || !fileVer || !fileVer->isText() || !ns::equalsIgnoreCase(ver, fileVer->text()))
    d = kvxLoadDictionaryPlist(kvxTableString(kServerTable, "kvxfilename", "ipDkDataEx") + "_" + ver);
  if (d && !d->empty()) {
    // A missing key or a value of the wrong type changes nothing, so a damaged entry does not wipe
    // the list in memory.
    auto arrayOf = [&](const char* key, ns::Array& into) {
      if (const ns::Value* v = d->find(key); v && v->isArray()) into = textArray(*v);
    };
    auto dictOf = [&](const char* key, ns::Dictionary& into) {
      if (const ns::Value* v = d->find(key); v && v->isDictionary()) into = v->dictionary();
    };
    arrayOf("USERPORT_LIST", ayUserPortList_);
    dictOf("USERADD_LIST", ayUserAddList_);
    arrayOf("PORT_LIST", ayPortList_);
    arrayOf("ADD_LIST", ayAddList_);
    dictOf("ADD_NAME_LIST", dictAddNameList_);
    dictOf("SERVER_LIST", ayList_);
    dictOf("LOC_LIST", ayLocList_);
    arrayOf("JHADD_LIST", ayJHAddList_);
    // The two flags differ from the lists: when missing they become false, and a loaded
    // OnlyOneLevel2 replaces the value create() took from the table.
    const ns::Value* f = d->find("SET_FORCE");
    bForce_ = f && ns::textIntValue(f->stringValue()) == 1;
    const ns::Value* o = d->find("OnlyOneLevel2");
    bOnlyOneLevel2_ = o && ns::textIntValue(o->stringValue()) == 1;
    if (const ns::Value* a = d->find("AddInfo"); a && a->isDictionary()) {
      // Replaced as a whole, not merged: channels missing from the file lose what was in memory,
      // and getAppServerInfo below fills them again.
      kvxServerInfo_.clear();
      // Per-channel lists must be lists of texts, the rest texts; other entries are dropped.
      for (const auto& [k, v] : a->dictionary()) {
        if (k.rfind("kvxserver_list_", 0) == 0) {
          if (v.isArray()) kvxServerInfo_.set(k, textArray(v));
        } else if (k.rfind("kvxserver_name_list_", 0) == 0) {
          if (v.isDictionary()) kvxServerInfo_.set(k, v);
        } else if (v.isText()) {
          kvxServerInfo_.set(k, v);
        }
      }
    }
  }
  // Runs even when nothing could be loaded; on a first start the lists come from here.
  getAppServerInfo();
  return true;
}

void KVXServerListDeal::performHook(const char* name) {
  std::string n = name;
  if (n != "setSysConfigServerPort") return;  // the address hooks add nothing
  // Channel 2 comes first on purpose. A port below 1 makes SetPortInfo fall back to channel 2, so
  // the channels after it get the port just set there and not an older saved one.
  const std::pair<int32_t, const char*> ports[] = {{2, "kvxserver_port_1"},  {1, "kvxserver_port_0"},
                                                   {4, "kvxserver_port_2"},  {8, "kvxserver_port_3"},
                                                   {16, "kvxserver_port_4"}, {32, "kvxserver_port_5"}};
  for (const auto& [bit, key] : ports) SetPortInfo(bit, kvxTableInt(kServerTable, key, 7778));
}

// Loads, applies the defaults and saves. Without the force flag each start goes back to the first
// address and to the table's ports; with it, the saved choice stays.
void KVXServerListDeal::SystemDefault() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  SaveAndLoadServerList(false);
  if (ayAddList_.empty())
    performHook("setSysConfigServerAdd");
  else if (!bForce_)
    SetAllAddress(textAt(ayAddList_, 0));
  // Saved ports survive only when there are some and the force flag is set.
  if (ayPortList_.empty() || !bForce_) performHook("setSysConfigServerPort");
  if (ayJHAddList_.empty()) performHook("setSysConfigJHServerAdd");
  SaveAndLoadServerList(true);
}

void KVXServerListDeal::getAppServerInfo() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The switch decides which list is filled: the general one when load balancing is off, that of
  // channel 8 when it is on. Addresses already present are not replaced.
  if (nJHActive_ == 0 && ayAddList_.empty()) SetLocList(kvxTableString(kServerTable, "kvxserver_list", ""));
  if (nJHActive_ != 0 && ayJHAddList_.empty()) SetKvxJHServer(kvxTableString(kServerTable, "kvxserver_list_3", ""));
  for (int32_t i = 0; i < nSessionMaxIndex_; ++i) setAppServerInfo(kvxChannelBitOfIndex(i));
}

void KVXServerListDeal::setAppServerInfo(int32_t bit) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const ns::Array* list = channelList(bit);
  // A list that is already there wins over the table, so user and server changes are kept.
  if (list && !list->empty()) return;
  int32_t i = idx(bit);
  std::string adds = kvxTableString(kServerTable, fmt("kvxserver_list_%lld", i), "");
  std::vector<std::string> a = kvxSeparatedByString(adds, "&");
  if (a.empty()) return;
  std::vector<std::string> n =
      kvxSeparatedByString(kvxTableString(kServerTable, fmt("kvxserver_name_list_%lld", i), ""), "&");
  ns::Dictionary names;
  // Names belong to addresses by position. Addresses "a&b&c" with names "x&y" give a the name x
  // and b the name y, while c has none; surplus names are ignored.
  for (size_t k = 0; k < a.size() && k < n.size(); ++k) names.set(a[k], n[k]);
  kvxServerInfo_.set(kvxServerNameListKey(bit), std::move(names));
  kvxServerInfo_.set(kvxServerListKey(bit), toArray(a));
}

// --- server-list strings --------------------------------------------------------------

bool KVXServerListDeal::DealServerList(const std::string& list, ns::Dictionary* dict) const {
  // Traced, with S for the separator text: "a&bSx&y|c" gives SERVER_0 = [a, b], SERVER_NAME_0 =
  // {a: x, b: y} and SERVER_1 = [c]. The dictionary is cleared before the list is looked at, so an
  // empty list returns false and leaves it empty.
  if (!dict) return false;
  dict->clear();
  if (list.empty()) return false;
  int64_t n = 0;
  for (const std::string& group : kvxSeparatedByString(list, "|")) {
    std::string addPart = group, namePart;
    bool named = false;
    if (size_t p = group.find(kvxServerSepratorString); p != std::string::npos) {
      addPart = group.substr(0, p);
      namePart = group.substr(p + std::string(kvxServerSepratorString).size());
      named = true;
    }
    std::vector<std::string> adds = kvxSeparatedByString(addPart, "&");
    dict->set(GetKeyString(n), toArray(adds));
    if (named) {
      std::vector<std::string> names = kvxSeparatedByString(namePart, "&");
      ns::Dictionary nd;
      for (size_t k = 0; k < adds.size() && k < names.size(); ++k) nd.set(adds[k], names[k]);
      dict->set(GetNameKeyString(n), std::move(nd));
    }
    ++n;
  }
  return true;
}

// Rebuilds the general list from three sources in this order: the given list, the local list, and
// what the user added for this session. Then it hands the result to the channels. A negative
// session means every channel but 8. The order matters, as entry 0 becomes the address in use.
void KVXServerListDeal::SetServerList(const std::string& list, const std::string& locList, int32_t session) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  DealServerList(list, &ayList_);
  DealServerList(locList, &ayLocList_);
  ayAddList_.clear();
  dictAddNameList_.clear();
  for (const auto& [k, v] : ayList_) {
    if (k.rfind("SERVER_NAME_", 0) == 0) {
      if (v.isDictionary()) dictAddNameList_ = v.dictionary();
    } else {
      appendAll(ayAddList_, textArray(v));
    }
  }
  // Names in the local list are passed over; only its addresses are taken.
  for (const auto& [k, v] : ayLocList_)
    if (k.rfind("SERVER_NAME_", 0) != 0) appendAll(ayAddList_, textArray(v));
  // Addresses from AddAddress are kept apart in ayUserAddList_, so they come back here after the
  // general list was cleared.
  if (const ns::Value* u = ayUserAddList_.find(kvxSessionKey(session)); u && u->isArray())
    appendAll(ayAddList_, textArray(*u));
  if (session < 0) {
    for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
      int32_t bit = kvxChannelBitOfIndex(i);
      if (bit == kJH) continue;
      kvxServerInfo_.set(kvxServerListKey(bit), ayAddList_);
      kvxServerInfo_.set(kvxServerNameListKey(bit), dictAddNameList_);
    }
  } else if (channelList(session)) {
    // Only a channel that already has a list gets the new one. A channel without one draws on the
    // general list in GetNextAddress.
    kvxServerInfo_.set(kvxServerListKey(session), ayAddList_);
    kvxServerInfo_.set(kvxServerNameListKey(session), dictAddNameList_);
  }
  // Without the force flag the channels move to the first address of the new list.
  if (!bForce_ && !ayAddList_.empty()) {
    if (session < 0)
      SetAllAddress(textAt(ayAddList_, 0));
    else
      SetAddressInfo(session, textAt(ayAddList_, 0), true);
  } else {
    // With the flag set, or with nothing to choose from, the addresses in use stay. They are added
    // again so that the rebuilt list still contains them.
    for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
      int32_t bit = kvxChannelBitOfIndex(i);
      if (bit == kJH) continue;
      std::string add = addressInUse(bit);
      if (!add.empty()) AddAddress(add, bit);
    }
  }
  SaveAndLoadServerList(true);
}

// An empty text keeps the known addresses but still goes back to the first of them. SetJHAddress
// saves the book.
void KVXServerListDeal::SetKvxJHServer(const std::string& list) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> a = kvxSeparatedByString(list, "&");
  if (!a.empty()) ayJHAddList_ = toArray(a);
  if (!ayJHAddList_.empty()) {
    kvxServerInfo_.set(kvxServerListKey(kJH), ayJHAddList_);
    SetJHAddress(textAt(ayJHAddList_, 0));
  }
}

// Changes only a list that exists and is not given an empty one. The address in use stays, even
// when it is not in the new list; the next GetNextAddress then begins at entry 0.
void KVXServerListDeal::setAddressList(const ns::Array& list, int32_t bit) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (list.empty() || bit < 0) return;
  ns::Array* own = channelList(bit);
  if (!own) return;
  own->clear();
  appendAll(*own, list);
}

// Records the address twice: in the general list for use now, and in the user's list of this
// session so that SetServerList can restore it.
void KVXServerListDeal::AddAddress(const std::string& address, int32_t bit) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (address.empty()) return;
  appendUnique(ayAddList_, address);
  // The index operator makes the entry when it is missing; it is turned into an array before use.
  ns::Value& u = ayUserAddList_[kvxSessionKey(bit)];
  if (!u.isArray()) u = ns::Value(ns::Array());
  appendUnique(u.mutableArray(), address);
}

// A negative bit adds to every channel but 8.
void KVXServerListDeal::AddAddressInfo(int32_t bit, const std::string& address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (bit == kJH) return;
  AddAddress(address, bit);
  if (address.empty()) return;
  for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
    int32_t b = kvxChannelBitOfIndex(i);
    if (b == kJH || (bit >= 0 && b != bit)) continue;
    // Channels without addresses of their own are left so. Adding this one would give them a list
    // with a single entry and cut them off from the general list.
    if (ns::Array* own = channelList(b); own && !own->empty()) appendUnique(*own, address);
  }
}

// False means refused: channel 8, or an address in use while the force flag is set. An address
// that is not in the list still gives true.
bool KVXServerListDeal::RemoveAddressInfo(int32_t bit, const std::string& address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (bit == kJH) return false;
  // GetAddressInfo may choose an address for a channel that has none yet, so even this question
  // can change the book.
  bool inUse = GetAddressInfo(bit) == address;
  if (inUse && bForce_) return false;
  if (ns::Array* own = channelList(bit); own && !own->empty())
    std::erase_if(*own, [&](const ns::Value& v) { return v.isText() && v.text() == address; });
  // The address has left the channel's own list, so its position is -1 and the search goes on at
  // entry 0 of what remains.
  if (inUse) GetNextAddress(bit, false);
  return true;
}

// A channel without a table entry counts as in use; only 0 or less switches it off.
bool KVXServerListDeal::channelInUse(int32_t index) const {
  return kvxTableInt(kServerTable, fmt("kvxserver_%lld", index), 1) > 0;
}

bool KVXServerListDeal::RemoveAddress(const std::string& address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (address.empty()) return false;
  for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
    int32_t bit = kvxChannelBitOfIndex(i);
    if (bit == kJH || !channelInUse(i)) continue;
    if (!RemoveAddressInfo(bit, address)) return false;
  }
  // The general list comes after the channels, because choosing a new address in the loop above
  // goes through SetAddressInfo, which adds to that list.
  std::erase_if(ayAddList_, [&](const ns::Value& v) { return v.isText() && v.text() == address; });
  // A channel on the general list can still be on the removed address: with [a] alone, the step
  // above goes from 0 to 1 % 1 = 0, which is a again. Now that a is gone, such channels choose
  // once more.
  for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
    int32_t bit = kvxChannelBitOfIndex(i);
    if (bit != kJH && channelInUse(i) && addressInUse(bit) == address) GetNextAddress(bit, false);
  }
  return true;
}

// Goes into both lists; ayUserPortList_ keeps track of which ports came through here.
void KVXServerListDeal::AddPort(int32_t port) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (port < 1) return;
  appendUnique(ayPortList_, std::to_string(port));
  appendUnique(ayUserPortList_, std::to_string(port));
}

bool KVXServerListDeal::RemovePort(int32_t port) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (port < 1) return false;
  for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
    int32_t bit = kvxChannelBitOfIndex(i);
    // GetPortInfo counts a port reached by fallback as in use too, and stores it for the channel.
    if (bit != kJH && channelInUse(i) && GetPortInfo(bit) == port) {
      if (ns::logEnabled(0x08)) ns::logLine("该端口在使用中!");
      return false;
    }
  }
  std::string t = std::to_string(port);
  std::erase_if(ayPortList_, [&](const ns::Value& v) { return v.isText() && v.text() == t; });
  std::erase_if(ayUserPortList_, [&](const ns::Value& v) { return v.isText() && v.text() == t; });
  return true;
}

uint64_t KVXServerListDeal::GetListCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return ayAddList_.size();
}

uint64_t KVXServerListDeal::GetPortCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return ayPortList_.size();
}

// Counts what GetNextAddress would draw from, so a channel without its own list reports the size
// of the general one. GetAddressList returns an empty list in that case; do not use this count as
// a bound for its result.
uint64_t KVXServerListDeal::AddressInfoCount(int32_t bit) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (bit == kJH) return ayJHAddList_.size();
  const ns::Array* own = channelList(bit);
  return own && !own->empty() ? own->size() : ayAddList_.size();
}

ns::Array KVXServerListDeal::GetAddressList(int32_t bit) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (bit == kJH) return ayJHAddList_;
  const ns::Array* own = channelList(bit);
  return own ? *own : ns::Array();
}

// --- address choice -------------------------------------------------------------------

int32_t KVXServerListDeal::GetNextAddress(int32_t mask, bool bRand) {
  // Moves one channel to its next address and returns the new position, or -1 when the mask holds
  // no channel or there is no address.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int64_t start = bRand ? randomStart() : 0;
  int32_t bit = -1;
  for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
    int32_t b = kvxChannelBitOfIndex(i);
    // The first channel, by index, whose bit is in the mask is moved; the others stay. Mask 6
    // holds the bits 2 and 4 and moves channel 2. Mask -1 has every bit set and moves the channel
    // of index 0.
    if ((b & mask) == b) {
      bit = b;
      break;
    }
  }
  if (bit < 0) return -1;
  ns::Array list;
  // The list is copied, because SetAddressInfo below may add to the stored one.
  if (const ns::Array* own = channelList(bit); own && !own->empty()) {
    list = *own;
  } else if (bit == kJH) {
    list = ayJHAddList_;
  } else {
    // Last resort for the ordinary channels: an empty general list is read from the table again.
    if (ayAddList_.empty()) SetLocList(kvxTableString(kServerTable, "kvxserver_list", ""));
    list = ayAddList_;
  }
  if (list.empty()) return -1;
  // With [a, b, c] and b in use the start is 2, so c is next; with c in use, 3 % 3 = 0 leads back
  // to a. An unknown address gives -1 + 1 = 0.
  if (!bRand) start = position(list, addressInUse(bit)) + 1;
  int32_t pos = static_cast<int32_t>(start % static_cast<int64_t>(list.size()));
  SetAddressInfo(bit, textAt(list, static_cast<size_t>(pos)), true);
  return pos;
}

// Returns the address to connect to and chooses one if the channel has none. A pinned address goes
// before everything else but is not stored as the address in use, so unpinning brings the old one
// back. Each call refreshes the copy read by strAddCopy.
std::string KVXServerListDeal::GetAddressInfo(int32_t bit) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!pinned_.empty()) {
    setCopy(bit, pinned_);
    return pinned_;
  }
  std::string add = addressInUse(bit);
  const ns::Array* own = channelList(bit);
  // A saved list can hold empty texts, which SetAddressInfo ignores, so one step may not yield an
  // address. One try per entry ends the search in any case.
  size_t rounds = own && !own->empty() ? own->size() : 1;
  for (size_t r = 0; add.empty() && r < rounds; ++r) {
    if (GetNextAddress(bit, false) < 0) break;
    add = addressInUse(bit);
  }
  setCopy(bit, add);
  return add;
}

std::optional<std::string> KVXServerListDeal::GetNextServerAddress(int32_t bit, bool bRand) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // No value tells the caller to stay where it is: a forced or pinned address is not rotated.
  if (bForce_ || !pinned_.empty()) return std::nullopt;
  GetNextAddress(bit, bRand);
  return addressInUse(bit);
}

// Makes the address the one in use, and an empty text changes nothing. With add it also joins the
// channel's list. Only channel 8 is saved here; for the others saving is left to the caller.
void KVXServerListDeal::SetAddressInfo(int32_t bit, const std::string& addressIn, bool add) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (addressIn.empty()) return;
  std::string address = addressIn;
  if (bit == kJH) {
    setCopy(bit, address);
    // Without add, channel 8 gets only the copy; its stored address and list stay as they are.
    if (add) {
      appendUnique(ayJHAddList_, address);
      kvxServerInfo_.set(kvxServerAddKey(bit), address);
      SaveAndLoadServerList(true);
    }
    return;
  }
  appendUnique(ayAddList_, address);
  // Without add, the force flag keeps the current address and the new one is only noted in the
  // general list. GetAddressInfo may choose here, but it calls this method with add set, so it
  // does not come back to this branch. A channel without its own list takes the address in both
  // cases.
  if (ns::Array* own = channelList(bit); own && !own->empty()) {
    if (add)
      appendUnique(*own, address);
    else if (bForce_)
      address = GetAddressInfo(bit);
  }
  setCopy(bit, address);
  kvxServerInfo_.set(kvxServerAddKey(bit), address);
}

void KVXServerListDeal::SetServerInfo(int32_t bit, const std::string& address, int32_t port) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  SetAddressInfo(bit, address, true);
  SetPortInfo(bit, port);
}

// Works in two ways, decided by whether channel 1 has a list entry. If it has, each channel goes
// to the first address of its own list, channels without one stay, and the argument is not used.
// If not, the argument goes to every channel but 8.
void KVXServerListDeal::SetAllAddress(const std::string& address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  bool quotesListed = kvxServerInfo_.contains(kvxServerListKey(1));
  for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
    int32_t bit = kvxChannelBitOfIndex(i);
    if (bit == kJH) continue;
    if (quotesListed) {
      const ns::Array* own = channelList(bit);
      if (own && !own->empty()) SetAddressInfo(bit, textAt(*own, 0), false);
    } else {
      SetAddressInfo(bit, address, false);
    }
  }
}

std::optional<std::string> KVXServerListDeal::GetAddressInfoName(int32_t bit, const std::string& address) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const ns::Value* names = kvxServerInfo_.find(kvxServerNameListKey(bit));
  if (!names || !names->isDictionary()) return std::nullopt;
  const ns::Value* n = names->dictionary().find(address);
  if (!n || !n->isText()) return std::nullopt;
  return n->text();
}

// May choose an address first, as GetAddressInfo does; the overload with an address only reads.
std::optional<std::string> KVXServerListDeal::GetAddressInfoName(int32_t bit) {
  return GetAddressInfoName(bit, GetAddressInfo(bit));
}

// Saved at once, so the next start begins with this address for channel 8.
void KVXServerListDeal::SetJHAddress(const std::string& address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (address.empty()) return;
  setCopy(kJH, address);
  appendUnique(ayJHAddList_, address);
  kvxServerInfo_.set(kvxServerAddKey(kJH), address);
  SaveAndLoadServerList(true);
}

// A negative bit sets every channel but 8. Channel 8 takes no part in the fallbacks: a port below
// 1 is ignored for it, and its port does not enter the port list.
void KVXServerListDeal::SetPortInfo(int32_t bit, int32_t port) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (bit == kJH) {
    if (port >= 1) kvxServerInfo_.set(kvxServerPortKey(bit), std::to_string(port));
    return;
  }
  if (port < 1) {
    // For the other channels a port below 1 means channel 2's port. This does not loop:
    // GetPortInfo calls back only with a port it has found, which is at least 1 because create()
    // ensures that of nkvxPort_.
    port = GetPortInfo(2);
    if (port < 1) port = nkvxPort_;
  }
  std::string t = std::to_string(port);
  appendUnique(ayPortList_, t);
  if (bit < 0) {
    for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
      int32_t b = kvxChannelBitOfIndex(i);
      if (b != kJH) kvxServerInfo_.set(kvxServerPortKey(b), t);
    }
  } else {
    kvxServerInfo_.set(kvxServerPortKey(bit), t);
  }
}

// Looks in this order: the channel's stored port, channel 2's stored port, the table entry,
// nkvxPort_. If channel 4 has none and channel 2 has 8002, the answer is 8002.
int32_t KVXServerListDeal::GetPortInfo(int32_t bit) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto stored = [&](int32_t b) {
    const ns::Value* v = kvxValueForKey(kvxServerInfo_, kvxServerPortKey(b));
    return v && v->isText() && !v->text().empty() ? ns::textIntValue(v->text()) : 0;
  };
  int32_t p = stored(bit);
  if (p >= 1) return p;
  // Channel 2 was just looked up, so it goes straight to the table.
  p = bit == 2 ? 0 : stored(2);
  if (p < 1) p = kvxTableInt(kServerTable, fmt("kvxserver_port_%lld", idx(bit)), nkvxPort_);
  if (p < 1) p = nkvxPort_;
  // The port found is stored, so the channel no longer follows a later change of channel 2's port.
  SetPortInfo(bit, p);
  return p;
}

void KVXServerListDeal::SetAllPort(int32_t port) { SetPortInfo(-1, port); }

void KVXServerListDeal::SetHQPort(int32_t port) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (port == 8001) port = nJYPort_;
  SetPortInfo(1, port);
}

// Tells the channels to connect again; the mask travels as decimal text. Call it without mutex_,
// as the observers may call the book.
bool KVXServerListDeal::SetServerOK(int32_t mask) {
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_OnSetServerAddPort,
                                                               ns::Value(std::to_string(mask)));
  return true;
}

int32_t KVXServerListDeal::firstPosition(int32_t bit) const {
  const ns::Value* v = dictFirstAddress_.find(fmt("%lld", bit));
  return v ? v->intValue() : 0;
}

// Steps to the next address after a failure and reports it until the round is complete. With [a,
// b, c] and a start at 0, the failures lead to 1 and 2, both reported, and then to 0, which equals
// the first position and is not, so the retries stop there.
void KVXServerListDeal::onChangeHostPort(const ns::Value& object) {
  int32_t bit = ns::textIntValue(object.stringValue());
  bool report;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int32_t pos = GetNextAddress(bit, false);
    report = pos != firstPosition(bit);
  }
  if (report) SetServerOK(bit);  // posted outside the lock: the channels call back in
}

// --- test servers ---------------------------------------------------------------------

void KVXServerListDeal::loadTestServerData() {
  // Test servers have their own notifications, dictionary and file; nothing here touches the
  // ordinary lists.
  std::weak_ptr<KVXServerListDeal> weak = std::static_pointer_cast<KVXServerListDeal>(shared_from_this());
  ns::NotificationCenter::defaultCenter().addObserver(
      this,
      [weak](const ns::Notification& n) {
        if (auto self = weak.lock()) self->onChangeTestHostPort(n.object);
      },
      KVXNotifi_OnGetTestServerAddPort);
  SaveLoadTestServerInfo(false);
}

bool KVXServerListDeal::SaveLoadTestServerInfo(bool save) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (save) return kvxSaveDictionaryPlist(kvxTestServerInfo_, "kvxTestServerInfo");
  // Loaded entries are merged over the present ones, without clearing first. Entries of the wrong
  // type are skipped.
  if (auto d = kvxLoadDictionaryPlist("kvxTestServerInfo"))
    for (const auto& [k, v] : *d) {
      if (k.rfind("kvxserver_test_list_", 0) == 0) {
        if (v.isArray()) kvxTestServerInfo_.set(k, textArray(v));
      } else if (v.isText()) {
        kvxTestServerInfo_.set(k, v);
      }
    }
  return true;
}

// Takes the first entry when no address is set and remembers it in memory; an empty text means
// that there is no list either.
std::string KVXServerListDeal::GetTestServer(int64_t bit) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const ns::Value* add = kvxTestServerInfo_.find(kvxTestServerAddKey(bit));
  std::string a = add && add->isText() ? add->text() : std::string();
  if (a.empty()) {
    ns::Array list = GetTestServerList(bit);
    if (!list.empty()) {
      a = textAt(list, 0);
      kvxTestServerInfo_.set(kvxTestServerAddKey(bit), a);
    }
  }
  return a;
}

ns::Array KVXServerListDeal::GetTestServerList(int64_t bit) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const ns::Value* v = kvxTestServerInfo_.find(kvxTestServerListKey(bit));
  return v && v->isArray() ? v->array() : ns::Array();
}

// Adds to the present list despite its name. "a&&b&a" on an empty list gives a, an empty text and
// b: the second a is already there.
void KVXServerListDeal::SetTestServerList(const std::string& list, int64_t bit) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (list.empty()) return;
  ns::Array out;
  // appendAll drops empty texts, so one kept by an earlier call goes away here.
  appendAll(out, GetTestServerList(bit));
  // Empty pieces are kept here, one at most.
  size_t from = 0;
  while (true) {
    size_t p = list.find('&', from);
    std::string piece = list.substr(from, p == std::string::npos ? std::string::npos : p - from);
    if (!has(out, piece)) out.emplace_back(piece);
    if (p == std::string::npos) break;
    from = p + 1;
  }
  if (!out.empty()) kvxTestServerInfo_.set(kvxTestServerListKey(bit), std::move(out));
}

// The address becomes the one in use in any case, but it joins the list only if there is one with
// entries; no list is made for it.
void KVXServerListDeal::SetTestAddressInfo(int64_t bit, const std::string& address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (address.empty()) return;
  ns::Value* v = kvxTestServerInfo_.find(kvxTestServerListKey(bit));
  if (v && v->isArray() && !v->array().empty() && !has(v->array(), address)) v->mutableArray().emplace_back(address);
  kvxTestServerInfo_.set(kvxTestServerAddKey(bit), address);
}

void KVXServerListDeal::AddTestAddressInfo(int64_t bit, const std::string& address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (bit < 0 || address.empty()) return;
  ns::Value* v = kvxTestServerInfo_.find(kvxTestServerListKey(bit));
  if (v && v->isArray() && !v->array().empty() && !has(v->array(), address)) v->mutableArray().emplace_back(address);
}

bool KVXServerListDeal::RemoveTestAddressInfo(int64_t bit, const std::string& address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The address in use cannot be removed. GetTestServer may first make entry 0 the one in use, so
  // the first entry of an untouched list is refused as well.
  if (GetTestServer(bit) == address) return false;
  ns::Value* v = kvxTestServerInfo_.find(kvxTestServerListKey(bit));
  if (v && v->isArray())
    std::erase_if(v->mutableArray(), [&](const ns::Value& e) { return e.isText() && e.text() == address; });
  return true;
}

// Steps and wraps as GetNextAddress does, but for exactly one channel and without falling back to
// a general list; an empty list gives false.
bool KVXServerListDeal::GetNextTestAddress(int32_t bit, bool bRand) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int64_t start = bRand ? randomStart() : 0;
  ns::Array list = GetTestServerList(bit);
  if (list.empty()) return false;
  if (!bRand) {
    const ns::Value* add = kvxValueForKey(kvxTestServerInfo_, kvxTestServerAddKey(bit));
    start = position(list, add && add->isText() ? add->text() : std::string()) + 1;
  }
  SetTestAddressInfo(bit, textAt(list, static_cast<size_t>(start % static_cast<int64_t>(list.size()))));
  return true;
}

bool KVXServerListDeal::SetTestServerOK(int64_t mask) {
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_OnSetTestServerAddPort,
                                                               ns::Value(std::to_string(mask)));
  return true;
}

// Reports after every step, without the check for a completed round that onChangeHostPort makes.
void KVXServerListDeal::onChangeTestHostPort(const ns::Value& object) {
  int32_t bit = ns::textIntValue(object.stringValue());
  GetNextTestAddress(bit, false);
  SetTestServerOK(bit);
}

// --- load balancing -------------------------------------------------------------------

void KVXServerListDeal::onSendJHActionNotWait() {
  if (nJHActive_ == 0) return;
  // Counter and flag are set before the first send, because SendJHAction does nothing while the
  // flag is off.
  nJHCount_.store(0);
  bJHLoop_.store(true);
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Taken once per round; onSendJHAction allows about two passes over this many addresses.
    nJHMax_ = static_cast<int64_t>(ayJHAddList_.size());
    // A second start during a round must not add a second observer, or one failure would send
    // twice. OnJHFinish clears the flag.
    if (!observingFinish_) {
      std::weak_ptr<KVXServerListDeal> weak = std::static_pointer_cast<KVXServerListDeal>(shared_from_this());
      ns::NotificationCenter::defaultCenter().addObserver(
          this,
          [weak](const ns::Notification& n) {
            if (auto self = weak.lock()) self->OnFinishAction(n.object);
          },
          KVX_OnInitFinish);
      observingFinish_ = true;
    }
  }
  SendJHActionWithTime(6);
}

// Waits for the round to end and then runs the block; with load balancing off the block runs at
// once. It belongs on the main thread, as it runs the main loop, on which the repeated sends
// arrive.
void KVXServerListDeal::onSendJHAction(const std::function<void()>& block) {
  if (nJHActive_ == 0) {
    if (block) block();
    return;
  }
  onSendJHActionNotWait();
  double t = kvxMoblieStockComm::getSharejhInstance()->getConnectTimeOut();
  // A timeout of 1 second or less counts as 3, so the time limit below still takes hold.
  if (t <= 1) t = 3;
  while (bJHLoop_.load()) {
    int32_t n = nJHCount_.load();
    // Ends the wait after too many attempts or too much time. With t = 3 and one address the third
    // attempt ends it, since 3 > 2 * 1; with ten addresses it is the fifth, since 3 * 5 is not
    // below 15.
    if (!(n <= 2 * nJHMax_ && t * n < 15)) bJHLoop_.store(false);
    // Back as soon as the answer ended the loop: the start-up screen's count-down waits for it.
    gcd::runMainLoopUntil([this] { return !bJHLoop_.load(); }, std::chrono::milliseconds(10));
  }
  // Also needed when the wait ran out without an answer. After an answer it has run before, and a
  // second run changes nothing more.
  OnJHFinish();
  if (block) block();
}

// Sends now and then every x seconds until the round ends. The old timer goes first, so two never
// run side by side; a negative x only stops it. The lock is taken after the send, so the channel
// is not called under it.
void KVXServerListDeal::SendJHActionWithTime(double x) {
  endsendTimer();
  if (x < 0 || !bJHLoop_.load()) return;
  SendJHAction();
  std::weak_ptr<KVXServerListDeal> weak = std::static_pointer_cast<KVXServerListDeal>(shared_from_this());
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The timer fires on a global queue and passes the work to the main queue. Both steps hold weak
  // pointers, so a pending tick does not keep a freed book alive.
  sendTimer_ = gcd::TimerSource(gcd::globalQueue(), gcd::seconds(x), gcd::seconds(x), [weak] {
    gcd::async(gcd::mainQueue(), [weak] {
      if (auto self = weak.lock()) self->SendJHAction();
    });
  });
}

void KVXServerListDeal::SendJHAction() {
  if (!bJHLoop_.load()) return;
  // The first attempt uses the current address, and each later one moves on first.
  if (nJHCount_.fetch_add(1) + 1 >= 2) GetNextAddress(kJH, false);
  // Every attempt gets a new channel. The book is added as listener before the connection starts,
  // so that the answer can reach OnCommNotify.
  kvxMoblieStockComm::freeSharejhInstance();
  auto ch = kvxMoblieStockComm::getSharejhInstance();
  ch->addObj(std::static_pointer_cast<KVXServerListDeal>(shared_from_this()));
  ch->onInitGCDDataSocket();
}

void KVXServerListDeal::endsendTimer() {
  // The timer is moved out under the lock and cancelled after it is released. With no timer set
  // this does nothing of note.
  gcd::TimerSource old;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    old = std::move(sendTimer_);
  }
  old.cancel();
}

void KVXServerListDeal::OnFinishAction(const ns::Value& object) {
  std::string t = object.stringValue();
  std::string prefix = KVXSysOnConnectFail;
  // The expected text is the prefix, one separator character and the channel bits in decimal.
  // Anything shorter, or with another beginning, is not a connection failure.
  if (t.rfind(prefix, 0) != 0 || t.size() <= prefix.size() + 1) return;
  int32_t bit = ns::textIntValue(t.substr(prefix.size() + 1));
  // Tested as a mask, so 8 counts and so does 10 (8 + 2). The next address is then tried without
  // waiting for the timer, which starts over.
  if (bit & kJH) SendJHActionWithTime(6);
}

// Ends a round from any state: after an answer, an error or a time-out. It may be called again;
// the flag guards the observer, and the channel is freed only if there is one.
void KVXServerListDeal::OnJHFinish() {
  bJHLoop_.store(false);
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (observingFinish_) {
      ns::NotificationCenter::defaultCenter().removeObserver(this, KVX_OnInitFinish);
      observingFinish_ = false;
    }
  }
  endsendTimer();
  if (auto ch = kvxMoblieStockComm::getjhInstance()) {
    ch->removeObj(std::static_pointer_cast<KVXServerListDeal>(shared_from_this()));
    kvxMoblieStockComm::freeSharejhInstance();
  }
}

// Handles the answers of the balancing channel. Action "25026" ends the round without lists,
// action "2" brings them, and others are passed over with 1. A negative error number ends the
// round, returns 0 and leaves the stored lists alone.
std::optional<uint64_t> KVXServerListDeal::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t) {
  if (!a) return 0;
  if (a->IsAction("25026")) {
    OnJHFinish();
    return a->GetErrorNo() < 0 ? 0 : 1;
  }
  if (!a->IsAction("2")) return 1;
  if (a->GetErrorNo() < 0) {
    OnJHFinish();
    return 0;
  }
  auto field = [&](const std::string& n) { return a->GetByName(n).value_or(""); };
  // Puts list and names together in the form that DealServerList takes apart again.
  auto withNames = [&](const std::string& list, const std::string& names) {
    return names.empty() ? list : list + kvxServerSepratorString + names;
  };
  std::optional<ns::Dictionary> notice;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (std::string s = field("Server"); !s.empty()) SetServerList(withNames(s, field("Server_Name")));
    // The order counts. Each call rebuilds the general list, so a later field's addresses take the
    // place of an earlier one's there, and of the two fields for channel 64 the second wins when
    // both are filled. Empty fields leave their channel alone.
    const std::pair<const char*, int32_t> lists[] = {{"ServerHQ", 1},      {"ServerJY", 2},      {"ServerZX", 4},
                                                     {"ServerRZ", 16},     {"ServerKH", 32},     {"ServerHQL2", 64},
                                                     {"SERVERHQSHL2", 64}, {"SERVERHQSZL2", 128}};
    for (const auto& [name, session] : lists)
      if (std::string s = field(name); !s.empty())
        SetServerList(withNames(s, field(std::string(name) + "_Name")), "", session);
    bOnlyOneLevel2_ = !field("ServerHQL2").empty();
    if (auto json = a->GetJsonData()) kvxWriteToDocuments(ns::Value(*json), "kvxServerList.plist");
    if (std::string mr = field("ServerMr"); !mr.empty()) SetKvxJHServer(mr);
    if (std::string d = field("BeginDate"); !d.empty()) SetJHSysDate(ns::textIntValue(d));
    // When tips are ignored, the update fields keep their old values and no notice is posted.
    if (!bIgnoreTipsMessage_) {
      std::string sign = field("UpdateSign");
      // A missing sign becomes -1, so it can be told from a 0 that was sent.
      nUpdateSign_ = sign.empty() ? -1 : ns::textIntValue(sign);
      strUpdateAdd_ = field("UpdateAddr");
      strUpdateMsg_ = a->GetErrorMessage();
      pDict_.clear();
      // These fields have been used above or concern the request itself; the others go into pDict_
      // for readers outside. Names are compared without regard to case.
      static const char* skip[] = {"Server",   "ServerHQ", "ServerJY", "ServerZX", "ServerMr",
                                   "ServerRZ", "Action",   "iPhoneKey", "Reqno"};
      for (const auto& [k, v] : a->dictvalue()) {
        bool skipped = false;
        for (const char* s : skip) skipped = skipped || ns::equalsIgnoreCase(k, s);
        if (skipped) continue;
        if (auto t = a->GetByName(k)) pDict_.set(k, *t);
      }
      // Only a sign above 0 calls for a notice; "0" or a missing sign is just stored.
      if (ns::textIntValue(sign) > 0)
        notice = ns::Dictionary{{"UpDateURL", strUpdateAdd_}, {"UpDateSign", sign}, {"UpDateTips", strUpdateMsg_}};
    }
  }
  // Posted outside the lock: the update layer reads the book from its observer.
  if (notice) ns::NotificationCenter::defaultCenter().postNotificationName(kvxUpdate_notification, ns::Value(*notice));
  // Comes last, so a caller waiting in onSendJHAction goes on with the new lists already in place.
  OnJHFinish();
  return 1;
}

// Kept in the user defaults and not in the saved book, so it does not depend on the book's version
// check.
void KVXServerListDeal::SetJHSysDate(int64_t date) {
  if (auto u = ns::UserDefaults::standardUserDefaults()) u->setInteger(date, "kvxJHSysDate");
}

int64_t KVXServerListDeal::GetJHSysDate() {
  auto u = ns::UserDefaults::standardUserDefaults();
  return u ? u->integerForKey("kvxJHSysDate") : 0;
}

// --- plain reads ----------------------------------------------------------------------

#define KVX_READ(type, name, field)                    \
  type KVXServerListDeal::name() const {               \
    std::lock_guard<std::recursive_mutex> lock(mutex_); \
    return field;                                      \
  }
// Each of these returns a copy made under the lock: a consistent picture of one member that does
// not follow later changes. Two calls in a row may show different states.
KVX_READ(bool, bForce, bForce_)
KVX_READ(bool, bOnlyOneLevel2, bOnlyOneLevel2_)
KVX_READ(bool, bIgnoreTipsMessage, bIgnoreTipsMessage_)
KVX_READ(int32_t, nUpdateSign, nUpdateSign_)
KVX_READ(std::string, strUpdateAdd, strUpdateAdd_)
KVX_READ(std::string, strUpdateMsg, strUpdateMsg_)
KVX_READ(ns::Dictionary, pDict, pDict_)
KVX_READ(ns::Dictionary, kvxServerInfo, kvxServerInfo_)
KVX_READ(ns::Dictionary, ayLocList, ayLocList_)
KVX_READ(ns::Dictionary, ayList, ayList_)
KVX_READ(ns::Array, ayAddList, ayAddList_)
KVX_READ(ns::Array, ayPortList, ayPortList_)
KVX_READ(ns::Dictionary, ayUserAddList, ayUserAddList_)
KVX_READ(ns::Array, ayUserPortList, ayUserPortList_)
KVX_READ(ns::Array, ayJHAddList, ayJHAddList_)
KVX_READ(ns::Dictionary, dictAddNameList, dictAddNameList_)
KVX_READ(ns::Dictionary, dictFirstAddress, dictFirstAddress_)
KVX_READ(ns::Dictionary, kvxTestServerInfo, kvxTestServerInfo_)
#undef KVX_READ

void KVXServerListDeal::moveAddressesToEnd(const std::vector<std::string>& order) {
  // Puts the named addresses behind the others, in the given order: [a, b, c] with {a, b} becomes
  // [b, c, a] and then [c, a, b]. Unknown ones are skipped. The channels' own lists and the
  // addresses in use stay as they are.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const std::string& address : order) {
    auto it = std::find_if(ayAddList_.begin(), ayAddList_.end(),
                           [&](const ns::Value& v) { return v.stringValue() == address; });
    if (it == ayAddList_.end()) continue;
    // Copied before the erase, which makes the iterator invalid.
    ns::Value moved = *it;
    ayAddList_.erase(it);
    ayAddList_.push_back(std::move(moved));
  }
}

// While set, GetAddressInfo returns this address for every channel and GetNextServerAddress gives
// no value. An empty text removes the pin. It is not written to the saved file.
void KVXServerListDeal::pinAddress(const std::string& address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  pinned_ = address;
}

// Takes effect at once for rotation and removal, but reaches the file only with the next save.
void KVXServerListDeal::setBForce(bool v) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  bForce_ = v;
}

void KVXServerListDeal::setBIgnoreTipsMessage(bool v) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  bIgnoreTipsMessage_ = v;
}
