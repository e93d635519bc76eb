#include "tonvel_runtime/plan/node_threads.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>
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
// Blocks a chain's sources are ahead of it before it is worth starting.
constexpr std::uint64_t kCatchUpBlocks = 8;
// Blocks a thread renders of one chain before it next takes the lock.
constexpr std::size_t kBatchBlocks = 4;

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

// Processor time the calling thread has used, in seconds.
double thread_processor_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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
  // Both runs' buffers within kRunBufferBytes when kShortestRun allows.
  const auto writers = static_cast<std::size_t>(std::count_if(
      program.nodes.begin(), program.nodes.end(), [](const Node& node) { return !std::holds_alternative<OutputExec>(node.exec); }));
  const std::size_t block_bytes = 2 * std::max<std::size_t>(writers, 1) * sizeof(StereoBuffer);
  const std::size_t longest = std::clamp(kRunBufferBytes / block_bytes, kShortestRun, kRunBlocks);
  program.separate_buffers(2 * longest);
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
  run_blocks_ = shared_out ? longest : 1;
  program.buffers.resize(2 * run_blocks_ * program.slot_stride);
  program.buffers.shrink_to_fit();

  done_.assign(n, 0);
  held_.assign(n, false);
  spent_.assign(n, 0.0);
  voices_.assign(2 * run_blocks_ * n, 0);
  scratch_.resize(n);
  const unsigned count = std::max(threads, 1u);
  times_.resize(count);
  processor_base_ = thread_processor_seconds();
  for (unsigned t = 0; t + 1 < count; ++t) workers_.emplace_back([this, t] { work(t); });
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

std::size_t NodeThreads::start(PreparedProgram& program, std::span<const BlockPlan> plans, shared::Shared& shared) {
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
  const std::lock_guard lock(mutex_);
  if (under_way_ == 0) {
    // Threads read these while they render; with a run under way they are
    // these already.
    program_ = &program;
    shared_ = &shared;
  }
  // The runs take turns with the two sets of slots.
  const std::size_t index = (oldest_ + under_way_) % runs_.size();
  Run& run = runs_[index];
  run = Run{.plans = plans,
            .first = started_,
            .first_slot = under_way_ == 0 ? 0 : (runs_[oldest_].first_slot + run_blocks_) % (2 * run_blocks_),
            .unfinished = plans.empty() ? 0 : chains_.size(),
            .scrubbed = 0};
  ++under_way_;
  started_ += plans.size();
  changes_.fetch_add(1, std::memory_order_release);
  if (idle_ > 0) changed_.notify_all();
  return run.first_slot;
}

std::uint64_t NodeThreads::finish() {
  std::unique_lock lock(mutex_);
  if (under_way_ == 0) return 0;
  const std::size_t self = times_.size() - 1;
  const Run& run = runs_[oldest_];
  while (run.unfinished != 0) {
    take_chains(lock, self, &run);
    if (run.unfinished != 0) await_change(lock, self);
  }
  note_processor(self);
  finished_slot_ = run.first_slot;
  const std::uint64_t scrubbed = run.scrubbed;
  oldest_ = (oldest_ + 1) % runs_.size();
  --under_way_;
  return scrubbed;
}

std::uint64_t NodeThreads::run(PreparedProgram& program, std::span<const BlockPlan> plans, shared::Shared& shared) {
  start(program, plans, shared);
  return finish();
}

std::uint32_t NodeThreads::voices_after(std::size_t block) const {
  const std::size_t n = chains_.size();
  const std::size_t slot = finished_slot_ + block;
  std::uint32_t voices = 0;
  for (std::size_t c = 0; c < n; ++c) voices += voices_[slot * n + c];
  return voices;
}

std::vector<NodeThreads::ThreadTimes> NodeThreads::thread_times() {
  const std::lock_guard lock(mutex_);
  return times_;
}

std::vector<double> NodeThreads::chain_times() {
  const std::lock_guard lock(mutex_);
  return spent_;
}

void NodeThreads::note_processor(std::size_t thread) {
  // The rendering thread was busy before the threads started.
  times_[thread].processor = thread_processor_seconds() - (thread + 1 == times_.size() ? processor_base_ : 0.0);
}

void NodeThreads::work(std::size_t thread) {
  // Denormals are flushed on every thread that renders, as on the
  // rendering thread: the results must not depend on where a node ran.
  engine::FlushDenormals flush;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    take_chains(lock, thread, nullptr);
    if (!stop_) await_change(lock, thread);
  }
}

void NodeThreads::await_change(std::unique_lock<std::mutex>& lock, std::size_t thread) {
  const std::uint64_t seen = changes_.load(std::memory_order_relaxed);
  note_processor(thread);
  lock.unlock();
  const auto began = std::chrono::steady_clock::now();
  const auto until = began + kPollFor;
  for (int polls = 1; changes_.load(std::memory_order_acquire) == seen; ++polls) {
#if defined(__x86_64__)
    _mm_pause();
#endif
    if (polls % kPollsPerClockRead == 0 && std::chrono::steady_clock::now() >= until) break;
  }
  const auto polled = std::chrono::steady_clock::now();
  lock.lock();
  times_[thread].polling += std::chrono::duration<double>(polled - began).count();
  // Changes are made under the lock: none can slip between this check and
  // the wait.
  if (changes_.load(std::memory_order_relaxed) != seen) return;
  ++idle_;
  changed_.wait(lock, [&] { return changes_.load(std::memory_order_relaxed) != seen; });
  --idle_;
  times_[thread].sleeping += std::chrono::duration<double>(std::chrono::steady_clock::now() - polled).count();
}

std::size_t NodeThreads::run_of(std::uint64_t block) const {
  const Run& oldest = runs_[oldest_];
  return block < oldest.first + oldest.plans.size() ? oldest_ : (oldest_ + 1) % runs_.size();
}

bool NodeThreads::inputs_ready(std::uint32_t chain, std::uint64_t block) const {
  return std::all_of(chains_.sources[chain].begin(), chains_.sources[chain].end(),
                     [&](std::uint32_t source) { return done_[source] > block; });
}

std::uint32_t NodeThreads::ready_chain(const Run* awaited) const {
  // Whether a chain's next block belongs to the awaited run: those come
  // first for the thread that waits for it, which would otherwise take a
  // long chain of the next run only to let go of it a block later.
  const auto behind = [&](std::uint32_t c) {
    return awaited != nullptr && done_[c] < awaited->first + awaited->plans.size();
  };
  std::uint32_t chosen = kNoChain;
  for (std::uint32_t c = 0; c < chains_.size(); ++c) {
    if (held_[c] || done_[c] == started_) continue;
    // A chain that mixes others is worth starting once its sources are a
    // few blocks ahead (or through their run): taken a block at a time it
    // would cost a hand-over per block.
    const Run& run = runs_[run_of(done_[c])];
    const std::uint64_t last = std::min(done_[c] + kCatchUpBlocks, run.first + run.plans.size()) - 1;
    if (!inputs_ready(c, last)) continue;
    if (chosen == kNoChain || std::pair{behind(c), spent_[c]} > std::pair{behind(chosen), spent_[chosen]}) {
      chosen = c;
    }
  }
  return chosen;
}

void NodeThreads::take_chains(std::unique_lock<std::mutex>& lock, std::size_t thread, const Run* awaited) {
  for (;;) {
    if (stop_ || (awaited != nullptr && awaited->unfinished == 0)) return;
    const std::uint32_t chain = ready_chain(awaited);
    if (chain == kNoChain) return;
    held_[chain] = true;
    for (;;) {
      const std::uint64_t block = done_[chain];
      Run& run = runs_[run_of(block)];
      const std::size_t k = static_cast<std::size_t>(block - run.first);
      // The blocks the chain can render in a row without coming back for
      // the lock: within its run, each with its inputs ready. Taken a block
      // at a time, the lock and the clock cost a share of a short block.
      const std::size_t limit = std::min<std::size_t>(kBatchBlocks, run.plans.size() - k);
      std::size_t count = 1;
      while (count < limit && inputs_ready(chain, block + count)) ++count;
      lock.unlock();
      const auto started = std::chrono::steady_clock::now();
      std::uint64_t scrubbed = 0;
      for (std::size_t i = 0; i < count; ++i) {
        scrubbed += run_block(chain, run.plans[k + i], run.first_slot + k + i);
      }
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
      lock.lock();
      spent_[chain] += took.count();
      times_[thread].working += took.count();
      run.scrubbed += scrubbed;
      done_[chain] = block + count;
      changes_.fetch_add(1, std::memory_order_release);
      const bool through = k + count == run.plans.size();
      if (through) --run.unfinished;
      // A reader may be worth starting now, or a run complete: wake whoever
      // sleeps.
      const bool caught_up = (block + count) / kCatchUpBlocks != block / kCatchUpBlocks;
      if (idle_ > 0 && (through || (!chains_.readers[chain].empty() && caught_up))) {
        changed_.notify_all();
      }
      if (done_[chain] == started_ || !inputs_ready(chain, done_[chain])) break;
      if (awaited != nullptr && awaited->unfinished == 0) break;
    }
    held_[chain] = false;
    note_processor(thread);
    if (awaited != nullptr && done_[chain] < started_) {
      // Let go for the rendering thread's other duties with blocks left:
      // another thread may take it on.
      changes_.fetch_add(1, std::memory_order_release);
      if (idle_ > 0) changed_.notify_all();
    }
  }
}

std::uint64_t NodeThreads::run_block(std::uint32_t chain, const BlockPlan& plan, std::size_t slot) {
  PreparedProgram& program = *program_;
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
                                 scratch_[chain], slot);
  }
  std::uint32_t voices = 0;
  for (std::uint32_t node : duties.instruments) {
    voices += static_cast<std::uint32_t>(std::get<InstrumentExec>(program.nodes[node].exec).instrument->active_voices());
  }
  voices_[slot * chains_.size() + chain] = voices;
  return scrubbed;
}

}  // namespace tonvel_runtime::plan
