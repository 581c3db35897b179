#pragma once

#include <map>
#include <string>
#include <vector>

// Counts every heap allocation of the process while counting is on: the binary that links this
// replaces malloc, calloc, realloc and the aligned allocators for every library in the process
// (operator new, SDL, Xlib and the GL driver all end up there), from every thread.
namespace heap_count {

void Start();  // clears the counts and starts counting
void Stop();

long Total();
// Blocks allocated minus blocks freed while counting: above zero, the heap grew.
long LiveBlockChange();

struct ThreadCount {
  int Tid;
  std::string Name;  // the thread's name while it still runs, "ended" afterwards
  long Allocations;
};
std::vector<ThreadCount> ByThread();

// Allocations by the library whose code asked for them: the nearest caller outside the C and C++
// runtime libraries. The binary's own code (operator new or malloc called from it, directly or
// through the standard library) counts as OwnCode. The first RecordedStacks allocations are
// attributed; later ones count only in Total and ByThread.
inline const std::string OwnCode = "own code";
constexpr int RecordedStacks = 20000;
std::map<std::string, long> ByCaller();

}  // namespace heap_count
