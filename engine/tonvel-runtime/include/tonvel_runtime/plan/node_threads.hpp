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
// inputs are ready. A chain also does its own share of each block's start
// (the events of its instruments, the lanes and first gains of its nodes
// and strips), so no thread waits for a block to begin. A node does exactly
// the same work in the same order on any thread, every node writes a buffer
// of its own, and sums add their inputs in their fixed order, so the output
// is the same bit for bit whatever the number of threads.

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
  // Blocks rendered in one run at most: 32 blocks of 64 frames, about 43 ms
  // at 48 kHz. A run is joined once; shorter runs join more often and
  // longer ones hold more buffers (every node has one per block).
  static constexpr std::size_t kRunBlocks = 32;

  // Gives the program's nodes their own buffers, one per block of a run,
  // and starts `threads` - 1 workers (the rendering thread is the last one).
  NodeThreads(PreparedProgram& program, unsigned threads);
  ~NodeThreads();
  NodeThreads(const NodeThreads&) = delete;
  NodeThreads& operator=(const NodeThreads&) = delete;

  // Blocks a run may hold: kRunBlocks, or 1 when some strip's fader sits in
  // more than one chain, so that a block's start cannot be shared out.
  std::size_t run_blocks() const { return run_blocks_; }

  // Renders the blocks of `plans` (at most run_blocks()), the k-th into the
  // program's buffers of slot k, and returns the samples scrubbed. Called on
  // the rendering thread; returns when every chain has rendered every block.
  std::uint64_t run(PreparedProgram& program, std::span<const BlockPlan> plans, shared::Shared& shared);

  // Voices sounding after the k-th block of the last run.
  std::uint32_t voices_after(std::size_t block) const;

 private:
  // What a chain does at the start of each block besides its nodes.
  struct Duties {
    std::vector<std::uint32_t> lanes;
    std::vector<std::uint32_t> strips;
    std::vector<std::uint32_t> instruments;
  };

  void work();
  // Waits under `lock` until the state changes: first a short while
  // polling (a block is usually done within microseconds, and waking a
  // sleeping thread takes far longer on a busy machine), then asleep.
  void await_change(std::unique_lock<std::mutex>& lock);
  // Takes and renders chains with a block ready until the run is over.
  void take_chains(std::unique_lock<std::mutex>& lock);
  // Of the chains no thread holds whose next block has its inputs ready,
  // the one that has taken the longest so far, or kNoChain.
  std::uint32_t ready_chain() const;
  bool inputs_ready(std::uint32_t chain, std::uint32_t block) const;
  std::uint64_t run_block(std::uint32_t chain, std::uint32_t block);

  NodeChains chains_;
  std::vector<Duties> duties_;
  // Lanes and strips that belong to no chain; the rendering thread keeps
  // them moving so that their cursors stay where a single thread's would.
  Duties unowned_;
  std::size_t run_blocks_ = 1;

  // The run in progress.
  PreparedProgram* program_ = nullptr;
  shared::Shared* shared_ = nullptr;
  std::span<const BlockPlan> plans_;

  // Guarded by mutex_: per chain, blocks done in this run and whether a
  // thread holds it; chains not yet through the run; threads waiting; the
  // run's number (a new run or the stop wakes the workers).
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint32_t> done_;
  std::vector<bool> held_;
  // Per chain: seconds spent rendering it so far. The longest chains are
  // started first: one started last would leave the other threads idle at
  // the end of each run while it catches up. The order changes only which
  // thread renders what, never the result.
  std::vector<double> spent_;
  std::size_t unfinished_ = 0;
  std::size_t idle_ = 0;
  std::uint64_t generation_ = 0;
  bool stop_ = false;
  // Bumped, under mutex_, by every change a waiting thread may wait for: a
  // block done, a run begun, the stop.
  std::atomic<std::uint64_t> changes_{0};

  // Per chain, written only by the thread holding it: samples scrubbed in
  // this run; per block and chain: voices sounding after the block.
  std::vector<std::uint64_t> scrubbed_;
  std::vector<std::uint32_t> voices_;
  // Per chain: its dry-signal scratch.
  std::vector<StereoBuffer> scratch_;
  std::vector<std::thread> workers_;
};

}  // namespace tonvel_runtime::plan
