#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/symbols.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"

using namespace tonvel_design;
using namespace tonvel_design::widgets;

namespace {

// Pixels drawn at all, and whether each has exactly the colour asked for.
struct Ink {
  int drawn = 0;
  int off_colour = 0;
};

Ink ink_of(const QImage& image, const QColor& color) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() == 0) continue;
      ++ink.drawn;
      // The faintest edge pixels keep too little of their colour to say.
      if (c.alpha() < 32) continue;
      const int tolerance = c.alpha() >= 128 ? 1 : 8;
      if (std::abs(c.red() - color.red()) > tolerance || std::abs(c.green() - color.green()) > tolerance ||
          std::abs(c.blue() - color.blue()) > tolerance) {
        ++ink.off_colour;
      }
    }
  }
  return ink;
}

// A desktop theme for one test: its icons are the files given.
class TestTheme {
 public:
  explicit TestTheme(const QMap<QString, QByteArray>& icons)
      : paths_(QIcon::themeSearchPaths()), name_(QIcon::themeName()) {
    QDir root(dir_.path());
    root.mkpath("test/scalable/actions");
    QFile index(root.filePath("test/index.theme"));
    index.open(QIODevice::WriteOnly);
    index.write("[Icon Theme]\nName=test\nDirectories=scalable/actions\n\n"
                "[scalable/actions]\nSize=24\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    for (auto it = icons.begin(); it != icons.end(); ++it) {
      QFile file(root.filePath("test/scalable/actions/" + it.key() + ".svg"));
      file.open(QIODevice::WriteOnly);
      file.write(it.value());
    }
    QIcon::setThemeSearchPaths({dir_.path()});
    QIcon::setThemeName("test");
  }
  ~TestTheme() {
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setThemeName(name_);
  }

 private:
  QTemporaryDir dir_;
  QStringList paths_;
  QString name_;
};

// A square covering the left half of the box, in a colour of its own.
const QByteArray kHalf =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect width="12" height="24" fill="#00ff00"/></svg>)";

}  // namespace

class SymbolIconTest : public QObject {
  Q_OBJECT

 private slots:
  void everyDrawingInksInTheColourAskedFor() {
    const QColor colour(200, 40, 90);
    for (const core::SymbolRow& row : core::symbols()) {
      const std::string name(row.name);
      const Ink ink = ink_of(symbol_image(row.name, {24, 24}, colour), colour);
      QVERIFY2(ink.drawn > 20, name.c_str());
      QVERIFY2(ink.off_colour == 0, name.c_str());
    }
  }

  void cutOutsStayOpen() {
    // The white checkmark of a filled circle is a hole, not white ink.
    const QImage image = symbol_image("checkmark.circle.fill", {48, 48}, Qt::black);
    QCOMPARE(image.pixelColor(24, 8).alpha(), 255);   // the disc
    QCOMPARE(image.pixelColor(27, 24).alpha(), 0);    // on the check's stroke
    QCOMPARE(image.pixelColor(1, 1).alpha(), 0);      // outside
  }

  void aThemeIconComesFirstItsSymbolicFormTinted() {
    const QColor colour(10, 20, 200);
    {
      // The theme has the plain icon: drawn as the theme draws it.
      TestTheme theme({{"media-playback-start", kHalf}});
      const QImage image = symbol_image("play.fill", {24, 24}, colour);
      QCOMPARE(image.pixelColor(3, 12), QColor(0, 255, 0));
      QCOMPARE(image.pixelColor(20, 12).alpha(), 0);
    }
    {
      // Its symbolic form: the shape in our colour.
      TestTheme theme({{"media-playback-start", kHalf}, {"media-playback-start-symbolic", kHalf}});
      QCOMPARE(symbol_image("play.fill", {24, 24}, colour).pixelColor(3, 12), colour);
    }
    {
      // A theme without it: our own drawing.
      TestTheme theme({});
      const QImage ours = symbol_image("play.fill", {24, 24}, colour);
      QCOMPARE(ours.pixelColor(10, 12), colour);
      QCOMPARE(ours.pixelColor(1, 1).alpha(), 0);
    }
  }

  void anUnknownNameShowsAMarkAndIconsScale() {
    QVERIFY(ink_of(symbol_image("no.such.symbol", {24, 24}, Qt::red), Qt::red).drawn > 0);
    const QIcon icon = symbol_icon("plus", Qt::black);
    for (int size : {16, 32, 64}) {
      const QPixmap pixmap = icon.pixmap(QSize(size, size));
      QCOMPARE(pixmap.size(), QSize(size, size));
      QVERIFY(ink_of(pixmap.toImage(), Qt::black).drawn > size);
    }
    // The disabled form is paler.
    const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    QVERIFY(disabled.pixelColor(16, 16).alpha() < icon.pixmap(QSize(32, 32)).toImage().pixelColor(16, 16).alpha());
  }
};

TONVEL_QT_TEST(SymbolIconTest)
#include "symbol_icon_test.moc"
