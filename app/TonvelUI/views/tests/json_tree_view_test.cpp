#include "tonvel_ui/views/json_tree_view.hpp"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/views/lab_text.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;

namespace {

// Two items under the root, each with a span; a value that looks like markup.
constexpr const char* kDocument =
    "{\n"
    "  \"span\": {\"file\": 0, \"start\": 1, \"end\": 90},\n"
    "  \"items\": [\n"
    "    {\"kind\": \"Call\", \"span\": {\"file\": 0, \"start\": 10, \"end\": 14}, \"args\": [{\"name\": \"x\"}, {\"name\": \"<img src=\\\"/etc/hosts\\\"><b>x</b>\"}]},\n"
    "    {\"kind\": \"Note\", \"span\": {\"file\": 0, \"start\": 20, \"end\": 24}, \"pitch\": 60}\n"
    "  ],\n"
    "  \"version\": 1\n"
    "}";

struct Fixture {
  std::shared_ptr<core::JSONTree> tree = std::make_shared<core::JSONTree>(*core::JSONTree::make(kDocument));
  std::vector<core::JSONSpan> revealed;
  JSONTreeView view{tree, [this](const core::JSONSpan& s) { revealed.push_back(s); }};

  Fixture() {
    view.resize(600, 400);
    view.show();
  }
  QLineEdit* search() const { return view.findChild<QLineEdit*>(QStringLiteral("json-search")); }
  QString counter() const {
    for (auto* label : view.findChildren<TokenLabel*>()) {
      if (label->full_text().contains('/') || label->full_text() == QStringLiteral("no match")) {
        return label->isVisibleTo(&view) ? label->full_text() : QString();
      }
    }
    return {};
  }
  QToolButton* button(const char* name) const {
    for (auto* b : view.findChildren<QToolButton*>()) {
      if (b->accessibleName() == QLatin1String(name)) return b;
    }
    return nullptr;
  }
  QStringList ids() const {
    QStringList out;
    for (const auto& r : view.rows().rows()) out << QString::fromStdString(r.id);
    return out;
  }
  QString row_count() const {
    for (auto* label : view.findChildren<TokenLabel*>()) {
      if (label->full_text().contains(QStringLiteral("rows shown"))) return label->full_text();
    }
    return {};
  }
  void select(const std::string& id) {
    const int i = view.rows().index_of(id);
    QVERIFY(i >= 0);
    view.list()->setCurrentIndex(view.list()->model()->index(i, 0));
  }
  QPoint row_point(const std::string& id, int x) const {
    const QRect r = view.list()->visualRect(view.list()->model()->index(view.rows().index_of(id), 0));
    return QPoint(x, r.center().y());
  }
};

}  // namespace

class JSONTreeViewTest : public QObject {
  Q_OBJECT

 private slots:
  void objectNamesAndRowCount() {
    Fixture f;
    QVERIFY(f.search());
    QCOMPARE(f.search()->placeholderText(), QStringLiteral("Search keys and values"));
    QVERIFY(f.view.list());
    QCOMPARE(f.view.list()->objectName(), QStringLiteral("json-tree"));
    QCOMPARE(f.ids(), (QStringList{"", "version", "items", "span"}));
    QVERIFY(f.row_count().startsWith(QStringLiteral("4 rows shown · ")));
    // Neither the counter nor the stepping buttons show without a query.
    QCOMPARE(f.counter(), QString());
    QVERIFY(!f.button("Next match")->isVisibleTo(&f.view));
  }

  void typingSearchesExpandsAndSelectsTheFirstMatch() {
    Fixture f;
    QTest::keyClicks(f.search(), "name");
    QCOMPARE(f.view.matches(), (std::vector<std::string>{"items/0/args/0/name", "items/0/args/1/name"}));
    QCOMPARE(f.counter(), QStringLiteral("1 / 2"));
    QVERIFY(f.ids().contains("items/0/args/0/name"));
    QCOMPARE(*f.view.selection(), std::string("items/0/args/0/name"));
    QCOMPARE(f.view.list()->currentIndex().row(), f.view.rows().index_of("items/0/args/0/name"));
    QVERIFY(f.button("Previous match")->isEnabled());
    // Return in the field moves on; past the last match comes the first.
    QTest::keyClick(f.search(), Qt::Key_Return);
    QCOMPARE(f.counter(), QStringLiteral("2 / 2"));
    QCOMPARE(*f.view.selection(), std::string("items/0/args/1/name"));
    QTest::keyClick(f.search(), Qt::Key_Return);
    QCOMPARE(f.counter(), QStringLiteral("1 / 2"));
    f.button("Previous match")->click();
    QCOMPARE(f.counter(), QStringLiteral("2 / 2"));
    // The deferred scroll runs on the next turn of the event loop.
    QCoreApplication::processEvents();

    // Nothing found: "no match", both buttons off, the list as it was.
    const QStringList before = f.ids();
    f.search()->clear();
    QTest::keyClicks(f.search(), "zzz");
    QCOMPARE(f.counter(), QStringLiteral("no match"));
    QVERIFY(!f.button("Next match")->isEnabled());
    QVERIFY(!f.button("Previous match")->isEnabled());
    QCOMPARE(f.ids(), before);
    // Cleared: no counter, no matches, the expansion stays.
    f.search()->clear();
    QVERIFY(f.view.matches().empty());
    QCOMPARE(f.counter(), QString());
    QCOMPARE(f.ids(), before);
  }

  void theCounterShowsASearchStoppedAtItsLimit() {
    std::string wide = "[";
    for (int i = 0; i < 1200; ++i) wide += i ? ",\"a\"" : "\"a\"";
    wide += "]";
    auto tree = std::make_shared<core::JSONTree>(*core::JSONTree::make(wide));
    JSONTreeView view(tree, {});
    auto* search = view.findChild<QLineEdit*>(QStringLiteral("json-search"));
    QTest::keyClicks(search, "a");
    QCOMPARE(view.matches().size(), std::size_t{1000});
    bool found = false;
    for (auto* label : view.findChildren<TokenLabel*>()) found |= label->full_text() == QStringLiteral("1 / 1000+");
    QVERIFY(found);
    view.step(-1);
    QCOMPARE(view.match_index(), std::size_t{999});
    // The 1000th match lies past the rows the list shows: counted, its
    // parent expanded, nothing to select.
    QCOMPARE(view.rows().index_of("999"), -1);
    QCOMPARE(view.list()->currentIndex().isValid(), false);
  }

  void arrowsOpenAndCloseAndReturnReveals() {
    Fixture f;
    f.view.list()->setFocus();
    f.select("items");
    QTest::keyClick(f.view.list(), Qt::Key_Right);
    QVERIFY(f.view.tree().expanded().contains("items"));
    QVERIFY(f.ids().contains("items/0"));
    // Right on an expanded row and left on a collapsed one change nothing.
    QTest::keyClick(f.view.list(), Qt::Key_Right);
    QVERIFY(f.view.tree().expanded().contains("items"));
    f.select("version");
    QTest::keyClick(f.view.list(), Qt::Key_Right);
    QTest::keyClick(f.view.list(), Qt::Key_Left);
    QVERIFY(!f.view.tree().expanded().contains("version"));
    // Return on a scalar shows its nearest ancestor's span.
    QTest::keyClick(f.view.list(), Qt::Key_Return);
    QCOMPARE(f.revealed, (std::vector<core::JSONSpan>{{0, 1, 90}}));
    f.select("items");
    QTest::keyClick(f.view.list(), Qt::Key_Left);
    QVERIFY(!f.view.tree().expanded().contains("items"));
    QCOMPARE(*f.view.selection(), std::string("items"));
    // The selection stays on its row through refills.
    QCOMPARE(f.view.list()->currentIndex().row(), f.view.rows().index_of("items"));
  }

  // A row chosen by assistive technologies (its Toggle action selects it
  // without a click) is the one the keys then act on.
  void aRowToggledByAssistiveTechnologiesIsTheOneTheKeysOpen() {
    Fixture f;
    f.select("version");
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(f.view.list())->tableInterface();
    QVERIFY(table != nullptr);
    QAccessibleInterface* items = table->cellAt(f.view.rows().index_of("items"), 0);
    QVERIFY(items != nullptr);
    items->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(*f.view.selection(), std::string("items"));
    f.view.list()->setFocus();
    QTest::keyClick(f.view.list(), Qt::Key_Right);
    QVERIFY(f.view.tree().expanded().contains("items"));
  }

  void clicksOnTheChevronAndTheRevealButton() {
    Fixture f;
    QTest::mouseClick(f.view.list()->viewport(), Qt::LeftButton, {}, f.row_point("items", 6 + 14 + 6));
    QVERIFY(f.view.tree().expanded().contains("items"));
    // The button sits at the trailing end of a container row with a span.
    const int right = f.view.list()->viewport()->width() - 6 - 7;
    QTest::mouseClick(f.view.list()->viewport(), Qt::LeftButton, {}, f.row_point("items/1", right));
    QCOMPARE(f.revealed, (std::vector<core::JSONSpan>{{0, 20, 24}}));
    // A double click on a container row toggles it; on an empty container
    // too, which shows nothing new.
    QTest::mouseDClick(f.view.list()->viewport(), Qt::LeftButton, {}, f.row_point("items/1", 200));
    QVERIFY(f.view.tree().expanded().contains("items/1"));
    QVERIFY(f.ids().contains("items/1/pitch"));
  }

  void collapseAllKeepsTheSearchAndANewTreeKeepsTheMatches() {
    Fixture f;
    QTest::keyClicks(f.search(), "pitch");
    QCOMPARE(f.view.matches(), std::vector<std::string>{"items/1/pitch"});
    auto* collapse = f.view.findChild<QPushButton*>();
    QVERIFY(collapse);
    QCOMPARE(collapse->text(), QStringLiteral("Collapse All"));
    collapse->click();
    QCOMPARE(f.ids(), (QStringList{"", "version", "items", "span"}));
    QCOMPARE(f.counter(), QStringLiteral("1 / 1"));
    f.view.set_tree(std::make_shared<core::JSONTree>(*core::JSONTree::make(R"({"other": 1})")));
    QCOMPARE(f.view.matches(), std::vector<std::string>{"items/1/pitch"});
    QCOMPARE(f.ids(), (QStringList{"", "other"}));
  }

  // Values are shown as plain text, never read as markup.
  void valuesArePlainText() {
    Fixture f;
    QTest::keyClicks(f.search(), "<img");
    const int i = f.view.rows().index_of("items/0/args/1/name");
    QVERIFY(i >= 0);
    QCOMPARE(f.view.rows().data(f.view.rows().index(i), Qt::AccessibleTextRole).toString(),
             QStringLiteral("name: \"<img src=\"/etc/hosts\"><b>x</b>\""));
    for (auto* label : f.view.findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) QCOMPARE(label->textFormat(), Qt::PlainText);
    }
  }
};

TONVEL_QT_TEST(JSONTreeViewTest)
#include "json_tree_view_test.moc"
