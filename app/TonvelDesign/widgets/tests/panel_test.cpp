#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/panels.hpp"
#include "tonvel_design/widgets/panel.hpp"

using namespace tonvel_design::widgets;
namespace panel = tonvel_design::core::panel;

namespace {

// A body that asks for a size of its own.
class Body : public QWidget {
 public:
  explicit Body(QSize hint) : hint_(hint) {}
  QSize sizeHint() const override { return hint_; }
  QSize minimumSizeHint() const override { return hint_ / 2; }
  void set_hint(QSize hint) {
    hint_ = hint;
    updateGeometry();
  }

 private:
  QSize hint_;
};

// Whether a point of the panel shows `w` (not something above or below it).
bool shows(QWidget& panel, QWidget* w, QPoint at) { return panel.childAt(at) == w; }

}  // namespace

class PanelTest : public QObject {
  Q_OBJECT

 private slots:
  void sizesToItsContentAndHeader() {
    Panel p("Mixer");
    auto* body = new Body({400, 300});
    p.set_content(body);
    const int header = static_cast<int>(panel::layout(0, 0, 0).content.y);
    QCOMPARE(p.sizeHint(), QSize(400, header + 300));
    QCOMPARE(p.minimumSizeHint(), QSize(200, header + 150));
    // A narrow content: the header's title still fits.
    body->set_hint({20, 10});
    QVERIFY(p.sizeHint().width() > 20);
    // The content's new hint reaches a layout that holds the panel.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(&p);
    body->set_hint({500, 200});
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.sizeHint().height(), header + 200 + column->contentsMargins().top() +
                                             column->contentsMargins().bottom());
    column->removeWidget(&p);
    p.setParent(nullptr);
  }

  void setContentReplacesTheOldContent() {
    Panel p("Inspector");
    p.resize(300, 200);
    QPointer<QLabel> first = new QLabel("first");
    auto* second = new QLabel("second");
    p.set_content(first);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    p.set_content(second);
    // The first is gone, not left beneath the second.
    QVERIFY(first.isNull());
    QCOMPARE(p.content(), second);
    QCoreApplication::sendPostedEvents();
    QVERIFY(second->isVisible());
    QCOMPARE(second->geometry(), QRect(0, 29, 300, 171));
    QVERIFY(shows(p, second, {150, 100}));
    // The same content again changes nothing; none empties the panel.
    p.set_content(second);
    QCOMPARE(p.content(), second);
    QPointer<QLabel> gone = second;
    p.set_content(nullptr);
    QVERIFY(gone.isNull());
  }

  void theAccessorySitsInTheHeaderAndIsReplacedToo() {
    Panel p("Mixer", "slider.vertical.3");
    p.resize(300, 200);
    QPointer<QLabel> first = new QLabel("one");
    p.set_accessory(first);
    auto* second = new QLabel("two");
    p.set_accessory(second);
    QVERIFY(first.isNull());
    QCOMPARE(second->parentWidget(), &p);
    QVERIFY(second->geometry().right() <= 300 - 10);
    QVERIFY(second->geometry().bottom() < 28);
  }
};

TONVEL_QT_TEST(PanelTest)
#include "panel_test.moc"
