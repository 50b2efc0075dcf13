/*
 * Checks the function answers in two ways: by calling answer() on hand-made requests, without a
 * network, and by sending raw bytes over a loopback socket to a started server. The first covers
 * the demo tables and the setters, the second the framing of a bare packet and its entry in the
 * server's record.
 */
#include "SimAppServices.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SimBodyCodec.h"

namespace {

TEST(SimAppServices, DeviceAccountDetailsAndDocuments) {
  kvxsim::Server sim;
  // With false no handler is installed, and the server is not started either.
  kvxsim::AppServices services(sim, false);
  struct Case {
    int action;
    ns::Dictionary fields;
    std::string key, value;  // value of key in the answer; "" with key "ErrorNo": an error
  } cases[] = {
      {44804, {{"uniqueid", "U"}, {"devicetoken", "T"}}, "ErrorNo", ""},
      {44804, {{"uniqueid", "U"}}, "ErrorNo", "-1"},
      {44800, {{"account", "880001"}}, "PID", "PID880001"},
      {44800, {}, "ErrorNo", "-1"},
      {41047, {{"id", "!"}}, "ErrorNo", ""},
      {41047, {{"id", "7"}}, "ErrorNo", "-41047"},
      {41048, {{"socid", "S24"}, {"type", "1"}}, "stockcode", "600000"},
      {41048, {{"socid", "S2"}, {"type", "1"}}, "menuid", "205"},
      {41048, {{"socid", "S2"}, {"type", "1"}}, "stockcode", "600001|1"},
      {41048, {{"socid", "none"}, {"type", "1"}}, "ErrorNo", "-1"},
      {kvxsim::kSimDocumentFunction, {{"docid", "none"}}, "ErrorNo", "-1"},
  };
  for (const auto& c : cases) {
    auto a = services.answer(kvxsim::simRequest(c.action, c.fields));
    // A success with no fields has no "ErrorNo", which reads as the empty text; that is why the
    // success rows expect "".
    EXPECT_EQ(a.fields.get(c.key).stringValue(), c.value) << c.action;
  }
  auto doc = services.answer(kvxsim::simRequest(kvxsim::kSimDocumentFunction, {}));
  EXPECT_EQ(doc.fields.get("FILEDATA").stringValue().substr(0, 4), "JVBE");  // "%PDF" in base64
  // The id "!" succeeded in the table above, so the "busy" answer can come only from the script.
  services.setInboxClearFailure(std::make_pair(-5, std::string("busy")));
  EXPECT_EQ(services.answer(kvxsim::simRequest(41047, {{"id", "!"}})).fields.get("ErrorMessage").stringValue(), "busy");
  services.setDetail("M", "2", ns::Dictionary{{"MSGTYPE", "22"}});
  EXPECT_EQ(services.answer(kvxsim::simRequest(41048, {{"socid", "M"}, {"type", "2"}})).fields.get("MSGTYPE").stringValue(),
            "22");
}

TEST(SimAppServices, TheSpeedTestPacketGetsAnEmptyFrame) {
  kvxsim::Server sim;
  ASSERT_TRUE(sim.start()) << sim.lastError();
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(sim.port());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // Six head bytes, then the text "46", the number under which the record is asked at the end.
  const unsigned char packet[] = {0xDD, 0x07, 0x02, 0x00, 0x00, 0x00, '4', '6'};
  ASSERT_EQ(::send(fd, packet, sizeof packet, 0), static_cast<ssize_t>(sizeof packet));
  // The wait is bounded to 5 seconds, so a missing answer fails the test instead of blocking in
  // recv.
  pollfd p{fd, POLLIN, 0};
  ASSERT_GT(::poll(&p, 1, 5000), 0);
  unsigned char got[16];
  ssize_t n = ::recv(fd, got, sizeof got, 0);
  ::close(fd);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(got[0], 0xDD);
  EXPECT_EQ(got[1], 0x07);
  // The OR is zero only when all four bytes are zero.
  EXPECT_EQ(got[2] | got[3] | got[4] | got[5], 0);
  EXPECT_TRUE(sim.errors().empty());
  EXPECT_EQ(sim.requests(46).size(), 1u);
}

}  // namespace
