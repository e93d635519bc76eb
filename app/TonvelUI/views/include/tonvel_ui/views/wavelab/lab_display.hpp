#pragma once
// What the wave lab's live displays are built from: the pickers and check
// boxes of their tool bars, a slider over a real range whose assistive value
// is a text, the display's body (its plot, or the empty state in its place)
// and the strip of read-outs under a plot.

#include <QStackedWidget>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "tonvel_design/widgets/value_slider.hpp"
#include "tonvel_ui/core/wavelab/lab_readout.hpp"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QVariant;

namespace tonvel_design::widgets {
class EmptyState;
class Readout;
}  // namespace tonvel_design::widgets
namespace tonvel_ui::models {
class LabSignal;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class LabEmptyView;
class LabToolbar;
class TokenLabel;

// A picker of a tool bar, `width` points wide, named for assistive
// technologies.
QComboBox* lab_picker(const QString& name, int width);
// Marks the entry holding `value` without reporting it; none when the
// picker does not offer it.
void mark_choice(QComboBox* box, const QVariant& value);
// The same for an entry holding a whole number.
void mark_integer_choice(QComboBox* box, std::int64_t value);
// Checks or clears `button` without reporting it.
void mark_check(QAbstractButton* button, bool on);

// The controls the analysers' tool bars have in common, each appended to
// `bar` with its caption, so that every analyser names and fills them alike.
// "FFT": the transform sizes `sizes`.
QComboBox* add_fft_size_picker(LabToolbar& bar, std::span<const std::int64_t> sizes, int width);
// "Window": every analysis window.
QComboBox* add_fft_window_picker(LabToolbar& bar, int width);
// "Floor": the levels `floors`, in decibels.
QComboBox* add_floor_picker(LabToolbar& bar, std::span<const double> floors);
// "Colours": every colour map, each entry holding the map's stored name.
QComboBox* add_color_map_picker(LabToolbar& bar, int width);
// "Log frequency".
QCheckBox* add_log_frequency_check(LabToolbar& bar);

// A slider over lo … hi (the slider's value is that real number, say the
// logarithm of a span), `width` points wide, named for assistive
// technologies. moved() reports the user's moves only.
class LabSlider : public tonvel_design::widgets::ValueSlider {
  Q_OBJECT

 public:
  static constexpr int kSteps = 10000;

  LabSlider(double lo, double hi, int width, const QString& name, QWidget* parent = nullptr);

  // What assistive technologies read as its value ("20.00 milliseconds").
  void set_value_text(const QString& text) { value_text_ = text; }
  QString accessible_value() const override { return value_text_; }

  // Another range; the slider keeps the number it shows within it.
  void set_range(double lo, double hi);
  // The real value the slider stands at.
  double number() const;
  // Moves the slider without reporting it; values outside the range sit at
  // its ends.
  void show_number(double value);

 signals:
  void moved(double value);

 protected:
  double number_at(int position) const override;
  int position_of(double number) const override;

 private:
  double lo_;
  double hi_;
  QString value_text_;
};

// A display's body: the plot, or in its place the empty state, which reads
// the signal's reason each time it is shown.
class LabPlotStack : public QStackedWidget {
  Q_OBJECT

 public:
  // `plot` is reparented to the stack.
  LabPlotStack(const models::LabSignal& signal, QWidget* plot, QWidget* parent = nullptr);

  void show_plot();
  void show_empty(bool silent);
  bool showing_plot() const;
  LabEmptyView* empty_view() const { return empty_; }

 private:
  QWidget* plot_;
  LabEmptyView* empty_;
};

// A tool's body: its chart, or in its place an empty state with fixed
// texts, for a tool that measures something other than the live signal.
class LabChartStack : public QStackedWidget {
  Q_OBJECT

 public:
  // The chart is `canvas`, taking the width `side` leaves it, with the
  // panel `side` to its right; both are reparented to the stack.
  LabChartStack(QWidget* canvas, QWidget* side, const QString& title, const QString& message, const QString& symbol,
                QWidget* parent = nullptr);

  // The chart, or the empty state in its place.
  void show_chart(bool shown);
  bool showing_chart() const;
  tonvel_design::widgets::EmptyState* empty_state() const { return empty_; }

 private:
  QWidget* chart_;
  tonvel_design::widgets::EmptyState* empty_;
};

// A 40-point strip on the well colour: read-outs (caption over value) in a
// row, then a one-line caption at the far end.
class LabReadoutRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 40;
  static constexpr int kPadding = 12;

  explicit LabReadoutRow(int spacing, QWidget* parent = nullptr);

  // Shows these read-outs, in order; the rest of the row's read-outs hide.
  void set_readouts(const std::vector<core::LabReadout>& readouts);
  void set_caption(const QString& text);
  // The read-outs shown.
  std::vector<tonvel_design::widgets::Readout*> readouts() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QHBoxLayout* row_;
  std::vector<tonvel_design::widgets::Readout*> readouts_;
  std::vector<core::LabReadout> shown_;
  TokenLabel* caption_;
};

}  // namespace tonvel_ui::views
