#include "tonvel_ui/core/graph_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tonvel_ui/core/graph_order.hpp"

namespace tonvel_ui::core {

std::string group(const GraphNode& node) {
  const GraphNode::Kind& k = node.kind;
  if (k.track) return "track " + std::to_string(*k.track);
  const auto& strip = k.strip ? k.strip : k.from;
  if (strip) {
    if (strip->kind == "master") return "master";
    return strip->kind + " " + std::to_string(strip->id.value_or(0));
  }
  if (k.op == "output" || k.op == "limiter") return "master";
  return {};
}

GraphLayout GraphLayout::make(const GraphDocument& graph) {
  // 1. Each node's predecessors, in edge order.
  std::unordered_map<std::int64_t, std::vector<std::int64_t>> predecessors;
  for (const GraphEdge& e : graph.edges) predecessors[e.to].push_back(e.from);
  const auto preds_of = [&](std::int64_t id) -> const std::vector<std::int64_t>* {
    auto it = predecessors.find(id);
    return it == predecessors.end() ? nullptr : &it->second;
  };

  // 2. Placement: the ordered ids that are nodes, repeats kept, then the
  // nodes the order leaves out.
  std::unordered_set<std::int64_t> node_ids;
  for (const GraphNode& n : graph.nodes) node_ids.insert(n.id);
  std::vector<std::int64_t> placement;
  std::unordered_set<std::int64_t> ordered;
  for (std::int64_t id : graph.order) {
    if (!node_ids.contains(id)) continue;
    placement.push_back(id);
    ordered.insert(id);
  }
  for (const GraphNode& n : graph.nodes) {
    if (!ordered.contains(n.id)) placement.push_back(n.id);
  }

  // 3. Columns: one past the furthest placed predecessor; a predecessor
  // placed later (a cycle) does not count.
  std::unordered_map<std::int64_t, std::int64_t> column_of;
  std::int64_t last = 0;
  for (std::int64_t id : placement) {
    std::int64_t column = 0;
    if (const auto* preds = preds_of(id)) {
      for (std::int64_t p : *preds) {
        if (auto it = column_of.find(p); it != column_of.end()) column = std::max(column, it->second + 1);
      }
    }
    column_of[id] = column;
  }
  for (const auto& [id, column] : column_of) last = std::max(last, column);
  // 4. The output closes the drawing, even when it names no node.
  column_of[graph.output] = last;

  // 5. The nodes of each column in document order.
  std::vector<std::vector<const GraphNode*>> by_column(static_cast<std::size_t>(last) + 1);
  for (const GraphNode& n : graph.nodes) by_column[static_cast<std::size_t>(column_of.at(n.id))].push_back(&n);

  // 6. Rows, column by column.
  GraphLayout layout;
  std::unordered_map<std::int64_t, double> row_of;
  // The sum and number of the rows placed so far among a node's predecessors.
  const auto placed_rows = [&](std::int64_t id) {
    std::pair<double, std::size_t> out{0, 0};
    if (const auto* preds = preds_of(id)) {
      for (std::int64_t p : *preds) {
        if (auto it = row_of.find(p); it != row_of.end()) {
          out.first += it->second;
          ++out.second;
        }
      }
    }
    return out;
  };
  double bottom = 0;
  std::vector<std::string> groups;
  std::vector<ColumnKey> keys;
  std::vector<std::size_t> sorted;
  for (std::size_t c = 0; c < by_column.size(); ++c) {
    const std::vector<const GraphNode*>& column = by_column[c];
    groups.clear();
    keys.clear();
    for (const GraphNode* n : column) groups.push_back(group(*n));
    for (std::size_t i = 0; i < column.size(); ++i) {
      const auto [sum, count] = placed_rows(column[i]->id);
      const double mean = count == 0 ? std::numeric_limits<double>::infinity() : sum / static_cast<double>(count);
      keys.push_back(ColumnKey{mean, groups[i], column[i]->id});
    }
    sorted.resize(column.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](std::size_t a, std::size_t b) { return column_before(keys[a], keys[b]); });

    double previous = 0;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      const GraphNode& n = *column[sorted[k]];
      // Rows placed since the sort count too (a cycle within the column).
      const auto [sum, count] = placed_rows(n.id);
      const double base = count == 0 ? static_cast<double>(k) : std::floor(sum / static_cast<double>(count));
      const double after = k == 0 ? 0 : previous + 1;
      const double row = std::max(base, after);
      previous = row;
      row_of[n.id] = row;
      const tonvel_design::core::RectF frame{kPadding + static_cast<double>(c) * (kNodeWidth + kColumnGap),
                                             kPadding + row * (kNodeHeight + kRowGap), kNodeWidth, kNodeHeight};
      layout.frames[n.id] = frame;
      layout.columns[n.id] = static_cast<std::int64_t>(c);
      bottom = std::max(bottom, frame.y + frame.h);
    }
  }

  // 7. The drawing's size.
  const auto columns = static_cast<double>(last);
  layout.size = {(columns + 1) * kNodeWidth + columns * kColumnGap + 2 * kPadding, bottom + kPadding};
  return layout;
}

}  // namespace tonvel_ui::core
