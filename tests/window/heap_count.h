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
// Blocks allocated while counting and not freed since (frees of older blocks do not offset them);
// may be read while counting goes on.
long LiveBlocks();
// Whether more blocks were live at once than the count can hold (then LiveBlocks is too low).
bool LiveBlocksOverflowed();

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
// The live blocks by the library that asked for them, as ByCaller names them.
std::map<std::string, long> LiveByCaller();

}  // namespace heap_count
