/*
 * Keeps answers back by name and sends them when the last hold on that name goes. Holds are
 * counted per name, and waiting sends share one list in arrival order. One mutex guards all of it,
 * and the condition variable wakes tests waiting for a count.
 */
#include "SimHold.h"

namespace kvxsim {

// The pointer is cleared before the call, so a second release, or the destructor after one, does
// nothing.
void Hold::release() {
  if (holds_) std::exchange(holds_, nullptr)->release(name_);
}

Hold Holds::hold(std::string name) {
  std::lock_guard<std::mutex> l(mu_);
  ++holds_[name];
  return Hold(this, std::move(name));
}

void Holds::release(const std::string& name) {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = holds_.find(name);
    if (it == holds_.end() || --it->second > 0) return;
    holds_.erase(it);
    // The list mixes all names, so only matching entries move out, in their given order.
    for (auto w = waiting_.begin(); w != waiting_.end();) {
      if (w->first == name) {
        due.push_back(std::move(w->second));
        w = waiting_.erase(w);
      } else {
        ++w;
      }
    }
  }
  // Outside the lock: a send posts to its connection, which may give further answers.
  for (auto& send : due) send();
}

void Holds::noteSent(const std::string& name) {
  std::lock_guard<std::mutex> l(mu_);
  ++sent_[name];
  cv_.notify_all();
}

bool Holds::sendWhenReleased(const std::string& name, std::function<void()> send) {
  // Checking and queueing under one lock means no release can slip between them and strand the
  // send.
  std::lock_guard<std::mutex> l(mu_);
  if (holds_.find(name) == holds_.end()) return false;
  waiting_.emplace_back(name, std::move(send));
  cv_.notify_all();
  return true;
}

size_t Holds::held(const std::string& name) const {
  std::lock_guard<std::mutex> l(mu_);
  size_t n = 0;
  for (const auto& w : waiting_) n += w.first == name ? 1 : 0;
  return n;
}

size_t Holds::sent(const std::string& name) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = sent_.find(name);
  return it == sent_.end() ? 0 : it->second;
}

bool Holds::waitForHeld(const std::string& name, size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, limit, [&] {
    size_t k = 0;
    for (const auto& w : waiting_) k += w.first == name ? 1 : 0;
    return k >= n;
  });
}

// The sent count only grows, whereas the held count falls again on release.
bool Holds::waitForSent(const std::string& name, size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, limit, [&] {
    auto it = sent_.find(name);
    return it != sent_.end() && it->second >= n;
  });
}

}  // namespace kvxsim
