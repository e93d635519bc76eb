/*
 * Shows the lab's instrument definition as selectable, non-editable text in a rounded code well.
 * Above it sits a header with a compile status mark and Insert, Save and Open buttons; below it
 * come diagnostic rows and an optional message. Each region is rebuilt from the lab model when its
 * signal fires. compilesChanged redraws the status and enables Insert and Save, diagnosticsChanged
 * rebuilds the diagnostic rows, messageChanged shows or hides the message, and draft or active
 * changes reload the definition. Save writes into the open project when the lab accepts that, and
 * otherwise asks for a file path; Open asks for a path and hands it to the lab.
 */
#include "tonvel_ui/views/instrument_lab/instrument_source_panel.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_file.hpp"
#include "tonvel_ui/core/instrument_lab/source_panel.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/symbol_widgets.hpp"
#include "tonvel_ui/views/ui_services.hpp"

namespace tonvel_ui::views {

namespace spt = core::source_panel_text;

namespace {

// The definition on a rounded well, padded 8 points.
class SourceWell final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The well is only a rounded fill; the code label placed on it does all the text drawing.
    fill_rounded(p, QRectF(rect()), td::metrics::cornerSmall, tw::token_color(td::ColorToken::well, *this));
  }
};

// A symbol in its colour before a text in the same colour; the text is the
// row's accessible name.
QWidget* marked_row(const core::MarkedLine& line, const td::FontSpec& font, TokenLabel*& text) {
  // text is an out parameter that receives the created label, so callers can keep it:
  // show_compiles stores it in status_ and show_diagnostics in diagnostic_texts_.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(tw::to_px(td::metrics::gapSmall));
  // The core's symbols are literals, so their text outlives the label.
  layout->addWidget(new SymbolLabel(line.symbol.data(), line.color, 12), 0, Qt::AlignTop);
  // The symbol and the text take the same colour from the marked line.
  text = new TokenLabel(qt_text(line.text), font, line.color);
  text->setWordWrap(true);
  layout->addWidget(text, 1);
  return row;
}

}  // namespace

InstrumentSourcePanel::InstrumentSourcePanel(models::InstrumentLabModel& lab, models::DocumentModel& document,
                                             UiServices& ui, QWidget* parent)
    : QWidget(parent), lab_(lab), document_(document), ui_(ui) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* header = new QHBoxLayout;
  // The section title is shown in upper case in the label font.
  header->addWidget(new TokenLabel(qt_text(spt::kTitle).toUpper(), td::fonts::label, td::ColorToken::textSecondary));
  // status_box_ holds only the current status row; show_compiles deletes its child widgets and
  // adds a new one each time.
  status_box_ = new QWidget;
  status_box_->setLayout(new QHBoxLayout);
  status_box_->layout()->setContentsMargins(0, 0, 0, 0);
  header->addWidget(status_box_);
  header->addStretch(1);
  insert_ = new QPushButton(qt_text(spt::kInsert));
  insert_->setToolTip(qt_text(spt::kInsertHelp));
  save_ = new QPushButton(qt_text(spt::kSave));
  open_ = new QPushButton(qt_text(spt::kOpen));
  for (QPushButton* b : {insert_, save_, open_}) header->addWidget(b);
  column->addLayout(header);

  auto* well = new SourceWell;
  auto* well_layout = new QVBoxLayout(well);
  well_layout->setContentsMargins(tw::to_margins(td::metrics::gap));
  source_ = new TokenLabel(QString(), td::fonts::code(11), td::ColorToken::text);
  source_->setObjectName(QStringLiteral("instrument-source"));
  // The definition can be selected and copied with the mouse, but it cannot be edited here.
  source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  source_->setWordWrap(true);
  well_layout->addWidget(source_);
  column->addWidget(well);

  // diagnostic_rows_ lays out one marked row per diagnostic inside diagnostics_.
  diagnostics_ = new QWidget;
  diagnostic_rows_ = new QVBoxLayout(diagnostics_);
  diagnostic_rows_->setContentsMargins(0, 0, 0, 0);
  diagnostic_rows_->setSpacing(2);
  column->addWidget(diagnostics_);
  message_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textSecondary);
  message_->setWordWrap(true);
  column->addWidget(message_);

  // Insert passes straight to the lab, and it is enabled only while the definition compiles.
  connect(insert_, &QPushButton::clicked, this, [this] { lab_.insert_into_composition(); });
  connect(save_, &QPushButton::clicked, this, &InstrumentSourcePanel::save);
  connect(open_, &QPushButton::clicked, this, &InstrumentSourcePanel::open);
  connect(&lab_, &models::InstrumentLabModel::compilesChanged, this, &InstrumentSourcePanel::show_compiles);
  connect(&lab_, &models::InstrumentLabModel::diagnosticsChanged, this, &InstrumentSourcePanel::show_diagnostics);
  connect(&lab_, &models::InstrumentLabModel::messageChanged, this, &InstrumentSourcePanel::show_message);
  // Switching drafts or the active draft both change which definition is shown, so each reloads
  // the text.
  connect(&lab_, &models::InstrumentLabModel::draftsChanged, this,
          [this] { source_->set_full_text(qt_text(lab_.definition())); });
  connect(&lab_, &models::InstrumentLabModel::activeChanged, this,
          [this] { source_->set_full_text(qt_text(lab_.definition())); });
  // These initial calls fill every region before any lab signal fires.
  source_->set_full_text(qt_text(lab_.definition()));
  show_compiles();
  show_diagnostics();
  show_message();
}

// Returns a copy of the list; its pointers stay valid only until the next show_diagnostics deletes
// the labels.
QList<TokenLabel*> InstrumentSourcePanel::diagnostic_labels() const { return diagnostic_texts_; }

void InstrumentSourcePanel::show_compiles() {
  // qDeleteAll deletes the previous status row at once, and status_ is then repointed to the new
  // row's label.
  qDeleteAll(status_box_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  status_box_->layout()->addWidget(marked_row(core::source_status(lab_.compiles()), td::fonts::caption, status_));
  // Insert and Save are enabled only while the definition compiles.
  insert_->setEnabled(lab_.compiles());
  save_->setEnabled(lab_.compiles());
}

void InstrumentSourcePanel::show_diagnostics() {
  qDeleteAll(diagnostics_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  // Cleared together with the widget deletion, so the list never holds a pointer to a deleted
  // label.
  diagnostic_texts_.clear();
  for (const auto& diagnostic : lab_.diagnostics()) {
    TokenLabel* text = nullptr;
    // text starts as null and is filled in by marked_row before it is stored.
    diagnostic_rows_->addWidget(marked_row(core::diagnostic_label(diagnostic), td::fonts::detail, text));
    diagnostic_texts_.push_back(text);
  }
}

void InstrumentSourcePanel::show_message() {
  const auto& message = lab_.message();
  // With no message the label is emptied as well as hidden.
  message_->set_full_text(message ? qt_text(*message) : QString());
  message_->setVisible(message.has_value());
}

void InstrumentSourcePanel::save() {
  const models::DocumentProject& project = document_.project();
  // In a project, save_into_project is tried first. If it returns false, or there is no project, a
  // save dialog follows.
  if (project.is_project() && lab_.save_into_project()) return;
  const std::string name = core::instrument_file_name(lab_.draft().name);
  const auto folder = core::save_start_folder(project.is_project(), project.file_url());
  // The suggestion is the start folder joined with a file name built from the draft's name, or the
  // bare name when there is no start folder.
  const QString suggested = folder ? qt_text((*folder / name).string()) : qt_text(name);
  const auto path = ui_.save_path(window(), tr("Save Instrument"), suggested,
                                  tr("Tonvel instrument (*.%1)").arg(qt_text(core::kInstrumentFileExtension)));
  // A cancelled dialog gives no path, and nothing is saved.
  if (path) lab_.save_to(*path);
}

void InstrumentSourcePanel::open() {
  // The filter accepts both instrument files and .tonvel sources; the lab decides how to read the
  // chosen file.
  const auto path = ui_.open_file(window(), tr("Open Instrument"),
                                  tr("Tonvel instruments and sources (*.%1 *.tonvel)")
                                      .arg(qt_text(core::kInstrumentFileExtension)));
  if (path) lab_.open(*path);
}

}  // namespace tonvel_ui::views
