// The score workspace with the bundled example's score, on both papers in
// both appearances, as PNG files in the build folder for a person to look
// at; and that score's PDF beside them, checked with qpdf and pdfinfo (and
// rasterised with pdftoppm) where those tools are installed.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/score/score_workspace.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/score/score_glyphs.hpp"
#include "tonvel_ui/views/score/score_pdf.hpp"
#include "tonvel_ui/views/score/score_space.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models::testing;
namespace score = core::score;

namespace {

// Returns an empty string when the fixture cannot be opened, which the first test turns into a
// failure.
std::string read_fixture(const char* name) {
  QFile f(QString(TONVEL_SCORE_FIXTURES) + "/" + name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

// The tool's standard output, or none when it is not installed.
std::optional<QString> run_tool(const QString& tool, const QStringList& arguments, int* exit_code = nullptr) {
  // An empty path means the tool is not on the search path, and the caller then skips its checks.
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) return std::nullopt;
  QProcess process;
  process.start(program, arguments);
  // A tool that cannot start, or that runs past sixty seconds, is treated like a missing one.
  if (!process.waitForFinished(60000)) return std::nullopt;
  // The exit code is written only once the process has finished.
  if (exit_code) *exit_code = process.exitCode();
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class ScorePicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void workspaceInBothAppearances() {
    const std::string json = read_fixture("first_light.json");
    QVERIFY(!json.empty());
    // Each paper in each appearance gets a fresh window, settings and space, so no state carries
    // over between pictures.
    for (const auto& paper : score::ScorePaper::all) {
      for (const auto appearance : {tonvel_design::core::Appearance::light, tonvel_design::core::Appearance::dark}) {
        TestWindow window;
        models::MemorySettings settings;
        settings.values["scorePaper"] = QString::fromUtf8(paper.name.data(), static_cast<qsizetype>(paper.name.size()));
        // The settings are filled before the space is built over them.
        settings.values["scoreZoom"] = 0.75;
        QWidget host;
        // The space is a child of the host, so it draws with the host's palette.
        host.setPalette(tonvel_design::widgets::palette_for(appearance));
        host.resize(1100, 760);
        views::ScoreSpace space(window.model, settings, {}, &host);
        space.resize(host.size());
        host.show();
        QVERIFY(compile_with(window));
        // The fake compiler answers the score request with the fixture, and the events processed
        // next deliver that answer before the layout is checked.
        QVERIFY(window.compiler->answer_json(json));
        QApplication::processEvents();
        QVERIFY(space.workspace().layout());
        const QString name = QString("%1/score-%2-%3.png")
                                 .arg(tonvel_ui::testing::picture_folder())
                                 .arg(paper == score::ScorePaper::letter ? "letter" : "a4")
                                 .arg(appearance == tonvel_design::core::Appearance::light ? "light" : "dark");
        // Grabbing the host captures the space inside it.
        QVERIFY(host.grab().save(name));
      }
    }
  }

  void pdfOfTheSameScore() {
    // The PDF comes from the same fixture, decoded directly and without the workspace.
    auto doc = score::ScoreDocument::decode(read_fixture("first_light.json"));
    QVERIFY(doc.has_value());
    for (const auto& paper : score::ScorePaper::all) {
      const auto layout = score::ScoreLayout::make(*doc, paper, {});
      const std::string pdf = views::score_pdf_data(score::ScoreRenderer(*doc, layout, views::music_symbol_glyphs()));
      QVERIFY(pdf.starts_with("%PDF"));
      const QString kind = paper == score::ScorePaper::letter ? "letter" : "a4";
      const QString path = QString("%1/score-%2.pdf").arg(tonvel_ui::testing::picture_folder()).arg(kind);
      QFile out(path);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(pdf.data(), static_cast<qint64>(pdf.size()));
      out.close();

      int status = -1;
      // The exit status is compared only when qpdf ran; otherwise it stays -1 and is not checked.
      if (const auto checked = run_tool("qpdf", {"--check", path}, &status)) QCOMPARE(status, 0);
      if (const auto info = run_tool("pdfinfo", {path})) {
        // The trailing newline in the pattern keeps a count of 3 from matching a line that reads
        // 30.
        QVERIFY2(info->contains(QRegularExpression("Pages: +" + QString::number(layout.pages.size()) + "\n")),
                 qPrintable(*info));
        QVERIFY(info->contains(QRegularExpression("Title: +First Light\n")));
        QVERIFY(info->contains(QRegularExpression("Creator: +ZUPH Tonvel\n")));
        // The media box is the paper in whole points.
        const QString size = QString("Page size: +%1 x %2 pts")
                                 .arg(std::lround(paper.width))
                                 .arg(std::lround(paper.height));
        QVERIFY2(info->contains(QRegularExpression(size)), qPrintable(*info));
      }
      // The raster images are written only for a person to look at; the result is not checked.
      run_tool("pdftoppm", {"-r", "72", "-png", path, QString("%1/score-%2-pdf").arg(tonvel_ui::testing::picture_folder()).arg(kind)});
    }
  }
};

TONVEL_QT_TEST(ScorePicturesTest)
#include "score_pictures_test.moc"
