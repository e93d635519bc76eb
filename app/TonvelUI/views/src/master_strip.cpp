/*
 * Draws the master strip: the preview's waveform laid across a span of seconds, a playhead over
 * it, and a centred message when there is nothing to draw. Signals from the preview, the compile
 * cycle and the transport drive rebuild_waveform, recolour and place_playhead. Each of these reads
 * the model again instead of keeping copies. span() is the single scale shared by drawing, the
 * playhead and seeking, and left-button presses and drags seek the transport.
 */
#include "tonvel_ui/views/master_strip.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/strip_geometry.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/waveform_view.hpp"

namespace tonvel_ui::views {

namespace {

// The playhead: a thin bar in the bloom colour, above the waveform.
class Playhead : public QWidget {
 public:
  // The playhead ignores the mouse, so presses and drags on it reach the strip and still seek. Its
  // width is kPlayheadWidth rounded up to whole pixels.
  explicit Playhead(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(static_cast<int>(std::ceil(core::kPlayheadWidth)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRectF(0, 0, core::kPlayheadWidth, height()),
               tw::token_color(td::ColorToken::bloom, *this));
  }
};

}  // namespace

MasterStrip::MasterStrip(models::DocumentModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("master-waveform"));
  setAccessibleName(tr("Master waveform"));
  setFixedHeight(static_cast<int>(core::kMasterStripHeight));
  waveform_ = new WaveformView(this);
  waveform_->setAttribute(Qt::WA_TransparentForMouseEvents);
  playhead_ = new Playhead(this);

  auto& preview = model.preview_export();
  auto& cycle = model.compile_cycle();
  connect(&preview, &models::PreviewExport::previewRevisionChanged, this, &MasterStrip::rebuild_waveform);
  connect(&preview, &models::PreviewExport::previewChanged, this, &MasterStrip::rebuild_waveform);
  connect(&cycle, &models::CompileCycle::compiledRevisionChanged, this, &MasterStrip::recolour);
  connect(&cycle, &models::CompileCycle::timelineChanged, this, [this] {
    place_playhead();
    update();
  });
  connect(&model.transport(), &models::Transport::positionChanged, this, &MasterStrip::place_playhead);
  rebuild_waveform();
}

// The number of seconds the strip covers, taken from core::strip_span. A missing preview is passed
// as a nullopt frame count and a sample rate of 0; a missing timeline is passed as a nullopt
// duration.
double MasterStrip::span() const {
  const auto& preview = model_.preview_export().preview();
  const auto& timeline = model_.compile_cycle().timeline();
  return core::strip_span(preview ? std::optional<double>(static_cast<double>(preview->frames())) : std::nullopt,
                          preview ? preview->sample_rate() : 0,
                          timeline ? std::optional<double>(timeline->duration_sec) : std::nullopt);
}

// Returns empty only when there is a preview and a positive span. Otherwise it returns a
// translated line chosen by whether a timeline exists.
QString MasterStrip::message() const {
  if (model_.preview_export().preview() && span() > 0) return {};
  return tr(core::strip_message(model_.compile_cycle().timeline().has_value()).data());
}

QString MasterStrip::accessible_value() const {
  const QString line = message();
  return line.isEmpty() ? waveform_->accessible_value() : line;
}

// The waveform and playhead show together, and only when there is something to draw.
// place_playhead must run after the visibility change, because it returns early for a hidden
// playhead.
void MasterStrip::rebuild_waveform() {
  const auto& preview = model_.preview_export().preview();
  const double s = span();
  const bool drawn = preview && s > 0;
  waveform_->setVisible(drawn);
  playhead_->setVisible(drawn);
  if (drawn) waveform_->set_audio(std::shared_ptr<const tonvel_bridge::DecodedAudio>(preview), 0, s, true);
  recolour();
  place_playhead();
  update();
}

void MasterStrip::recolour() {
  // The waveform is drawn in accent only when the preview's revision equals the compiled revision;
  // when they differ it uses the tertiary text colour.
  const bool current = model_.preview_export().preview_revision() == model_.compile_cycle().compiled_revision();
  waveform_->set_color(td::dynamic_color(current ? td::ColorToken::accent : td::ColorToken::textTertiary));
}

void MasterStrip::place_playhead() {
  // When playhead_x yields no value, the bar sits at x 0.
  if (!playhead_->isVisible()) return;
  const auto x = core::playhead_x(model_.transport().position(), span(), width());
  playhead_->setGeometry(static_cast<int>(std::lround(x.value_or(0))), 0, playhead_->width(), height());
}

void MasterStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const td::Appearance look = tw::appearance_of(*this);
  p.fillRect(rect(), tw::to_qcolor(td::color(td::ColorToken::panel, look)));
  const QString line = message();
  if (line.isEmpty()) return;
  p.setFont(tw::to_qfont(td::fonts::detail));
  p.setPen(tw::to_qcolor(td::color(td::ColorToken::textTertiary, look)));
  p.drawText(rect(), Qt::AlignCenter, line);
}

// The playhead is placed again on resize, because its x depends on width().
void MasterStrip::resizeEvent(QResizeEvent*) {
  waveform_->setGeometry(rect());
  place_playhead();
}

void MasterStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) seek_to(event->position().x());
}

void MasterStrip::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) seek_to(event->position().x());
}

// When core::strip_seek yields no time for this x, the transport is left where it is.
void MasterStrip::seek_to(double x) {
  if (const auto seconds = core::strip_seek(x, width(), span())) model_.transport().seek(*seconds);
}

}  // namespace tonvel_ui::views
