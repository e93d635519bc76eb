// The engine's one lender, over holders that note what they hear: who holds
// the engine, what a borrow tells the holder before, where a give-back
// returns it (to the holder of the borrower's own window only), the host's
// rebuild reaching the holder, and a holder that is gone never being
// called again.

#include <QTest>
#include <string>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/engine_lender.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

using Heard = std::vector<std::string>;

}  // namespace

class EngineLenderTest : public QObject {
  Q_OBJECT

 private slots:
  void borrowingAndGivingBack() {
    // Two windows, each a transport; a borrower of the first (its lab).
    TestWindow a;
    TestWindow b;
    EngineLender lender;
    FakeEngineHolder a_transport(lender, &a.model);
    FakeEngineHolder a_lab(lender, &a.model);
    FakeEngineHolder b_transport(lender, &b.model);
    QCOMPARE(lender.holder(), nullptr);
    QCOMPARE(lender.window(), nullptr);
    QVERIFY(!lender.lent_outside(a.model));

    lender.borrow(a_transport);
    lender.borrow(a_transport);
    QVERIFY(lender.holds(a_transport));
    QCOMPARE(lender.window(), &a.model);
    QVERIFY(a_transport.heard.empty());

    // The lab borrows within its window and gives the engine back there.
    lender.borrow(a_lab);
    QVERIFY(lender.holds(a_lab) && !lender.holds(a_transport));
    QCOMPARE(lender.window(), &a.model);
    QVERIFY(lender.lent_within(a.model) && !lender.lent_outside(a.model));
    QVERIFY(lender.lent_outside(b.model) && !lender.lent_within(b.model));
    QCOMPARE(a_transport.heard, (Heard{"taken"}));
    lender.give_back(a_lab);
    QVERIFY(lender.holds(a_transport));
    QCOMPARE(a_transport.heard, (Heard{"taken", "given back"}));
    // Only the holder gives back.
    lender.give_back(a_lab);
    QVERIFY(lender.holds(a_transport));
    QVERIFY(a_lab.heard.empty());

    // Taken from another window, the engine goes back to nobody.
    lender.borrow(b_transport);
    lender.borrow(a_lab);
    QCOMPARE(b_transport.heard, (Heard{"taken"}));
    lender.give_back(a_lab);
    QCOMPARE(lender.holder(), nullptr);
    QCOMPARE(b_transport.heard, (Heard{"taken"}));

    // The host's rebuild reaches the holder alone.
    lender.replaced();
    lender.borrow(a_lab);
    lender.replaced();
    QCOMPARE(a_lab.heard, (Heard{"replaced"}));
  }

  void aHolderThatGoesIsNeverCalledAgain() {
    TestWindow a;
    EngineLender lender;
    FakeEngineHolder lab(lender, &a.model);
    {
      FakeEngineHolder transport(lender, &a.model);
      lender.borrow(transport);
      lender.borrow(lab);
    }
    // Its transport went while the lab held the engine: giving it back
    // leaves nobody holding it.
    lender.give_back(lab);
    QCOMPARE(lender.holder(), nullptr);
    {
      FakeEngineHolder transport(lender, &a.model);
      lender.borrow(transport);
    }
    QCOMPARE(lender.holder(), nullptr);
    QCOMPARE(lender.window(), nullptr);
    lender.replaced();
    QVERIFY(lab.heard.empty());
  }

  // The window's own transport as a holder: its load borrows the engine,
  // another window's load takes it, and closing a window lets it go, also
  // from a borrower of the window.
  void theTransportsBorrowThroughTheLender() {
    TestWindow a;
    TestWindow b(a);
    QVERIFY(compile_with(a, compiled(), true));
    QVERIFY(a.model.transport().owns_engine());
    QVERIFY(a.audio.lender().holds(a.model.transport()));
    QVERIFY(compile_with(b, compiled(), true));
    QVERIFY(!a.model.transport().owns_engine());
    QCOMPARE(a.audio.lender().window(), &b.model);
    QCOMPARE(a.model.transport().loaded_revision(), std::int64_t{-1});
    b.model.close();
    QCOMPARE(a.audio.lender().holder(), nullptr);

    FakeEngineHolder lab(a.audio.lender(), &a.model);
    QVERIFY(compile_with(a, compiled(), true));
    a.audio.lender().borrow(lab);
    a.audio.engine_record.calls.clear();
    a.model.close();
    QCOMPARE(a.audio.lender().holder(), nullptr);
    QCOMPARE(a.audio.engine_record.calls, (std::vector<std::string>{"stop", "all off"}));
    QVERIFY(lab.heard.empty());
  }
};

TONVEL_QT_TEST(EngineLenderTest)
#include "engine_lender_test.moc"
