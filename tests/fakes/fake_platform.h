#pragma once

#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/platform.h"

// A scripted desktop: each pass of the frame loop (one WaitTimer) may bring new input, and every
// call the program makes is written to a shared journal.
class FakePlatform : public platform::Platform {
 public:
  struct Input {
    int EscapeHits = 0;
    int LeftHits = 0;
    int RightHits = 0;
    bool Close = false;
    int X = 0;
    int Y = 0;
  };

  // Ends the program the way End() would, without ending the test process.
  struct Ended {};

  explicit FakePlatform(std::vector<std::string>& journal) : Journal(journal) {}

  // Input that arrives before the first loop test, then during each following timer wait.
  std::deque<Input> Script;
  // Pointer moves that land right after a zoom step has read the pointer (x is read last).
  std::deque<std::pair<int, int>> MovesAfterRead;

  void OpenDisplay(int w, int h, int depth, int refresh, int flags) override {
    Log("OpenDisplay " + std::to_string(w) + "x" + std::to_string(h) + " depth " +
        std::to_string(depth) + " refresh " + std::to_string(refresh) + " flags " +
        std::to_string(flags));
  }
  int KeyHit(int key) override {
    Arrive();
    Log("KeyHit " + std::to_string(key));
    return key == platform::EscapeKey ? std::exchange(Current.EscapeHits, 0) : 0;
  }
  int MouseHit(int button) override {
    Arrive();
    Log("MouseHit " + std::to_string(button));
    if (button == platform::LeftButton) return std::exchange(Current.LeftHits, 0);
    if (button == platform::RightButton) return std::exchange(Current.RightHits, 0);
    return 0;
  }
  int MouseX() override {
    Log("MouseX");
    const int x = Current.X;
    MoveAfterRead();
    return x;
  }
  int MouseY() override {
    Log("MouseY");
    return Current.Y;
  }
  bool CloseRequested() override {
    Arrive();
    Log("CloseRequested");
    return std::exchange(Current.Close, false);
  }
  void Present(int sync) override { Log("Present " + std::to_string(sync)); }
  void CreateTimer(int rate) override { Log("CreateTimer " + std::to_string(rate)); }
  void WaitTimer() override {
    Log("WaitTimer");
    Started = false;
    if (Script.empty()) throw Exhausted{};
  }
  void ShowWarning(const char* text) override { Log(std::string("ShowWarning ") + text); }
  [[noreturn]] void End() override {
    Log("End");
    throw Ended{};
  }

  // The script ran out while the program still waited for input.
  struct Exhausted {};

 private:
  void Arrive() {
    if (Started || Script.empty()) return;
    Started = true;
    const Input next = Script.front();
    Script.pop_front();
    // Hits add up while unread; the pointer and a close request are simply the latest state.
    Current.EscapeHits += next.EscapeHits;
    Current.LeftHits += next.LeftHits;
    Current.RightHits += next.RightHits;
    Current.Close = Current.Close || next.Close;
    Current.X = next.X;
    Current.Y = next.Y;
  }
  void MoveAfterRead() {
    if (MovesAfterRead.empty()) return;
    std::tie(Current.X, Current.Y) = MovesAfterRead.front();
    MovesAfterRead.pop_front();
  }
  void Log(std::string entry) { Journal.push_back(std::move(entry)); }

  std::vector<std::string>& Journal;
  Input Current;
  bool Started = false;
};
