#pragma once
// One tab of the code workspace's strip: the source's image ("music.note"
// for the main file), its file name, and a red badge with its error count
// when it has errors. The selected tab sits on the panel colour with an
// accent bar along its bottom edge, and is checked for assistive
// technology; its accessible name is the file name.

#include <QAbstractButton>

#include "tonvel_ui/core/code/code_space_texts.hpp"

namespace tonvel_ui::views {

class SourceTabButton final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SourceTabButton(core::SourceTab tab, QWidget* parent = nullptr);

  const core::SourceTab& tab() const { return tab_; }
  void set_tab(core::SourceTab tab);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  core::SourceTab tab_;
};

}  // namespace tonvel_ui::views
