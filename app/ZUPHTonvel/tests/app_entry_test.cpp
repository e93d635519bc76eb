// The application's entry rules: the stored appearance it applies, and the
// size of its first window on screens large and small.

#include <QScreen>
#include <QStyle>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "zuph/ZUPHTonvelApp.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_design::widgets::AppearanceMode;

namespace {

ZUPHApp::Options options_with(const char* key, const QString& value) {
  ZUPHApp::Options options;
  auto settings = std::make_unique<tonvel_ui::models::MemorySettings>();
  settings->set_value("TonvelNoAudio", QStringLiteral("YES"));
  if (key) settings->set_value(key, value);
  options.settings = std::move(settings);
  options.ui = std::make_unique<FakeUi>();
  return options;
}

}  // namespace

class AppEntryTest : public QObject {
  Q_OBJECT

 private slots:
  // "dark" and "light" exactly; anything else, or nothing, follows the
  // system, also after another mode was applied.
  void theStoredAppearanceAppliesOnlyByItsExactName() {
    const std::pair<const char*, AppearanceMode> cases[] = {
        {"dark", AppearanceMode::dark},     {"light", AppearanceMode::light}, {"Dark", AppearanceMode::system},
        {"dark ", AppearanceMode::system},  {"", AppearanceMode::system},     {"auto", AppearanceMode::system},
        {nullptr, AppearanceMode::system},  {"dark", AppearanceMode::dark},   {"LIGHT", AppearanceMode::system},
    };
    const QPalette before = QApplication::palette();
    for (const auto& [stored, expected] : cases) {
      ZUPHApp app(*qApp, options_with(stored ? "TonvelAppearance" : nullptr, QString::fromUtf8(stored ? stored : "")));
      QCOMPARE(app.start(), 0);
      QCOMPARE(app.theme().mode(), expected);
      if (expected != AppearanceMode::system) {
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 tonvel_design::widgets::palette_for(expected == AppearanceMode::dark ? tonvel_design::core::Appearance::dark
                                                                                      : tonvel_design::core::Appearance::light)
                     .color(QPalette::Window));
      }
      // The next case starts from the system's look again.
      QApplication::setPalette(before);
    }
  }

  // 1280 × 820 where it fits with the frame, the screen's free area where
  // not, never below 880 × 560.
  void theFirstWindowFitsTheScreensFreeArea() {
    const QSize title(0, 24);
    const std::pair<QSize, QSize> cases[] = {
        {QSize(2560, 1600), QSize(1280, 820)},  // room to spare
        {QSize(1280, 776), QSize(1280, 752)},   // a HiDPI laptop at twice the scale, minus its panel
        {QSize(1366, 744), QSize(1280, 720)},
        {QSize(1024, 600), QSize(1024, 576)},
        {QSize(800, 500), QSize(880, 560)},     // smaller than the least size
        {QSize(1280, 844), QSize(1280, 820)},   // exactly
    };
    for (const auto& [available, expected] : cases) QCOMPARE(DocumentWindow::first_size(available, title), expected);

    ZUPHApp app(*qApp, options_with(nullptr, {}));
    QCOMPARE(app.start(), 0);
    DocumentWindow* w = app.documents().windows().at(0);
    const int frame = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QCOMPARE(w->size(), DocumentWindow::first_size(QGuiApplication::primaryScreen()->availableSize(), QSize(0, frame)));
    QCOMPARE(w->minimumSize(), QSize(880, 560));
  }
};

TONVEL_QT_TEST(AppEntryTest)
#include "app_entry_test.moc"
