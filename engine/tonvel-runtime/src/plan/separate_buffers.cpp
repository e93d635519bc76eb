// Every node its own buffer, for rendering nodes at the same time.

#include <algorithm>
#include <variant>

#include "tonvel_runtime/plan/prepared_program.hpp"

namespace tonvel_runtime::plan {

void PreparedProgram::separate_buffers(std::size_t slots) {
  // Walking the nodes in processing order, the node that last wrote a
  // buffer is the producer of what a later node reads from it: the shared
  // assignment never frees a buffer before its last reader.
  constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::vector<std::uint32_t> writer(buffers.size(), kNone);
  std::vector<std::uint32_t> own(nodes.size(), kNone);
  std::uint32_t count = 0;
  const auto producer_buffer = [&](std::uint32_t buffer) {
    const std::uint32_t node = writer[buffer];
    return node == kNone ? kNone : own[node];
  };
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    Node& node = nodes[i];
    for (std::uint32_t& input : node.inputs) input = producer_buffer(input);
    if (std::holds_alternative<OutputExec>(node.exec)) {
      // The output node writes nothing; its buffer is its source's.
      node.output = producer_buffer(node.output);
      continue;
    }
    writer[node.output] = static_cast<std::uint32_t>(i);
    own[i] = count;
    node.output = count++;
  }
  // The remaining references name buffers by their last writer.
  for (StemTap& stem : stems) stem.buffer = producer_buffer(stem.buffer);
  bool output_found = false;
  for (const Node& node : nodes) {
    if (std::holds_alternative<OutputExec>(node.exec)) {
      output_buffer = node.output;
      output_found = true;
      break;
    }
  }
  if (!output_found) output_buffer = producer_buffer(output_buffer);
  slot_stride = count;
  buffers.assign(count * std::max<std::size_t>(slots, 1), StereoBuffer{});
}

}  // namespace tonvel_runtime::plan
