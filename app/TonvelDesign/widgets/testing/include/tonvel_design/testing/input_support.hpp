#pragma once
// Mouse and key events delivered straight to a widget, with explicit buttons
// and modifiers (QTest's mouseMove carries neither).

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tonvel_design::qt_testing {

inline void mouse(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, pos, w.mapToGlobal(pos), button, buttons, mods);
  QApplication::sendEvent(&w, &e);
}

inline void press(QWidget& w, QPointF pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, mods);
}
inline void drag(QWidget& w, QPointF pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, mods);
}
inline void release(QWidget& w, QPointF pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, mods);
}
// What Qt delivers for a double click: press, release, double click, release.
inline void double_click(QWidget& w, QPointF pos) {
  press(w, pos);
  release(w, pos);
  mouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
  release(w, pos);
}

// Returns whether the widget accepted the key.
inline bool key(QWidget& w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier,
                bool auto_repeat = false) {
  QKeyEvent e(QEvent::KeyPress, k, mods, QString(), auto_repeat);
  QApplication::sendEvent(&w, &e);
  return e.isAccepted();
}

}  // namespace tonvel_design::qt_testing
