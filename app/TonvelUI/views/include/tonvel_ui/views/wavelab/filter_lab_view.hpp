#pragma once
// The wave lab's filter lab: one effect of the registry run on an impulse,
// drawn as magnitude, phase and group delay over frequency and as its
// impulse response, with the line saying how it was measured. Its tool bar
// picks the effect, a preset or the defaults, the impulse level, the FFT
// size and the frequency axis, and holds one response as "before"; the
// column on the left edits the effect's parameters.

#include <QWidget>
#include <memory>
#include <vector>

#include "tonvel_ui/core/lab_registry.hpp"

class QCheckBox;
class QComboBox;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tonvel_design::widgets {
class EmptyState;
}
namespace tonvel_ui::models {
class Executor;
class FilterLabModel;
class Scheduler;
class SettingsStore;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class ParamChoice;
class ParamSlider;
class PlotCanvas;
class TokenLabel;

class FilterLabView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumnWidth = 400;

  FilterLabView(models::SettingsStore& settings, models::Scheduler& scheduler, models::Executor& executor,
                const core::LabRegistry& registry, QWidget* parent = nullptr);
  // A model made by the caller (tests measure with their own function).
  FilterLabView(std::unique_ptr<models::FilterLabModel> model, const core::LabRegistry& registry,
                QWidget* parent = nullptr);
  ~FilterLabView() override;

  models::FilterLabModel& model() const { return *model_; }

  QComboBox* effect_picker() const { return effect_; }
  QToolButton* preset_button() const { return preset_; }
  QPushButton* defaults_button() const { return defaults_; }
  QComboBox* level_picker() const { return level_; }
  QComboBox* size_picker() const { return size_; }
  QCheckBox* log_box() const { return log_; }
  QPushButton* reference_button() const { return reference_; }
  const std::vector<ParamSlider*>& sliders() const { return sliders_; }
  const std::vector<ParamChoice*>& choice_rows() const { return choice_rows_; }
  // Magnitude, phase, group delay and the impulse response.
  const std::vector<PlotCanvas*>& plots() const { return plots_; }
  TokenLabel* conditions() const { return conditions_; }
  TokenLabel* effect_doc() const { return doc_; }
  tonvel_design::widgets::EmptyState* empty_state() const { return empty_; }
  // Whether the plots show (rather than the empty state).
  bool showing_plots() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  const core::LabEffect* effect() const;
  void rebuild_column();
  void sync_rows();
  void sync_toolbar();
  void show_result();

  std::unique_ptr<models::FilterLabModel> model_;
  const core::LabRegistry& registry_;
  QComboBox* effect_ = nullptr;
  QToolButton* preset_ = nullptr;
  QPushButton* defaults_ = nullptr;
  QComboBox* level_ = nullptr;
  QComboBox* size_ = nullptr;
  QCheckBox* log_ = nullptr;
  QPushButton* reference_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  TokenLabel* doc_ = nullptr;
  std::vector<ParamSlider*> sliders_;
  std::vector<ParamChoice*> choice_rows_;
  QStackedWidget* result_ = nullptr;
  std::vector<PlotCanvas*> plots_;
  TokenLabel* conditions_ = nullptr;
  tonvel_design::widgets::EmptyState* empty_ = nullptr;
  std::string column_kind_;
};

}  // namespace tonvel_ui::views
