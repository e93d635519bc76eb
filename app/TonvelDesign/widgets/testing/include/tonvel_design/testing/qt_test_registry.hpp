#pragma once
// Several QtTest classes in one binary (QTEST_MAIN allows one class per
// binary): each test file registers its class with TONVEL_QT_TEST, and the
// binary's main hands them to `run_qt_test_binary`, which runs each class
// in a process of its own. A class that can only run where the platform
// offers something (an OpenGL context) says so with TONVEL_QT_TEST_NEEDING;
// the runner leaves it out of a run that cannot offer it, and the run that
// can (the virtual display) selects it with TONVEL_QT_TEST_CLASSES.

#include <QTest>
#include <functional>
#include <string>
#include <vector>

namespace tonvel_design::qt_testing {

// What a class needs of the platform beyond a widget surface.
enum class QtTestNeed { nothing, opengl };

struct QtTestClass {
  std::string name;
  QtTestNeed need = QtTestNeed::nothing;
  // Runs the class with QtTest's arguments; its exit code.
  std::function<int(int, char**)> run;
};

// Every class of this binary, in the order of registration.
const std::vector<QtTestClass>& qt_test_classes();

struct QtTestRegistration {
  QtTestRegistration(const char* name, QtTestNeed need, std::function<int(int, char**)> run);
};

}  // namespace tonvel_design::qt_testing

#define TONVEL_QT_TEST_NEEDING(Class, need)                                                \
  static const ::tonvel_design::qt_testing::QtTestRegistration tonvel_qt_test_##Class(     \
      #Class, ::tonvel_design::qt_testing::QtTestNeed::need, [](int argc, char** argv) {   \
        Class test;                                                                        \
        return QTest::qExec(&test, argc, argv);                                            \
      });

#define TONVEL_QT_TEST(Class) TONVEL_QT_TEST_NEEDING(Class, nothing)
