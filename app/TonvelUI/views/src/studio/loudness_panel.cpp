/*
 * A fixed-width rounded panel of readouts: a loudness section whose rows are made once in the
 * constructor, and an engine section whose rows grow or shrink to match the stats. refresh runs on
 * each engineStatsChanged and rewrites both sections from the transport's engine stats through the
 * core row helpers. The reset button clears the statistics of the engine the audio port gives.
 */
#include "tonvel_ui/views/studio/loudness_panel.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/studio/loudness_texts.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace panel_text = core::loudness_text;

namespace {

constexpr double kLoudnessCorner = 5;

// The title is set in upper case. No parent is given; adding it to the layout parents it to the
// panel.
TokenLabel* loudness_section_title(std::string_view title) {
  return new TokenLabel(qt_text(title).toUpper(), td::fonts::label, td::ColorToken::textSecondary);
}

// Readouts for rows, made once and then given new values in place.
void show_loudness_rows(const std::vector<core::LoudnessRow>& rows, std::vector<tw::Readout*>& readouts,
               QVBoxLayout* layout) {
  // Surplus readouts come off the end; deleting a widget also removes it from its layout.
  while (readouts.size() > rows.size()) {
    delete readouts.back();
    readouts.pop_back();
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A new readout is only made when the index reaches the end, so an existing readout keeps the
    // caption it was made with and only its value changes.
    if (i == readouts.size()) {
      readouts.push_back(new tw::Readout(qt_text(rows[i].caption), {}));
      layout->addWidget(readouts.back());
    }
    readouts[i]->set_value(QString::fromStdString(rows[i].value));
  }
}

}  // namespace

LoudnessPanel::LoudnessPanel(const models::Transport& transport, models::AudioPort& audio, QWidget* parent)
    : QWidget(parent), transport_(transport), audio_(audio) {
  setObjectName(QStringLiteral("mixer-loudness"));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(tw::to_margins(td::metrics::inset));
  column->setSpacing(tw::to_px(td::metrics::gap));

  column->addWidget(loudness_section_title(panel_text::kLoudnessTitle));
  auto* loudness_rows = new QVBoxLayout;
  loudness_rows->setSpacing(tw::to_px(td::metrics::gap));
  // The loudness readouts are made from the rows for empty stats; refresh writes loudness_[i] for
  // each row of real stats, so it relies on loudness_rows giving the same count every time.
  for (const core::LoudnessRow& row : core::loudness_rows({})) {
    loudness_.push_back(new tw::Readout(qt_text(row.caption), {}));
    loudness_rows->addWidget(loudness_.back());
  }
  column->addLayout(loudness_rows);
  column->addWidget(new Hairline);
  column->addWidget(loudness_section_title(panel_text::kEngineTitle));
  engine_rows_ = new QVBoxLayout;
  engine_rows_->setSpacing(tw::to_px(td::metrics::gap));
  column->addLayout(engine_rows_);
  auto* note = new TokenLabel(qt_text(panel_text::kNote), td::fonts::caption, td::ColorToken::textTertiary);
  note->setWordWrap(true);
  column->addWidget(note);
  auto* reset = new QPushButton(qt_text(panel_text::kReset));
  reset->setObjectName(QStringLiteral("mixer-reset-statistics"));
  reset->setAccessibleName(qt_text(panel_text::kResetName));
  reset->setFont(tw::to_qfont(td::fonts::caption));
  reset->setFocusPolicy(Qt::TabFocus);
  column->addWidget(reset, 0, Qt::AlignLeft);
  column->addStretch(1);
  reset_ = reset;

  // The shared engine's statistics, whichever window owns it.
  connect(reset_, &QAbstractButton::clicked, this, [this] { audio_.engine().reset_statistics(); });
  connect(&transport_, &models::Transport::engineStatsChanged, this, &LoudnessPanel::refresh);
  // The first refresh creates the engine readouts, whose section starts empty.
  refresh();
}

// Loudness readouts first, then the engine ones, in display order.
std::vector<tw::Readout*> LoudnessPanel::readouts() const {
  std::vector<tw::Readout*> all = loudness_;
  all.insert(all.end(), engine_.begin(), engine_.end());
  return all;
}

void LoudnessPanel::refresh() {
  const auto& stats = transport_.engine_stats();
  const auto rows = core::loudness_rows(stats);
  for (std::size_t i = 0; i < rows.size(); ++i) loudness_[i]->set_value(QString::fromStdString(rows[i].value));
  show_loudness_rows(core::engine_rows(stats), engine_, engine_rows_);
}

void LoudnessPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto ap = tw::appearance_of(*this);
  QPainterPath shape;
  // The half-pixel inset puts the 1-pixel outline on the pixel grid and inside the widget.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kLoudnessCorner, kLoudnessCorner);
  p.fillPath(shape, tw::to_qcolor(td::color(td::ColorToken::panel, ap)));
  p.setPen(QPen(tw::to_qcolor(td::color(td::ColorToken::hairline, ap)), 1));
  p.drawPath(shape);
}

}  // namespace tonvel_ui::views
