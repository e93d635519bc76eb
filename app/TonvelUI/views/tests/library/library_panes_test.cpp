// The library's detail panes, in the workspace view the window builds, over
// a catalogue made for the elements a pane shows only sometimes: an
// instrument whose engine the registry lacks, one whose preset the engine
// does not list, an engine without presets and an effect without them.

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/core/library/library_catalogue.hpp"
#include "tonvel_ui/models/library/library_model.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/library/library_page.hpp"
#include "tonvel_ui/views/library/library_space.hpp"

using namespace tonvel_ui;
using views::LibrarySpace;

namespace {

// Builds an engine description for the catalogue. Only the model "piano" gets the title "Piano";
// any other gets "Bare". The range 21 to 108 is what the page reads as "A0 to C8".
tonvel_bridge::EngineDescription pane_engine(std::string model, std::vector<tonvel_bridge::PresetDescription> presets) {
  tonvel_bridge::EngineDescription e;
  e.model = model;
  e.title = model == "piano" ? "Piano" : "Bare";
  e.family = "keyboard";
  e.method = "Modal synthesis.";
  e.doc = "An engine.";
  e.range = {21, 108};
  e.pitched = true;
  e.presets = std::move(presets);
  return e;
}

// Every effect has exactly one parameter, threshold, so an effect page reads "Parameters (1)"
// whether or not it has presets.
tonvel_bridge::EffectDescription pane_effect(std::string kind, std::vector<tonvel_bridge::PresetDescription> presets) {
  tonvel_bridge::EffectDescription e;
  e.kind = kind;
  e.title = kind;
  e.category = "dynamics";
  e.doc = "An effect.";
  e.params.push_back({"threshold", "decibel", -60, 0, -30, {}, {}, true, "Where it opens."});
  e.presets = std::move(presets);
  return e;
}

// Lost names a theremin engine the registry lacks, Odd names a preset the piano does not list, and
// Grand names the piano's one preset. The bare engine has no presets, the gate effect has none and
// the hall effect has one.
core::LibraryCatalogue pane_catalogue() {
  core::LibraryCatalogue c;
  c.instruments = {{"Lost", "theremin", std::nullopt, "Nowhere"},
                   {"Odd", "piano", "unlisted", "Keys"},
                   {"Grand", "piano", "grand", "Keys"}};
  c.registry.engines = {pane_engine("piano", {{"grand", "A concert grand."}}), pane_engine("bare", {})};
  c.registry.effects = {pane_effect("gate", {}), pane_effect("hall", {{"large", "A large hall."}})};
  return c;
}

// The texts of the shown page, headings by their words as written (the
// page shows them in capitals).
QStringList page_texts(LibrarySpace& space) {
  QStringList texts;
  // A label with an accessible name is read by it, so headings shown in capitals still compare by
  // their words as written.
  for (auto* label : space.page()->findChildren<views::TokenLabel*>()) {
    texts << (label->accessibleName().isEmpty() ? label->full_text() : label->accessibleName());
  }
  return texts;
}

bool has_text_starting(const QStringList& texts, const QString& start) {
  for (const QString& t : texts) {
    if (t.startsWith(start)) return true;
  }
  return false;
}

}  // namespace

class LibraryPanesTest : public QObject {
  Q_OBJECT

  models::testing::TestWindow window_;
  // window_ supplies the project and sources the model reads; space_ is built anew by init for
  // each test.
  models::testing::FakeWindowServices services_;
  std::unique_ptr<LibrarySpace> space_;

  // Clicks the item's row in the list, as the user chooses it.
  void choose(const QString& id) {
    QTreeWidget* list = space_->list();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      // Rows are matched by the id kept under Qt::UserRole. The row is scrolled into view first so
      // its rectangle is on screen for the click, and the final compare fails if no row matched or
      // the click chose something else.
      if (row->data(0, Qt::UserRole).toString() != id) continue;
      list->scrollToItem(row);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
      break;
    }
    QCOMPARE(QString::fromStdString(space_->model().shown_item()->id()), id);
  }

  QPushButton* show_engine() const {
    // Found by object name; it is null when the shown page has no such button.
    return space_->page()->findChild<QPushButton*>(QStringLiteral("library-show-engine"));
  }

 private slots:
  void init() {
    // pane_catalogue is handed over as a function, not its result, so the model builds the
    // catalogue itself.
    space_ = std::make_unique<LibrarySpace>(
        new models::LibraryModel({window_.model.project(), window_.model.sources(), services_, pane_catalogue}));
    space_->resize(1000, 800);
    space_->show();
    QVERIFY(QTest::qWaitForWindowExposed(space_.get()));
  }
  // Dropping the space after each test means every test starts from a fresh model and page.
  void cleanup() { space_.reset(); }

  void anInstrumentWhoseEngineIsMissingEndsAfterItsCode() {
    choose(QStringLiteral("instrument:Lost"));
    const QStringList texts = page_texts(*space_);
    QVERIFY(texts.contains(QStringLiteral("Nowhere")));
    QVERIFY(texts.contains(QStringLiteral("Use")));
    // With its engine missing, the page ends after the instrument's code: no engine line, no range
    // and no show-engine button.
    QVERIFY(!has_text_starting(texts, QStringLiteral("Built on the")));
    QVERIFY(!has_text_starting(texts, QStringLiteral("Playable range")));
    QVERIFY(show_engine() == nullptr);
  }

  void aPresetTheEngineDoesNotListShowsNoPresetLine() {
    choose(QStringLiteral("instrument:Odd"));
    QStringList texts = page_texts(*space_);
    QVERIFY(texts.contains(QStringLiteral("Built on the Piano engine")));
    // The engine is known, so its line, range and button appear, but the unlisted preset gets no
    // line.
    QVERIFY(!has_text_starting(texts, QStringLiteral("Preset ")));
    QVERIFY(texts.contains(QStringLiteral("Playable range: A0 to C8")));
    QVERIFY(show_engine() != nullptr);

    // A preset it lists has its line.
    choose(QStringLiteral("instrument:Grand"));
    texts = page_texts(*space_);
    QVERIFY(texts.contains(QStringLiteral("Preset grand: A concert grand.")));

    // "Show the engine" shows the engine, the query untouched.
    QTest::mouseClick(show_engine(), Qt::LeftButton);
    // Clicking the button moves the selection to the engine's id, and its page counts the one
    // preset.
    QCOMPARE(*space_->model().selection(), std::string("engine:piano"));
    QVERIFY(page_texts(*space_).contains(QStringLiteral("Presets (1)")));
  }

  void anEngineWithoutPresetsCountsNoneAndAnEffectShowsNoHeading() {
    choose(QStringLiteral("engine:bare"));
    QStringList texts = page_texts(*space_);
    QVERIFY(texts.contains(QStringLiteral("Presets (0)")));
    QVERIFY(texts.contains(QStringLiteral("Parameters (0)")));

    choose(QStringLiteral("effect:gate"));
    texts = page_texts(*space_);
    // An effect without presets shows no Presets heading at all, whereas an engine without them
    // shows "Presets (0)".
    QVERIFY(!has_text_starting(texts, QStringLiteral("Presets")));
    QVERIFY(texts.contains(QStringLiteral("Parameters (1)")));

    choose(QStringLiteral("effect:hall"));
    QVERIFY(page_texts(*space_).contains(QStringLiteral("Presets (1)")));
  }
};

TONVEL_QT_TEST(LibraryPanesTest)
#include "library_panes_test.moc"
