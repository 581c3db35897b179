#include "heap_count.h"

#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

// glibc's own allocator under its exported second names; the replacements below count and pass
// every call on to it, so memory from either side can be freed by the other.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

constexpr int MaxThreads = 64;
constexpr int StackDepth = 12;
constexpr int CounterFrames = 2;  // CountAllocation and the replaced allocator that called it

struct ThreadSlot {
  std::atomic<int> Tid{0};
  std::atomic<long> Allocations{0};
};

struct Stack {
  void* Frames[StackDepth];
  int Depth;
};

// The blocks allocated while counting and not freed since, each with the index of its recorded
// stack: an open-addressing hash set in static memory, since the allocator cannot allocate.
class LiveSet {
 public:
  static constexpr int Capacity = 1 << 16;

  void Clear() {
    const Lock lock(Busy);
    for (Entry& entry : Entries) entry = {};
    Size = 0;
    Overflowed = false;
  }
  void Insert(void* block, int stack) {
    const Lock lock(Busy);
    if (Size >= Capacity * 3 / 4) {
      Overflowed = true;
      return;
    }
    int slot = Home(block);
    while (Entries[slot].Block != nullptr) slot = Next(slot);
    Entries[slot] = {block, stack};
    ++Size;
  }
  // Whether the block was in the set.
  bool Erase(void* block) {
    const Lock lock(Busy);
    int slot = Home(block);
    while (Entries[slot].Block != block) {
      if (Entries[slot].Block == nullptr) return false;
      slot = Next(slot);
    }
    // Moves later entries of the probe run back into the hole, so that lookups never stop early.
    for (int next = Next(slot);; next = Next(next)) {
      if (Entries[next].Block == nullptr) break;
      const int home = Home(Entries[next].Block);
      const bool passesHole =
          slot <= next ? (home <= slot || home > next) : (home <= slot && home > next);
      if (passesHole) {
        Entries[slot] = Entries[next];
        slot = next;
      }
    }
    Entries[slot] = {};
    --Size;
    return true;
  }
  long Count() {
    const Lock lock(Busy);
    return Size;
  }
  bool Full() {
    const Lock lock(Busy);
    return Overflowed;
  }
  template <typename Visit>
  void ForEach(Visit visit) {
    const Lock lock(Busy);
    for (const Entry& entry : Entries)
      if (entry.Block != nullptr) visit(entry.StackIndex);
  }

 private:
  struct Entry {
    void* Block = nullptr;
    int StackIndex = 0;
  };
  struct Lock {
    explicit Lock(std::atomic_flag& flag) : Flag(flag) {
      while (Flag.test_and_set(std::memory_order_acquire)) {
      }
    }
    ~Lock() { Flag.clear(std::memory_order_release); }
    std::atomic_flag& Flag;
  };
  static int Home(void* block) {
    const auto bits = reinterpret_cast<std::uintptr_t>(block) >> 4;
    return static_cast<int>((bits * 0x9E3779B97F4A7C15ull) >> 48);
  }
  static int Next(int slot) { return (slot + 1) & (Capacity - 1); }

  std::atomic_flag Busy = ATOMIC_FLAG_INIT;
  Entry Entries[Capacity];
  long Size = 0;
  bool Overflowed = false;
};

std::atomic<bool> Counting{false};
ThreadSlot Threads[MaxThreads];
std::atomic<long> OtherThreads{0};  // allocations of threads beyond MaxThreads
std::atomic<int> StacksTaken{0};
Stack Stacks[heap_count::RecordedStacks];
LiveSet Live;

thread_local int OwnTid = 0;
thread_local bool InCounter = false;  // backtrace may allocate on its first use in a thread

void CountThread() {
  if (OwnTid == 0) OwnTid = static_cast<int>(gettid());
  for (ThreadSlot& slot : Threads) {
    int tid = slot.Tid.load();
    if (tid == 0 && slot.Tid.compare_exchange_strong(tid, OwnTid)) tid = OwnTid;
    if (tid == OwnTid) {
      slot.Allocations.fetch_add(1);
      return;
    }
  }
  OtherThreads.fetch_add(1);
}

// Called directly by each replaced allocator, so that the allocator's caller is always the same
// number of frames up. An allocation that made a new block passes it as added; one that moved a
// block it had (realloc) passes the old one as moved too. Returns the stack's index.
[[gnu::noinline]] void CountAllocation(void* added, void* moved = nullptr) {
  if (!Counting.load(std::memory_order_relaxed) || InCounter) return;
  InCounter = true;
  CountThread();
  const int taken = StacksTaken.fetch_add(1);
  if (taken < heap_count::RecordedStacks)
    Stacks[taken].Depth = backtrace(Stacks[taken].Frames, StackDepth);
  // A block that predates the count stays out of it when it moves.
  if (added != nullptr && (moved == nullptr || Live.Erase(moved))) Live.Insert(added, taken);
  InCounter = false;
}

void CountFree(void* block) {
  if (!Counting.load(std::memory_order_relaxed) || InCounter || block == nullptr) return;
  InCounter = true;
  Live.Erase(block);
  InCounter = false;
}

std::string ThreadName(int tid) {
  std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  return std::getline(comm, name) ? name : "ended";
}

std::string LibraryOf(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "unknown";
  static const void* ownBase = [] {
    Dl_info own{};
    dladdr(reinterpret_cast<void*>(&CountAllocation), &own);
    return own.dli_fbase;
  }();
  if (info.dli_fbase == ownBase) return heap_count::OwnCode;
  const std::string path = info.dli_fname;
  return path.substr(path.rfind('/') + 1);
}

bool IsRuntime(const std::string& library) {
  return library.rfind("libc.so", 0) == 0 || library.rfind("libstdc++.so", 0) == 0;
}

std::string Caller(const Stack& stack) {
  for (int frame = CounterFrames; frame < stack.Depth; ++frame) {
    const std::string library = LibraryOf(stack.Frames[frame]);
    if (!IsRuntime(library)) return library;
  }
  return "C or C++ runtime";
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  void* block = __libc_malloc(size);
  CountAllocation(block);
  return block;
}

void* calloc(std::size_t count, std::size_t size) {
  void* block = __libc_calloc(count, size);
  CountAllocation(block);
  return block;
}

}  // extern "C"

namespace {

// Resizing counts as an allocation (it may move the block); realloc(nullptr, n) makes a block
// and realloc(p, 0) frees one. Inlined, so that the allocator's caller stays two frames up.
[[gnu::always_inline]] inline void* Resize(void* block, std::size_t size) {
  if (block != nullptr && size == 0) {
    CountFree(block);
    return __libc_realloc(block, size);
  }
  void* resized = __libc_realloc(block, size);
  if (resized != nullptr && block != nullptr && resized != block)
    CountAllocation(resized, block);
  else
    CountAllocation(block == nullptr ? resized : nullptr);
  return resized;
}

}  // namespace

extern "C" {

void* realloc(void* block, std::size_t size) { return Resize(block, size); }

void* reallocarray(void* block, std::size_t count, std::size_t size) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return Resize(block, bytes);
}

void free(void* block) {
  CountFree(block);
  __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) {
  void* block = __libc_memalign(alignment, size);
  CountAllocation(block);
  return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  void* block = __libc_memalign(alignment, size);
  CountAllocation(block);
  return block;
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  CountAllocation(block);
  *result = block;
  return 0;
}

void* valloc(std::size_t size) {
  void* block = __libc_valloc(size);
  CountAllocation(block);
  return block;
}

void* pvalloc(std::size_t size) {
  void* block = __libc_pvalloc(size);
  CountAllocation(block);
  return block;
}

}  // extern "C"

namespace heap_count {

void Start() {
  // Loads the unwinder now, so that recording a caller later allocates nothing of its own.
  void* warmUp[1];
  backtrace(warmUp, 1);
  for (ThreadSlot& slot : Threads) {
    slot.Tid = 0;
    slot.Allocations = 0;
  }
  OtherThreads = 0;
  Live.Clear();
  StacksTaken = 0;
  Counting = true;
}

void Stop() { Counting = false; }

long Total() {
  long total = OtherThreads.load();
  for (const ThreadSlot& slot : Threads) total += slot.Allocations.load();
  return total;
}

long LiveBlocks() { return Live.Count(); }

bool LiveBlocksOverflowed() { return Live.Full(); }

std::vector<ThreadCount> ByThread() {
  std::vector<ThreadCount> counts;
  for (const ThreadSlot& slot : Threads)
    if (slot.Allocations.load() > 0)
      counts.push_back({slot.Tid.load(), ThreadName(slot.Tid.load()), slot.Allocations.load()});
  if (OtherThreads.load() > 0) counts.push_back({0, "other threads", OtherThreads.load()});
  return counts;
}

std::map<std::string, long> ByCaller() {
  std::map<std::string, long> counts;
  const int taken = std::min(StacksTaken.load(), RecordedStacks);
  for (int i = 0; i < taken; ++i) ++counts[Caller(Stacks[i])];
  return counts;
}

std::map<std::string, long> LiveByCaller() {
  // Collected first: naming a caller reads files and allocates, which must not happen under the
  // set's lock.
  std::vector<int> stacks;
  stacks.reserve(LiveSet::Capacity);
  Live.ForEach([&](int stack) { stacks.push_back(stack); });
  std::map<std::string, long> counts;
  for (int stack : stacks) ++counts[stack < RecordedStacks ? Caller(Stacks[stack]) : "unrecorded"];
  return counts;
}

}  // namespace heap_count
