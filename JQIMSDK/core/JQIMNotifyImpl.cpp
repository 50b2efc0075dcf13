/*
 * Hands each notification operation as a lambda to one of two helpers, which look up the shared
 * JQIMDBManager for that call and run the lambda on it if there is one. Queries take the helper
 * that returns a list, changes the one that returns nothing. No store is kept between calls, so a
 * replaced store is picked up by the next call. The helpers run the lambda before they return,
 * which is why the lambdas can capture the caller's arguments by reference.
 */
#include "JQIMNotifyImpl.h"

#include "JQIMDBManager.h"

namespace {

// The result of f must share a type with the empty list, as both are branches of one conditional.
template <class F>
JQIMNotifyList notifyImplQuery(F f) {
  auto store = JQIMDBManager::shareInstance();
  return store ? f(*store) : JQIMNotifyList{};
}

// Returns nothing, so a dropped change looks to the caller just like one that was made.
template <class F>
void notifyImplChange(F f) {
  if (auto store = JQIMDBManager::shareInstance()) f(*store);
}

}  // namespace

JQIMNotifyList JQIMNotifyImpl::queryNotify() {
  return notifyImplQuery([](JQIMDBManager& s) { return s.queryNotify(); });
}
JQIMNotifyList JQIMNotifyImpl::queryNotify(int64_t count) {
  return notifyImplQuery([count](JQIMDBManager& s) { return s.queryNotify(count); });
}
JQIMNotifyList JQIMNotifyImpl::queryNotifyBy(const std::optional<std::string>& key) {
  return notifyImplQuery([&key](JQIMDBManager& s) { return s.queryNotifyBy(key); });
}
JQIMNotifyList JQIMNotifyImpl::queryPendingNotify() {
  return notifyImplQuery([](JQIMDBManager& s) { return s.queryPendingNotify(); });
}
JQIMNotifyList JQIMNotifyImpl::queryNotifyByType(int64_t type, int64_t state) {
  return notifyImplQuery([=](JQIMDBManager& s) { return s.queryNotifyByType(type, state); });
}
JQIMNotifyList JQIMNotifyImpl::queryNotifyNotType_state(int64_t type, int64_t state) {
  return notifyImplQuery([=](JQIMDBManager& s) { return s.queryNotifyNotType_state(type, state); });
}
JQIMNotifyList JQIMNotifyImpl::queryNotifyNotType(int64_t type, int64_t state, int64_t count) {
  return notifyImplQuery([=](JQIMDBManager& s) { return s.queryNotifyNotType(type, state, count); });
}
// With two arguments the second is the count: (4, 1) asks for at most one row, not for state 1. A
// state needs the three-argument form or queryNotifyNotType_state.
JQIMNotifyList JQIMNotifyImpl::queryNotifyNotType(int64_t type, int64_t count) {
  return notifyImplQuery([=](JQIMDBManager& s) { return s.queryNotifyNotType(type, count); });
}
JQIMNotifyList JQIMNotifyImpl::queryNotifyNotInTypes(const std::vector<int64_t>& types, int64_t count) {
  return notifyImplQuery([&](JQIMDBManager& s) { return s.queryNotifyNotInTypes(types, count); });
}
JQIMNotifyList JQIMNotifyImpl::queryNotifyNotInTypes(const std::vector<int64_t>& types, int64_t state, int64_t count) {
  return notifyImplQuery([&](JQIMDBManager& s) { return s.queryNotifyNotInTypes(types, state, count); });
}
void JQIMNotifyImpl::insertNotifys(const JQIMNotifyList& list) {
  notifyImplChange([&](JQIMDBManager& s) { s.insertNotifys(list); });
}
void JQIMNotifyImpl::updateNotify(const JQIMNotifyRef& notify) {
  notifyImplChange([&](JQIMDBManager& s) { s.updateNotify(notify); });
}
void JQIMNotifyImpl::updateNotifys(const JQIMNotifyList& list) {
  notifyImplChange([&](JQIMDBManager& s) { s.updateNotifys(list); });
}
void JQIMNotifyImpl::removeNotify(const JQIMNotifyRef& notify) {
  notifyImplChange([&](JQIMDBManager& s) { s.removeNotify(notify); });
}
void JQIMNotifyImpl::removeNotifys(const JQIMNotifyList& list) {
  notifyImplChange([&](JQIMDBManager& s) { s.removeNotifys(list); });
}
void JQIMNotifyImpl::clearNotify() {
  notifyImplChange([](JQIMDBManager& s) { s.clearNotify(); });
}
