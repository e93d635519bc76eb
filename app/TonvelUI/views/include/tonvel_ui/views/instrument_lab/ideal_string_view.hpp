#pragma once
// The ideal-string calculator of the instrument lab's inspector: length,
// tension and linear density (stored settings, written in the user's
// locale, the only locale-aware numbers of the lab), and the string's
// fundamental, note and wave speed. It reads and writes nothing of the
// instrument.

#include <QWidget>
#include <array>

class QLineEdit;

namespace tonvel_ui::core {
struct NumberSetting;
}
namespace tonvel_ui::models {
class SettingsStore;
}

namespace tonvel_ui::views {

class TokenLabel;

class IdealStringView : public QWidget {
  Q_OBJECT

 public:
  explicit IdealStringView(models::SettingsStore& settings, QWidget* parent = nullptr);

  // Length, tension, density.
  QLineEdit* field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
  TokenLabel* result_label() const { return result_; }

 private:
  void show_values();

  models::SettingsStore& settings_;
  std::array<QLineEdit*, 3> fields_{};
  TokenLabel* result_;
};

}  // namespace tonvel_ui::views
