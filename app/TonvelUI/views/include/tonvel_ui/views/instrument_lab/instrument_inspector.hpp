#pragma once
// The middle column of the instrument lab: a header bar (name, comparison
// slot, copy, preset) over a scrolling column that describes the engine,
// edits a patch's graph, holds the engine's parameters in groups, the
// ideal-string calculator and the source panel. Every control stores a copy
// of the active draft with one entry changed; the column holds no
// instrument data. The engine's part is built anew when the active draft's
// engine changes; a draft of the same engine only updates what is shown,
// so the control being used keeps its place and focus.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "tonvel_ui/core/lab_param.hpp"
#include "tonvel_ui/views/window_parts.hpp"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tonvel_ui::core {
struct InstrumentDraft;
}
namespace tonvel_ui::models {
class InstrumentLabModel;
}

namespace tonvel_ui::views {

class IdealStringView;
class InstrumentSourcePanel;
class PatchEditorView;
class TokenLabel;

class InstrumentInspector : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinimumWidth = 470;
  static constexpr int kIdealWidth = 540;

  InstrumentInspector(models::InstrumentLabModel& lab, const WindowParts& parts, QWidget* parent = nullptr);

  // At least kMinimumWidth, and as wide as the engine's rows, the patch
  // editor and the source panel need: the splitter stops there.
  QSize minimumSizeHint() const override;

  QLineEdit* name_field() const { return name_; }
  // Slot A and slot B.
  QAbstractButton* slot_button(int slot) const { return slots_[slot]; }
  QPushButton* copy_button() const { return copy_; }
  QComboBox* preset_picker() const { return preset_; }
  // The engine's rows, in order (sliders, pickers, list fields, read-only).
  const std::vector<QWidget*>& rows() const { return rows_; }
  QToolButton* string_toggle() const { return string_toggle_; }
  IdealStringView* ideal_string() const { return string_; }
  InstrumentSourcePanel* source_panel() const { return source_; }
  PatchEditorView* patch_editor() const { return patch_; }
  TokenLabel* preset_line() const { return preset_line_; }

 private:
  void build_engine_part();
  void show_draft();
  void store(const std::function<void(core::InstrumentDraft&)>& change);
  // The engine's parameters live as long as the registry.
  QWidget* make_row(const core::LabParam* param);

  models::InstrumentLabModel& lab_;
  WindowParts parts_;
  QLineEdit* name_;
  QAbstractButton* slots_[2];
  QPushButton* copy_;
  QComboBox* preset_;
  QWidget* engine_part_ = nullptr;
  QVBoxLayout* content_;
  TokenLabel* preset_line_ = nullptr;
  PatchEditorView* patch_ = nullptr;
  std::vector<QWidget*> rows_;
  // What each row shows of a draft.
  std::vector<std::function<void(const core::InstrumentDraft&)>> row_updates_;
  // The engine the engine part was built for.
  std::string shown_model_;
  bool built_ = false;
  QToolButton* string_toggle_;
  IdealStringView* string_;
  InstrumentSourcePanel* source_;
};

}  // namespace tonvel_ui::views
