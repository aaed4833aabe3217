#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/progress.h"
#include "system_handle.h"

namespace terazi {
namespace {

// A connected pair of loopback TCP sockets, as a driver's connection to a
// server that never answers.
struct LoopbackPair {
  UniqueFd listener, client, server;

  bool Make() {
    listener = UniqueFd(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (!listener.valid() ||
        bind(listener.get(), reinterpret_cast<sockaddr*>(&address),
             sizeof address) != 0 ||
        listen(listener.get(), 1) != 0 ||
        getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address),
                    &length) != 0) {
      return false;
    }
    client = UniqueFd(socket(AF_INET, SOCK_STREAM, 0));
    if (!client.valid() ||
        connect(client.get(), reinterpret_cast<sockaddr*>(&address),
                sizeof address) != 0) {
      return false;
    }
    server = UniqueFd(accept(listener.get(), nullptr, nullptr));
    return server.valid();
  }
};

// A call blocked on a connection that the watchdog gives up comes back, and
// the watchdog's last resort is not taken.
TEST(ProgressWatchPosixTest, GivenUpConnectionEndsTheBlockedCall) {
  LoopbackPair pair;
  ASSERT_TRUE(pair.Make()) << "no loopback TCP here";
  ProgressWatch watch("test", std::chrono::hours(24));
  std::atomic<int> last_resort{0};
  watch.Arm(std::chrono::seconds(0), [&last_resort] { ++last_resort; });
  char byte = 0;
  // Blocks until the watchdog shuts the socket down: the server end never
  // writes.
  const ssize_t got = recv(pair.client.get(), &byte, 1, 0);
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(watch.Disarm());
  watch.Close();
  EXPECT_EQ(last_resort.load(), 0);
}

TEST(ProgressWatchPosixTest, ReleaseLeavesOtherDescriptorsAlone) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const UniqueFd read_end(pipe_fds[0]), write_end(pipe_fds[1]);
  int unix_pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, unix_pair), 0);
  const UniqueFd a(unix_pair[0]), b(unix_pair[1]);
  LoopbackPair listening;
  ASSERT_TRUE(listening.Make());
  listening.client.Reset();
  listening.server.Reset();
  // A pipe, a local socket pair and a listening socket are no connection.
  EXPECT_FALSE(ReleaseDriverConnections());
  EXPECT_EQ(write(write_end.get(), "x", 1), 1);
  EXPECT_EQ(send(a.get(), "y", 1, 0), 1);
  char c = 0;
  EXPECT_EQ(recv(b.get(), &c, 1, 0), 1);
}

}  // namespace
}  // namespace terazi
