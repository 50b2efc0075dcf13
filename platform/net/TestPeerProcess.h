#pragma once
// What the tests' real peers (prosody, mosquitto, their tools) need to be run as child
// processes of a threaded test program: a loopback port kept for the peer, a probe that the
// peer accepts there, a program lookup, and fork-and-exec with the argument list built
// before the fork (the child of a threaded program may only exec). A spawned child gets
// SIGTERM when the test program ends, however it ends.
//
// Any thread of the test program.
//
//   net::ReservedLoopbackPort port;  // held while the peer may run
//   pid_t pid = net::testing::spawnProgram({"mosquitto", "-p", std::to_string(port.port())});
//   ASSERT_TRUE(net::testing::waitForLoopbackPort(port.port(), 10000, &pid));
//   net::testing::stopProgram(pid);
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LoopbackPort.h"

namespace net::testing {

bool loopbackAccepts(uint16_t port);
// Whether a server asking for the loopback port now (binding it without SO_REUSEADDR)
// would be given it.
bool loopbackPortFree(uint16_t port);
// On the PATH, or in /usr/sbin.
bool programInstalled(const std::string& name);
// Starts the program with stdin and stderr on /dev/null and stdout on outFile (empty:
// /dev/null); -1 when it could not fork.
pid_t spawnProgram(const std::vector<std::string>& argv, const std::string& outFile = "");
// Runs it to its end: its exit status, -1 when it did not exit normally.
int runProgram(const std::vector<std::string>& argv);
// Waits (real time) until the port accepts; false at the limit or when the child pid
// ended first (*pid is then -1).
bool waitForLoopbackPort(uint16_t port, int limitMs, pid_t* pid);
// SIGTERM and reap.
void stopProgram(pid_t pid);
// With openssl: a test CA (dir/ca.pem, dir/ca.key) and a server key and certificate it
// signed for commonName with that subjectAltName ("DNS:host,IP:127.0.0.1").
bool makeTestCertificates(const std::string& dir, const std::string& commonName, const std::string& subjectAltName,
                          const std::string& keyFile, const std::string& certFile);

}  // namespace net::testing
