/*
 * Builds the strip above each wave lab tool: the tool's icon and title, a menu for choosing the
 * signal source, a file position slider or playhead readout, a hold toggle, an import badge and a
 * refresh-rate picker. The controls write straight to the workspace's LabSignal and rate setter.
 * The bar learns about changes only through the workspace, signal, compile cycle and transport
 * signals it connects to. Each of those calls sync, which redraws everything and ends in
 * sync_position. Cursor and playhead moves call sync_position alone, so these frequent updates
 * skip the full refresh.
 */
#include "tonvel_ui/views/wavelab/wave_lab_source_bar.hpp"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_design/widgets/accessible_value.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

using core::LabSource;

namespace {

// Side of the title icon in pixels; sync_icons renders the pixmap at this same size.
constexpr int kTitleIconSize = 16;
constexpr int kPositionWidth = 150;
constexpr int kRateWidth = 170;
// The file slider's least span, seconds: a file of no length still moves.
constexpr double kLeastDuration = 0.01;

// The source menu's button: its label is the source's caption, which it
// also gives assistive technologies as its value.
class SourceButton final : public QToolButton, public tw::AccessibleValue {
 public:
  SourceButton() { tw::install_accessible_values(); }

  void set_caption(const QString& caption) {
    // sync calls this on every change the bar hears, so an unchanged caption skips eliding the
    // text again.
    if (caption == caption_) return;
    caption_ = caption;
    // Only the shown text is cut to kSourceWidth less 24. The tool tip and the accessible value
    // keep the full caption.
    setText(fontMetrics().elidedText(caption_, Qt::ElideRight, WaveLabSourceBar::kSourceWidth - 24));
    setToolTip(caption_);
  }
  QString accessible_value() const override { return caption_; }

 private:
  QString caption_;
};

// Formats a count of seconds with the design library's time format, as Qt text.
QString clock_text(double seconds) { return qt_text(td::format::time(seconds)); }

// Room beside a section title inside the menu's frame, points: the styles
// inset the title (Fusion by 5 points) but size the menu by its entries
// alone, which cut a title longer than every entry.
constexpr int kSectionTitleInset = 12;

// Widens the menu to its longest section title.
void fit_section_titles(QMenu* menu) {
  // addSection adds titled separators, so separator text is exactly the section titles. Ordinary
  // entries are left to the style's own sizing.
  const QFontMetrics metrics(menu->font());
  int widest = 0;
  for (const QAction* action : menu->actions())
    if (action->isSeparator()) widest = std::max(widest, metrics.horizontalAdvance(action->text()));
  const QStyle* style = menu->style();
  // The panel border plus the horizontal margin, counted once for each side below.
  const int frame = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, menu) +
                    style->pixelMetric(QStyle::PM_MenuHMargin, nullptr, menu);
  // For example, a widest title of 200, a frame of 4 and the inset of 12 give a minimum width of
  // 200 + 2 × 16 = 232.
  menu->setMinimumWidth(widest + 2 * (frame + kSectionTitleInset));
}

}  // namespace

// Lays the row out left to right, wires the controls to the model and ends with sync, so the first
// paint already shows the current tool, source and rate.
WaveLabSourceBar::WaveLabSourceBar(models::WaveLabWorkspace& workspace, Document document, OpenFile open_file,
                                   QWidget* parent)
    : QWidget(parent), workspace_(workspace), document_(document), open_file_(std::move(open_file)) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(10);

  icon_ = new QLabel;
  icon_->setFixedSize(kTitleIconSize, kTitleIconSize);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  title_ = new TokenLabel(QString(), td::fonts::title, td::ColorToken::text);
  row->addWidget(title_, 0, Qt::AlignVCenter);

  // Held in source_ as its QToolButton base; sync casts back to reach set_caption.
  auto* source = new SourceButton;
  source_ = source;
  source_->setObjectName(QStringLiteral("wavelab-source"));
  source_->setAccessibleName(tr("Signal source"));
  source_->setMaximumWidth(kSourceWidth);
  // InstantPopup opens the menu on any press, since the button has no action of its own.
  source_->setPopupMode(QToolButton::InstantPopup);
  source_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  menu_ = new QMenu(source_);
  source_->setMenu(menu_);
  // Built each time it opens, so that it offers what exists then.
  connect(menu_, &QMenu::aboutToShow, this, &WaveLabSourceBar::build_menu);
  row->addWidget(source_, 0, Qt::AlignVCenter);

  position_box_ = new QWidget;
  auto* position_row = new QHBoxLayout(position_box_);
  position_row->setContentsMargins(0, 0, 0, 0);
  position_row->setSpacing(6);
  // Starts on a range of 0 to kLeastDuration; sync_position sets the real range once a file is
  // loaded.
  position_ = new LabSlider(0, kLeastDuration, kPositionWidth, tr("Position in the file"));
  position_row->addWidget(position_, 0, Qt::AlignVCenter);
  position_text_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textSecondary);
  position_row->addWidget(position_text_, 0, Qt::AlignVCenter);
  row->addWidget(position_box_, 0, Qt::AlignVCenter);

  hold_ = new QToolButton;
  hold_->setText(tr("Hold"));
  hold_->setCheckable(true);
  hold_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  hold_->setToolTip(tr("Freeze the display on the current data"));
  row->addWidget(hold_, 0, Qt::AlignVCenter);
  // Hidden until the signal reports an import in progress.
  importing_ = new tw::StatusBadge(QString(), td::color(td::ColorToken::accent, tw::appearance_of(*this)), true);
  importing_->hide();
  row->addWidget(importing_, 0, Qt::AlignVCenter);
  row->addStretch(1);

  rate_ = new QComboBox;
  rate_->setFixedWidth(kRateWidth);
  rate_->setAccessibleName(tr("Refresh rate"));
  tw::present_as_choice(*rate_);
  // Each entry carries its frames per second as data; the activated handler and
  // mark_integer_choice read that number, not the label.
  rate_->addItem(tr("60 fps"), QVariant::fromValue<qlonglong>(60));
  rate_->addItem(tr("30 fps"), QVariant::fromValue<qlonglong>(30));
  rate_->addItem(tr("15 fps \u00B7 saves energy"), QVariant::fromValue<qlonglong>(15));
  // The tip is chosen once, here, from the reduce-motion setting.
  rate_->setToolTip(workspace_.reduce_motion() ? tr("Reduce Motion is on: live views are limited to 15 frames per second")
                                               : tr("Refresh rate of the live views"));
  row->addWidget(rate_, 0, Qt::AlignVCenter);

  models::LabSignal& signal = workspace_.signal();
  // Slider moves go straight to the signal's file cursor, and the bar hears back through
  // fileCursorChanged.
  connect(position_, &LabSlider::moved, &signal, &models::LabSignal::set_file_cursor);
  connect(hold_, &QToolButton::toggled, &signal, &models::LabSignal::set_hold);
  // activated fires only on user choice, so marking the rate in sync never writes it back to the
  // workspace.
  connect(rate_, &QComboBox::activated, this,
          [this](int index) { workspace_.set_rate(rate_->itemData(index).toLongLong()); });

  connect(&workspace_, &models::WaveLabWorkspace::toolChanged, this, &WaveLabSourceBar::sync);
  connect(&workspace_, &models::WaveLabWorkspace::rateChanged, this, &WaveLabSourceBar::sync);
  connect(&signal, &models::LabSignal::sourceChanged, this, &WaveLabSourceBar::sync);
  connect(&signal, &models::LabSignal::fileChanged, this, &WaveLabSourceBar::sync);
  connect(&signal, &models::LabSignal::holdChanged, this, &WaveLabSourceBar::sync);
  connect(&signal, &models::LabSignal::importingChanged, this, &WaveLabSourceBar::sync);
  // Cursor and playhead changes need only the position readout, not a full sync.
  connect(&signal, &models::LabSignal::fileCursorChanged, this, &WaveLabSourceBar::sync_position);
  connect(&document_.cycle, &models::CompileCycle::timelineChanged, this, &WaveLabSourceBar::sync);
  connect(&document_.transport, &models::Transport::positionChanged, this, &WaveLabSourceBar::sync_position);
  sync();
}

WaveLabSourceBar::~WaveLabSourceBar() = default;

// clear drops the previous entries, so the menu holds only what the timeline, the preview and the
// signal offer now.
void WaveLabSourceBar::build_menu() {
  menu_->clear();
  models::LabSignal& signal = workspace_.signal();
  // The source is captured by value, so each entry sets its own source when triggered.
  const auto choose = [&signal](QAction* action, LabSource source) {
    connect(action, &QAction::triggered, &signal, [&signal, source] { signal.set_source(source); });
  };

  menu_->addSection(tr("Engine (live, while playing)"));
  choose(menu_->addAction(tr("Master")), LabSource::master());
  // Without a compiled timeline, the engine section offers the master alone.
  if (const auto& timeline = document_.cycle.timeline()) {
    for (const auto& track : timeline->tracks)
      choose(menu_->addAction(tr("Track: %1").arg(qt_text(track.name))), LabSource::track(track.id));
    for (const auto& bus : timeline->buses)
      choose(menu_->addAction(tr("Bus: %1").arg(qt_text(bus.name))), LabSource::bus(bus.id));
  }

  menu_->addSection(tr("Rendered (offline render of the compiled program)"));
  // This Master stands for the rendered preview, not the live engine master above.
  choose(menu_->addAction(tr("Master")), LabSource::preview());
  // The stems by name, in byte order.
  for (const auto& [name, audio] : document_.preview.stems())
    choose(menu_->addAction(tr("Stem: %1").arg(qt_text(name))), LabSource::stem(name));

  menu_->addSection(tr("File"));
  // Queued: the panel opens once the menu has closed.
  connect(menu_->addAction(tr("Import Audio File\u2026")), &QAction::triggered, this, &WaveLabSourceBar::import_file,
          Qt::QueuedConnection);
  // The imported entry appears only once the signal holds a file.
  if (const auto& file = signal.file()) {
    const QString name = qt_text(std::filesystem::path(file->path()).filename().string());
    choose(menu_->addAction(tr("Imported: %1").arg(name)), LabSource::file());
  }
  // Run last so that all three section titles are measured.
  fit_section_titles(menu_);
}

// A missing opener, or a dialog that returns no path, leaves the signal untouched.
void WaveLabSourceBar::import_file() {
  const std::optional<std::filesystem::path> chosen = open_file_ ? open_file_() : std::nullopt;
  if (chosen) workspace_.signal().import_file(*chosen);
}

void WaveLabSourceBar::sync() {
  const core::WaveLabToolRow& tool = core::wave_lab_tool_row(workspace_.tool());
  // The tool's title is used as the translation source text.
  title_->set_full_text(tr(std::string(tool.title).c_str()));
  sync_icons();
  models::LabSignal& signal = workspace_.signal();
  // source_ holds the SourceButton made in the constructor.
  static_cast<SourceButton*>(source_)->set_caption(qt_text(signal.title()));
  // A tool that does not use a source hides both the source menu and the hold toggle.
  source_->setVisible(tool.shows_source);
  hold_->setVisible(tool.shows_source);
  mark_check(hold_, signal.hold());
  // The badge text changes only while an import runs; its visibility follows the same optional
  // below.
  if (const auto& path = signal.importing())
    importing_->set_text(tr("Importing %1\u2026").arg(qt_text(path->filename().string())));
  importing_->setVisible(signal.importing().has_value());
  // A stored rate the picker does not offer marks nothing.
  mark_integer_choice(rate_, workspace_.rate());
  // Ends with sync_position, so a new source or tool also refreshes the readout.
  sync_position();
}

// The position readout exists only for tools that show a source and only for offline sources.
void WaveLabSourceBar::sync_position() {
  const core::WaveLabToolRow& tool = core::wave_lab_tool_row(workspace_.tool());
  models::LabSignal& signal = workspace_.signal();
  const LabSource& source = signal.source();
  const bool offline = !source.is_engine();
  position_box_->setVisible(tool.shows_source && offline);
  if (!tool.shows_source || !offline) return;
  const auto& file = signal.file();
  // For example, a loaded 2.5 s file shows the slider over 0 to 2.5, and a file of no length over
  // 0 to 0.01. A rendered stem shows no slider, only the playhead time as text.
  const bool slider = source.kind == core::LabSourceKind::file && file != nullptr;
  position_->setVisible(slider);
  if (slider) {
    position_->set_range(0, std::max(file->duration(), kLeastDuration));
    position_->show_number(signal.file_cursor());
    const QString at = clock_text(signal.file_cursor());
    position_->set_value_text(at);
    position_text_->set_full_text(at);
  } else {
    position_text_->set_full_text(tr("at the playhead \u00B7 %1").arg(clock_text(document_.transport.position())));
  }
}

// The icons are painted with the text colour of the current appearance. They are redrawn from sync
// and on each palette change, because the pixmaps keep the colour they were made with.
void WaveLabSourceBar::sync_icons() {
  const td::Appearance appearance = tw::appearance_of(*this);
  const core::WaveLabToolRow& tool = core::wave_lab_tool_row(workspace_.tool());
  const QColor ink = tw::to_qcolor(td::color(td::ColorToken::text, appearance));
  icon_->setPixmap(tw::symbol_icon(tool.symbol, ink).pixmap(kTitleIconSize, kTitleIconSize));
  hold_->setIcon(tw::symbol_icon("pause.circle", ink));
}

// Fills the whole bar with the well token colour for the current appearance.
void WaveLabSourceBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::well, *this));
}

void WaveLabSourceBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only the baked icon colours need redoing when the palette changes; the other widgets repaint
  // on their own.
  if (event->type() == QEvent::PaletteChange) sync_icons();
}

}  // namespace tonvel_ui::views
