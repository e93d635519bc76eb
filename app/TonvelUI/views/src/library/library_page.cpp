/*
 * Builds the detail page for one library item: a header with title, subtitle and action buttons, a
 * message line, then a body chosen by the item's kind. LibraryPanes is a visitor over the item's
 * payload. Each overload appends its headings, readouts, code blocks and row lists to the page's
 * column in order. The page holds the model by reference. Buttons call the model through a
 * captured pointer and copies of what they need. sync() copies the model's message and busy flag
 * into the page; the constructor runs it once after everything is built.
 */
#include "tonvel_ui/views/library/library_page.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <variant>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/core/library/library_insertion.hpp"
#include "tonvel_ui/core/library/library_page_text.hpp"
#include "tonvel_ui/models/library/library_model.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

using Text = core::LibraryPageText;
using td::ColorToken;

constexpr int kLibraryPageSpacing = 14;
constexpr td::FontSpec kRowNameFont = td::fonts::code(11);
// Fixed column widths keep names, values and docs aligned from row to row within a list.
constexpr int kRowNameWidth = 170;
constexpr int kPortNameWidth = 120;
constexpr int kValueWidth = 250;
constexpr int kPortRangeWidth = 280;
// The example's source is shown whole in its own scrolling box this tall.
constexpr int kSourceHeight = 420;

// Free functions have no tr(), so page strings are translated in the "LibraryPage" context.
QString page_tr(const char* text) { return QCoreApplication::translate("LibraryPage", text); }

// The label is unparented until added to a layout. Selection is by mouse only; wrapping is on
// unless asked otherwise.
TokenLabel* page_text(const QString& text, const td::FontSpec& font, ColorToken color, bool selectable,
                      bool wrap = true) {
  auto* label = new TokenLabel(text, font, color);
  label->setWordWrap(wrap);
  if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Body text is selectable unless told otherwise; notes, below, are not.
TokenLabel* body_text(const std::string& text, bool selectable = true) {
  return page_text(qt_text(text), td::fonts::body, ColorToken::text, selectable);
}

TokenLabel* note_text(const QString& text, bool selectable = false) {
  return page_text(text, td::fonts::body, ColorToken::textSecondary, selectable);
}

// A section heading, in capitals, a little apart from what comes before.
TokenLabel* library_heading(const QString& text) {
  // Shown in capitals, while the accessible name keeps the given case.
  auto* label = new TokenLabel(text.toUpper(), td::fonts::label, ColorToken::textSecondary);
  label->setAccessibleName(text);
  label->setContentsMargins(0, tw::to_px(td::metrics::gapSmall), 0, 0);
  return label;
}

// Read-only code on a rounded well, selectable, never highlighted.
class LibraryCodeBlock final : public QWidget {
 public:
  // The label does not wrap, so the block is as wide as the longest code line.
  explicit LibraryCodeBlock(const QString& code) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(tw::to_margins(td::metrics::inset));
    auto* label = page_text(code, td::fonts::code(12), ColorToken::text, true, false);
    label->setObjectName(QStringLiteral("library-code"));
    layout->addWidget(label);
  }

 protected:
  // Paints the rounded well behind the label, with no outline.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tw::token_color(ColorToken::well, *this));
    p.drawRoundedRect(QRectF(rect()), td::metrics::cornerSmall, td::metrics::cornerSmall);
  }
};

// An example's whole source (up to 4 MiB), read-only on the well.
QWidget* library_source_box(const QString& source) {
  // Uses the well token as fill, so the box has its own background rather than the parent's.
  auto* box = new TokenPlainText(source, td::fonts::code(12), ColorToken::text, ColorToken::well);
  box->setObjectName(QStringLiteral("library-example-source"));
  // It scrolls from the keyboard, so it takes the focus: named for the
  // listener who lands on it.
  box->setAccessibleName(QStringLiteral("Tonvel source of the example"));
  box->document()->setDocumentMargin(10);
  box->setMinimumHeight(kSourceHeight);
  return box;
}

// Readouts side by side, 24 apart.
QWidget* readout_row(std::initializer_list<std::pair<const char*, std::string>> cells) {
  // Captions go through page_tr; values are shown as given. The closing stretch keeps the readouts
  // packed to the left.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(24);
  for (const auto& [caption, value] : cells) layout->addWidget(new tw::Readout(page_tr(caption), qt_text(value)));
  layout->addStretch(1);
  return row;
}

// One row: cells left to right with the last one taking the room left.
QWidget* library_row_of(std::initializer_list<QWidget*> cells, int margin) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, margin, 0, margin);
  layout->setSpacing(10);
  // Top alignment keeps the name and value on the first line when a doc wraps to several.
  for (QWidget* cell : cells) layout->addWidget(cell, 0, Qt::AlignTop);
  layout->setStretch(layout->count() - 1, 1);
  return row;
}

TokenLabel* fixed_width(TokenLabel* label, int width) {
  label->setFixedWidth(width);
  return label;
}

// Each preset is a name in the bloom colour and its doc, read aloud as "name: doc".
QWidget* preset_rows(const std::vector<tonvel_bridge::PresetDescription>& presets) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(tw::to_px(td::metrics::gapSmall));
  for (const auto& preset : presets) {
    QWidget* row = library_row_of({fixed_width(page_text(qt_text(preset.name), kRowNameFont, ColorToken::bloom, true),
                                       kRowNameWidth),
                           page_text(qt_text(preset.doc), td::fonts::detail, ColorToken::textSecondary, false)},
                          0);
    row->setAccessibleName(qt_text(preset.name + ": " + preset.doc));
    layout->addWidget(row);
  }
  return column;
}

// A hairline follows every row, the last one included.
QWidget* divided_rows(const std::vector<QWidget*>& rows) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QWidget* row : rows) {
    layout->addWidget(row);
    layout->addWidget(new Hairline);
  }
  return column;
}

// Automatable parameters get " Automatable." after their doc. Each row is read aloud as name,
// value and doc.
QWidget* parameter_rows(const std::vector<tonvel_bridge::ParamDescription>& params) {
  std::vector<QWidget*> rows;
  for (const auto& param : params) {
    QString doc = qt_text(param.doc);
    if (param.automatable) doc += page_tr(" Automatable.");
    const std::string value = Text::value_text(param);
    QWidget* row = library_row_of({fixed_width(page_text(qt_text(param.name), kRowNameFont, ColorToken::wave, true),
                                       kRowNameWidth),
                           fixed_width(page_text(qt_text(value), td::fonts::value, ColorToken::text, false), kValueWidth),
                           page_text(doc, td::fonts::detail, ColorToken::textSecondary, false)},
                          4);
    row->setAccessibleName(qt_text(param.name + ", " + value) + QStringLiteral(", ") + doc);
    rows.push_back(row);
  }
  return divided_rows(rows);
}

QWidget* port_rows(const std::vector<tonvel_bridge::PatchPortDescription>& ports) {
  std::vector<QWidget*> rows;
  for (const auto& port : ports) {
    // Rows are read aloud as name, range and doc, in the same order they are shown.
    const std::string range = Text::port_range_text(port);
    QWidget* row = library_row_of(
        {fixed_width(page_text(qt_text(port.name), kRowNameFont, ColorToken::wave, false), kPortNameWidth),
         fixed_width(page_text(qt_text(range), td::fonts::value, ColorToken::text, false), kPortRangeWidth),
         page_text(qt_text(port.doc), td::fonts::detail, ColorToken::textSecondary, false)},
        4);
    row->setAccessibleName(qt_text(port.name + ", " + range + ", " + port.doc));
    rows.push_back(row);
  }
  return divided_rows(rows);
}

// Fills %1 with the count: "Presets (%1)" with 3 becomes "Presets (3)".
QString counted(const char* title, std::size_t n) { return page_tr(title).arg(n); }

// The panes, one per kind of item; each adds its elements to the page.
struct LibraryPanes {
  // References to the page's layout, the model and the item; they are only used while std::visit
  // in add_pane runs.
  QVBoxLayout& page;
  models::LibraryModel& model;
  const core::LibraryItem& item;

  void add(QWidget* w) { page.addWidget(w); }
  void code(const std::string& text) { add(new LibraryCodeBlock(qt_text(text))); }

  // The engine is matched by model name. Without a match the pane ends after the code block. A
  // preset note appears only when the named preset is among the engine's presets.
  void operator()(const core::StdInstrument& instrument) {
    add(note_text(qt_text(instrument.group)));
    add(library_heading(page_tr("Use")));
    code("import std.instruments\n\n" + core::LibraryInsertion::code(item));
    const auto& engines = model.catalogue().registry.engines;
    const auto engine = std::find_if(engines.begin(), engines.end(),
                                     [&](const auto& e) { return e.model == instrument.model; });
    if (engine == engines.end()) return;
    add(library_heading(page_tr("Built on the %1 engine").arg(qt_text(engine->title))));
    add(body_text(engine->method, false));
    if (instrument.preset) {
      const auto preset = std::find_if(engine->presets.begin(), engine->presets.end(),
                                       [&](const auto& p) { return p.name == *instrument.preset; });
      if (preset != engine->presets.end()) {
        add(note_text(page_tr("Preset %1: %2").arg(qt_text(preset->name), qt_text(preset->doc))));
      }
    }
    QString range = page_tr("Playable range: ") + qt_text(Text::range_text(*engine, " to "));
    if (!engine->pitched) range += page_tr(" (unpitched)");
    add(page_text(range, td::fonts::value, ColorToken::textSecondary, false));
    auto* show = new QPushButton(page_tr("Show the engine"));
    show->setObjectName(QStringLiteral("library-show-engine"));
    show->setFont(tw::to_qfont(td::fonts::detail));
    // The button keeps a model pointer and its own copy of the engine's model name rather than the
    // engine iterator.
    models::LibraryModel* m = &model;
    const std::string engine_model = engine->model;
    QObject::connect(show, &QPushButton::clicked, show, [m, engine_model] { m->show_engine(engine_model); });
    page.addWidget(show, 0, Qt::AlignLeft);
  }

  void operator()(const tonvel_bridge::EngineDescription& engine) {
    add(body_text(engine.doc));
    add(library_heading(page_tr("Method")));
    add(body_text(engine.method));
    std::string articulations;
    // Joined with ", "; an engine with no articulations shows "–".
    for (const std::string& a : engine.articulations) articulations += (articulations.empty() ? "" : ", ") + a;
    add(readout_row({{"Model", engine.model},
                     {"Family", engine.family},
                     {"Range", engine.pitched ? Text::range_text(engine, " – ")
                                              : page_tr("unpitched").toStdString()},
                     {"Articulations", articulations.empty() ? "–" : articulations}}));
    add(library_heading(page_tr("Define an instrument")));
    code(core::LibraryInsertion::code(item));
    // Collects the catalogue's instruments on this engine. The heading and list appear only when
    // there is at least one, while presets and parameters always get a heading, even at zero.
    std::string named;
    std::size_t count = 0;
    for (const core::StdInstrument& i : model.catalogue().instruments) {
      if (i.model != engine.model) continue;
      named += (count++ == 0 ? "" : ", ") + i.name;
    }
    if (count > 0) {
      add(library_heading(counted("Named instruments on this engine (%1)", count)));
      add(note_text(qt_text(named), true));
    }
    add(library_heading(counted("Presets (%1)", engine.presets.size())));
    add(preset_rows(engine.presets));
    add(library_heading(counted("Parameters (%1)", engine.params.size())));
    add(parameter_rows(engine.params));
  }

  void operator()(const tonvel_bridge::EffectDescription& effect) {
    add(body_text(effect.doc));
    add(readout_row({{"Kind", effect.kind}, {"Category", effect.category}, {"Default mix", Text::mix_text(effect.default_mix)}}));
    add(library_heading(page_tr("Use (inside a track, a bus or the master)")));
    // Adds a comment line to the code shown here.
    code(core::LibraryInsertion::code(item) +
         "\n// every effect also takes mix: 0…1 and can be prefixed with `bypass`");
    // An effect's preset section appears only when it has presets.
    if (!effect.presets.empty()) {
      add(library_heading(counted("Presets (%1)", effect.presets.size())));
      add(preset_rows(effect.presets));
    }
    add(library_heading(counted("Parameters (%1)", effect.params.size())));
    add(parameter_rows(effect.params));
  }

  void operator()(const tonvel_bridge::PatchNodeDescription& node) {
    add(body_text(node.doc));
    add(readout_row({{"Kind", node.kind},
                     {"Category", node.category},
                     {"Output", (node.output_rate == "audio" ? page_tr("audio rate (Signal)")
                                                             : page_tr("control rate (ControlSignal)"))
                                    .toStdString()}}));
    add(library_heading(page_tr("Use (inside `graph { }` of an instrument with `model patch`)")));
    code(core::LibraryInsertion::code(item));
    add(library_heading(counted("Ports (%1)", node.ports.size())));
    add(port_rows(node.ports));
  }

  void operator()(const core::LibraryExample& example) {
    // A warning row with an icon precedes the source of examples that need their project folder.
    if (example.needs_project) {
      auto* warning = new QWidget;
      auto* layout = new QHBoxLayout(warning);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* icon = new QLabel;
      icon->setPixmap(QPixmap::fromImage(tw::symbol_image(
          "info.circle", QSize(14, 14), tw::token_color(ColorToken::warning, *icon))));
      layout->addWidget(icon, 0, Qt::AlignTop);
      layout->addWidget(page_text(page_tr("This example imports a module of its own folder. Opened alone, the "
                                          "import cannot be resolved: copy it into a project together with its "
                                          "module."),
                                  td::fonts::body, ColorToken::warning, false),
                        1);
      add(warning);
    }
    add(library_source_box(qt_text(example.source)));
  }

  void operator()(const core::LibrarySnippet& snippet) {
    // "track" and "composition" name those scopes; any other value is taken as the top level of a
    // file.
    const char* where = snippet.scope == "track"         ? "Goes inside a track."
                        : snippet.scope == "composition" ? "Goes inside a composition."
                                                         : "Goes at the top level of a file.";
    add(note_text(page_tr(where)));
    code(snippet.code);
  }
};

}  // namespace

// message_ must exist before sync(), which is why sync() comes last. The closing stretch pushes
// the content to the top.
LibraryPage::LibraryPage(const core::LibraryItem& item, models::LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(tw::to_margins(td::metrics::padSheet));
  layout->setSpacing(kLibraryPageSpacing);
  layout->addWidget(header(item));
  message_ = page_text({}, td::fonts::value, ColorToken::textSecondary, false);
  message_->setObjectName(QStringLiteral("library-message"));
  layout->addWidget(message_);
  add_pane(item);
  layout->addStretch(1);
  sync();
}

// An example gets "Open a Copy", a patch node gets no first button and every other kind gets
// "Insert". Insert is also kept in insert_ so sync() can disable it while the model is busy.
// "Copy" is always there. The lambdas hold a copy of the item.
QWidget* LibraryPage::header(const core::LibraryItem& item) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(3);
  titles->addWidget(page_text(qt_text(item.title()), td::fonts::display, ColorToken::text, true));
  titles->addWidget(page_text(qt_text(item.subtitle()), td::fonts::body, ColorToken::textSecondary, true));
  layout->addLayout(titles, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(tw::to_px(td::metrics::gap));
  models::LibraryModel* model = &model_;
  const bool is_node = std::holds_alternative<tonvel_bridge::PatchNodeDescription>(item.payload);
  if (const auto* example = std::get_if<core::LibraryExample>(&item.payload)) {
    first_ = new QPushButton(page_tr("Open a Copy"));
    first_->setObjectName(QStringLiteral("library-open-copy"));
    connect(first_, &QPushButton::clicked, this, [model, example = *example] { model->open_copy(example); });
  } else if (!is_node) {
    insert_ = first_ = new QPushButton(page_tr("Insert"));
    first_->setObjectName(QStringLiteral("library-insert"));
    first_->setToolTip(qt_text(Text::insert_help(item)));
    connect(first_, &QPushButton::clicked, this, [model, item] { model->insert(item); });
  }
  if (first_) buttons->addWidget(first_);
  auto* copy = new QPushButton(page_tr("Copy"));
  copy->setObjectName(QStringLiteral("library-copy"));
  connect(copy, &QPushButton::clicked, this, [model, item] { model->copy(item); });
  buttons->addWidget(copy);
  layout->addLayout(buttons);
  return row;
}

void LibraryPage::add_pane(const core::LibraryItem& item) {
  // The page's layout is the QVBoxLayout set in the constructor, so the cast holds.
  std::visit(LibraryPanes{*static_cast<QVBoxLayout*>(layout()), model_, item}, item.payload);
}

// An absent message hides the line. Only the Insert button follows the busy flag; "Open a Copy"
// and "Copy" stay enabled.
void LibraryPage::sync() {
  const auto& message = model_.message();
  message_->set_full_text(message ? qt_text(*message) : QString());
  message_->setVisible(message.has_value());
  if (insert_) insert_->setEnabled(!model_.busy());
}

}  // namespace tonvel_ui::views
