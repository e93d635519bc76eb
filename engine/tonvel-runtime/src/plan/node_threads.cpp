#include "tonvel_runtime/plan/node_threads.hpp"

#include <algorithm>
#include <chrono>
#include <variant>

#include "engine/denormals.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tonvel_runtime::plan {

namespace {

constexpr std::uint32_t kNoChain = NodeChains::kNoChain;
// How long a thread polls for a change before it sleeps, and the polls
// between two reads of the clock.
constexpr std::chrono::microseconds kPollFor{50};
constexpr int kPollsPerClockRead = 64;

// The chain of the node a lane drives: the chain of the strip's fader for
// gain and pan, of the node itself otherwise.
std::uint32_t lane_chain(const Lane& lane, const NodeChains& chains,
                         const std::vector<std::uint32_t>& strip_chain) {
  switch (lane.target) {
    case LaneTarget::StripGain:
    case LaneTarget::StripPan:
      return lane.index < strip_chain.size() ? strip_chain[lane.index] : kNoChain;
    case LaneTarget::EffectParam:
    case LaneTarget::EffectMix:
    case LaneTarget::InstrumentParam:
      break;
  }
  return lane.index < chains.chain_of.size() ? chains.chain_of[lane.index] : kNoChain;
}

}  // namespace

NodeChains chain_nodes(const PreparedProgram& program) {
  const std::vector<Node>& nodes = program.nodes;
  // With a buffer per node, a buffer's writer is the producer of its readers.
  std::vector<std::uint32_t> writer(program.slot_stride, kNoChain);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!std::holds_alternative<OutputExec>(nodes[i].exec)) writer[nodes[i].output] = static_cast<std::uint32_t>(i);
  }
  NodeChains out;
  out.chain_of.assign(nodes.size(), kNoChain);
  std::vector<std::vector<std::uint32_t>> members;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (std::holds_alternative<OutputExec>(nodes[i].exec)) continue;
    std::vector<std::uint32_t> from;
    for (std::uint32_t input : nodes[i].inputs) {
      const std::uint32_t producer = input < writer.size() ? writer[input] : kNoChain;
      if (producer == kNoChain) continue;
      const std::uint32_t chain = out.chain_of[producer];
      if (std::find(from.begin(), from.end(), chain) == from.end()) from.push_back(chain);
    }
    std::uint32_t chain = 0;
    if (from.size() == 1) {
      chain = from.front();
    } else {
      chain = static_cast<std::uint32_t>(members.size());
      members.emplace_back();
      out.sources.push_back(std::move(from));
    }
    out.chain_of[i] = chain;
    members[chain].push_back(static_cast<std::uint32_t>(i));
  }
  out.readers.resize(members.size());
  for (std::size_t c = 0; c < members.size(); ++c) {
    out.starts.push_back(static_cast<std::uint32_t>(out.nodes.size()));
    out.nodes.insert(out.nodes.end(), members[c].begin(), members[c].end());
    for (std::uint32_t source : out.sources[c]) out.readers[source].push_back(static_cast<std::uint32_t>(c));
  }
  out.starts.push_back(static_cast<std::uint32_t>(out.nodes.size()));
  return out;
}

NodeThreads::NodeThreads(PreparedProgram& program, unsigned threads) {
  program.separate_buffers(kRunBlocks);
  chains_ = chain_nodes(program);
  const std::size_t n = chains_.size();
  duties_.resize(n);

  // A strip belongs to the chain of its fader; faders of one strip in two
  // chains would both need its state at each block's start.
  bool shared_out = true;
  std::vector<std::uint32_t> strip_chain(program.strips.size(), kNoChain);
  for (std::size_t i = 0; i < program.nodes.size(); ++i) {
    const auto* fader = std::get_if<FaderExec>(&program.nodes[i].exec);
    if (fader == nullptr || fader->strip >= strip_chain.size()) continue;
    std::uint32_t& owner = strip_chain[fader->strip];
    if (owner != kNoChain && owner != chains_.chain_of[i]) shared_out = false;
    owner = chains_.chain_of[i];
  }
  for (std::size_t s = 0; s < strip_chain.size(); ++s) {
    (strip_chain[s] == kNoChain ? unowned_ : duties_[strip_chain[s]]).strips.push_back(static_cast<std::uint32_t>(s));
  }
  for (std::size_t l = 0; l < program.lanes.size(); ++l) {
    const std::uint32_t chain = lane_chain(program.lanes[l], chains_, strip_chain);
    (chain == kNoChain ? unowned_ : duties_[chain]).lanes.push_back(static_cast<std::uint32_t>(l));
  }
  for (std::size_t i = 0; i < program.nodes.size(); ++i) {
    if (std::holds_alternative<InstrumentExec>(program.nodes[i].exec)) {
      duties_[chains_.chain_of[i]].instruments.push_back(static_cast<std::uint32_t>(i));
    }
  }
  run_blocks_ = shared_out ? kRunBlocks : 1;

  done_.assign(n, 0);
  held_.assign(n, false);
  spent_.assign(n, 0.0);
  scrubbed_.assign(n, 0);
  voices_.assign(kRunBlocks * n, 0);
  scratch_.resize(n);
  for (unsigned t = 1; t < std::max(threads, 1u); ++t) workers_.emplace_back([this] { work(); });
}

NodeThreads::~NodeThreads() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    changes_.fetch_add(1, std::memory_order_release);
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::uint64_t NodeThreads::run(PreparedProgram& program, std::span<const BlockPlan> plans,
                               shared::Shared& shared) {
  const std::size_t n = chains_.size();
  // What no chain owns moves here, block by block, in the order a single
  // thread would move it; nothing any node reads depends on it.
  for (const BlockPlan& plan : plans) {
    if (!plan.chain_duties) continue;
    for (std::uint32_t lane : unowned_.lanes) program.initial_lane_value(program.lanes[lane], plan.position);
    for (std::uint32_t strip : unowned_.strips) program.initial_gains(program.strips[strip]);
    for (std::uint32_t lane : unowned_.lanes) {
      program.apply_lane(program.lanes[lane], plan.position, plan.frames, plan.playing);
    }
  }
  std::unique_lock lock(mutex_);
  program_ = &program;
  shared_ = &shared;
  plans_ = plans;
  std::fill(done_.begin(), done_.end(), 0);
  std::fill(scrubbed_.begin(), scrubbed_.end(), 0);
  unfinished_ = plans.empty() ? 0 : n;
  ++generation_;
  changes_.fetch_add(1, std::memory_order_release);
  if (idle_ > 0) changed_.notify_all();
  take_chains(lock);
  changed_.wait(lock, [&] { return unfinished_ == 0; });
  plans_ = {};
  std::uint64_t scrubbed = 0;
  for (std::uint64_t s : scrubbed_) scrubbed += s;
  return scrubbed;
}

std::uint32_t NodeThreads::voices_after(std::size_t block) const {
  const std::size_t n = chains_.size();
  std::uint32_t voices = 0;
  for (std::size_t c = 0; c < n; ++c) voices += voices_[block * n + c];
  return voices;
}

void NodeThreads::work() {
  // Denormals are flushed on every thread that renders, as on the
  // rendering thread: the results must not depend on where a node ran.
  engine::FlushDenormals flush;
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!stop_ && generation_ == seen) await_change(lock);
    if (stop_) return;
    seen = generation_;
    take_chains(lock);
  }
}

void NodeThreads::await_change(std::unique_lock<std::mutex>& lock) {
  const std::uint64_t seen = changes_.load(std::memory_order_relaxed);
  lock.unlock();
  const auto until = std::chrono::steady_clock::now() + kPollFor;
  for (int polls = 1; changes_.load(std::memory_order_acquire) == seen; ++polls) {
#if defined(__x86_64__)
    _mm_pause();
#endif
    if (polls % kPollsPerClockRead == 0 && std::chrono::steady_clock::now() >= until) break;
  }
  lock.lock();
  // Changes are made under the lock: none can slip between this check and
  // the wait.
  if (changes_.load(std::memory_order_relaxed) != seen) return;
  ++idle_;
  changed_.wait(lock, [&] { return changes_.load(std::memory_order_relaxed) != seen; });
  --idle_;
}

bool NodeThreads::inputs_ready(std::uint32_t chain, std::uint32_t block) const {
  return std::all_of(chains_.sources[chain].begin(), chains_.sources[chain].end(),
                     [&](std::uint32_t source) { return done_[source] > block; });
}

std::uint32_t NodeThreads::ready_chain() const {
  const auto blocks = static_cast<std::uint32_t>(plans_.size());
  std::uint32_t chosen = kNoChain;
  for (std::uint32_t c = 0; c < chains_.size(); ++c) {
    if (held_[c] || done_[c] == blocks || !inputs_ready(c, done_[c])) continue;
    if (chosen == kNoChain || spent_[c] > spent_[chosen]) chosen = c;
  }
  return chosen;
}

void NodeThreads::take_chains(std::unique_lock<std::mutex>& lock) {
  const auto blocks = static_cast<std::uint32_t>(plans_.size());
  for (;;) {
    if (unfinished_ == 0) return;
    const std::uint32_t chain = ready_chain();
    if (chain == kNoChain) {
      // Every chain left is held or waits for one that is: sleep until a
      // block is done.
      const std::uint64_t run = generation_;
      await_change(lock);
      if (generation_ != run || stop_) return;
      continue;
    }
    held_[chain] = true;
    for (;;) {
      const std::uint32_t block = done_[chain];
      lock.unlock();
      const auto started = std::chrono::steady_clock::now();
      const std::uint64_t scrubbed = run_block(chain, block);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
      lock.lock();
      spent_[chain] += took.count();
      scrubbed_[chain] += scrubbed;
      done_[chain] = block + 1;
      changes_.fetch_add(1, std::memory_order_release);
      const bool finished = block + 1 == blocks;
      if (finished) --unfinished_;
      // A reader may be ready now, or the run over: wake whoever sleeps.
      if (idle_ > 0 && (finished || !chains_.readers[chain].empty())) changed_.notify_all();
      if (finished || !inputs_ready(chain, block + 1)) break;
    }
    held_[chain] = false;
  }
}

std::uint64_t NodeThreads::run_block(std::uint32_t chain, std::uint32_t block) {
  PreparedProgram& program = *program_;
  const BlockPlan& plan = plans_[block];
  const Duties& duties = duties_[chain];
  if (plan.chain_duties) {
    // The block's start for this chain's share, in the order the whole
    // program's start takes it: events, first gains, lanes.
    if (plan.playing) {
      for (std::size_t e = plan.events_begin; e < plan.events_end; ++e) {
        const ScheduledEvent& event = program.events[e];
        if (event.node < chains_.chain_of.size() && chains_.chain_of[event.node] == chain) {
          program.dispatch_event(event);
        }
      }
    }
    for (std::uint32_t lane : duties.lanes) program.initial_lane_value(program.lanes[lane], plan.position);
    for (std::uint32_t strip : duties.strips) program.initial_gains(program.strips[strip]);
    for (std::uint32_t lane : duties.lanes) {
      program.apply_lane(program.lanes[lane], plan.position, plan.frames, plan.playing);
    }
  }
  std::uint64_t scrubbed = 0;
  for (std::uint32_t k = chains_.starts[chain]; k < chains_.starts[chain + 1]; ++k) {
    scrubbed += program.run_node(chains_.nodes[k], plan.position, plan.frames, plan.playing, *shared_,
                                 scratch_[chain], block);
  }
  std::uint32_t voices = 0;
  for (std::uint32_t node : duties.instruments) {
    voices += static_cast<std::uint32_t>(std::get<InstrumentExec>(program.nodes[node].exec).instrument->active_voices());
  }
  voices_[block * chains_.size() + chain] = voices;
  return scrubbed;
}

}  // namespace tonvel_runtime::plan
