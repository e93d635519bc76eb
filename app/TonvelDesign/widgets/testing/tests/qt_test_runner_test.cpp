// The QtTest runner, through a fixture binary whose classes pass, skip in
// initTestCase, fail, crash, have no function or need OpenGL: every class
// runs whatever ran before it, and a class that ran nothing, or a selection
// of a class the binary lacks, fails the binary with the class's name.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace {

struct FixtureRun {
  int exit_code = -1;
  QString out;
  QString err;
};

FixtureRun run_fixture(const QString& classes, const QString& platform = QStringLiteral("offscreen")) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TONVEL_QT_TEST_CLASSES"), classes);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  // The crashing class aborts on purpose; the leak checker would add noise.
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(TONVEL_QT_RUNNER_FIXTURE), {});
  FixtureRun run;
  if (!process.waitForFinished(120000)) return run;
  run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

struct Case {
  const char* classes;
  bool passes;
  // Texts the standard output and the standard error must hold.
  std::vector<const char*> out;
  std::vector<const char*> err;
  // A class the failure messages must not name.
  const char* not_blamed = nullptr;
};

TEST(QtTestRunner, EveryClassRunsAndOneThatRanNothingFailsTheBinary) {
  const std::vector<Case> cases = {
      {"OnePass", true, {"OnePass passed 1 test function", "QtTest classes: 1 run, 0 left out"}, {}},
      // The skip does not silence the class after it, but it ran nothing.
      {"SkipsInInit,OnePass",
       false,
       {"OnePass passed 1 test function"},
       {"SkipsInInit ran no test function (its totals: 0 passed, 0 failed, 1 skipped)"},
       "OnePass"},
      {"OnePass,NoFunctions", false, {"OnePass passed 1 test function"}, {"NoFunctions ran no test function"}, "OnePass"},
      {"OnePass,Missing", false, {"OnePass passed 1 test function"}, {"names Missing, which this binary does not have"}},
      {"Fails,OnePass", false, {"OnePass passed 1 test function"}, {"Fails failed (2 passed, 1 failed"}, "OnePass"},
      {"Crashes,OnePass", false, {"OnePass passed 1 test function"}, {"Crashes crashed (signal 6)"}, "OnePass"},
      // Offscreen offers no OpenGL: the class is left out, and said to be.
      {"OnePass,NeedsGL",
       true,
       {"QtTest classes: 1 run, 1 left out", "left out: NeedsGL (needs OpenGL"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classes);
    const FixtureRun run = run_fixture(QString::fromUtf8(c.classes));
    EXPECT_EQ(run.exit_code == 0, c.passes) << run.out.toStdString() << run.err.toStdString();
    for (const char* text : c.out) EXPECT_TRUE(run.out.contains(QString::fromUtf8(text))) << text << "\n" << run.out.toStdString();
    for (const char* text : c.err) EXPECT_TRUE(run.err.contains(QString::fromUtf8(text))) << text << "\n" << run.err.toStdString();
    if (c.not_blamed) {
      EXPECT_FALSE(run.err.contains(QStringLiteral("FAILED: ") + QString::fromUtf8(c.not_blamed))) << run.err.toStdString();
    }
  }
}

// On a platform that may offer OpenGL the class runs (the fixture's
// classes make no window, so no display is needed).
TEST(QtTestRunner, AClassNeedingOpenGLRunsWhereThePlatformMayOfferIt) {
  const FixtureRun run = run_fixture(QStringLiteral("NeedsGL"), QStringLiteral("xcb"));
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("QtTest classes: 1 run, 0 left out"))) << run.out.toStdString();
}

}  // namespace
