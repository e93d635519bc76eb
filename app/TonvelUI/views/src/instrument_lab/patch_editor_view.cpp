/*
 * Edits a lab instrument's patch graph. The lab's parsed patch is drawn on a PlotCanvas inside a
 * scroll area, and an invisible PatchNodeButton lies over each node box for clicks and
 * accessibility. Selecting a node fills an inspector with its title, Use as Output and Remove
 * buttons, and one PortRow per port. Each edit produces new graph text that store_graph writes
 * into a copy of the draft and passes to set_draft: adding a node, setting an input, choosing the
 * output, removing a node, or typing in the source field. The lab's change signals all lead to
 * show_lab, which rebuilds the boxes, the inspector and the source text from the current patch.
 */
#include "tonvel_ui/views/instrument_lab/patch_editor_view.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"
#include "tonvel_ui/core/instrument_lab/patch_diagram.hpp"
#include "tonvel_ui/core/instrument_lab/patch_edits.hpp"
#include "tonvel_ui/core/instrument_lab/port_row.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/param_rows.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// Height bounds for the diagram's scroll area; diagrams taller than the maximum scroll.
constexpr int kDiagramMinHeight = 150;
constexpr int kDiagramMaxHeight = 260;

// A node's box over the diagram: drawn by the diagram's picture, it is the
// button that selects the node and the node's accessible element.
class PatchNodeButton final : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;

 protected:
  // The diagram draws the box; the button shows only where the keyboard is.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paint_focus_ring(p, *this, 4);
  }
};

// A panel on the well colour in a rounded rectangle.
class PatchWell final : public QWidget {
 public:
  // The opacity scales the well colour's alpha: 0.4 behind the diagram and 1.0 behind the
  // inspector.
  explicit PatchWell(double opacity) : opacity_(opacity) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    td::Rgba fill = td::color(td::ColorToken::well, tw::appearance_of(*this));
    fill.a *= opacity_;
    fill_rounded(p, QRectF(rect()), 6, tw::to_qcolor(fill));
  }

 private:
  double opacity_;
};

}  // namespace

// Every menu choice and every committed constant goes through set_; the row never changes the
// graph itself.
PortRow::PortRow(const core::PatchGraph& graph, const core::PatchGraphNode& node, const core::LabPort& port,
                 Setter set, QWidget* parent)
    : QWidget(parent), set_(std::move(set)) {
  setToolTip(qt_text(core::port_help(port)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(tw::to_px(td::metrics::gap));
  // The name's font shows whether the node has an explicit input on this port.
  const bool has_input = node.inputs.contains(port.name);
  auto* name = new TokenLabel(qt_text(port.name), param_name_font(has_input), td::ColorToken::text);
  name->setFixedWidth(70);
  row->addWidget(name);

  menu_ = new QToolButton;
  menu_->setPopupMode(QToolButton::InstantPopup);
  menu_->setFixedWidth(170);
  const QString summary = qt_text(core::port_summary(graph, node, port));
  menu_->setText(summary);
  menu_->setAccessibleName(tr("Source of %1").arg(qt_text(port.name)));
  menu_->setAccessibleDescription(summary);
  auto* menu = new QMenu(menu_);
  // Default passes nullopt, which asks the setter to clear the port's input.
  menu->addAction(tr("Default"), this, [this] { set_(std::nullopt); });
  // A constant_only port gets only Default in its menu, plus the constant field.
  if (!port.constant_only) {
    menu->addSection(tr("Per note"));
    for (std::string_view field : core::kPatchNoteFields) {
      menu->addAction(QStringLiteral("note.") + qt_text(field), this,
                      [this, f = std::string(field)] { set_(core::PatchInputValue::note(f)); });
    }
    menu->addSection(tr("Node"));
    // Only the nodes that port_candidates offers for this port appear under Node.
    for (std::int64_t candidate : core::port_candidates(graph, node, port)) {
      menu->addAction(qt_text(core::port_candidate_title(graph, candidate)), this,
                      [this, candidate] { set_(core::PatchInputValue::node(candidate)); });
    }
  }
  menu_->setMenu(menu);
  row->addWidget(menu_);

  constant_ = new QLineEdit(qt_text(core::port_constant_text(node, port)));
  constant_->setPlaceholderText(tr("constant"));
  constant_->setFixedWidth(90);
  constant_->setAccessibleName(tr("Constant for %1").arg(qt_text(port.name)));
  // port is captured by value, so the handler keeps its own copy for parsing after construction.
  connect(constant_, &QLineEdit::returnPressed, this, [this, port] {
    // Text that is no finite number changes nothing and stays as typed.
    if (const auto value = core::parse_port_constant(constant_->text().toStdString(), port))
      set_(core::PatchInputValue::constant(*value));
  });
  row->addWidget(constant_);
  // The unit and range take what the row has left, cut short when the pane
  // is narrow (the row's tool tip and the label's accessible name keep them
  // whole), so a selected node's inputs never make the pane wider than it is.
  auto* unit = new TokenLabel(qt_text(core::port_unit_text(port)), td::fonts::caption, td::ColorToken::textTertiary);
  unit->set_elide(Qt::ElideRight);
  unit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(unit, 1);
}

PatchEditorView::PatchEditorView(models::InstrumentLabModel& lab, QWidget* parent) : QWidget(parent), lab_(lab) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(tw::to_px(td::metrics::gap));

  auto* header = new QHBoxLayout;
  header->addWidget(new TokenLabel(tr("Patch graph").toUpper(), td::fonts::label, td::ColorToken::textSecondary));
  // The graph's summary yields to the buttons when the pane is narrow.
  summary_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textTertiary);
  summary_->set_elide(Qt::ElideRight);
  summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header->addWidget(summary_, 1);
  add_ = new QToolButton;
  add_->setText(tr("Add Node"));
  add_->setPopupMode(QToolButton::InstantPopup);
  add_->setFixedWidth(100);
  auto* add_menu = new QMenu(add_);
  for (const core::AddNodeSection& section : core::add_node_sections(lab_.registry())) {
    add_menu->addSection(qt_text(section.title));
    for (const core::LabPatchNode* kind : section.kinds) {
      // Each entry checks the patch and edits_allowed again when triggered, because both can
      // change after the menu is built.
      QAction* action = add_menu->addAction(qt_text(core::add_node_entry_title(*kind)), this, [this, k = kind->kind] {
        if (!lab_.patch() || !edits_allowed()) return;
        store_graph(core::add_patch_node(lab_.draft().graph, *lab_.patch(), lab_.registry(), k));
      });
      action->setToolTip(qt_text(kind->doc));
    }
  }
  add_->setMenu(add_menu);
  header->addWidget(add_);
  source_toggle_ = new QToolButton;
  source_toggle_->setText(tr("Source"));
  source_toggle_->setCheckable(true);
  header->addWidget(source_toggle_);
  column->addLayout(header);

  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setMinimumHeight(kDiagramMinHeight);
  scroll_->setMaximumHeight(kDiagramMaxHeight);
  // What it holds is read where it is; the area takes no keyboard focus.
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The diagram's scroll area sits on a 40% well; the viewport below does not fill its background,
  // so the tint shows through.
  auto* well = new PatchWell(0.4);
  auto* well_layout = new QVBoxLayout(well);
  well_layout->setContentsMargins(0, 0, 0, 0);
  well_layout->addWidget(scroll_);
  canvas_ = new PlotCanvas(tr("Patch diagram"));
  scroll_->setWidget(canvas_);
  scroll_->viewport()->setAutoFillBackground(false);
  // Each paint lays the diagram out again from the current patch and marks selected_. With no
  // patch, an empty display list is drawn.
  canvas_->set_painter([this](double, double, td::Appearance appearance) {
    if (!lab_.patch()) return td::DisplayList{};
    const core::PatchDiagram diagram = core::PatchDiagram::layout(*lab_.patch());
    return core::patch_diagram_display(*lab_.patch(), diagram, selected_, appearance);
  });
  column->addWidget(well);
  warning_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::warning);
  column->addWidget(warning_);

  inspector_ = new PatchWell(1.0);
  inspector_rows_ = new QVBoxLayout(inspector_);
  inspector_rows_->setContentsMargins(tw::to_margins(td::metrics::gap));
  inspector_rows_->setSpacing(5);
  column->addWidget(inspector_);
  hint_ = new TokenLabel(qt_text(core::patch_text::kSelectHint), td::fonts::caption, td::ColorToken::textTertiary);
  hint_->setWordWrap(true);
  column->addWidget(hint_);

  source_ = new QPlainTextEdit;
  source_->setAccessibleName(tr("Graph source"));
  source_->setFont(tw::to_qfont(td::fonts::code(12)));
  source_->setMinimumHeight(110);
  source_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A field of the inspector: Tab goes on to the next control.
  source_->setTabChangesFocus(true);
  column->addWidget(source_);

  // Only the composer's typing stores; the text is set under a blocker.
  connect(source_, &QPlainTextEdit::textChanged, this, [this] { store_graph(source_->toPlainText().toStdString()); });
  // The toggle goes to show_lab, whose show_source step shows or hides the text field.
  connect(source_toggle_, &QToolButton::toggled, this, &PatchEditorView::show_lab);
  // Any of these four lab changes triggers a full rebuild of boxes, inspector and source.
  connect(&lab_, &models::InstrumentLabModel::patchChanged, this, &PatchEditorView::show_lab);
  connect(&lab_, &models::InstrumentLabModel::compilesChanged, this, &PatchEditorView::show_lab);
  connect(&lab_, &models::InstrumentLabModel::draftsChanged, this, &PatchEditorView::show_lab);
  connect(&lab_, &models::InstrumentLabModel::activeChanged, this, &PatchEditorView::show_lab);
  show_lab();
}

bool PatchEditorView::edits_allowed() const {
  // Edits depend on the compile state, whether a patch is parsed, the graph text and the draft,
  // all judged by patch_edits_allowed.
  return core::patch_edits_allowed(lab_.compiles(), lab_.patch().has_value(), lab_.patch_graph_text(), lab_.draft());
}

// The index is not range-checked here; show_inspector shows nothing for an index outside the
// patch's nodes.
void PatchEditorView::select(std::int64_t index) {
  selected_ = index;
  canvas_->update();
  show_inspector();
}

void PatchEditorView::store_graph(std::string text) {
  // Only the graph field of a copy of the draft changes; every other draft field is written back
  // as it was.
  core::InstrumentDraft draft = lab_.draft();
  draft.graph = std::move(text);
  lab_.set_draft(std::move(draft));
}

// The edited graph is turned back into source text through the registry before it is stored.
void PatchEditorView::commit(const core::PatchGraph& graph) { store_graph(graph.source(lab_.registry())); }

void PatchEditorView::show_lab() {
  const auto& patch = lab_.patch();
  summary_->set_full_text(patch ? qt_text(core::patch_summary_line(*patch)) : QString());
  summary_->setVisible(patch.has_value());
  add_->setEnabled(patch.has_value() && edits_allowed());
  // scroll_'s parent is the well, so the whole tinted panel hides when there is no patch.
  scroll_->parentWidget()->setVisible(patch.has_value());
  warning_->setVisible(!patch.has_value());
  // Compiling with no graph gives kNoGraph; otherwise the definition does not compile.
  warning_->set_full_text(qt_text(lab_.compiles() ? core::patch_text::kNoGraph : core::patch_text::kDoesNotCompile));

  // Old boxes are hidden at once and deleted only back in the event loop, so none is destroyed
  // while one of its own signals is being handled.
  for (QAbstractButton* box : boxes_) {
    box->hide();
    box->deleteLater();
  }
  boxes_.clear();
  if (patch) {
    const core::PatchDiagram diagram = core::PatchDiagram::layout(*patch);
    // The canvas takes the diagram's exact size, so the scroll area scrolls whenever the diagram
    // is larger than the view.
    canvas_->setFixedSize(static_cast<int>(diagram.width), static_cast<int>(diagram.height));
    for (std::size_t i = 0; i < patch->nodes.size(); ++i) {
      const auto index = static_cast<std::int64_t>(i);
      // Each box takes the layout's rectangle for its node, truncated to whole pixels, so it
      // covers the drawn box.
      const td::RectF r = diagram.box(index);
      auto* box = new PatchNodeButton(canvas_);
      box->setGeometry(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                       static_cast<int>(r.h));
      box->setAccessibleName(qt_text(core::patch_node_accessible_label(*patch, index)));
      box->setCursor(Qt::PointingHandCursor);
      // Each box captures its own index; clicking it selects that node.
      connect(box, &QAbstractButton::clicked, this, [this, index] { select(index); });
      box->show();
      boxes_.push_back(box);
    }
  }
  canvas_->update();
  show_inspector();
  show_source();
}

void PatchEditorView::show_inspector() {
  const auto& patch = lab_.patch();
  // The rows go later: the press or Return that led here may come from one.
  const auto retire = [](QWidget* w) {
    if (w == nullptr) return;
    w->hide();
    w->deleteLater();
  };
  // Widgets inside nested layouts, such as the title row, are retired as well; layout items are
  // deleted at once.
  while (QLayoutItem* item = inspector_rows_->takeAt(0)) {
    if (QLayout* nested = item->layout()) {
      while (QLayoutItem* inner = nested->takeAt(0)) {
        retire(inner->widget());
        delete inner;
      }
    }
    retire(item->widget());
    delete item;
  }
  // These pointers would refer to retired widgets, so they are reset before any rebuild.
  remove_ = nullptr;
  output_ = nullptr;
  ports_.clear();
  // The selection must fall inside the patch's nodes: with 3 nodes, index 3 or -1 hides the
  // inspector.
  const bool shown = patch && selected_ && *selected_ >= 0 && *selected_ < static_cast<std::int64_t>(patch->nodes.size());
  inspector_->setVisible(shown);
  // The hint invites a selection only when there is a patch and no valid node is selected.
  hint_->setVisible(patch.has_value() && !shown);
  if (!shown) return;

  const std::int64_t index = *selected_;
  const core::PatchGraphNode& node = patch->nodes[static_cast<std::size_t>(index)];
  const core::PatchNodeHeader header = core::patch_node_header(*patch, index, lab_.registry());
  const bool allowed = edits_allowed();
  auto* top = new QHBoxLayout;
  top->addWidget(new TokenLabel(qt_text(header.title), td::fonts::title, td::ColorToken::text));
  top->addStretch(1);
  // Use as Output appears only for nodes whose header offers it, and it is enabled only when edits
  // are allowed.
  if (header.offers_output) {
    output_ = new QPushButton(tr("Use as Output"));
    output_->setEnabled(header.output_enabled && allowed);
    output_->setToolTip(qt_text(header.output_help));
    connect(output_, &QPushButton::clicked, this,
            [this, index] { commit(core::with_patch_output(*lab_.patch(), index)); });
    top->addWidget(output_);
  }
  remove_ = new QPushButton(tr("Remove"));
  remove_->setEnabled(header.remove_enabled && allowed);
  remove_->setToolTip(qt_text(header.remove_help));
  // Clearing selected_ before commit keeps the removed index from being shown again. The direct
  // show_inspector call then empties the inspector even if no lab signal follows.
  connect(remove_, &QPushButton::clicked, this, [this, index] {
    const core::PatchGraph graph = core::remove_patch_node(*lab_.patch(), index);
    selected_.reset();
    commit(graph);
    show_inspector();
  });
  top->addWidget(remove_);
  inspector_rows_->addLayout(top);
  // A node without a registry entry shows only its title row, with no doc text or ports.
  if (header.entry == nullptr) return;
  auto* doc = new TokenLabel(qt_text(header.entry->doc), td::fonts::caption, td::ColorToken::textSecondary);
  doc->setWordWrap(true);
  inspector_rows_->addWidget(doc);
  for (const core::LabPort& port : header.entry->ports) {
    // The setter checks the patch and edits_allowed again when it is called, since the row may
    // outlive the state it was built for.
    auto* row = new PortRow(*patch, node, port, [this, index, name = port.name](std::optional<core::PatchInputValue> v) {
      if (!lab_.patch() || !edits_allowed()) return;
      commit(core::with_patch_input(*lab_.patch(), index, name, std::move(v)));
    });
    // Port rows are built even when edits are not allowed, but they are disabled.
    row->setEnabled(allowed);
    ports_.push_back(row);
    inspector_rows_->addWidget(row);
  }
}

void PatchEditorView::show_source() {
  // The text field shows when toggled on, or when there is no parsed patch, so the graph text can
  // still be edited then.
  const bool open = source_toggle_->isChecked() || !lab_.patch();
  source_->setVisible(open);
  const std::string text(core::InstrumentSource::graph_text(lab_.draft()));
  // The text is replaced only when it differs, so typing that stored the same text keeps its
  // cursor. The blocker keeps the replacement from being stored back as an edit.
  if (source_->toPlainText().toStdString() != text) {
    const QSignalBlocker quiet(source_);
    source_->setPlainText(qt_text(text));
  }
}

}  // namespace tonvel_ui::views
