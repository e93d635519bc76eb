#pragma once
// Several QtTest classes in one binary: each file registers its class with
// TONVEL_QT_TEST, and the binary's main runs them all in turn (QTEST_MAIN
// allows only one class per binary). With TONVEL_QT_TEST_CLASSES set to a
// comma-separated list of class names, only those classes run: a test
// that needs a real display runs them under one.

#include <QByteArray>
#include <QList>
#include <QTest>
#include <functional>
#include <vector>

namespace tonvel_design::widgets::test_support {

using QtTestRunner = std::function<int(int, char**)>;

inline std::vector<QtTestRunner>& qt_tests() {
  static std::vector<QtTestRunner> tests;
  return tests;
}

// Whether the class of that name runs in this process.
inline bool qt_test_selected(const char* name) {
  const QByteArray only = qgetenv("TONVEL_QT_TEST_CLASSES");
  return only.isEmpty() || only.split(',').contains(QByteArray(name));
}

struct QtTestRegistration {
  QtTestRegistration(const char* name, QtTestRunner run) {
    if (qt_test_selected(name)) qt_tests().push_back(std::move(run));
  }
};

}  // namespace tonvel_design::widgets::test_support

#define TONVEL_QT_TEST(Class)                                                          \
  static const ::tonvel_design::widgets::test_support::QtTestRegistration             \
      tonvel_qt_test_##Class(#Class, [](int argc, char** argv) {                      \
        Class test;                                                                    \
        return QTest::qExec(&test, argc, argv);                                        \
      });
