#include "SimWitnessQueue.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <thread>

#include "foundation/Json.h"
#include "foundation/Value.h"

namespace kvxsim {

using asio::ip::tcp;

// --- answers ---

WitnessReply WitnessReply::noStaff() {
  WitnessReply r;
  r.staffExist = "false";
  return r;
}

WitnessReply WitnessReply::position(int64_t n) {
  WitnessReply r;
  r.queueLocation = n;
  return r;
}

WitnessReply WitnessReply::room(std::string roomNumber) {
  WitnessReply r;
  r.roomOnServer = std::move(roomNumber);
  return r;
}

WitnessReply WitnessReply::roomAt(std::string serverRoomNo) {
  WitnessReply r;
  r.serverRoomNo = std::move(serverRoomNo);
  return r;
}

WitnessReply WitnessReply::turnWithoutRoom() { return WitnessReply{}; }

WitnessReply WitnessReply::error(int64_t number, std::string info, bool asText) {
  WitnessReply r;
  r.kind = Kind::Error;
  r.errorNo = number;
  r.errorAsText = asText;
  r.errorInfo = std::move(info);
  return r;
}

WitnessReply WitnessReply::of(Kind kind) {
  WitnessReply r;
  r.kind = kind;
  return r;
}

std::string WitnessRequest::value(const std::string& name) const {
  for (const auto& [k, v] : query)
    if (k == name) return v;
  return {};
}

// --- the room server ---

struct WitnessQueue::Room {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread thread;
  uint16_t port = 0;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> lines;
  std::vector<std::shared_ptr<tcp::socket>> sockets;
  size_t accepted = 0;

  Room() {
    asio::error_code ec;
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(ep.protocol(), ec);
    if (!ec) acceptor.bind(ep, ec);
    if (!ec) acceptor.listen(16, ec);
    if (!ec) port = acceptor.local_endpoint(ec).port();
    accept();
    thread = std::thread([this] { io.run(); });
  }
  ~Room() {
    io.stop();
    if (thread.joinable()) thread.join();
  }
  void accept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket sock) {
      if (ec) return;
      auto s = std::make_shared<tcp::socket>(std::move(sock));
      {
        std::lock_guard<std::mutex> lock(mu);
        sockets.push_back(s);
        ++accepted;
      }
      read(s, std::make_shared<std::string>(), std::make_shared<std::array<char, 4096>>());
      accept();
    });
  }
  void read(std::shared_ptr<tcp::socket> s, std::shared_ptr<std::string> buf, std::shared_ptr<std::array<char, 4096>> chunk) {
    s->async_read_some(asio::buffer(*chunk), [this, s, buf, chunk](const asio::error_code& ec, size_t n) {
      if (ec) {
        std::lock_guard<std::mutex> lock(mu);
        std::erase(sockets, s);
        return;
      }
      buf->append(chunk->data(), n);
      // A line is at most 4 KiB: a longer one is cut there.
      for (size_t nl; (nl = buf->find('\n')) != std::string::npos || buf->size() > 4096;) {
        const size_t cut = nl == std::string::npos ? buf->size() : nl;
        {
          std::lock_guard<std::mutex> lock(mu);
          lines.push_back(buf->substr(0, cut));
        }
        cv.notify_all();
        buf->erase(0, nl == std::string::npos ? cut : cut + 1);
      }
      read(s, buf, chunk);
    });
  }
  void closeAll() {
    asio::post(io, [this] {
      std::vector<std::shared_ptr<tcp::socket>> all;
      {
        std::lock_guard<std::mutex> lock(mu);
        all.swap(sockets);
      }
      asio::error_code ignored;
      for (auto& s : all) {
        s->shutdown(tcp::socket::shutdown_both, ignored);
        s->close(ignored);
      }
    });
  }
};

// --- the service ---

std::vector<WitnessReply> WitnessQueue::demoScript() {
  return {WitnessReply::noStaff(),    WitnessReply::position(3),  WitnessReply::position(3), WitnessReply::position(2),
          WitnessReply::position(2),  WitnessReply::position(1),  WitnessReply::position(-1),
          WitnessReply::position(-1), WitnessReply::room("3012")};
}

WitnessQueue::WitnessQueue(Server& server)
    : lineUp_(demoScript()), room_(std::make_unique<Room>()), routes_(server.httpRoutes()) {
  routes_.add(kSimWitnessPrefix, [this](const HttpRequest& r) { return answer(r); });
}

WitnessQueue::~WitnessQueue() = default;

void WitnessQueue::setLineUpScript(std::vector<WitnessReply> script) {
  std::lock_guard<std::mutex> lock(mu_);
  lineUp_ = std::move(script);
  next_.clear();
}

void WitnessQueue::setCancelReply(WitnessReply reply) {
  std::lock_guard<std::mutex> lock(mu_);
  cancel_ = std::move(reply);
}

void WitnessQueue::setStepReply(WitnessReply reply) {
  std::lock_guard<std::mutex> lock(mu_);
  step_ = std::move(reply);
}

void WitnessQueue::keepServiceHours(const Market& market) {
  std::lock_guard<std::mutex> lock(mu_);
  hours_ = &market;
}

bool WitnessQueue::inServiceHours(const MarketTime& t) {
  return Market::isTradingDay(t.date) && t.minuteOfDay() >= 9 * 60 && t.minuteOfDay() < 16 * 60;
}

HttpReply WitnessQueue::render(const WitnessReply& r, bool lineUp) const {
  ns::Dictionary row;
  if (lineUp) {
    row.set("staff_exist", r.staffExist);
    row.set("queue_location", r.queueLocation);
    if (r.roomOnServer) row.set("server_roomNo", roomAddress(*r.roomOnServer));
    else if (r.serverRoomNo) row.set("server_roomNo", *r.serverRoomNo);
  } else {
    row.set("flag", r.flag);
  }
  ns::Dictionary body;
  switch (r.kind) {
    case WitnessReply::Kind::Row:
      body = {{"error_no", "0"}, {"error_info", ""}, {"results", ns::Array{row}}};
      break;
    case WitnessReply::Kind::Error:
      body = {{"error_no", r.errorAsText ? ns::Value(std::to_string(r.errorNo)) : ns::Value(r.errorNo)},
              {"error_info", r.errorInfo}};
      break;
    case WitnessReply::Kind::NoErrorNo:
      body = {{"results", ns::Array{row}}};
      break;
    case WitnessReply::Kind::EmptyResults:
      body = {{"error_no", 0}, {"error_info", ""}, {"results", ns::Array{}}};
      break;
    case WitnessReply::Kind::NotJson: {
      HttpReply reply = HttpReply::text(200, "<html><body>queue busy</body></html>", "text/html; charset=utf-8");
      reply.hold = r.hold;
      return reply;
    }
    case WitnessReply::Kind::Status500:
      body = {{"error_no", "0"}, {"results", ns::Array{row}}};
      break;
  }
  HttpReply reply = HttpReply::json(ns::Value(body));
  if (r.kind == WitnessReply::Kind::Status500) reply.status = 500;
  reply.hold = r.hold;
  return reply;
}

HttpReply WitnessQueue::answer(const HttpRequest& request) {
  WitnessRequest w;
  const size_t semi = request.path.find(';');
  w.path = request.path.substr(0, semi);
  if (semi != std::string::npos) {
    constexpr std::string_view key = "jsessionid=";
    std::string params = request.path.substr(semi + 1);
    if (params.rfind(key, 0) == 0) w.jsessionid = params.substr(key.size(), params.find(';') - key.size());
  }
  w.query = request.query;
  w.funcNo = w.value("funcNo");
  WitnessReply reply;
  bool lineUp = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    record_.push_back(w);
    if (w.funcNo == "501301") {
      lineUp = true;
      if (hours_ && !inServiceHours(hours_->now())) {
        next_.erase(w.value("user_id"));
        reply = WitnessReply::error(-1, kSimWitnessServiceHoursInfo);
      } else if (lineUp_.empty()) {
        reply = WitnessReply::of(WitnessReply::Kind::EmptyResults);
      } else {
        size_t& at = next_[w.value("user_id")];
        reply = lineUp_[std::min(at, lineUp_.size() - 1)];
        if (at < lineUp_.size()) ++at;
      }
    } else if (w.funcNo == "501302") {
      next_.erase(w.value("user_id"));
      reply = cancel_;
    } else if (w.funcNo == "501303") {
      reply = step_;
    } else {
      reply = WitnessReply::error(-1, "unknown funcNo");
    }
  }
  cv_.notify_all();
  return render(reply, lineUp);
}

std::vector<WitnessRequest> WitnessQueue::requests(const std::string& funcNo) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<WitnessRequest> out;
  for (const auto& r : record_)
    if (funcNo.empty() || r.funcNo == funcNo) out.push_back(r);
  return out;
}

bool WitnessQueue::waitForRequests(size_t n, std::chrono::milliseconds limit, const std::string& funcNo) const {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, limit, [&] {
    size_t k = 0;
    for (const auto& r : record_)
      if (funcNo.empty() || r.funcNo == funcNo) ++k;
    return k >= n;
  });
}

std::vector<std::string> WitnessQueue::steps() const {
  std::vector<std::string> out;
  for (const auto& r : requests("501303")) out.push_back(r.value("step_desc"));
  return out;
}

void WitnessQueue::clearRecord() {
  std::lock_guard<std::mutex> lock(mu_);
  record_.clear();
}

uint16_t WitnessQueue::roomPort() const { return room_->port; }

std::string WitnessQueue::roomAddress(const std::string& room) const {
  return "127.0.0.1:" + std::to_string(room_->port) + ":" + room;
}

std::vector<std::string> WitnessQueue::roomLines() const {
  std::lock_guard<std::mutex> lock(room_->mu);
  return room_->lines;
}

bool WitnessQueue::waitForRoomLines(size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(room_->mu);
  return room_->cv.wait_for(lock, limit, [&] { return room_->lines.size() >= n; });
}

size_t WitnessQueue::roomConnectionCount() const {
  std::lock_guard<std::mutex> lock(room_->mu);
  return room_->accepted;
}

void WitnessQueue::closeRoomConnections() { room_->closeAll(); }

}  // namespace kvxsim
