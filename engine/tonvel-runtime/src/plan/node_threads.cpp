#include "tonvel_runtime/plan/node_threads.hpp"

#include <algorithm>
#include <variant>

#include "engine/denormals.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tonvel_runtime::plan {
namespace {

constexpr std::uint32_t kNoChain = ~std::uint32_t{0};
// Polls of a waiting worker before it sleeps until the next block: blocks
// follow each other within microseconds while a render runs, and a
// sleeping worker costs a system call to wake.
constexpr int kSpinsBeforeSleep = 2000;

// Waiting for another thread: a short pause, and after a while the
// processor is offered to others, since on a busy machine the thread being
// waited for may be one that is not running.
class Backoff {
 public:
  void relax() {
    if (++spins_ < kPausesBeforeYield) {
#if defined(__x86_64__)
      _mm_pause();
#endif
      return;
    }
    std::this_thread::yield();
  }

 private:
  static constexpr int kPausesBeforeYield = 64;
  int spins_ = 0;
};

}  // namespace

NodeChains chain_nodes(const PreparedProgram& program) {
  const std::vector<Node>& nodes = program.nodes;
  // With a buffer per node, a buffer's writer is the producer of its readers.
  std::vector<std::uint32_t> writer(program.buffers.size(), kNoChain);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!std::holds_alternative<OutputExec>(nodes[i].exec)) writer[nodes[i].output] = static_cast<std::uint32_t>(i);
  }
  std::vector<std::uint32_t> chain_of(nodes.size(), kNoChain);
  std::vector<std::vector<std::uint32_t>> members;
  std::vector<std::vector<std::uint32_t>> sources;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (std::holds_alternative<OutputExec>(nodes[i].exec)) continue;
    std::vector<std::uint32_t> from;
    for (std::uint32_t input : nodes[i].inputs) {
      const std::uint32_t producer = input < writer.size() ? writer[input] : kNoChain;
      if (producer == kNoChain) continue;
      const std::uint32_t chain = chain_of[producer];
      if (std::find(from.begin(), from.end(), chain) == from.end()) from.push_back(chain);
    }
    std::uint32_t chain = 0;
    if (from.size() == 1) {
      chain = from.front();
    } else {
      chain = static_cast<std::uint32_t>(members.size());
      members.emplace_back();
      sources.push_back(std::move(from));
    }
    chain_of[i] = chain;
    members[chain].push_back(static_cast<std::uint32_t>(i));
  }
  NodeChains out;
  out.readers.resize(members.size());
  for (std::size_t c = 0; c < members.size(); ++c) {
    out.starts.push_back(static_cast<std::uint32_t>(out.nodes.size()));
    out.nodes.insert(out.nodes.end(), members[c].begin(), members[c].end());
    out.waits.push_back(static_cast<std::uint32_t>(sources[c].size()));
    for (std::uint32_t source : sources[c]) out.readers[source].push_back(static_cast<std::uint32_t>(c));
  }
  out.starts.push_back(static_cast<std::uint32_t>(out.nodes.size()));
  return out;
}

NodeThreads::NodeThreads(PreparedProgram& program, unsigned threads) {
  program.separate_buffers();
  chains_ = chain_nodes(program);
  const std::size_t n = chains_.size();
  scratch_.resize(n);
  scrubbed_.resize(n);
  pending_ = std::make_unique<std::atomic<std::uint32_t>[]>(n);
  ready_ = std::make_unique<std::atomic<std::int32_t>[]>(n);
  for (unsigned t = 1; t < std::max(threads, 1u); ++t) workers_.emplace_back([this] { work(); });
}

NodeThreads::~NodeThreads() {
  stop_.store(true, std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::uint64_t NodeThreads::run(PreparedProgram& program, std::uint64_t position, std::uint64_t frames,
                               bool playing, shared::Shared& shared) {
  // No chain of the previous block is running: they were all done.
  block_ = Block{&program, &shared, position, frames, playing};
  const std::uint32_t epoch = generation_.load(std::memory_order_relaxed) + 1;
  const std::size_t n = chains_.size();
  std::uint32_t pushed = 0;
  for (std::size_t c = 0; c < n; ++c) {
    scrubbed_[c] = 0;
    ready_[c].store(-1, std::memory_order_relaxed);
  }
  for (std::size_t c = 0; c < n; ++c) {
    pending_[c].store(chains_.waits[c], std::memory_order_relaxed);
    if (chains_.waits[c] == 0) ready_[pushed++].store(static_cast<std::int32_t>(c), std::memory_order_relaxed);
  }
  done_.store(0, std::memory_order_relaxed);
  taken_.store(tagged(epoch, 0), std::memory_order_relaxed);
  pushed_.store(tagged(epoch, pushed), std::memory_order_release);
  // Publishes the block and everything the rendering thread did before it.
  generation_.store(epoch, std::memory_order_release);
  generation_.notify_all();
  drain(epoch);
  Backoff backoff;
  while (done_.load(std::memory_order_acquire) != n) backoff.relax();
  std::uint64_t scrubbed = 0;
  for (std::uint64_t s : scrubbed_) scrubbed += s;
  return scrubbed;
}

void NodeThreads::work() {
  // Denormals are flushed on every thread that renders, as on the
  // rendering thread: the results must not depend on where a node ran.
  engine::FlushDenormals flush;
  std::uint32_t seen = 0;
  for (;;) {
    std::uint32_t now = generation_.load(std::memory_order_acquire);
    Backoff backoff;
    for (int spin = 0; now == seen && spin < kSpinsBeforeSleep; ++spin) {
      backoff.relax();
      now = generation_.load(std::memory_order_acquire);
    }
    while (now == seen) {
      generation_.wait(seen, std::memory_order_acquire);
      now = generation_.load(std::memory_order_acquire);
    }
    seen = now;
    if (stop_.load(std::memory_order_relaxed)) return;
    drain(now);
  }
}

void NodeThreads::drain(std::uint32_t epoch) {
  const auto n = static_cast<std::uint32_t>(chains_.size());
  Backoff backoff;
  for (;;) {
    std::uint64_t taken = taken_.load(std::memory_order_acquire);
    // Another block began, or every chain of this one is taken.
    if (taken >> 32 != epoch || static_cast<std::uint32_t>(taken) == n) return;
    const std::uint64_t pushed = pushed_.load(std::memory_order_acquire);
    if (pushed >> 32 != epoch) return;
    if (static_cast<std::uint32_t>(taken) >= static_cast<std::uint32_t>(pushed) ||
        !taken_.compare_exchange_weak(taken, taken + 1, std::memory_order_acq_rel)) {
      backoff.relax();
      continue;
    }
    // The slot is this block's (the block cannot end before the chain taken
    // from it is done), but a finishing chain may still be writing it.
    const auto slot = static_cast<std::uint32_t>(taken);
    std::int32_t chain = ready_[slot].load(std::memory_order_acquire);
    while (chain < 0) {
      backoff.relax();
      chain = ready_[slot].load(std::memory_order_acquire);
    }
    run_chain(static_cast<std::uint32_t>(chain));
  }
}

void NodeThreads::run_chain(std::uint32_t chain) {
  PreparedProgram& program = *block_.program;
  std::uint64_t scrubbed = 0;
  for (std::uint32_t k = chains_.starts[chain]; k < chains_.starts[chain + 1]; ++k) {
    scrubbed += program.run_node(chains_.nodes[k], block_.position, block_.frames, block_.playing,
                                 *block_.shared, scratch_[chain]);
  }
  scrubbed_[chain] = scrubbed;
  for (std::uint32_t reader : chains_.readers[chain]) {
    if (pending_[reader].fetch_sub(1, std::memory_order_acq_rel) == 1) {
      const auto slot = static_cast<std::uint32_t>(pushed_.fetch_add(1, std::memory_order_acq_rel));
      ready_[slot].store(static_cast<std::int32_t>(reader), std::memory_order_release);
    }
  }
  done_.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace tonvel_runtime::plan
