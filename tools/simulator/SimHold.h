#pragma once
// Answers a test keeps back by name: while a name is held, every answer given under it
// (a binary answer's or an HTTP reply's `hold`, or the replies of an HTTP path held by its
// path) is recorded as usual but goes out only when the last hold of that name is
// released, on its connection's own strand, in the order the answers were given. A test
// checks what the client shows while its request is out, or lets a later request overtake
// it, and then opens the gate: no check races a quick answer, no test waits a wall time.
//
//   auto held = sim.hold("first page");
//   sim.onFunction(33, [](const kvxsim::Request&) { return kvxsim::Answer::reply({}).heldBy("first page"); });
//   ... the client asks; sim.waitForHeld("first page", 1, 5s) ...
//   held.release();                                    // or its end of scope
//   sim.waitForSent("first page", 1, 5s);               // on its way to the client
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kvxsim {

class Holds;

// One hold of a name; released by release() or when it goes.
class Hold {
 public:
  Hold() = default;
  Hold(Holds* holds, std::string name) : holds_(holds), name_(std::move(name)) {}
  Hold(Hold&& o) noexcept : holds_(std::exchange(o.holds_, nullptr)), name_(std::move(o.name_)) {}
  Hold& operator=(Hold&& o) noexcept {
    if (this != &o) {
      release();
      holds_ = std::exchange(o.holds_, nullptr);
      name_ = std::move(o.name_);
    }
    return *this;
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  ~Hold() { release(); }
  void release();

 private:
  Holds* holds_ = nullptr;
  std::string name_;
};

// The held names and the answers waiting on them. Thread-safe.
class Holds {
 public:
  [[nodiscard]] Hold hold(std::string name);
  // For the server: true when the name is held, and then `send` runs (on the releasing
  // thread) once the last hold of it goes; false, and nothing kept, when it is not held.
  bool sendWhenReleased(const std::string& name, std::function<void()> send);
  // For the server: a released answer of that name was handed to its connection to write
  // (or dropped, its connection gone).
  void noteSent(const std::string& name);
  // Answers waiting on the name now, and released answers of that name handed to their
  // connections (or dropped with them) so far.
  size_t held(const std::string& name) const;
  size_t sent(const std::string& name) const;
  bool waitForHeld(const std::string& name, size_t n, std::chrono::milliseconds limit) const;
  bool waitForSent(const std::string& name, size_t n, std::chrono::milliseconds limit) const;

 private:
  friend class Hold;
  void release(const std::string& name);
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::map<std::string, int, std::less<>> holds_;
  std::vector<std::pair<std::string, std::function<void()>>> waiting_;
  std::map<std::string, size_t, std::less<>> sent_;
};

}  // namespace kvxsim
