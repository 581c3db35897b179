/*
 * Relays stream connections between two Unix sockets, holding what passes in each direction for a
 * fixed time. The constructor listens and starts one thread, whose poll loop accepts connections,
 * reads pieces, stamps each with a due time and sends those whose time has come. Only that thread
 * touches the joined pairs, so they need no lock. The destructor wakes the loop through a pipe and
 * joins it before closing the descriptors they share.
 */
#include "delaying_relay.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <list>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// One direction of a joined pair: what was read from From, each piece due at To after the delay.
struct Direction {
  int From;
  int To;
  struct Piece {
    Clock::time_point Due;
    std::vector<char> Bytes;
  };
  // Oldest first: every piece waits equally long, so the front is always the next one due.
  std::deque<Piece> Held;
  bool Ended = false;  // From was closed; To is shut for writing once nothing is held
};

// Each way's To is the other's From, so closing both From descriptors closes each socket exactly
// once.
struct Pair {
  Direction Ways[2];
  bool Done() const {
    return Ways[0].Ended && Ways[1].Ended && Ways[0].Held.empty() && Ways[1].Held.empty();
  }
};

}  // namespace

DelayingRelay::DelayingRelay(std::string path, std::string target, std::chrono::milliseconds delay)
    : Path(std::move(path)), Target(std::move(target)), Delay(delay) {
  Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = AddressOf(Path);
  if (Listener < 0 ||
      bind(Listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(Listener, 8) != 0 || pipe(StopPipe) != 0) {
    ADD_FAILURE() << "cannot listen at " << Path << ": " << std::strerror(errno);
    return;
  }
  // Started last, when the listener and pipe are ready; after a failure above, the thread stays
  // unjoinable and the destructor only cleans up.
  Thread = std::thread(&DelayingRelay::Relay, this);
}

DelayingRelay::~DelayingRelay() {
  if (Thread.joinable()) {
    const char stop = 0;
    // The loop may be in a poll without a timeout, which this byte ends.
    EXPECT_EQ(write(StopPipe[1], &stop, 1), 1);
    Thread.join();
  }
  for (const int fd : {Listener, StopPipe[0], StopPipe[1]})
    if (fd >= 0) close(fd);
  unlink(Path.c_str());
}

void DelayingRelay::Relay() {
  std::list<Pair> pairs;
  for (;;) {
    std::vector<pollfd> watched = {{StopPipe[0], POLLIN, 0}, {Listener, POLLIN, 0}};
    auto wake = Clock::time_point::max();
    for (Pair& pair : pairs)
      for (Direction& way : pair.Ways) {
        // A socket at its end stays readable, so watching it further would make poll return at
        // once every round.
        if (!way.Ended) watched.push_back({way.From, POLLIN, 0});
        if (!way.Held.empty()) wake = std::min(wake, way.Held.front().Due);
      }
    int timeoutMs = -1;
    // Rounded up: with 0.4 ms left the timeout is 1, where 0 would spin until the piece is due.
    if (wake != Clock::time_point::max())
      timeoutMs = static_cast<int>(std::max<long>(
          0, std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count()));
    if (poll(watched.data(), watched.size(), timeoutMs) < 0 && errno != EINTR) return;
    // Stopping drops whatever is still held.
    if (watched[0].revents != 0) break;
    if ((watched[1].revents & POLLIN) != 0) {
      const int accepted = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
      const int joined = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un address = AddressOf(Target);
      if (accepted >= 0 && joined >= 0 &&
          connect(joined, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        pairs.push_back(Pair{{{accepted, joined, {}}, {joined, accepted, {}}}});
    }
    const auto now = Clock::now();
    for (Pair& pair : pairs)
      for (Direction& way : pair.Ways) {
        // Any event counts, a hang-up too, as the read then reports the end. A pair accepted this
        // round is not in the list yet and is first read in the next.
        for (const pollfd& source : watched)
          if (source.fd == way.From && source.revents != 0 && !way.Ended) {
            std::vector<char> bytes(65536);
            const ssize_t got = read(way.From, bytes.data(), bytes.size());
            if (got <= 0) {
              way.Ended = true;
            } else {
              bytes.resize(got);
              way.Held.push_back({now + Delay, std::move(bytes)});
            }
          }
        // Written whole, blocking: the far end reads what it is sent.
        while (!way.Held.empty() && way.Held.front().Due <= Clock::now()) {
          const std::vector<char>& bytes = way.Held.front().Bytes;
          for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t wrote =
                send(way.To, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += wrote;
          }
          way.Held.pop_front();
        }
        // The end is passed on only after the last held byte, while the other direction can still
        // carry data.
        if (way.Ended && way.Held.empty()) shutdown(way.To, SHUT_WR);
      }
    pairs.remove_if([](const Pair& pair) {
      if (!pair.Done()) return false;
      close(pair.Ways[0].From);
      close(pair.Ways[1].From);
      return true;
    });
  }
  for (const Pair& pair : pairs) {
    close(pair.Ways[0].From);
    close(pair.Ways[1].From);
  }
}
