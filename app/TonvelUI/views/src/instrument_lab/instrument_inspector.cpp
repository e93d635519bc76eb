/*
 * Edits the lab's active instrument draft. A header holds the name, A/B slot tabs, a copy button
 * and a preset choice. A scrolling body holds the engine's description, a patch editor for the
 * patch model, one row per engine parameter, the ideal string calculator and the source panel.
 * Every edit goes through store, which copies the draft, changes it and hands it back with
 * set_draft. show_draft runs on draftsChanged and activeChanged: it rebuilds the engine part only
 * when the draft's model changed, then refreshes the header and calls each row's update function.
 */
#include "tonvel_ui/views/instrument_lab/instrument_inspector.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_design/widgets/accessible_tabs.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/instrument_lab/engine_browser.hpp"
#include "tonvel_ui/core/instrument_lab/parameter_groups.hpp"
#include "tonvel_ui/core/lab_registry.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/instrument_lab/ideal_string_view.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_source_panel.hpp"
#include "tonvel_ui/views/instrument_lab/list_field.hpp"
#include "tonvel_ui/views/instrument_lab/patch_editor_view.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/param_rows.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// Returns a word-wrapped label with no parent; the caller places it.
TokenLabel* wrapped(const QString& text, const td::FontSpec& font, td::ColorToken color) {
  auto* label = new TokenLabel(text, font, color);
  label->setWordWrap(true);
  return label;
}

}  // namespace

InstrumentInspector::InstrumentInspector(models::InstrumentLabModel& lab, const WindowParts& parts, QWidget* parent)
    : QWidget(parent), lab_(lab), parts_(parts) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new TokenBand(td::ColorToken::well);
  header->setFixedHeight(34);
  auto* bar = new QHBoxLayout(header);
  bar->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  bar->setSpacing(tw::to_px(td::metrics::gap));
  name_ = new QLineEdit;
  name_->setPlaceholderText(tr("Name"));
  name_->setFixedWidth(150);
  name_->setAccessibleName(tr("Instrument name"));
  bar->addWidget(name_);
  auto* slot_picker = new QWidget;
  slot_picker->setAccessibleName(tr("Comparison slot"));
  slot_picker->setToolTip(qt_text(core::lab_text::kSlotHelp));
  slot_picker->setFixedWidth(70);
  auto* slot_row = new QHBoxLayout(slot_picker);
  slot_row->setContentsMargins(0, 0, 0, 0);
  slot_row->setSpacing(0);
  tw::present_as_tab_list(*slot_picker);
  auto* slot_group = new QButtonGroup(slot_picker);
  // Two slots, A and B, whose button ids 0 and 1 go to switch_slot.
  for (int slot = 0; slot < 2; ++slot) {
    auto* button = new QToolButton;
    button->setText(slot == 0 ? QStringLiteral("A") : QStringLiteral("B"));
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tw::present_as_tab(*button);
    slot_group->addButton(button, slot);
    slot_row->addWidget(button);
    slots_[slot] = button;
  }
  bar->addWidget(slot_picker);
  copy_ = new QPushButton;
  bar->addWidget(copy_);
  preset_ = new QComboBox;
  preset_->setFixedWidth(140);
  preset_->setAccessibleName(tr("Preset"));
  tw::present_as_choice(*preset_);
  bar->addWidget(preset_);
  bar->addStretch(1);
  column->addWidget(header);

  QScrollArea* scroll = upright_scroll();
  auto* content = new TokenBand(td::ColorToken::panel);
  content_ = new QVBoxLayout(content);
  content_->setContentsMargins(tw::to_margins(td::metrics::inset));
  content_->setSpacing(10);
  string_toggle_ = new QToolButton;
  string_toggle_->setText(tr("Ideal string calculator"));
  string_toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  string_toggle_->setArrowType(Qt::RightArrow);
  string_toggle_->setCheckable(true);
  string_toggle_->setAutoRaise(true);
  string_toggle_->setFont(tw::to_qfont(td::fonts::label));
  content_->addWidget(string_toggle_, 0, Qt::AlignLeft);
  string_ = new IdealStringView(parts_.settings);
  // The calculator stays hidden until the toggle below opens it.
  string_->hide();
  content_->addWidget(string_);
  source_ = new InstrumentSourcePanel(lab_, parts_.model, parts_.ui);
  content_->addWidget(source_);
  content_->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);

  connect(name_, &QLineEdit::textEdited, this,
          [this](const QString& text) { store([&](core::InstrumentDraft& d) { d.name = text.toStdString(); }); });
  connect(slot_group, &QButtonGroup::idClicked, this, [this](int slot) { lab_.switch_slot(slot); });
  connect(copy_, &QPushButton::clicked, this, [this] { lab_.copy_active_to_other(); });
  connect(preset_, &QComboBox::activated, this, [this](int index) {
    // The item data is the preset name, and it is empty for "No preset", which clears the draft's
    // preset.
    const QString name = preset_->itemData(index).toString();
    store([&](core::InstrumentDraft& d) {
      if (name.isEmpty()) {
        d.preset.reset();
      } else {
        d.preset = name.toStdString();
      }
    });
  });
  connect(string_toggle_, &QToolButton::toggled, this, [this](bool open) {
    string_toggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    string_->setVisible(open);
  });
  connect(&lab_, &models::InstrumentLabModel::draftsChanged, this, &InstrumentInspector::show_draft);
  connect(&lab_, &models::InstrumentLabModel::activeChanged, this, &InstrumentInspector::show_draft);
  show_draft();
}

QSize InstrumentInspector::minimumSizeHint() const {
  QSize hint = QWidget::minimumSizeHint();
  // The width never drops below kMinimumWidth, whatever the content asks for.
  hint.setWidth(std::max(hint.width(), kMinimumWidth));
  return hint;
}

void InstrumentInspector::store(const std::function<void(core::InstrumentDraft&)>& change) {
  // Copy, change, write back: the change sees the whole current draft, so an edit to one field
  // keeps the others.
  core::InstrumentDraft draft = lab_.draft();
  change(draft);
  lab_.set_draft(std::move(draft));
}

void InstrumentInspector::show_draft() {
  const core::InstrumentDraft& draft = lab_.draft();
  // built_ forces the first build even if shown_model_ happens to equal the draft's model.
  if (!built_ || draft.model != shown_model_) build_engine_part();
  // Setting the text only when it differs keeps the cursor where it is while the user types and
  // the draft echoes the same name.
  if (name_->text().toStdString() != draft.name) {
    const QSignalBlocker quiet(name_);
    name_->setText(qt_text(draft.name));
  }
  // Not quietly: the tabs hear the choice move (clicks are not emitted).
  slots_[lab_.active() == 0 ? 0 : 1]->setChecked(true);
  // The copy button's title depends on which slot is active.
  copy_->setText(qt_text(core::copy_button_title(lab_.active())));
  {
    const QSignalBlocker quiet(preset_);
    // A preset the engine lacks selects nothing.
    preset_->setCurrentIndex(preset_->findData(qt_text(draft.preset.value_or(std::string()))));
  }
  // preset_line_ is null when build_engine_part found no engine.
  if (preset_line_ != nullptr) {
    const core::LabEngine* engine = lab_.engine();
    const auto line = engine ? core::engine_preset_line(*engine, draft) : std::nullopt;
    preset_line_->set_full_text(line ? qt_text(*line) : QString());
    preset_line_->setVisible(line.has_value());
  }
  // Each row refreshes from the draft through the closure made with it in make_row.
  for (const auto& update : row_updates_) update(draft);
}

void InstrumentInspector::build_engine_part() {
  built_ = true;
  shown_model_ = lab_.draft().model;
  // Deleting the engine part deletes its row widgets, so every pointer and closure that points at
  // them is cleared with it.
  delete engine_part_;
  engine_part_ = nullptr;
  preset_line_ = nullptr;
  patch_ = nullptr;
  rows_.clear();
  row_updates_.clear();
  const core::LabEngine* engine = lab_.engine();
  {
    // The blocker keeps the clear and refill from emitting the combo box's signals.
    const QSignalBlocker quiet(preset_);
    preset_->clear();
    preset_->addItem(tr("No preset"), QString());
    if (engine) {
      for (const core::LabPreset& preset : engine->presets) preset_->addItem(qt_text(preset.name), qt_text(preset.name));
    }
    // The preset choice is hidden when there is no engine or the engine has no presets.
    preset_->setVisible(engine && !engine->presets.empty());
  }
  // With no engine, only the preset list is reset and no engine part is built.
  if (!engine) return;

  engine_part_ = new QWidget;
  auto* part = new QVBoxLayout(engine_part_);
  part->setContentsMargins(0, 0, 0, 0);
  part->setSpacing(10);
  auto* about = new QVBoxLayout;
  about->setSpacing(3);
  about->addWidget(new TokenLabel(qt_text(engine->title), td::fonts::title, td::ColorToken::text));
  about->addWidget(wrapped(qt_text(engine->doc), td::fonts::detail, td::ColorToken::textSecondary));
  about->addWidget(wrapped(qt_text(core::engine_method_line(*engine)), td::fonts::caption, td::ColorToken::textTertiary));
  about->addWidget(wrapped(qt_text(core::engine_range_line(*engine)), td::fonts::caption, td::ColorToken::textTertiary));
  preset_line_ = wrapped(QString(), td::fonts::caption, td::ColorToken::wave);
  about->addWidget(preset_line_);
  part->addLayout(about);
  // Only the patch model gets the patch editor, placed above the parameter groups.
  if (engine->model == core::kPatchModel) {
    patch_ = new PatchEditorView(lab_);
    part->addWidget(patch_);
  }
  for (const core::ParameterGroup& group : core::parameter_groups(*engine)) {
    auto* block = new QVBoxLayout;
    block->setSpacing(tw::to_px(td::metrics::gapSmall));
    block->addWidget(new TokenLabel(qt_text(group.name).toUpper(), td::fonts::label, td::ColorToken::textSecondary));
    for (const core::LabParam* param : group.params) {
      QWidget* row = make_row(param);
      rows_.push_back(row);
      block->addWidget(row);
    }
    part->addLayout(block);
  }
  // Inserted at index 0, above the calculator toggle, the calculator and the source panel, which
  // stay in place across rebuilds.
  content_->insertWidget(0, engine_part_);
}

QWidget* InstrumentInspector::make_row(const core::LabParam* param) {
  const core::ParamRowModel now = core::param_row(*param, lab_.draft());
  // The name is copied by value into the closures below, where it is the key in the draft's maps.
  const std::string name = param->name;
  switch (now.kind) {
    // Read-only rows get no callback and no update function: they show only the name and the
    // preset-only note.
    case core::ParamRowKind::readOnly: {
      auto* row = new QWidget;
      row->setToolTip(qt_text(param->doc));
      auto* layout = new QHBoxLayout(row);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* label = new TokenLabel(qt_text(name), td::fonts::detail, td::ColorToken::textTertiary);
      label->setFixedWidth(ParamSlider::kNameWidth);
      label->set_elide(Qt::ElideMiddle);
      layout->addWidget(label);
      layout->addWidget(new TokenLabel(qt_text(core::kPresetOnlyNote), td::fonts::caption, td::ColorToken::textTertiary),
                        1);
      return row;
    }
    case core::ParamRowKind::choice: {
      auto* row = new ParamChoice(*param, qt_text(now.choice), now.touched, [this, name](const QString& value) {
        store([&](core::InstrumentDraft& d) { d.choices[name] = value.toStdString(); });
      });
      row_updates_.push_back([row, param](const core::InstrumentDraft& d) {
        const core::ParamRowModel m = core::param_row(*param, d);
        row->set_value(qt_text(m.choice), m.touched);
      });
      return row;
    }
    case core::ParamRowKind::list: {
      auto* row = new ListField(*param, now.list, [this, name](std::vector<double> values) {
        store([&](core::InstrumentDraft& d) {
          // An empty list erases the entry instead of storing an empty one.
          if (values.empty()) {
            d.lists.erase(name);
          } else {
            d.lists[name] = std::move(values);
          }
        });
      });
      row_updates_.push_back([row, param](const core::InstrumentDraft& d) { row->set_values(core::param_row(*param, d).list); });
      return row;
    }
    case core::ParamRowKind::slider:
      break;
  }
  // The first callback stores a value for this parameter; the second erases its entry from the
  // draft's values.
  auto* row = new ParamSlider(
      *param, now.value, now.touched,
      [this, name](double value) { store([&](core::InstrumentDraft& d) { d.values[name] = value; }); },
      [this, name] { store([&](core::InstrumentDraft& d) { d.values.erase(name); }); });
  row_updates_.push_back([row, param](const core::InstrumentDraft& d) {
    const core::ParamRowModel m = core::param_row(*param, d);
    row->set_value(m.value, m.touched);
  });
  return row;
}

}  // namespace tonvel_ui::views
