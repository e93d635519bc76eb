#pragma once
// Rendering the nodes of a prepared program on several threads, for
// offline renders (the live engine keeps its one real-time thread).
//
// The node list is cut into chains: a node joins the chain of its inputs
// when they all come from one chain (an instrument, its effects, its fader,
// its sends), and a node that mixes several chains (a bus or the master)
// starts a chain that waits for them. In each block the chains run on the
// pool's threads as soon as the chains they read from are done. A node does
// exactly the same work in the same order on any thread, every node writes
// a buffer of its own, and sums add their inputs in their fixed order, so
// the output is the same bit for bit whatever the number of threads.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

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
  // Per chain: how many chains it reads from.
  std::vector<std::uint32_t> waits;

  std::size_t size() const { return waits.size(); }
};

// Cuts the nodes of a program whose nodes each write their own buffer
// (`separate_buffers`) into chains.
NodeChains chain_nodes(const PreparedProgram& program);

class NodeThreads {
 public:
  // Gives the program's nodes their own buffers and starts `threads` - 1
  // workers (the rendering thread is the last one).
  NodeThreads(PreparedProgram& program, unsigned threads);
  ~NodeThreads();
  NodeThreads(const NodeThreads&) = delete;
  NodeThreads& operator=(const NodeThreads&) = delete;

  // Runs every node of `program` for one block and returns the samples
  // scrubbed; called by the program's render on the rendering thread.
  std::uint64_t run(PreparedProgram& program, std::uint64_t position, std::uint64_t frames,
                    bool playing, shared::Shared& shared);

 private:
  struct Block {
    PreparedProgram* program = nullptr;
    shared::Shared* shared = nullptr;
    std::uint64_t position = 0;
    std::uint64_t frames = 0;
    bool playing = false;
  };

  void work();
  // Takes and runs ready chains of block `epoch` until every chain of it is
  // taken, or the block is over.
  void drain(std::uint32_t epoch);
  void run_chain(std::uint32_t chain);

  // A count tagged with the block it belongs to: the block in the high half.
  static std::uint64_t tagged(std::uint32_t epoch, std::uint32_t count) {
    return (std::uint64_t{epoch} << 32) | count;
  }

  NodeChains chains_;
  Block block_;
  // Per chain: its dry-signal scratch, and what it scrubbed this block.
  std::vector<StereoBuffer> scratch_;
  std::vector<std::uint64_t> scrubbed_;
  // Per chain: chains still to finish before it may run.
  std::unique_ptr<std::atomic<std::uint32_t>[]> pending_;
  // Chains ready to run, in the order they became ready; -1 while a slot
  // is being filled.
  std::unique_ptr<std::atomic<std::int32_t>[]> ready_;
  // Slots filled and slots taken, tagged with the block: a worker that
  // wakes late can never take a chain of a later block, and nobody waits
  // for a worker that missed a block (the rendering thread alone can run
  // them all).
  std::atomic<std::uint64_t> pushed_{0};
  std::atomic<std::uint64_t> taken_{0};
  std::atomic<std::uint32_t> done_{0};
  // The current block; bumped to start one (and to stop).
  std::atomic<std::uint32_t> generation_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> workers_;
};

}  // namespace tonvel_runtime::plan
