/*
 * Builds the waveform editor screen around a WaveEditorModel that holds all editing state. A
 * toolbar of edit buttons and level steppers calls the model's slots. A canvas paints the model's
 * processed audio, peaks, viewport and selection, and turns mouse, wheel and pinch input into
 * model calls. An info band and an edit list sit alongside it. The view listens to the model's
 * content, selection, message and viewport signals and refreshes only the widgets each one
 * concerns. Export asks UiServices for a path and hands it to the model. The body is a stack whose
 * page 0 is the empty state and page 1 the editor.
 */
#include "tonvel_ui/views/wavelab/wave_editor_view.hpp"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/studio/timeline_gestures.hpp"
#include "tonvel_ui/core/wavelab/wave_editor_picture.hpp"
#include "tonvel_ui/core/wavelab/wave_editor_texts.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_editor_model.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/symbol_widgets.hpp"
#include "tonvel_ui/views/ui_services.hpp"

namespace tonvel_ui::views {

namespace {

// A level stepper whose text is the level in the editor's format ("%+.1f
// dB" or "%.1f dBFS").
class WaveDbStepper final : public QDoubleSpinBox {
 public:
  WaveDbStepper(double lo, double hi, bool with_sign, const char* unit)
      : with_sign_(with_sign), unit_(QString::fromUtf8(unit)) {
    setRange(lo, hi);
    setSingleStep(core::kWaveEditorDbStep);
    setDecimals(1);
    // With keyboard tracking off, valueChanged fires when an entry is committed, not on each
    // keystroke.
    setKeyboardTracking(false);
  }

  QString textFromValue(double value) const override {
    // The text is the number with one decimal, signed when with_sign_ is set, followed by the
    // unit.
    return qt_text(tonvel_base::fixed_number_text(value, 1, with_sign_)) + unit_;
  }
  double valueFromText(const QString& text) const override {
    QString number = text;
    number.remove(unit_);
    return number.trimmed().toDouble();
  }
  // Any text is accepted while typing; valueFromText alone decides the number, and the range set
  // above bounds it.
  QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }

 private:
  bool with_sign_;
  QString unit_;
};

QWidget* wave_editor_divider() {
  auto* line = new Hairline(Qt::Vertical);
  line->setFixedHeight(16);
  return line;
}

QPushButton* wave_editor_button(const QString& title, const td::FontSpec& font) {
  auto* b = new QPushButton(title);
  b->setFont(tw::to_qfont(font));
  return b;
}

}  // namespace

WaveEditorCanvas::WaveEditorCanvas(models::WaveEditorModel& model, QWidget* parent)
    : PlotCanvas(tr("Waveform editor"), parent), model_(model) {
  setObjectName(QStringLiteral("wave-editor-waveform"));
  setMinimumHeight(80);
  // The painter reads the model on every paint. The picture holds pointers into the model that are
  // used only during this call.
  set_painter([this](double w, double h, td::Appearance appearance) {
    const core::WaveEditorPicture picture{&model_.processed(), &model_.peaks(), model_.viewport(),
                                          model_.selection()};
    return core::wave_editor_display(picture, w, h, appearance);
  });
  // The accessible value is set once at the start and again by the view whenever content or
  // selection changes.
  sync_value();
}

void WaveEditorCanvas::sync_value() {
  set_value(qt_text(core::wave_editor_accessible_value(model_.frames(), model_.edits().edits.size(),
                                                       model_.selection())));
}

void WaveEditorCanvas::mousePressEvent(QMouseEvent* event) {
  // Only the left button selects. A press starts a drag of zero width at the pointer's x.
  if (event->button() != Qt::LeftButton) return PlotCanvas::mousePressEvent(event);
  press_x_ = event->position().x();
  model_.drag_changed(*press_x_, *press_x_);
}

void WaveEditorCanvas::mouseMoveEvent(QMouseEvent* event) {
  // Without a left press in progress, moves go to the base class.
  if (!press_x_) return PlotCanvas::mouseMoveEvent(event);
  model_.drag_changed(*press_x_, event->position().x());
}

void WaveEditorCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // The release reports the final x before the press is cleared and the drag is ended, so the
  // model sees the last position.
  if (!press_x_ || event->button() != Qt::LeftButton) return PlotCanvas::mouseReleaseEvent(event);
  model_.drag_changed(*press_x_, event->position().x());
  press_x_.reset();
  model_.drag_ended();
}

void WaveEditorCanvas::wheelEvent(QWheelEvent* event) {
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  const core::WheelDelta d = core::normalise_wheel({double(pixels.x()), double(pixels.y())},
                                                   {double(angle.x()), double(angle.y())});
  // With Alt or Control held, the wheel zooms about the pointer's x instead of scrolling.
  const bool zoom = event->modifiers().testAnyFlags(Qt::AltModifier | Qt::ControlModifier);
  model_.scroll(d.dx, d.dy, zoom, event->position().x(), width());
  event->accept();
}

bool WaveEditorCanvas::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    // A pinch zoom is consumed here as a magnification about the gesture's x; every other event
    // goes to the base class.
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      model_.magnify(gesture->value(), gesture->position().x(), width());
      return true;
    }
  }
  return PlotCanvas::event(event);
}

void WaveEditorCanvas::resizeEvent(QResizeEvent* event) {
  PlotCanvas::resizeEvent(event);
  // Both resize and show hand the model the current width, so a newly loaded length can be fitted
  // to it.
  model_.fit_if_new_length(width());
}

void WaveEditorCanvas::showEvent(QShowEvent* event) {
  PlotCanvas::showEvent(event);
  model_.fit_if_new_length(width());
}

WaveEditorView::WaveEditorView(models::LabSignal& signal, const models::PreviewExport& preview, UiServices& ui,
                               QWidget* parent)
    : QWidget(parent), signal_(signal), ui_(ui), model_(new models::WaveEditorModel(signal, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The tool bar.
  auto* bar = new LabToolbar;
  load_ = new QPushButton(tr("Load current source"));
  load_->setToolTip(tr("Copy the rendered master, the selected stem or the imported file into the editor"));
  bar->add(load_);
  bar->add(wave_editor_divider());
  edit_group_ = new QWidget;
  auto* group = new QHBoxLayout(edit_group_);
  group->setContentsMargins(0, 0, 0, 0);
  group->setSpacing(LabToolbar::kSpacing);
  gain_ = new WaveDbStepper(core::kWaveEditorGainMin, core::kWaveEditorGainMax, true, " dB");
  gain_->setAccessibleName(tr("Gain level"));
  gain_->setFixedWidth(60 + 24);
  group->addWidget(gain_);
  // Pairs a title marked for translation with the model slot its button calls; tr translates the
  // title when the button is made.
  struct EditButton {
    const char* title;
    void (models::WaveEditorModel::*add)();
  };
  const EditButton edits[] = {{QT_TR_NOOP("Gain"), &models::WaveEditorModel::add_gain},
                              {QT_TR_NOOP("Fade In"), &models::WaveEditorModel::add_fade_in},
                              {QT_TR_NOOP("Fade Out"), &models::WaveEditorModel::add_fade_out},
                              {QT_TR_NOOP("Reverse"), &models::WaveEditorModel::add_reverse},
                              {QT_TR_NOOP("Silence"), &models::WaveEditorModel::add_silence}};
  for (const EditButton& e : edits) {
    auto* b = new QPushButton(tr(e.title));
    // The object name uses the untranslated title, for example "wave-editor-Fade In", so it stays
    // the same in every language.
    b->setObjectName(QStringLiteral("wave-editor-") + QString::fromUtf8(e.title));
    connect(b, &QPushButton::clicked, model_, e.add);
    group->addWidget(b);
  }
  normalize_ = new WaveDbStepper(core::kWaveEditorNormalizeMin, core::kWaveEditorNormalizeMax, false, " dBFS");
  normalize_->setAccessibleName(tr("Normalise level"));
  normalize_->setFixedWidth(68 + 24);
  group->addWidget(normalize_);
  auto* normalise = new QPushButton(tr("Normalise"));
  normalise->setObjectName(QStringLiteral("wave-editor-Normalise"));
  connect(normalise, &QPushButton::clicked, model_, &models::WaveEditorModel::add_normalize);
  group->addWidget(normalise);
  bar->add(edit_group_);
  bar->add(wave_editor_divider());
  depth_ = new QComboBox;
  depth_->setAccessibleName(tr("Depth"));
  depth_->setFixedWidth(110);
  depth_->addItem(tr("16-bit"), 16);
  depth_->addItem(tr("24-bit"), 24);
  // "32-bit float" stores 0 as its item data, and that 0 is what set_export_bits receives.
  depth_->addItem(tr("32-bit float"), 0);
  tw::present_as_choice(*depth_);
  bar->add(depth_);
  export_ = new QPushButton(tr("Export\u2026"));
  bar->add(export_);
  column->addWidget(bar);

  // The body: the empty state, or the waveform and the edit list.
  body_ = new QStackedWidget;
  empty_ = new tw::EmptyState(tr("Nothing loaded"), QString(), QStringLiteral("scissors"));
  body_->addWidget(empty_);

  auto* editor = new QWidget;
  auto* row = new QHBoxLayout(editor);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* left = new QWidget;
  auto* left_column = new QVBoxLayout(left);
  left_column->setContentsMargins(0, 0, 0, 0);
  left_column->setSpacing(0);
  canvas_ = new WaveEditorCanvas(*model_);
  left_column->addWidget(canvas_, 1);

  auto* info = new TokenBand(td::ColorToken::well);
  info->setFixedHeight(kInfoHeight);
  auto* info_row = new QHBoxLayout(info);
  info_row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  info_row->setSpacing(14);
  name_ = new TokenLabel(QString(), td::fonts::label, td::ColorToken::text);
  facts_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textSecondary);
  no_selection_ = new TokenLabel(qt_text(core::wave_editor_text::kNoSelection), td::fonts::caption,
                                 td::ColorToken::textTertiary);
  selection_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::accent);
  select_none_ = wave_editor_button(tr("Select None"), td::fonts::caption);
  zoom_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textSecondary);
  message_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textSecondary);
  for (QWidget* w : std::initializer_list<QWidget*>{name_, facts_, no_selection_, selection_, select_none_})
    info_row->addWidget(w);
  info_row->addStretch(1);
  info_row->addWidget(zoom_);
  info_row->addWidget(message_);
  left_column->addWidget(info);
  row->addWidget(left, 1);

  const auto [list, list_column] = well_panel(kListWidth, td::metrics::inset, 6);
  list_column->addWidget(new TokenLabel(tr("Edit list").toUpper(), td::fonts::label, td::ColorToken::textSecondary));
  list_empty_ = new TokenLabel(tr("No edit. The view shows the source exactly."), td::fonts::caption,
                               td::ColorToken::textTertiary);
  list_empty_->setWordWrap(true);
  list_column->addWidget(list_empty_);
  QScrollArea* scroll = upright_scroll();
  auto* rows = new QWidget;
  rows->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  rows_ = new QVBoxLayout(rows);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(3);
  rows_->addStretch(1);
  scroll->setWidget(rows);
  list_column->addWidget(scroll, 1);
  auto* buttons = new QHBoxLayout;
  undo_ = wave_editor_button(tr("Undo Last"), td::fonts::detail);
  clear_ = wave_editor_button(tr("Clear"), td::fonts::detail);
  buttons->addWidget(undo_);
  buttons->addWidget(clear_);
  buttons->addStretch(1);
  list_column->addLayout(buttons);
  row->addWidget(list);
  body_->addWidget(editor);
  column->addWidget(body_, 1);

  connect(load_, &QPushButton::clicked, model_, &models::WaveEditorModel::load);
  connect(gain_, &QDoubleSpinBox::valueChanged, model_, &models::WaveEditorModel::set_gain_db);
  connect(normalize_, &QDoubleSpinBox::valueChanged, model_, &models::WaveEditorModel::set_normalize_db);
  connect(depth_, &QComboBox::activated, this,
          [this](int index) { model_->set_export_bits(depth_->itemData(index).toLongLong()); });
  connect(export_, &QPushButton::clicked, this, &WaveEditorView::export_file);
  connect(select_none_, &QPushButton::clicked, this, [this] { model_->set_selection(std::nullopt); });
  connect(undo_, &QPushButton::clicked, model_, &models::WaveEditorModel::undo_last);
  connect(clear_, &QPushButton::clicked, model_, &models::WaveEditorModel::clear);

  connect(model_, &models::WaveEditorModel::contentChanged, this, &WaveEditorView::sync_content);
  connect(model_, &models::WaveEditorModel::selectionChanged, this, &WaveEditorView::sync_selection);
  connect(model_, &models::WaveEditorModel::messageChanged, this, &WaveEditorView::sync_message);
  connect(model_, &models::WaveEditorModel::viewportChanged, this, [this] {
    zoom_->set_full_text(qt_text(core::wave_zoom_text(model_->viewport().frames_per_point)));
    canvas_->update();
  });
  // The load button follows what the signal source offers.
  connect(&signal_, &models::LabSignal::sourceChanged, this, &WaveEditorView::sync_enabled);
  connect(&signal_, &models::LabSignal::fileChanged, this, &WaveEditorView::sync_enabled);
  connect(&preview, &models::PreviewExport::previewChanged, this, &WaveEditorView::sync_enabled);
  connect(&preview, &models::PreviewExport::stemsChanged, this, &WaveEditorView::sync_enabled);

  gain_->setValue(model_->gain_db());
  normalize_->setValue(model_->normalize_db());
  // findData gives -1 when the model's bit depth is not 16, 24 or 0, which leaves the combo with
  // no current item.
  depth_->setCurrentIndex(depth_->findData(QVariant::fromValue<qlonglong>(model_->export_bits())));
  zoom_->set_full_text(qt_text(core::wave_zoom_text(model_->viewport().frames_per_point)));
  // The three syncs run once here so the first state matches the model before any signal arrives.
  sync_content();
  sync_selection();
  sync_message();
}

WaveEditorView::~WaveEditorView() = default;

void WaveEditorView::export_file() {
  if (!model_->loaded()) return;
  // save_path gives nothing when the user cancels, and then nothing is exported.
  const auto path = ui_.save_path(window(), tr("Export"), qt_text(core::kWaveEditorExportName),
                                  tr("WAV (*.wav);;AIFF (*.aiff *.aif);;FLAC (*.flac)"));
  if (!path) return;
  model_->export_to(*path);
}

// Matches the button's visible, translated text and returns the first match, or null if none
// matches.
QPushButton* WaveEditorView::button(const QString& title) const {
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == title) return b;
  return nullptr;
}

// Page 1 is the editor, page 0 the empty state.
bool WaveEditorView::showing_waveform() const { return body_->currentIndex() == 1; }

std::vector<QString> WaveEditorView::edit_rows() const {
  std::vector<QString> out;
  for (const TokenLabel* l : row_labels_) out.push_back(l->full_text());
  return out;
}

std::vector<QWidget*> WaveEditorView::remove_buttons() const { return remove_buttons_; }

void WaveEditorView::sync_enabled() {
  load_->setEnabled(model_->can_load());
  edit_group_->setEnabled(model_->loaded());
  export_->setEnabled(model_->loaded());
  // Undo and Clear stay enabled only while at least one edit exists.
  undo_->setEnabled(!model_->edits().edits.empty());
  clear_->setEnabled(!model_->edits().edits.empty());
}

void WaveEditorView::sync_content() {
  // The page is chosen by whether the model has anything loaded.
  body_->setCurrentIndex(model_->loaded() ? 1 : 0);
  // The page just shown is laid out now, so that the waveform's width is
  // its real one when a new length is fitted into it below.
  if (QLayout* page = body_->currentWidget()->layout()) page->activate();
  name_->set_full_text(qt_text(model_->name()));
  facts_->set_full_text(qt_text(core::wave_signal_facts(model_->frames(), model_->rate(),
                                                        static_cast<std::int64_t>(model_->source().size()))));
  rebuild_rows();
  sync_enabled();
  canvas_->sync_value();
  // A new length is fitted into the width the waveform has.
  if (canvas_->isVisible()) model_->fit_if_new_length(canvas_->width());
  canvas_->update();
}

void WaveEditorView::sync_selection() {
  const auto& selection = model_->selection();
  no_selection_->setVisible(!selection);
  selection_->setVisible(selection.has_value());
  select_none_->setVisible(selection.has_value());
  if (selection) selection_->set_full_text(qt_text(core::wave_selection_text(*selection, model_->rate())));
  canvas_->sync_value();
  canvas_->update();
}

void WaveEditorView::sync_message() {
  const auto& message = model_->message();
  message_->set_full_text(message ? qt_text(*message) : QString());
  message_->setVisible(message.has_value());
  // The empty state's second line shows the model's message when there is one, and otherwise the
  // loading instructions.
  empty_->set_texts(tr("Nothing loaded"),
                    message ? qt_text(*message)
                            : tr("Choose a rendered source or import a file above, then press \u201CLoad current "
                                 "source\u201D. The file on disk is never changed: edits are applied when you export."));
}

void WaveEditorView::rebuild_rows() {
  // A row's own remove button may be what changed the list: the old rows go
  // once its click is over.
  for (QWidget* line : row_lines_) {
    rows_->removeWidget(line);
    // Hiding the row at once takes it off the screen before the deferred delete runs.
    line->hide();
    line->deleteLater();
  }
  row_lines_.clear();
  row_labels_.clear();
  remove_buttons_.clear();
  const auto& edits = model_->edits().edits;
  list_empty_->setVisible(edits.empty());
  for (std::size_t i = 0; i < edits.size(); ++i) {
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    auto* label = new TokenLabel(qt_text(core::wave_edit_row(i, edits[i])), td::fonts::value, td::ColorToken::text);
    h->addWidget(label);
    h->addStretch(1);
    auto* remove = new SymbolButton("xmark.circle", td::ColorToken::textSecondary);
    remove->setToolTip(tr("Remove this edit; the others stay"));
    remove->setAccessibleName(tr("Remove edit %1").arg(i + 1));
    // Each button captures its own index. The list is rebuilt after every content change, so the
    // indices follow the new order.
    connect(remove, &QToolButton::clicked, model_, [this, i] { model_->remove(i); });
    h->addWidget(remove);
    // Inserting at index i keeps the stretch added in the constructor below every row.
    rows_->insertWidget(static_cast<int>(i), line);
    row_lines_.push_back(line);
    row_labels_.push_back(label);
    remove_buttons_.push_back(remove);
  }
}

}  // namespace tonvel_ui::views
