/*
 * Shows one compiler artefact at a time, chosen by a shared setting, under a top bar of segment
 * buttons, a message label and an export button. Clicking a segment stores the artefact's raw name
 * in the setting. show_page rebuilds the single content widget in body_ when the setting changes.
 * When the inspector reports new artefacts, artefacts_changed updates a tree or diagram page in
 * place where it can, and rebuilds otherwise. sync_bar marks the segments, sets export state and
 * message, and rebuilds the page whenever built_ differs from page(). The inspector supplies
 * trees, graph, texts and message; the compile cycle supplies the timeline.
 */
#include "tonvel_ui/views/compiler_space.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_tabs.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/compiler_inspector.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/shared_setting.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/graph_diagram.hpp"
#include "tonvel_ui/views/json_tree_view.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/symbol_widgets.hpp"
#include "tonvel_ui/views/pipeline_view.hpp"
#include "tonvel_ui/views/tempo_map_view.hpp"

namespace tonvel_ui::views {

using core::CompilerArtefact;

namespace {

// The top bar: its height and the space between its items.
constexpr int kCompilerBarHeight = 34;
constexpr int kCompilerBarSpacing = 12;

// These artefacts are shown as JSON trees, looked up by their export kind.
bool is_tree_page(CompilerArtefact a) {
  return a == CompilerArtefact::ast || a == CompilerArtefact::program || a == CompilerArtefact::graph;
}

}  // namespace

CompilerSpace::CompilerSpace(models::DocumentModel& model, models::SharedSetting& page, SaveDialog save,
                             QWidget* parent)
    : QWidget(parent), model_(model), page_(page), save_(std::move(save)) {
  // Parented to this widget, so it is deleted along with it.
  inspector_ = new models::CompilerInspector(model_, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new QWidget(this);
  bar_->setFixedHeight(kCompilerBarHeight);
  bar_->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(kCompilerBarSpacing);

  picker_ = new QWidget(bar_);
  picker_->setObjectName(QStringLiteral("compiler-artefact"));
  picker_->setAccessibleName(tr("Artefact"));
  tw::present_as_tab_list(*picker_);
  auto* segments = new QHBoxLayout(picker_);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  segments_ = new QButtonGroup(this);
  // Not exclusive: a stored value that names no page checks no segment.
  segments_->setExclusive(false);
  // Each segment's id is its artefact's enum value, which idClicked hands back.
  for (const core::CompilerArtefactRow& r : core::kCompilerArtefacts) {
    auto* segment = new QToolButton(picker_);
    segment->setText(tr(r.title.data()));
    segment->setCheckable(true);
    tw::present_as_tab(*segment);
    segment->setAutoRaise(true);
    segment->setFont(tw::to_qfont(td::fonts::label));
    segments->addWidget(segment);
    segments_->addButton(segment, static_cast<int>(r.artefact));
  }
  connect(segments_, &QButtonGroup::idClicked, this, [this](int id) {
    // The id is turned back into the artefact to store its raw name.
    page_.set_value(qt_text(core::row(static_cast<CompilerArtefact>(id)).raw));
    // A checkable button flips its own mark; the setting decides.
    sync_bar();
  });
  row->addWidget(picker_);
  row->addStretch(1);
  // Hidden until the inspector has a message (see sync_bar).
  message_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textSecondary, bar_);
  row->addWidget(message_);
  export_ = new SymbolButton("square.and.arrow.up", td::ColorToken::accent, bar_);
  export_->setText(tr("Export JSON…"));
  export_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(export_, &QToolButton::clicked, this, &CompilerSpace::export_current);
  row->addWidget(export_);
  column->addWidget(bar_);
  column->addWidget(new Hairline(this));
  // body_ holds at most one content widget at a time.
  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(body_, 1);

  connect(&page_, &models::SharedSetting::changed, this, &CompilerSpace::show_page);
  connect(inspector_, &models::CompilerInspector::artefactsChanged, this, &CompilerSpace::artefacts_changed);
  connect(inspector_, &models::CompilerInspector::messageChanged, this, &CompilerSpace::sync_bar);
  // Only the tempo map takes a new timeline live; other pages get it when they are built.
  connect(&model_.compile_cycle(), &models::CompileCycle::timelineChanged, this, [this] {
    if (auto* tempo = qobject_cast<TempoMapView*>(content_)) tempo->set_timeline(model_.compile_cycle().timeline());
  });
  // The first page is built from what the inspector holds now, before reload.
  show_page();
  inspector_->reload();
}

CompilerSpace::~CompilerSpace() = default;

CompilerArtefact CompilerSpace::page() const {
  // An unset or unknown stored value falls back to the pipeline page.
  return core::artefact_from_raw(page_.value().toStdString()).value_or(CompilerArtefact::pipeline);
}

QString CompilerSpace::message_text() const { return message_->full_text(); }

void CompilerSpace::export_current() {
  const std::string_view kind = core::row(page()).export_kind;
  // Export needs a kind for the page, loaded text of that kind and a save callback.
  if (kind.empty() || !inspector_->texts().contains(kind) || !save_) return;
  const auto path = save_(this, QString::fromStdString(inspector_->suggested_name(kind)));
  // No path means the dialog was cancelled.
  if (!path) return;
  inspector_->export_json(kind, *path);
}

void CompilerSpace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const td::Appearance ap = tw::appearance_of(*this);
  p.fillRect(rect(), tw::to_qcolor(td::color(td::ColorToken::panel, ap)));
  // The bar has no autofill, so this fill gives it the well colour.
  p.fillRect(bar_->geometry(), tw::to_qcolor(td::color(td::ColorToken::well, ap)));
}

void CompilerSpace::show_page() {
  const CompilerArtefact shown = page();
  // The old page is deleted before the new one is added, keeping body_ to one widget.
  if (content_) {
    delete content_;
    content_ = nullptr;
  }
  // Set before page_widget, which reads *built_.
  built_ = shown;
  content_ = page_widget();
  body_->addWidget(content_);
  sync_bar();
}

QWidget* CompilerSpace::page_widget() {
  const CompilerArtefact shown = *built_;
  const std::string_view kind = core::row(shown).export_kind;
  if (is_tree_page(shown)) {
    const auto tree = inspector_->trees().find(kind);
    // A tree page whose tree is not loaded shows an empty state with that kind's message.
    if (tree == inspector_->trees().end()) {
      return new tw::EmptyState(tr("Nothing to show"), tr(core::empty_tree_message(kind).data()),
                                QStringLiteral("curlybraces"), this);
    }
    // The callback captures the inspector pointer rather than this.
    auto* view = new JSONTreeView(tree->second, [inspector = inspector_](const core::JSONSpan& span) {
      inspector->reveal(span);
    }, this);
    return view;
  }
  if (shown == CompilerArtefact::diagram) {
    if (!inspector_->graph()) {
      return new tw::EmptyState(tr("No graph"), tr("Compile the composition without errors to see its mixing graph."),
                                QStringLiteral("point.3.connected.trianglepath.dotted"), this);
    }
    return new GraphDiagram(*inspector_->graph(), model_.compile_cycle().timeline(), this);
  }
  if (shown == CompilerArtefact::tempo) return new TempoMapView(model_.compile_cycle().timeline(), this);
  // Every remaining artefact shows the pipeline.
  return new PipelineView(model_.compile_cycle(), model_.project(), model_.sources(), this);
}

void CompilerSpace::artefacts_changed() {
  const CompilerArtefact shown = page();
  const std::string_view kind = core::row(shown).export_kind;
  // A page that stays keeps its state: the tree view its search, the
  // diagram its selection.
  if (auto* view = qobject_cast<JSONTreeView*>(content_)) {
    if (auto tree = inspector_->trees().find(kind); tree != inspector_->trees().end()) {
      view->set_tree(tree->second);
      sync_bar();
      return;
    }
  }
  // A diagram is updated in place only while a graph exists; without one it falls through and is
  // rebuilt as the empty state.
  if (auto* diagram = qobject_cast<GraphDiagram*>(content_); diagram && inspector_->graph()) {
    diagram->set_graph(*inspector_->graph(), model_.compile_cycle().timeline());
    sync_bar();
    return;
  }
  // A tree or diagram page with no live view, such as an empty state, is rebuilt and may now have
  // data. Tempo and pipeline pages stay as they are.
  if (is_tree_page(shown) || shown == CompilerArtefact::diagram) {
    show_page();
    return;
  }
  sync_bar();
}

void CompilerSpace::sync_bar() {
  // A stored page the setting does not offer marks no segment.
  const auto stored = core::artefact_from_raw(page_.picked().value_or(QString()).toStdString());
  // Not quietly: the tabs hear the choice move (clicks are not emitted).
  for (QAbstractButton* b : segments_->buttons())
    b->setChecked(stored && segments_->id(b) == static_cast<int>(*stored));
  const std::string_view kind = stored ? core::row(*stored).export_kind : std::string_view();
  // Export shows only on pages with an export kind, and is enabled once that kind's text is
  // loaded.
  export_->setVisible(!kind.empty());
  export_->setEnabled(!kind.empty() && inspector_->texts().contains(kind));
  const auto& message = inspector_->message();
  message_->setVisible(message.has_value());
  message_->set_full_text(message ? QString::fromStdString(*message) : QString());
  // show_page sets built_ to page() before it calls back here, so this rebuild cannot recurse.
  if (built_ != page()) show_page();
}

}  // namespace tonvel_ui::views
