#pragma once
// The master waveform of the latest preview with the playhead over it
// (objectName "master-waveform"). A click or drag seeks within the span;
// before a preview exists a line says why the strip is empty. The
// waveform is rebuilt only when a new preview arrives; the ticker moves
// only the playhead. Assistive technologies read it as one element, "Master
// waveform", whose text is the waveform's or the line shown instead.

#include <QWidget>

#include "tonvel_design/widgets/accessible_value.hpp"

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class WaveformView;

class MasterStrip : public QWidget, public tonvel_design::widgets::AccessibleValue {
  Q_OBJECT

 public:
  explicit MasterStrip(models::DocumentModel& model, QWidget* parent = nullptr);

  // Seconds spanned: the longer of the preview and the piece.
  double span() const;
  // The line shown instead of the waveform; empty while it is drawn.
  QString message() const;
  WaveformView* waveform() const { return waveform_; }
  QWidget* playhead() const { return playhead_; }
  QString accessible_value() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void rebuild_waveform();
  void recolour();
  void place_playhead();
  void seek_to(double x);

  models::DocumentModel& model_;
  WaveformView* waveform_;
  QWidget* playhead_;
};

}  // namespace tonvel_ui::views
