#pragma once
// The main of a QtTest binary. QtTest keeps state between classes run in
// one process (a class that skips in initTestCase makes every later class
// in that process run nothing while reporting success), so each class runs
// in a child process of its own, forked before any QtTest or application
// state exists. The parent reads each child's log and fails the binary,
// naming the class, when a class fails, crashes, ends without its totals or
// passes no test function (initTestCase and cleanupTestCase do not count);
// and when TONVEL_QT_TEST_CLASSES names a class the binary does not have. A
// class whose need the platform cannot meet is left out, and the summary
// says so.

#include <functional>

namespace tonvel_design::qt_testing {

// Makes the application object a class runs under (QApplication,
// QCoreApplication) and calls `run` inside it; returns what `run` returns.
using QtTestApplication = std::function<int(int argc, char** argv, const std::function<int(int, char**)>& run)>;

// Runs every selected class in a child process under `application` and
// returns the number of classes that failed (0 when all passed). Call it
// before making any application object or thread.
int run_qt_test_binary(int argc, char** argv, const QtTestApplication& application);

}  // namespace tonvel_design::qt_testing
