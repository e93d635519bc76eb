#pragma once
// The "graph" document of a mixing graph.

#include <string>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/graph/dsp_graph.hpp"

namespace tonvel_ir::graph {

std::string graph_json(const DspGraph& graph, tonvel_base::JsonLayout layout = tonvel_base::JsonLayout::Pretty);
void write_graph(tonvel_base::JsonWriter& w, const DspGraph& graph);

}  // namespace tonvel_ir::graph
