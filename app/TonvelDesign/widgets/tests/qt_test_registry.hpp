#pragma once
// Several QtTest classes in one binary: each file registers its class with
// TONVEL_QT_TEST, and the binary's main runs them all in turn (QTEST_MAIN
// allows only one class per binary).

#include <QTest>
#include <functional>
#include <vector>

namespace tonvel_design::widgets::test_support {

using QtTestRunner = std::function<int(int, char**)>;

inline std::vector<QtTestRunner>& qt_tests() {
  static std::vector<QtTestRunner> tests;
  return tests;
}

struct QtTestRegistration {
  explicit QtTestRegistration(QtTestRunner run) { qt_tests().push_back(std::move(run)); }
};

}  // namespace tonvel_design::widgets::test_support

#define TONVEL_QT_TEST(Class)                                                          \
  static const ::tonvel_design::widgets::test_support::QtTestRegistration             \
      tonvel_qt_test_##Class([](int argc, char** argv) {                              \
        Class test;                                                                    \
        return QTest::qExec(&test, argc, argv);                                        \
      });
