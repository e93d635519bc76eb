#pragma once
// The patch editor of the instrument lab: the graph of the lab's last
// compiled patch draft as node boxes and wires, the inspector of the
// selected node with one row per input port, the "Add Node" menu and the
// graph's source text. Every edit is written as graph text into a copy of
// the active draft; the diagram follows once the lab has compiled it. The
// diagram's edits act only while that graph still stands for the draft's
// text, so an edit never overwrites newer text the composer typed.

#include <QAbstractButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"
#include "tonvel_ui/core/lab_registry.hpp"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tonvel_ui::models {
class InstrumentLabModel;
}

namespace tonvel_ui::views {

class PlotCanvas;
class TokenLabel;

// One input of one node: its name, a menu of what may feed it (titled with
// what does), a constant field committed on Return, and its unit and range.
class PortRow : public QWidget {
  Q_OBJECT

 public:
  using Setter = std::function<void(std::optional<core::PatchInputValue>)>;

  PortRow(const core::PatchGraph& graph, const core::PatchGraphNode& node, const core::LabPort& port, Setter set,
          QWidget* parent = nullptr);

  QToolButton* source_menu() const { return menu_; }
  QLineEdit* constant_field() const { return constant_; }

 private:
  Setter set_;
  QToolButton* menu_;
  QLineEdit* constant_;
};

class PatchEditorView : public QWidget {
  Q_OBJECT

 public:
  explicit PatchEditorView(models::InstrumentLabModel& lab, QWidget* parent = nullptr);

  const std::optional<std::int64_t>& selected() const { return selected_; }
  void select(std::int64_t index);

  TokenLabel* summary_label() const { return summary_; }
  QToolButton* add_button() const { return add_; }
  QToolButton* source_toggle() const { return source_toggle_; }
  PlotCanvas* diagram() const { return canvas_; }
  // The node boxes, one accessible button per node, over the diagram.
  const std::vector<QAbstractButton*>& node_boxes() const { return boxes_; }
  QPlainTextEdit* source_editor() const { return source_; }
  QPushButton* remove_button() const { return remove_; }
  QPushButton* output_button() const { return output_; }
  const std::vector<PortRow*>& port_rows() const { return ports_; }
  TokenLabel* warning_label() const { return warning_; }

 private:
  void show_lab();
  void show_inspector();
  void show_source();
  bool edits_allowed() const;
  void commit(const core::PatchGraph& graph);
  void store_graph(std::string text);

  models::InstrumentLabModel& lab_;
  std::optional<std::int64_t> selected_;
  TokenLabel* summary_;
  QToolButton* add_;
  QToolButton* source_toggle_;
  QScrollArea* scroll_;
  PlotCanvas* canvas_;
  std::vector<QAbstractButton*> boxes_;
  TokenLabel* warning_;
  QWidget* inspector_;
  QVBoxLayout* inspector_rows_;
  TokenLabel* hint_;
  QPushButton* remove_ = nullptr;
  QPushButton* output_ = nullptr;
  std::vector<PortRow*> ports_;
  QPlainTextEdit* source_;
};

}  // namespace tonvel_ui::views
