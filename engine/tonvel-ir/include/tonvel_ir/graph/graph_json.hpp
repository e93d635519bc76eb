#pragma once
// The "graph" document of a mixing graph.

#include <string>

#include "tonvel_ir/graph/dsp_graph.hpp"
#include "tonvel_ir/util/json_writer.hpp"

namespace tonvel_ir::graph {

std::string graph_json(const DspGraph& graph, util::JsonLayout layout = util::JsonLayout::Pretty);
void write_graph(util::JsonWriter& w, const DspGraph& graph);

}  // namespace tonvel_ir::graph
