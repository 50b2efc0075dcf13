#pragma once
// What the benchmarks that speak HTTP to the local server share: a home folder of their own,
// a loopback connection, and cutting one whole reply off what has come in.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kvxBenchHome.h"

// Points the app's home at a fresh temporary folder named after the benchmark.
inline bool kvxBenchHome(const std::string& name) { return !kvxbench::benchHome("kvxbench-" + name + "-").empty(); }

// A connected loopback socket without Nagle's delay, or -1.
inline int kvxBenchConnect(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// When `in` starts with a whole reply (its length from "Content-Length"), takes it off and
// answers true; its body into `body` and its status code into `status` when given (0 when
// the reply does not start with a status line).
inline bool kvxBenchTakeReply(std::string& in, std::string* body = nullptr, int* status = nullptr) {
  size_t end = in.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  if (status) *status = in.rfind("HTTP/1.", 0) == 0 && in.size() > 12 ? std::atoi(in.c_str() + 9) : 0;
  size_t cl = in.find("Content-Length: ");
  size_t length = cl != std::string::npos && cl < end ? std::stoul(in.substr(cl + 16)) : 0;
  if (in.size() < end + 4 + length) return false;
  if (body) *body = in.substr(end + 4, length);
  in.erase(0, end + 4 + length);
  return true;
}
