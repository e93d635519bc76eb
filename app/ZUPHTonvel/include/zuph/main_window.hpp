#pragma once
// The document window. For now it is the empty frame that later workspaces
// fill; it carries the application's name and a size a person can work in.

#include <QMainWindow>

namespace zuph {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace zuph
