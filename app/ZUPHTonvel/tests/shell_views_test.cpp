// The window's small views with fixed data: the master strip's seeks and
// its empty lines, the status bar's texts and monitor slider, the run-state
// badge, the code workspace's footer; and pictures of the window, the status bar and the master strip in
// both appearances, written into the build folder for a person to look at.

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QSlider>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/master_strip.hpp"
#include "tonvel_ui/views/run_state_badge.hpp"
#include "tonvel_ui/views/status_bar.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::models::testing::compiled;
using tonvel_ui::models::testing::two_tracks;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// A window whose first compile answered with `timeline`.
DocumentWindow* window_with(Shell& shell, std::optional<tonvel_bridge::Timeline> timeline) {
  DocumentWindow* w = shell.window();
  if (timeline) shell.compilers.back()->answer_compile(compiled(*timeline));
  return w;
}

void click_strip(tonvel_ui::views::MasterStrip* strip, int x) {
  QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(x, strip->height() / 2));
}

void save_picture(QWidget& widget, const QString& name) {
  QVERIFY(tonvel_ui::testing::save_picture(widget, name));
}

}  // namespace

class ShellViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void theMasterStripSeeksWithinItsSpanOnly() {
    Shell shell;
    DocumentWindow* w = window_with(shell, std::nullopt);
    auto* strip = w->root().master_strip();
    auto& transport = w->root().model().transport();
    QCOMPARE(strip->message(), QString("Compile to hear and see the master."));
    transport.seek(3);
    click_strip(strip, strip->width() / 2);
    QCOMPARE(transport.position(), 3.0);  // nothing spanned: no seek

    shell.compilers.back()->answer_compile(compiled(two_tracks(20)));
    QCOMPARE(strip->message(), QString("Rendering the master waveform\u2026"));
    QCOMPARE(strip->span(), 20.0);
    click_strip(strip, strip->width() / 2);
    QCOMPARE(transport.position(), 10.0);
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(strip, QPoint(strip->width() + 300, 10));
    QCOMPARE(transport.position(), 20.0);
    QTest::mouseMove(strip, QPoint(-50, 10));
    QCOMPARE(transport.position(), 0.0);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(-50, 10));
  }

  void theStatusBarShowsThePieceAndKeepsTheMonitorGainUnrounded() {
    Shell shell;
    tonvel_bridge::Timeline t = two_tracks(92.5);
    t.key = "C major";
    DocumentWindow* w = window_with(shell, t);
    auto* bar = w->root().status_bar();
    QCOMPARE(bar->summary_label()->text(), QString::fromUtf8("2 tracks \u00B7 1:32.500 \u00B7 C major"));
    QVERIFY(!bar->engine_label()->isVisible());
    QVERIFY(!bar->overruns_label()->isVisible());
    QCOMPARE(bar->output_label()->text(), shell.audio.output_description());

    shell.audio.set_monitor_gain_db(-12.53);
    emit shell.audio.monitorGainDbChanged();
    QCOMPARE(bar->monitor_label()->text(), QString("-12.5 dB"));
    QCOMPARE(bar->monitor_slider()->value(), -125);
    QCOMPARE(shell.audio.monitor_gain_db(), -12.53);  // never written back rounded
    // A user's move writes tenths at once.
    bar->monitor_slider()->setFocus();
    QTest::keyClick(bar->monitor_slider(), Qt::Key_Right);
    QCOMPARE(shell.audio.monitor_gain_db(), -12.4);
    QTest::keyClick(bar->monitor_slider(), Qt::Key_Home);
    QCOMPARE(shell.audio.monitor_gain_db(), -60.0);
    emit shell.audio.monitorGainDbChanged();
    QCOMPARE(bar->monitor_label()->text(), QString::fromUtf8("-\u221E dB"));
  }

  // The footer row: the caret, a flexible space, the theme and size menu,
  // then the fixed text in the tertiary colour; the menu holds no text of
  // its own beyond its items.
  void theCodeFootersRowEndsWithTheFixedText() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto* footer = w->root().workspace()->findChild<QWidget*>(QStringLiteral("code-footer"));
    QVERIFY(footer);
    auto* row = qobject_cast<QHBoxLayout*>(footer->layout());
    QVERIFY(row);
    QCOMPARE(row->count(), 4);
    QCOMPARE(row->itemAt(0)->widget()->objectName(), QString("caret-position"));
    QVERIFY(row->itemAt(1)->spacerItem());
    QCOMPARE(row->itemAt(2)->widget()->objectName(), QString("theme-size-menu"));
    auto* fixed = qobject_cast<QLabel*>(row->itemAt(3)->widget());
    QVERIFY(fixed && fixed->isVisible());
    QCOMPARE(fixed->text(), QString::fromUtf8("Tonvel 0.1 \u00B7 UTF-8"));
    QCOMPARE(fixed->font().pointSizeF(), tw::to_qfont(td::fonts::value).pointSizeF());
    const auto* menu = static_cast<QToolButton*>(row->itemAt(2)->widget())->menu();
    for (const QAction* item : menu->actions()) QVERIFY(!item->text().contains(QStringLiteral("UTF-8")));
    for (const auto& [look, name] : {std::pair{td::Appearance::light, "light"}, {td::Appearance::dark, "dark"}}) {
      w->setPalette(tw::palette_for(look));
      QCoreApplication::processEvents();
      QCOMPARE(fixed->palette().color(QPalette::WindowText), tw::to_qcolor(td::color(td::ColorToken::textTertiary, look)));
      save_picture(*footer, QStringLiteral("code-footer-%1.png").arg(name));
    }
  }

  void theBadgeFollowsEditsAndCompiles() {
    Shell shell;
    DocumentWindow* w = window_with(shell, two_tracks());
    auto* badge = w->root().toolbar()->badge();
    QCOMPARE(badge->text(), QString("Ready"));
    auto& model = w->root().model();
    const std::string main = model.project().main_path();
    model.sources().set_text(*model.project().text(main) + " ", main);
    QCOMPARE(badge->text(), QString("Edited"));
    model.compile_cycle().compile(false);
    QCOMPARE(badge->text(), QString("Compiling"));
    QVERIFY(badge->busy());
    shell.compilers.back()->answer_compile(compiled());
    QCOMPARE(badge->text(), QString("Ready"));
  }
};

// Pictures of a window with fixed data: a compiled two-track piece whose
// preview is still to come, stopped a few bars in.
class ShellPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void windowStatusBarAndMasterStripInBothAppearances() {
    Shell shell;
    tonvel_bridge::Timeline t = two_tracks(92.5);
    t.key = "D minor";
    add_bars_at_96_bpm(t);
    DocumentWindow* w = window_with(shell, t);
    w->root().model().transport().seek(41.25);
    for (const auto& [look, name] : {std::pair{td::Appearance::light, "light"}, {td::Appearance::dark, "dark"}}) {
      w->setPalette(tw::palette_for(look));
      QCoreApplication::processEvents();
      save_picture(*w, QStringLiteral("window-%1.png").arg(name));
      save_picture(*w->root().status_bar(), QStringLiteral("status-bar-%1.png").arg(name));
      save_picture(*w->root().master_strip(), QStringLiteral("master-strip-%1.png").arg(name));
    }
  }
};

TONVEL_QT_TEST(ShellViewsTest)
TONVEL_QT_TEST(ShellPicturesTest)
#include "shell_views_test.moc"
