#include "SimHttpRoutes.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

#include "foundation/Json.h"
#include "foundation/Text.h"

namespace kvxsim {

namespace {

std::string simHttpLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string simHttpTrim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

std::string simHttpDecode(std::string_view part) {
  auto d = ns::percentDecode(part, true);
  return d ? *d : std::string(part);
}

}  // namespace

std::string HttpRequest::value(std::string_view name) const {
  for (const auto& [k, v] : query)
    if (k == name) return v;
  return {};
}

bool HttpRequest::has(std::string_view name) const { return countOf(name) > 0; }

size_t HttpRequest::countOf(std::string_view name) const {
  return static_cast<size_t>(
      std::count_if(query.begin(), query.end(), [&](const auto& item) { return item.first == name; }));
}

HttpReply HttpReply::json(const ns::Value& value) {
  HttpReply r;
  auto text = ns::toJson(value);
  if (!text) return HttpReply::text(500, "no JSON form: " + text.error);
  r.body = std::move(*text.text);
  return r;
}

HttpReply HttpReply::text(int status, std::string body, std::string contentType) {
  HttpReply r;
  r.status = status;
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  return r;
}

HttpReply HttpReply::notFound() { return text(404, "not found"); }

HttpReply HttpReply::silent() {
  HttpReply r;
  r.kind = Kind::Silent;
  return r;
}

HttpReply HttpReply::close() {
  HttpReply r;
  r.kind = Kind::Close;
  return r;
}

std::string httpReason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// --- routes ------------------------------------------------------------------------------

void HttpRoutes::on(std::string path, HttpHandler handler) {
  std::lock_guard<std::mutex> l(mu_);
  handlers_[std::move(path)] = std::move(handler);
}

void HttpRoutes::remove(const std::string& path) {
  {
    std::lock_guard<std::mutex> l(mu_);
    handlers_.erase(path);
  }
  // A call under way holds callMu_: waiting for it outlasts that call.
  std::lock_guard<std::mutex> wait(callMu_);
}

const HttpHandler* HttpRoutes::find(std::string_view path) const {
  if (auto it = handlers_.find(path); it != handlers_.end()) return &it->second;
  const HttpHandler* best = nullptr;
  size_t bestLength = 0;
  for (const auto& [p, h] : handlers_) {
    if (p.empty() || p.back() != '/' || p.size() <= bestLength) continue;
    if (path.substr(0, p.size()) == p) {
      best = &h;
      bestLength = p.size();
    }
  }
  return best;
}

bool HttpRoutes::handles(std::string_view path) const {
  std::lock_guard<std::mutex> l(mu_);
  return find(path) != nullptr;
}

HttpReply HttpRoutes::answer(const HttpRequest& request) {
  std::lock_guard<std::mutex> call(callMu_);
  HttpHandler handler;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (recording_) record_.push_back(request);
    if (const HttpHandler* h = find(request.path)) handler = *h;
    cv_.notify_all();
  }
  if (!handler) return HttpReply::notFound();
  return handler(request);
}

void HttpRoutes::setRecording(bool on) {
  std::lock_guard<std::mutex> l(mu_);
  recording_ = on;
  if (!on) std::vector<HttpRequest>().swap(record_);
}

std::vector<HttpRequest> HttpRoutes::requests(std::string_view path) const {
  std::lock_guard<std::mutex> l(mu_);
  if (path.empty()) return record_;
  std::vector<HttpRequest> out;
  for (const auto& r : record_)
    if (r.path == path) out.push_back(r);
  return out;
}

size_t HttpRoutes::requestCount(std::string_view path) const {
  std::lock_guard<std::mutex> l(mu_);
  if (path.empty()) return record_.size();
  return static_cast<size_t>(
      std::count_if(record_.begin(), record_.end(), [&](const HttpRequest& r) { return r.path == path; }));
}

void HttpRoutes::clearRecord() {
  std::lock_guard<std::mutex> l(mu_);
  record_.clear();
}

bool HttpRoutes::waitForRequests(size_t n, std::chrono::milliseconds limit, std::string_view path) const {
  std::unique_lock<std::mutex> l(mu_);
  auto count = [&] {
    if (path.empty()) return record_.size();
    return static_cast<size_t>(
        std::count_if(record_.begin(), record_.end(), [&](const HttpRequest& r) { return r.path == path; }));
  };
  return cv_.wait_for(l, limit, [&] { return count() >= n; });
}

// --- reading requests --------------------------------------------------------------------

bool servesHost(std::string_view host) {
  if (host.empty()) return true;
  std::string name;
  if (host.front() == '[') {
    const size_t close = host.find(']');
    name = std::string(host.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  } else {
    name = std::string(host.substr(0, host.rfind(':')));
  }
  while (!name.empty() && name.back() == '.') name.pop_back();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "localhost") return true;
  unsigned char bytes[sizeof(in6_addr)];
  return inet_pton(AF_INET, name.c_str(), bytes) == 1 || inet_pton(AF_INET6, name.c_str(), bytes) == 1;
}

bool startsHttpRouteRequest(std::string_view firstBytes) {
  return firstBytes.substr(0, 4) == "GET " || firstBytes.substr(0, 5) == "HEAD ";
}

HttpRequestReader::Status HttpRequestReader::next(HttpRequest& out, std::string* error) {
  auto fail = [&](std::string e) {
    if (error) *error = std::move(e);
    buffer_.clear();
    return Status::Error;
  };
  size_t end = buffer_.find("\r\n\r\n");
  if (end == std::string::npos) {
    if (buffer_.size() > maxHead_) return fail("HTTP head too long");
    return Status::NeedMore;
  }
  const size_t headLength = end + 4;
  if (headLength > maxHead_) return fail("HTTP head too long");
  std::string_view head(buffer_.data(), end);

  HttpRequest r;
  size_t lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  size_t sp1 = line.find(' ');
  size_t sp2 = sp1 == std::string_view::npos ? std::string_view::npos : line.find(' ', sp1 + 1);
  if (sp1 == std::string_view::npos || sp2 == std::string_view::npos)
    return fail("bad request line: " + std::string(line));
  r.method = std::string(line.substr(0, sp1));
  r.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  std::string_view version = line.substr(sp2 + 1);
  if (version.substr(0, 5) != "HTTP/") return fail("bad request line: " + std::string(line));
  if (r.method != "GET" && r.method != "HEAD") return fail("method not served: " + r.method);
  if (r.target.empty() || r.target[0] != '/') return fail("bad request target: " + r.target);

  size_t at = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
  while (at < head.size()) {
    size_t e = head.find("\r\n", at);
    if (e == std::string_view::npos) e = head.size();
    std::string_view h = head.substr(at, e - at);
    at = e + 2;
    size_t colon = h.find(':');
    if (colon == std::string_view::npos || colon == 0) return fail("bad header line: " + std::string(h));
    r.headers[simHttpLower(std::string(h.substr(0, colon)))] = simHttpTrim(h.substr(colon + 1));
  }
  if (r.headers.count("transfer-encoding")) return fail("chunked request bodies are not served");
  size_t length = 0;
  if (auto h = r.headers.find("content-length"); h != r.headers.end()) {
    const std::string& v = h->second;
    if (v.empty() || v.size() > 12 || !std::all_of(v.begin(), v.end(), ::isdigit))
      return fail("bad Content-Length " + v);
    length = std::stoull(v);
    if (length > maxBody_) return fail("request body above the limit");
  }
  if (buffer_.size() < headLength + length) return Status::NeedMore;
  r.body.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(headLength),
                buffer_.begin() + static_cast<std::ptrdiff_t>(headLength + length));
  buffer_.erase(0, headLength + length);

  std::string_view target = r.target;
  size_t hash = target.find('#');
  if (hash != std::string_view::npos) target = target.substr(0, hash);
  size_t q = target.find('?');
  r.path = std::string(target.substr(0, q));
  if (q != std::string_view::npos) {
    r.rawQuery = std::string(target.substr(q + 1));
    std::string_view rest = *r.rawQuery;
    while (!rest.empty()) {
      size_t amp = rest.find('&');
      std::string_view part = rest.substr(0, amp);
      rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
      if (part.empty()) continue;
      size_t eq = part.find('=');
      if (eq == std::string_view::npos) {
        r.query.emplace_back(simHttpDecode(part), std::string());
      } else {
        r.query.emplace_back(simHttpDecode(part.substr(0, eq)), simHttpDecode(part.substr(eq + 1)));
      }
    }
  }
  out = std::move(r);
  return Status::Request;
}

ns::Data renderHttpReply(const HttpReply& reply, const HttpRequest& request, bool& closeAfter) {
  closeAfter = false;
  if (reply.kind == HttpReply::Kind::Silent) return {};
  if (reply.kind == HttpReply::Kind::Close) {
    closeAfter = true;
    return {};
  }
  auto c = request.headers.find("connection");
  closeAfter = c != request.headers.end() && simHttpLower(c->second) == "close";
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + httpReason(reply.status) + "\r\n";
  out += "Content-Type: " + reply.contentType + "\r\n";
  out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
  out += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  if (request.method != "HEAD") out += reply.body;
  return ns::Data(out.begin(), out.end());
}

}  // namespace kvxsim
