/*
 * Shows a graph document as a header above a scrolling canvas. The header holds a summary and a
 * selection line. On the canvas, an EdgeCanvas paints the connections and one GraphNodeBox button
 * per laid-out node sits on top. rebuild lays out the graph, sizes the canvas, reuses or creates
 * boxes in node order, deletes any left over and refreshes the texts. show_selection then pushes
 * the selected node into the header, into every box and into the edge drawing. Clicking a box
 * toggles the selection through click.
 */
#include "tonvel_ui/views/graph_diagram.hpp"

#include <QHBoxLayout>
#include <cmath>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// The header row: its height and spacing.
constexpr int kHeaderHeight = 26;
constexpr int kHeaderSpacing = 14;

// The connections, under the boxes: the drawing the diagram's canvas shows.
class EdgeCanvas final : public QWidget {
 public:
  // The canvas holds references into the diagram: graph_ here is the diagram's own member, so a
  // graph moved in by set_graph is what the next paint draws.
  EdgeCanvas(const GraphDiagram& diagram, const core::GraphDocument& graph, QWidget* parent)
      : QWidget(parent), diagram_(diagram), graph_(graph) {
    // Only the boxes speak to assistive technology.
    setAccessibleName(QString());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Edges come from the diagram's current layout and selection, so restyling them after a
    // selection change needs only an update of this canvas.
    tw::replay(p, core::graph_edges(graph_, diagram_.layout(), diagram_.selected(), tw::appearance_of(*this)));
  }

 private:
  const GraphDiagram& diagram_;
  const core::GraphDocument& graph_;
};

}  // namespace

GraphNodeBox::GraphNodeBox(const core::GraphNode& node, QString title, QString detail, QWidget* parent)
    : QAbstractButton(parent) {
  // Tab focus only: keyboard users can reach each node, but a mouse click on a box does not move
  // focus to it.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  set_node(node, std::move(title), std::move(detail));
}

void GraphNodeBox::set_node(const core::GraphNode& node, QString title, QString detail) {
  node_ = node;
  title_ = std::move(title);
  detail_ = std::move(detail);
  // Screen readers hear the title and detail joined by a comma, with the node's value as the
  // description.
  setAccessibleName(title_ + QStringLiteral(", ") + detail_);
  setAccessibleDescription(qt_text(core::node_accessible_value(node_)));
  update();
}

void GraphNodeBox::set_selected(bool selected) {
  // show_selection calls this on every box, so the early return keeps repaints to the boxes whose
  // state actually changed.
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void GraphNodeBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The box paints at its current width and height, which rebuild sets from the layout frame
  // through setGeometry.
  tw::replay(p, core::node_box(node_, title_.toStdString(), detail_.toStdString(), selected_, width(), height(),
                               tw::appearance_of(*this)));
  paint_focus_ring(p, *this, 4);
}

GraphDiagram::GraphDiagram(core::GraphDocument graph, std::optional<tonvel_bridge::Timeline> timeline, QWidget* parent)
    : QWidget(parent), graph_(std::move(graph)), timeline_(std::move(timeline)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(this);
  header->setFixedHeight(kHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(kHeaderSpacing);
  summary_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textSecondary, header);
  selection_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textTertiary, header);
  selection_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(summary_);
  row->addStretch(1);
  row->addWidget(selection_);
  column->addWidget(header);
  column->addWidget(new Hairline(this));

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("graph-diagram"));
  scroll_->setAccessibleName(tr("Mixing graph"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // The canvas keeps the fixed size rebuild gives it, so a graph larger than the viewport scrolls
  // instead of being squeezed.
  scroll_->setWidgetResizable(false);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->viewport()->setAutoFillBackground(false);
  // No parent is passed here: setWidget below makes the scroll area take the canvas. graph_ is
  // already set, because it is initialised before this body runs.
  canvas_ = new EdgeCanvas(*this, graph_, nullptr);
  scroll_->setWidget(canvas_);
  // The scroll area fills its widget with the window colour: the drawing
  // lies on the workspace's panel.
  canvas_->setAutoFillBackground(false);
  column->addWidget(scroll_, 1);
  // rebuild needs canvas_, summary_ and selection_ to exist, because it sizes the first and writes
  // the others.
  rebuild();
}

// selected_ is kept: show_selection, run by rebuild, asks core::selection_text what that id means
// in the new graph.
void GraphDiagram::set_graph(core::GraphDocument graph, std::optional<tonvel_bridge::Timeline> timeline) {
  graph_ = std::move(graph);
  timeline_ = std::move(timeline);
  rebuild();
}

void GraphDiagram::click(core::NodeID id) {
  // Clicking the node already selected clears the selection; clicking any other node replaces it.
  selected_ = selected_ == id ? std::nullopt : std::optional<core::NodeID>(id);
  show_selection();
}

QString GraphDiagram::summary_text() const { return summary_->full_text(); }
QString GraphDiagram::selection_text() const { return selection_->full_text(); }

void GraphDiagram::rebuild() {
  layout_ = core::GraphLayout::make(graph_);
  // The layout size is rounded up, e.g. 812.3 by 400.0 gives an 813 by 400 canvas, so a box at the
  // far edge is not cut off by a fraction of a pixel.
  canvas_->setFixedSize(static_cast<int>(std::ceil(layout_.size.width)), static_cast<int>(std::ceil(layout_.size.height)));
  const tonvel_bridge::Timeline* timeline = timeline_ ? &*timeline_ : nullptr;
  // The boxes there are show the new graph's nodes in turn: a recompile
  // makes and destroys no widgets unless the node count changes.
  std::size_t used = 0;
  for (const core::GraphNode& n : graph_.nodes) {
    const auto frame = layout_.frames.find(n.id);
    // A node with no frame gets no box and does not advance used.
    if (frame == layout_.frames.end()) continue;
    QString title = qt_text(core::node_title(n));
    QString detail = qt_text(core::node_detail(n, graph_, timeline));
    GraphNodeBox* box = nullptr;
    // Boxes are reused by position: the i-th box shows the i-th node that has a frame.
    if (used < boxes_.size()) {
      box = boxes_[used];
      box->set_node(n, std::move(title), std::move(detail));
    } else {
      box = new GraphNodeBox(n, std::move(title), std::move(detail), canvas_);
      // The id is read when the click happens, so a reused box reports the node it shows now, not
      // the one it was made for.
      connect(box, &GraphNodeBox::clicked, this, [this, box] { click(box->node_id()); });
      boxes_.push_back(box);
    }
    box->setGeometry(QRectF(frame->second.x, frame->second.y, frame->second.w, frame->second.h).toRect());
    // A child added to a canvas that is already shown stays hidden until shown explicitly.
    box->setVisible(true);
    ++used;
  }
  // E.g. five boxes and three framed nodes: boxes 3 and 4 are deleted and the vector shrinks to
  // three.
  for (std::size_t i = used; i < boxes_.size(); ++i) delete boxes_[i];
  boxes_.resize(used);
  summary_->set_full_text(qt_text(core::graph_summary(graph_)));
  show_selection();
}

void GraphDiagram::show_selection() {
  // When the selection yields no text, which includes no selection at all, the header shows the
  // hint in the quieter caption style.
  const auto text = core::selection_text(graph_, selected_);
  if (text) {
    selection_->set_full_text(qt_text(*text));
    selection_->set_font_spec(td::fonts::value);
    selection_->set_token(td::ColorToken::text);
  } else {
    selection_->set_full_text(qt_text(std::string(core::kGraphHint)));
    selection_->set_font_spec(td::fonts::caption);
    selection_->set_token(td::ColorToken::textTertiary);
  }
  // An empty selection equals no node id, so every box is cleared.
  for (GraphNodeBox* box : boxes_) box->set_selected(selected_ == box->node_id());
  canvas_->update();
}

}  // namespace tonvel_ui::views
