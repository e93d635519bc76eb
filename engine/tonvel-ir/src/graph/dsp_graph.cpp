/*
 * Gives the DSP graph its labels and checks its structure. Strip::text and NodeKind::op turn a
 * strip and a node kind into short names. topological_order sorts node ids so that each edge goes
 * forward. validate runs its checks in a fixed order, and each check may rely on the ones before
 * it. It returns the first failure as a message.
 */
#include "tonvel_ir/graph/dsp_graph.hpp"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <queue>

namespace tonvel_ir::graph {

// A strip reads as "Track(3)" or "Bus(1)"; any strip that is neither reads as "Master".
std::string Strip::text() const {
  if (const auto* t = std::get_if<Track>(&value)) return fmt::format("Track({})", t->id);
  if (const auto* b = std::get_if<Bus>(&value)) return fmt::format("Bus({})", b->id);
  return "Master";
}

std::string_view NodeKind::op() const {
  // The array is indexed by the variant's alternative index, so its entries must follow the order
  // of NodeKind's alternatives, and every alternative needs an entry.
  static constexpr std::string_view kOps[] = {"instrument", "audio_clips", "effect",
                                              "fader",      "send",        "sum",
                                              "latency_delay", "limiter",  "output"};
  return kOps[value.index()];
}

// Kahn's algorithm on ids. Example: nodes 0, 1 and 2 with edges 0->2 and 1->2 start with ready
// {0,1}. Popping 0 drops node 2's count to 1, and popping 1 drops it to 0, which queues it. The
// result is [0,1,2]. On failure it returns the ids whose count never reached zero: nodes on a
// cycle or fed from one.
std::expected<std::vector<std::uint32_t>, std::vector<std::uint32_t>> DspGraph::topological_order(
    const std::vector<DspNode>& nodes, const std::vector<Edge>& edges) {
  std::map<std::uint32_t, std::size_t> in_count;
  // Every node starts with zero inputs; a repeated id shares one entry.
  for (const DspNode& n : nodes) in_count.emplace(n.id, 0);
  // Successors of each id, in edge order.
  std::map<std::uint32_t, std::vector<std::uint32_t>> next;
  for (const Edge& e : edges) {
    next[e.from].push_back(e.to);
    // An edge into an unknown id is not counted. An edge from an unknown id is stored but never
    // followed, because unknown ids never become ready.
    if (auto it = in_count.find(e.to); it != in_count.end()) ++it->second;
  }
  // This is a min-heap, so among ready nodes the smallest id goes first, which makes the order the
  // same on every run.
  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> ready;
  for (const auto& [id, count] : in_count) {
    if (count == 0) ready.push(id);
  }
  std::vector<std::uint32_t> order;
  order.reserve(nodes.size());
  while (!ready.empty()) {
    std::uint32_t id = ready.top();
    ready.pop();
    order.push_back(id);
    auto succ = next.find(id);
    if (succ == next.end()) continue;
    for (std::uint32_t to : succ->second) {
      auto it = in_count.find(to);
      // A successor becomes ready only when its last counted input has been placed.
      if (it != in_count.end() && --it->second == 0) ready.push(to);
    }
  }
  // If every node was placed, no cycle held any of them back.
  if (order.size() == nodes.size()) return order;
  // Every id still waiting for an input: the ones ordered reached zero.
  std::vector<std::uint32_t> left;
  for (const auto& [id, count] : in_count) {
    if (count != 0) left.push_back(id);
  }
  return std::unexpected(std::move(left));
}

namespace {

bool takes_any_inputs(const NodeKind& kind) {
  // Only these kinds may have zero or several incoming edges; every other kind must have exactly
  // one.
  return std::holds_alternative<NodeKind::Instrument>(kind.value) ||
         std::holds_alternative<NodeKind::AudioClips>(kind.value) ||
         std::holds_alternative<NodeKind::Sum>(kind.value);
}

bool is_output(const DspNode& n) { return std::holds_alternative<NodeKind::Output>(n.kind.value); }

}  // namespace

// Later checks index nodes by id and by edge end. This is only sound because the first two loops
// prove that ids equal indices and that every edge stays in range.
std::expected<void, std::string> DspGraph::validate() const {
  const std::size_t n = nodes.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Ids must be dense and in position, e.g. [0,1,2], so that an id can index nodes directly.
    if (nodes[i].id != i) return std::unexpected(fmt::format("node at index {} has id {}", i, nodes[i].id));
  }
  for (const Edge& e : edges) {
    if (e.from >= n || e.to >= n) return std::unexpected("edge references a missing node");
    const DspNode& from = nodes[e.from];
    const DspNode& to = nodes[e.to];
    // Each edge must join equal channel counts; for example, a 2-channel output into a 1-channel
    // input fails.
    if (from.channels_out != to.channels_in) {
      return std::unexpected(fmt::format("channel mismatch on edge {} -> {}: {} vs {}", e.from,
                                         e.to, from.channels_out, to.channels_in));
    }
  }
  std::size_t outputs = 0;
  // The bool adds 0 or 1 per node.
  for (const DspNode& node : nodes) outputs += is_output(node);
  if (outputs != 1) return std::unexpected(fmt::format("graph has {} output nodes, expected 1", outputs));
  // The bounds test comes first so that nodes[output] is never read out of range.
  if (output >= n || nodes[output].id != output || !is_output(nodes[output])) {
    return std::unexpected("graph output id does not designate the Output node");
  }
  std::vector<std::size_t> inputs(n, 0);
  // Incoming edges per node, safe because every edge was range-checked above.
  for (const Edge& e : edges) ++inputs[e.to];
  for (const DspNode& node : nodes) {
    // Skips the kinds that accept any number of inputs.
    if (takes_any_inputs(node.kind)) continue;
    if (inputs[node.id] == 0) return std::unexpected(fmt::format("node {} has no input", node.id));
    if (inputs[node.id] > 1) {
      return std::unexpected(fmt::format("node {} has several inputs but is not a Sum", node.id));
    }
  }
  // The cycle message lists the ids left unplaced, e.g. "[2, 3]".
  if (auto sorted = topological_order(nodes, edges); !sorted) {
    return std::unexpected(
        fmt::format("graph has a cycle through nodes [{}]", fmt::join(sorted.error(), ", ")));
  }
  if (order.size() != n) return std::unexpected("order does not contain every node");
  constexpr std::size_t kUnplaced = static_cast<std::size_t>(-1);
  // position maps each id to its index in order; kUnplaced marks ids not yet seen, so a repeated
  // id is caught.
  std::vector<std::size_t> position(n, kUnplaced);
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::uint32_t id = order[i];
    if (id >= n || position[id] != kUnplaced) {
      return std::unexpected("order contains an invalid or repeated node");
    }
    position[id] = i;
  }
  for (const Edge& e : edges) {
    // Every position is set by now, since order holds n distinct ids below n. Example: order [1,0]
    // with edge 0->1 gives 1 >= 0 and fails.
    if (position[e.from] >= position[e.to]) return std::unexpected("order is not topological");
  }
  // Inputs of a sum must arrive with equal delay, or the mix would smear.
  // Each input is compared with the sum's first input in edge order.
  constexpr std::size_t kNoInput = static_cast<std::size_t>(-1);
  std::vector<std::size_t> first_input(n, kNoInput);
  std::vector<bool> misaligned(n, false);
  for (const Edge& e : edges) {
    // The first edge into a node fixes the reference latency. A later input whose source differs,
    // e.g. 64 samples against 0, marks the target.
    if (first_input[e.to] == kNoInput) {
      first_input[e.to] = e.from;
    } else if (nodes[e.from].total_latency != nodes[first_input[e.to]].total_latency) {
      misaligned[e.to] = true;
    }
  }
  for (const DspNode& node : nodes) {
    // Misalignment is recorded for every target but reported only for Sum nodes.
    if (std::holds_alternative<NodeKind::Sum>(node.kind.value) && misaligned[node.id]) {
      return std::unexpected(fmt::format("inputs of sum node {} are not latency-aligned", node.id));
    }
  }
  return {};
}

}  // namespace tonvel_ir::graph
