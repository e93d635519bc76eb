/*
 * A fixed-size widget that paints the playback position as a bar/beat text and a time text side by
 * side on a rounded well. The bar/beat text depends on both the transport's position and the
 * compile cycle's timeline, while the time text depends only on the position, so the widget
 * repaints when either of them changes. accessible_value gives the same position as one text for
 * assistive tools.
 */
#include "tonvel_ui/views/position_readout.hpp"

#include <QPainter>

#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/status_texts.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"

namespace tonvel_ui::views {

namespace {

// The readout's measures, points.
constexpr int kReadoutHeight = 24;
constexpr int kReadoutInset = 8;
// Widths of the two text columns. sizeHint and paintEvent lay them out in the same order, so a
// change here moves both.
constexpr int kBarBeatWidth = 44;
constexpr int kTimeWidth = 70;

}  // namespace

PositionReadout::PositionReadout(const models::Transport& transport, const models::CompileCycle& cycle, QWidget* parent)
    : QWidget(parent), transport_(transport), cycle_(cycle) {
  setObjectName(QStringLiteral("position-readout"));
  setAccessibleName(tr("Position"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&transport, &models::Transport::positionChanged, this, [this] { update(); });
  // A new timeline can change the bar/beat text while the position stays the same.
  connect(&cycle, &models::CompileCycle::timelineChanged, this, [this] { update(); });
}

QString PositionReadout::bar_beat_text() const {
  return QString::fromStdString(core::bar_beat(transport_.position(), cycle_.timeline()));
}

QString PositionReadout::time_text() const {
  return QString::fromStdString(td::format::time(transport_.position()));
}

QString PositionReadout::accessible_value() const {
  return QString::fromStdString(core::position_value(transport_.position(), cycle_.timeline()));
}

QSize PositionReadout::sizeHint() const {
  // Inset on both sides plus both columns and the gap between them, for example 8 × 2 + 44 + 70 =
  // 130 points plus the gap.
  return {kReadoutInset * 2 + kBarBeatWidth + tw::to_px(td::metrics::gap) + kTimeWidth, kReadoutHeight};
}

void PositionReadout::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const td::Appearance look = tw::appearance_of(*this);
  fill_rounded(p, QRectF(rect()), td::metrics::cornerSmall, tw::to_qcolor(td::color(td::ColorToken::well, look)));
  p.setFont(tw::to_qfont(td::fonts::weighted(td::fonts::code(13), td::FontWeight::medium)));
  const int x0 = kReadoutInset;
  p.setPen(tw::to_qcolor(td::color(td::ColorToken::text, look)));
  // Right alignment in a fixed-width box keeps the last digit in place as the text length changes.
  // Primary text colour here, secondary for the time.
  p.drawText(QRect(x0, 0, kBarBeatWidth, height()), Qt::AlignRight | Qt::AlignVCenter, bar_beat_text());
  p.setPen(tw::to_qcolor(td::color(td::ColorToken::textSecondary, look)));
  // The time column starts after the bar/beat column and the gap, matching the width sizeHint asks
  // for.
  const int time_left = x0 + kBarBeatWidth + tw::to_px(td::metrics::gap);
  p.drawText(QRect(time_left, 0, kTimeWidth, height()), Qt::AlignRight | Qt::AlignVCenter, time_text());
}

}  // namespace tonvel_ui::views
