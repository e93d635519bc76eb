/*
 * A small calculator with three line edits for a string's length, tension and linear density, each
 * bound to a number setting, and a result line computed by core::IdealString. When editing
 * finishes, the text is parsed in the user's locale and written to the setting. show_values runs
 * on every finished edit and whenever the store reports one of the three keys. It rewrites all
 * three fields from the settings and either shows the result or shows a warning.
 */
#include "tonvel_ui/views/instrument_lab/ideal_string_view.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/instrument_lab/ideal_string.hpp"
#include "tonvel_ui/core/settings_table.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// One field: the setting it edits, a caption passed through tr, and a unit shown as written.
struct StringFieldRow {
  const core::NumberSetting* setting;
  const char* caption;
  const char* unit;
};
// The order matters: show_values reads the settings in this order and passes them to
// IdealString::result positionally.
constexpr std::array<StringFieldRow, 3> kStringFields = {{{&core::settings::kStringLength, "Length L", "m"},
                                                         {&core::settings::kStringTension, "Tension T", "N"},
                                                         {&core::settings::kStringDensity, "Linear density \u03BC",
                                                          "kg/m"}}};

}  // namespace

IdealStringView::IdealStringView(models::SettingsStore& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, tw::to_px(td::metrics::gapSmall), 0, 0);
  column->setSpacing(6);
  column->addWidget(new TokenLabel(qt_text(core::IdealString::kTitle), td::fonts::label, td::ColorToken::textSecondary));
  auto* inputs = new QHBoxLayout;
  inputs->setSpacing(12);
  for (std::size_t i = 0; i < kStringFields.size(); ++i) {
    const StringFieldRow& row = kStringFields[i];
    auto* pair = new QHBoxLayout;
    pair->setSpacing(tw::to_px(td::metrics::gapSmall));
    const QString caption = tr(row.caption);
    pair->addWidget(new TokenLabel(caption, td::fonts::caption, td::ColorToken::textSecondary));
    auto* field = new QLineEdit;
    field->setFixedWidth(80);
    field->setAccessibleName(caption);
    pair->addWidget(field);
    pair->addWidget(new TokenLabel(QString::fromUtf8(row.unit), td::fonts::caption, td::ColorToken::textTertiary));
    inputs->addLayout(pair);
    fields_[i] = field;
    // A number in the user's locale is stored; anything else is put back
    // as it was.
    connect(field, &QLineEdit::editingFinished, this, [this, field, setting = row.setting] {
      bool ok = false;
      const double value = QLocale().toDouble(field->text(), &ok);
      if (ok) settings_.write(*setting, value);
      // show_values runs even when parsing fails: it rewrites the field from the stored value,
      // which is how bad text is put back.
      show_values();
    });
  }
  inputs->addStretch(1);
  column->addLayout(inputs);
  result_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::text);
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(result_);
  auto* note = new TokenLabel(qt_text(core::IdealString::kNote), td::fonts::caption, td::ColorToken::textTertiary);
  note->setWordWrap(true);
  column->addWidget(note);
  // Only the three string keys trigger a refresh; other settings changes are ignored.
  connect(&settings_, &models::SettingsStore::valueChanged, this, [this](const QString& key) {
    for (const StringFieldRow& row : kStringFields) {
      if (key == qt_text(row.setting->key)) return show_values();
    }
  });
  show_values();
}

void IdealStringView::show_values() {
  std::array<double, 3> values{};
  for (std::size_t i = 0; i < kStringFields.size(); ++i) {
    values[i] = settings_.read(*kStringFields[i].setting);
    // Six significant digits in the user's locale, e.g. 0.0012345678 shows as 0.00123457.
    fields_[i]->setText(QLocale().toString(values[i], 'g', 6));
  }
  // With no result for the three values, the line turns into a warning in caption style.
  if (const auto text = core::IdealString::result(values[0], values[1], values[2])) {
    result_->set_full_text(qt_text(*text));
    result_->set_token(td::ColorToken::text);
    result_->set_font_spec(td::fonts::value);
  } else {
    result_->set_full_text(QStringLiteral("\u26A0 ") + qt_text(core::IdealString::kInvalid));
    result_->set_token(td::ColorToken::warning);
    result_->set_font_spec(td::fonts::caption);
  }
}

}  // namespace tonvel_ui::views
