#pragma once
// The two views of one measured note envelope: the plot of the measured
// curve with its note-off marker and the ideal ADSR dashed over it, and the
// column of measured against theoretical figures. The envelope lab and the
// instrument lab's analysis panel show them side by side with their own
// values; neither keeps anything between updates.

#include <QWidget>
#include <optional>

#include "tonvel_ui/core/envelope_plot.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"

class QVBoxLayout;

namespace tonvel_ui::views {

// Accessible as "Envelope" with the measured attack and release.
class EnvelopePlot : public PlotCanvas {
  Q_OBJECT

 public:
  explicit EnvelopePlot(QWidget* parent = nullptr);

  // `gate_off`: seconds from the start of the measured buffer to note-off.
  void set_envelope(const tonvel_bridge::EnvelopeMeasurement& measurement, double gate_off,
                    const std::optional<core::ADSRSpec>& theory);
};

class EnvelopeReadouts : public QWidget {
  Q_OBJECT

 public:
  explicit EnvelopeReadouts(QWidget* parent = nullptr);

  void set_envelope(const tonvel_bridge::EnvelopeMeasurement& measurement,
                    const std::optional<core::ADSRSpec>& theory);

 private:
  QVBoxLayout* column_;
};

}  // namespace tonvel_ui::views
