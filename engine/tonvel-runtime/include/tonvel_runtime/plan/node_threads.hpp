#pragma once
// Rendering the nodes of a prepared program on several threads, for
// offline renders (the live engine keeps its one real-time thread).
//
// The node list is cut into chains: a node joins the chain of its inputs
// when they all come from one chain (an instrument, its effects, its fader,
// its sends), and a node that mixes several chains (a bus or the master)
// starts a chain that waits for them.
//
// The threads take a run of blocks at once: every node has a buffer per
// block of the run, so a chain may render several blocks ahead of the
// chains that read it, and a thread stays with one chain for as long as its
// inputs are ready. The next run may start before the last is finished:
// its chains go on while the chains that mix the last one catch up and its
// audio is handed on. A chain also does its own share of each block's start
// (the events of its instruments, the lanes and first gains of its nodes
// and strips), so no thread waits for a block to begin. A node does exactly
// the same work in the same order on any thread, every node writes a buffer
// of its own, and sums add their inputs in their fixed order, so the output
// is the same bit for bit whatever the number of threads.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "tonvel_runtime/plan/block_plan.hpp"
#include "tonvel_runtime/plan/exec.hpp"

namespace tonvel_runtime::shared {
class Shared;
}

namespace tonvel_runtime::plan {

class PreparedProgram;

// Chains of nodes and what each waits for.
struct NodeChains {
  // Node indices, chain after chain, each chain in processing order.
  std::vector<std::uint32_t> nodes;
  // Where each chain starts in `nodes`; one more entry ends the last.
  std::vector<std::uint32_t> starts;
  // Per chain: the chains that read from it.
  std::vector<std::vector<std::uint32_t>> readers;
  // Per chain: the chains it reads from.
  std::vector<std::vector<std::uint32_t>> sources;
  // Per node: its chain (kNoChain for the output node).
  std::vector<std::uint32_t> chain_of;

  static constexpr std::uint32_t kNoChain = ~std::uint32_t{0};

  std::size_t size() const { return sources.size(); }
};

// Cuts the nodes of a program whose nodes each write their own buffer
// (`separate_buffers`) into chains.
NodeChains chain_nodes(const PreparedProgram& program);

class NodeThreads {
 public:
  // Blocks rendered in one run at most: 256 blocks of 64 frames, about a
  // third of a second at 48 kHz. Every node has a buffer per block of two
  // runs (one rendered while the other is handed on), so a run holds as
  // many blocks as kRunBufferBytes allows: with the next run under way
  // before the last is joined, longer runs gain little, and on a busy
  // machine threads that hold a chain for long are given the processor
  // less often than those that let go of it now and then.
  static constexpr std::size_t kRunBlocks = 256;
  // What the buffers of both runs may take, unless even kShortestRun
  // blocks need more.
  static constexpr std::size_t kRunBufferBytes = std::size_t{2} << 20;
  static constexpr std::size_t kShortestRun = 16;

  // Gives the program's nodes their own buffers, one per block of two runs,
  // and starts `threads` - 1 workers (the rendering thread is the last one).
  NodeThreads(PreparedProgram& program, unsigned threads);
  ~NodeThreads();
  NodeThreads(const NodeThreads&) = delete;
  NodeThreads& operator=(const NodeThreads&) = delete;

  // Blocks a run may hold: at most kRunBlocks, or 1 when some strip's fader
  // sits in more than one chain, so that a block's start cannot be shared
  // out.
  std::size_t run_blocks() const { return run_blocks_; }

  // Starts rendering the blocks of `plans` (at most run_blocks()) after
  // those of the runs started before, the k-th into the program's buffers
  // of slot `first + k`, and returns `first`. At most two runs are under
  // way at once: a run is started only while fewer are, and the chains of
  // the later one go ahead while the earlier one is finished. `plans` must
  // stay as they are until the run is finished. Called on the rendering
  // thread, the only one that starts and finishes runs.
  std::size_t start(PreparedProgram& program, std::span<const BlockPlan> plans, shared::Shared& shared);
  // Waits, rendering meanwhile, until every chain has rendered every block
  // of the oldest run under way, and returns the samples it scrubbed.
  std::uint64_t finish();
  // start, then finish: renders `plans` into the slots from 0 when no run
  // is under way.
  std::uint64_t run(PreparedProgram& program, std::span<const BlockPlan> plans, shared::Shared& shared);

  // Voices sounding after the k-th block of the last run finished.
  std::uint32_t voices_after(std::size_t block) const;

  // Where a thread's time went since the threads started, in seconds of
  // wall time: rendering blocks, polling for a change, asleep; and the
  // processor time the thread had used when it last let go of a chain or
  // went idle (a busy machine stretches wall times, not this).
  struct ThreadTimes {
    double working = 0.0;
    double polling = 0.0;
    double sleeping = 0.0;
    double processor = 0.0;
  };
  // One entry per thread, the workers first and the rendering thread last.
  std::vector<ThreadTimes> thread_times();
  // Per chain: seconds spent rendering it so far.
  std::vector<double> chain_times();

 private:
  // What a chain does at the start of each block besides its nodes.
  struct Duties {
    std::vector<std::uint32_t> lanes;
    std::vector<std::uint32_t> strips;
    std::vector<std::uint32_t> instruments;
  };
  // A run under way. Blocks are counted from the first block of the first
  // run; a run's blocks are [first, first + plans.size()).
  struct Run {
    std::span<const BlockPlan> plans;
    std::uint64_t first = 0;
    std::size_t first_slot = 0;
    // Chains not yet through the run, and the samples they scrubbed in it.
    std::size_t unfinished = 0;
    std::uint64_t scrubbed = 0;
  };

  void work(std::size_t thread);
  // Stores the processor time `thread` has used in its times_.
  void note_processor(std::size_t thread);
  // Waits under `lock` until the state changes: first a short while
  // polling (a block is usually done within microseconds, and waking a
  // sleeping thread takes far longer on a busy machine), then asleep.
  void await_change(std::unique_lock<std::mutex>& lock, std::size_t thread);
  // Takes and renders chains with a block ready until none is ready or,
  // with `awaited`, that run is complete.
  void take_chains(std::unique_lock<std::mutex>& lock, std::size_t thread, const Run* awaited);
  // Of the chains no thread holds whose next block is worth starting, the
  // one that has taken the longest so far (for a thread awaiting a run,
  // of those behind in it if any), or kNoChain.
  std::uint32_t ready_chain(const Run* awaited) const;
  // Whether every source of `chain` has rendered `block`.
  bool inputs_ready(std::uint32_t chain, std::uint64_t block) const;
  // The index in runs_ of the run under way that holds `block`.
  std::size_t run_of(std::uint64_t block) const;
  std::uint64_t run_block(std::uint32_t chain, const BlockPlan& plan, std::size_t slot);

  NodeChains chains_;
  std::vector<Duties> duties_;
  // Lanes and strips that belong to no chain; the rendering thread keeps
  // them moving so that their cursors stay where a single thread's would.
  Duties unowned_;
  std::size_t run_blocks_ = 1;

  PreparedProgram* program_ = nullptr;
  shared::Shared* shared_ = nullptr;

  // Guarded by mutex_: the runs under way, oldest first (runs_[oldest_]);
  // blocks started; per chain, blocks done and whether a thread holds it;
  // threads waiting; the stop.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<Run, 2> runs_;
  std::size_t oldest_ = 0;
  std::size_t under_way_ = 0;
  std::uint64_t started_ = 0;
  std::vector<std::uint64_t> done_;
  std::vector<bool> held_;
  // Per chain: seconds spent rendering it so far. The longest chains are
  // started first: one started last would leave the other threads idle at
  // the end of each run while it catches up. The order changes only which
  // thread renders what, never the result.
  std::vector<double> spent_;
  std::vector<ThreadTimes> times_;
  // The rendering thread's processor time when the threads started.
  double processor_base_ = 0.0;
  std::size_t idle_ = 0;
  bool stop_ = false;
  // Bumped, under mutex_, by every change a waiting thread may wait for: a
  // block done, a run started, the stop.
  std::atomic<std::uint64_t> changes_{0};
  // The first slot of the last run finished.
  std::size_t finished_slot_ = 0;

  // Per slot and chain, written only by the thread rendering the block:
  // voices sounding after the block.
  std::vector<std::uint32_t> voices_;
  // Per chain: its dry-signal scratch.
  std::vector<StereoBuffer> scratch_;
  std::vector<std::thread> workers_;
};

}  // namespace tonvel_runtime::plan
