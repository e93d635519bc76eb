/*
 * A one-line editor for a list-valued parameter: a name label, a text field and a unit hint.
 * Return parses the typed text and passes the list to on_commit. values_ changes only through
 * set_values, which refills the field and restyles the name. An empty list shows the name in the
 * secondary colour and the unset font.
 */
#include "tonvel_ui/views/instrument_lab/list_field.hpp"

#include <QHBoxLayout>
#include <QLineEdit>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/instrument_lab/list_field.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/param_rows.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

ListField::ListField(core::LabParam param, std::vector<double> values,
                     std::function<void(std::vector<double>)> on_commit, QWidget* parent)
    : QWidget(parent), param_(std::move(param)), values_(std::move(values)), on_commit_(std::move(on_commit)) {
  setToolTip(qt_text(param_.doc));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(tw::to_px(td::metrics::gap));
  name_ = new TokenLabel(qt_text(param_.name), param_name_font(!values_.empty()),
                         values_.empty() ? td::ColorToken::textSecondary : td::ColorToken::text);
  name_->set_elide(Qt::ElideMiddle);
  name_->setFixedWidth(ParamSlider::kNameWidth);
  row->addWidget(name_);
  field_ = new QLineEdit;
  field_->setAccessibleName(qt_text(param_.name));
  field_->setPlaceholderText(qt_text(core::list_field_placeholder(param_.unit)));
  row->addWidget(field_, 1);
  row->addWidget(new TokenLabel(qt_text(core::list_field_hint(param_.unit)), td::fonts::caption,
                                td::ColorToken::textTertiary));
  connect(field_, &QLineEdit::returnPressed, this,
          [this] { on_commit_(core::parse_list_field(field_->text().toStdString())); });
  show_values();
}

void ListField::set_values(std::vector<double> values) {
  // An equal list returns early and leaves whatever is typed in the field untouched.
  if (values == values_) return;
  values_ = std::move(values);
  show_values();
}

void ListField::show_values() {
  // Formats values_ into the field, replacing any typed text, and keeps the name's font and colour
  // in step with whether the list is empty.
  field_->setText(qt_text(core::list_field_text(values_)));
  name_->set_font_spec(param_name_font(!values_.empty()));
  name_->set_token(values_.empty() ? td::ColorToken::textSecondary : td::ColorToken::text);
}

}  // namespace tonvel_ui::views
