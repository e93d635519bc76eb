// Renders the score's pages into PNG files in the build folder for a person
// to look at, and writes the same score's PDF beside them.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "qt_test_registry.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/score/score_layout.hpp"
#include "tonvel_ui/views/score/score_glyphs.hpp"
#include "tonvel_ui/views/score/score_pdf.hpp"

using namespace tonvel_ui;

namespace {

std::string read_fixture(const char* name) {
  QFile f(QString(TONVEL_SCORE_FIXTURES) + "/" + name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

}  // namespace

class ScorePicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void pages() {
    auto score = core::score::ScoreDocument::decode(read_fixture("first_light.json"));
    QVERIFY2(score.has_value(), score ? "" : score.error().c_str());
    QDir().mkpath(TONVEL_PICTURES);
    for (const auto& paper : core::score::ScorePaper::all) {
      const auto layout = core::score::ScoreLayout::make(*score, paper, {});
      const core::score::ScoreRenderer renderer(*score, layout, views::music_symbol_glyphs());
      for (std::size_t page = 0; page < layout.pages.size(); ++page) {
        QImage image(static_cast<int>(paper.width * 2), static_cast<int>(paper.height * 2), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.scale(2, 2);
        core::score::ScoreRenderOptions options;
        options.current_measure = 1;
        tonvel_design::widgets::replay(p, renderer.draw(static_cast<std::int64_t>(page), options));
        p.end();
        const QString name = QString("%1/score-page-%2-%3.png").arg(TONVEL_PICTURES).arg(paper == core::score::ScorePaper::letter ? "letter" : "a4").arg(page + 1);
        QVERIFY(image.save(name));
      }
      const std::string pdf = views::score_pdf_data(renderer);
      QVERIFY(!pdf.empty());
      QFile out(QString("%1/score-%2.pdf").arg(TONVEL_PICTURES).arg(paper == core::score::ScorePaper::letter ? "letter" : "a4"));
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(pdf.data(), static_cast<qint64>(pdf.size()));
    }
  }
};

TONVEL_QT_TEST(ScorePicturesTest)
#include "score_pictures_test.moc"
