#include "TestPeerProcess.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net::testing {
namespace {

// A socket bound to the loopback port (0: any free one), with SO_REUSEADDR as the tests'
// peers bind theirs or without; -1 when the bind was refused.
int peerProcessBind(uint16_t port, bool reuse, uint16_t* bound = nullptr) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    return -1;
  }
  if (bound) *bound = ntohs(a.sin_port);
  return fd;
}

// The peer (binding as prosody and mosquitto do) listens on the kept port, started and
// started again; no other server is given the port meanwhile, neither asking for it nor
// asking for any free port, as servers of the programs run beside this one do.
TEST(ReservedLoopbackPort, ThePeerListensThereAndNoOtherServerIsGivenIt) {
  ReservedLoopbackPort kept;
  ASSERT_NE(kept.port(), 0);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    EXPECT_FALSE(loopbackPortFree(kept.port()));
    int peer = peerProcessBind(kept.port(), true);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::listen(peer, 4), 0);
    EXPECT_TRUE(loopbackAccepts(kept.port()));
    ::close(peer);
    EXPECT_FALSE(loopbackAccepts(kept.port()));
  }
  // Any free port: the system hands out a port found free and let go again within a few
  // thousand such binds.
  for (int i = 0; i < 10000; ++i) {
    for (bool reuse : {false, true}) {
      uint16_t got = 0;
      int fd = peerProcessBind(0, reuse, &got);
      ASSERT_GE(fd, 0);
      ::close(fd);
      ASSERT_NE(got, kept.port()) << "after " << i << " binds";
    }
  }
}

}  // namespace
}  // namespace net::testing
