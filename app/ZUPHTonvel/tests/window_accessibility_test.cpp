// What assistive technologies read in a document window, through the
// interfaces the accessibility bridge of Linux reads: controls with a value
// carry it in numbers (value interface) and as shown (text interface),
// read-outs are static text whose text is what they show, choices are page
// tabs that a press chooses, and no two of a strip's controls share a name.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <vector>

#include "tonvel_design/testing/accessible_text.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_design/widgets/fader.hpp"
#include "tonvel_design/widgets/level_meter.hpp"
#include "tonvel_design/widgets/pan_control.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/status_bar.hpp"
#include "tonvel_ui/core/wavelab/wave_lab_tool.hpp"
#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/models/library/library_model.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/views/documentation/chapter_view.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/library/library_space.hpp"
#include "tonvel_ui/views/studio/mixer_strip.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_source_bar.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::Space;
using tonvel_ui::models::testing::compiled;
using tonvel_ui::models::testing::two_tracks;
namespace tw = tonvel_design::widgets;
using tonvel_design::qt_testing::accessible_numbers;
using tonvel_design::qt_testing::accessible_text;

namespace {

QAccessibleInterface* accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// A window over a compiled two-track piece with bars of 2.5 s, in the
// given workspace.
DocumentWindow* compiled_window(Shell& shell, Space space) {
  tonvel_bridge::Timeline t = two_tracks(92.5);
  add_bars_at_96_bpm(t);
  DocumentWindow* w = shell.window();
  shell.compilers.back()->answer_compile(compiled(t));
  w->root().model().set_space(space);
  QCoreApplication::processEvents();
  return w;
}

template <typename T>
T* named(QWidget* root, const QString& name) {
  for (T* w : root->findChildren<T*>()) {
    if (accessible(w)->text(QAccessible::Name) == name) return w;
  }
  return nullptr;
}

// The rows a list or tree shows, in order, as assistive technologies
// number them (a tree counts the rows shown above each).
std::vector<QPersistentModelIndex> shown_rows(const QAbstractItemView* view) {
  const auto* tree = qobject_cast<const QTreeView*>(view);
  std::vector<QPersistentModelIndex> rows;
  for (QModelIndex i = view->model()->index(0, 0, view->rootIndex()); i.isValid();
       i = tree ? tree->indexBelow(i) : i.siblingAtRow(i.row() + 1)) {
    rows.emplace_back(i);
  }
  return rows;
}

// Row `row` chosen as assistive technologies choose it: by the row's Toggle
// action, or by the list's row selection.
void toggle_listed_row(QAbstractItemView* view, int row) {
  QAccessibleTableInterface* table = accessible(view)->tableInterface();
  QVERIFY(table != nullptr);
  QAccessibleInterface* cell = table->cellAt(row, 0);
  QVERIFY(cell != nullptr && cell->actionInterface() != nullptr);
  cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  QCoreApplication::processEvents();
}

void select_listed_row(QAbstractItemView* view, int row) {
  QAccessibleTableInterface* table = accessible(view)->tableInterface();
  QVERIFY(table != nullptr);
  QVERIFY(table->selectRow(row));
  QCoreApplication::processEvents();
}

}  // namespace

class WindowAccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void theFaderGivesItsLevelInNumbersAndAsShown() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::studio);
    auto* fader = named<tw::Fader>(w->root().workspace(), "piano gain");
    QVERIFY(fader != nullptr);
    QAccessibleInterface* a = accessible(fader);
    QCOMPARE(a->role(), QAccessible::Slider);
    QCOMPARE(accessible_numbers(fader), (QList<double>{0, -60, 12, 1}));
    QAccessibleValueInterface* value = a->valueInterface();
    QCOMPARE(accessible_text(fader), QString("+0.0 dB"));

    // The increase action is one mixer edit of +1 dB, which the document
    // keeps and the fader reads back.
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    auto& model = w->root().model();
    QCOMPARE(model.project().studio().overrides.strips.size(), std::size_t{1});
    QCOMPARE(value->currentValue().toDouble(), 1.0);
    QCOMPARE(accessible_text(fader), QString("+1.0 dB"));

    // A value set from outside is brought into the range, like a drag.
    value->setCurrentValue(40.0);
    QCOMPARE(fader->value(), 12.0);
    QCOMPARE(accessible_text(fader), QString("+12.0 dB"));
    value->setCurrentValue(-200.0);
    QCOMPARE(accessible_text(fader), QString::fromUtf8("-\u221E dB"));
    QCOMPARE(value->currentValue().toDouble(), -60.0);
  }

  void everySliderAndReadoutOfTheStudioAndScoreReadsItsValue() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::studio);
    for (Space space : {Space::studio, Space::score}) {
      w->root().model().set_space(space);
      QCoreApplication::processEvents();
      int sliders = 0;
      int readouts = 0;
      for (QWidget* widget : w->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        QAccessibleInterface* a = accessible(widget);
        if (a->role() == QAccessible::Slider) {
          ++sliders;
          const QString name = a->text(QAccessible::Name);
          QVERIFY2(a->valueInterface() != nullptr, qPrintable(name));
          QVERIFY2(a->valueInterface()->maximumValue().toDouble() > a->valueInterface()->minimumValue().toDouble(),
                   qPrintable(name));
          QVERIFY2(!accessible_text(widget).isEmpty(), qPrintable(name));
        } else if (a->role() == QAccessible::StaticText && !qobject_cast<QLabel*>(widget)) {
          ++readouts;
          QVERIFY2(!accessible_text(widget).isEmpty(), qPrintable(a->text(QAccessible::Name)));
          QVERIFY(a->valueInterface() == nullptr);
        }
      }
      // The studio: zoom, ruler, two faders and two pans of the tracks, the
      // master's fader, the monitor level. The score: zoom and monitor.
      QCOMPARE(sliders, space == Space::studio ? 8 : 2);
      QVERIFY(readouts > 0);
    }
  }

  void theMetersReadTheLouderPeak() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::studio);
    const auto meters = w->root().workspace()->findChildren<tw::LevelMeter*>();
    QVERIFY(!meters.isEmpty());
    for (tw::LevelMeter* meter : meters) {
      QAccessibleInterface* a = accessible(meter);
      QCOMPARE(a->role(), QAccessible::StaticText);
      QCOMPARE(a->text(QAccessible::Name), QString("Level"));
      QCOMPARE(accessible_text(meter), QString::fromUtf8("-\u221E dB"));
    }
  }

  void thePositionAndTheRunStateReadAsShown() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::code);
    w->root().model().transport().seek(41.25);
    QWidget* readout = w->findChild<QWidget*>("position-readout");
    QVERIFY(readout != nullptr);
    QAccessibleInterface* a = accessible(readout);
    QCOMPARE(a->role(), QAccessible::StaticText);
    QCOMPARE(a->text(QAccessible::Name), QString("Position"));
    QCOMPARE(accessible_text(readout), QString("bar 17.3, 0:41.250"));
    QVERIFY(a->valueInterface() == nullptr);
    QCOMPARE(a->childCount(), 0);

    QWidget* badge = w->findChild<QWidget*>("run-state");
    QCOMPARE(accessible(badge)->role(), QAccessible::StaticText);
    QCOMPARE(accessible_text(badge), QString("Ready"));
  }

  void theMonitorLevelReadsDecibels() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::code);
    shell.audio.set_monitor_gain_db(-12.53);
    emit shell.audio.monitorGainDbChanged();
    QSlider* slider = w->root().status_bar()->monitor_slider();
    const QList<double> numbers = accessible_numbers(slider);
    QCOMPARE(numbers.mid(0, 3), (QList<double>{-12.5, -60, 0}));
    // A tenth of a dB, as near as the difference of two levels gives it.
    QCOMPARE(numbers.value(3), 0.1);
    QAccessibleValueInterface* value = accessible(slider)->valueInterface();
    QCOMPARE(accessible_text(slider), QString("-12.5 dB"));
    // Set from outside, it writes the gain as a move of the slider does.
    value->setCurrentValue(-6.0);
    QCOMPARE(shell.audio.monitor_gain_db(), -6.0);
  }

  void aStripsControlsEachNameTheStrip() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::studio);
    QWidget* mixer = w->findChild<QWidget*>("mixer");
    QVERIFY(mixer != nullptr);
    for (const char* name : {"piano gain", "piano pan", "Mute piano in the mixer", "Solo piano in the mixer", "lead gain",
                             "Mute lead in the mixer"}) {
      QVERIFY2(named<QWidget>(mixer, QString::fromUtf8(name)) != nullptr, name);
    }
    QStringList names;
    for (QWidget* control : mixer->findChildren<QWidget*>()) {
      if (control->isVisible() && control->focusPolicy() != Qt::NoFocus)
        names << accessible(control)->text(QAccessible::Name);
    }
    names.removeAll(QString());
    QCOMPARE(names.size(), QSet<QString>(names.begin(), names.end()).size());
  }

  // A switch toggled by its accessibility action acts as a click does: the
  // model changes once (one undo step takes it back), and the same switch
  // in its other place follows. The header's and the strip's switches say
  // which is which.
  void aSwitchesToggleActionReachesTheModel() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::studio);
    auto& model = w->root().model();
    auto& undo = w->root().undo_manager();
    QWidget* space = w->root().workspace();
    auto* strip_mute = named<QAbstractButton>(space, "Mute piano in the mixer");
    auto* header_mute = named<QAbstractButton>(space, "Mute piano in the timeline");
    auto* strip_solo = named<QAbstractButton>(space, "Solo piano in the mixer");
    auto* header_solo = named<QAbstractButton>(space, "Solo piano in the timeline");
    QVERIFY(strip_mute && header_mute && strip_solo && header_solo);
    const auto track = [&] { return model.compile_cycle().timeline()->tracks[0]; };
    const auto toggle = [](QAbstractButton* b) {
      QAccessibleActionInterface* actions = accessible(b)->actionInterface();
      QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
      actions->doAction(QAccessibleActionInterface::toggleAction());
    };

    toggle(strip_mute);
    QVERIFY(track().mute);
    QVERIFY(strip_mute->isChecked() && header_mute->isChecked());
    QVERIFY(accessible(header_mute)->state().checked);
    QCOMPARE(undo.undo_action_name(), QString("Mute"));
    // One step: its undo takes the override away (the next compile shows
    // it) and leaves nothing more to undo.
    undo.undo();
    QVERIFY(model.project().studio().overrides.strips.empty());
    QVERIFY(!undo.can_undo());

    toggle(header_solo);
    QVERIFY(track().solo);
    QVERIFY(strip_solo->isChecked() && header_solo->isChecked());
    toggle(strip_solo);
    QVERIFY(!track().solo);
    QVERIFY(!strip_solo->isChecked() && !header_solo->isChecked());
    // A change of the mark made in code acts the same.
    header_solo->setChecked(true);
    QVERIFY(track().solo && strip_solo->isChecked());

    // The transport's switches too.
    QWidget* toolbar = w->root().toolbar();
    auto* cycle = named<QAbstractButton>(toolbar, "Cycle");
    auto* metronome = named<QAbstractButton>(toolbar, "Metronome");
    QVERIFY(cycle && metronome);
    toggle(cycle);
    QVERIFY(model.project().studio().loop_enabled);
    QVERIFY(cycle->isChecked());
    QCOMPARE(undo.undo_action_name(), QString("Cycle"));
    toggle(metronome);
    QVERIFY(model.project().studio().metronome);
    undo.undo();
    QVERIFY(!model.project().studio().metronome && !metronome->isChecked());
    undo.undo();
    QVERIFY(!model.project().studio().loop_enabled && !cycle->isChecked());
  }

  // Each thing is read once: a compiler phase row is one element named by
  // the phase and its time; a strip's gain and pan, and the monitor level,
  // are read by their controls alone; the zoom's symbols are not read at
  // all.
  void whatOneElementSaysNoOtherRepeats() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::compiler);
    // What a screen reader reaches under `root`: shown widgets whose
    // element is not hidden, each with its name and its text.
    const auto readings = [](QWidget* root) {
      QStringList out;
      for (QWidget* widget : root->findChildren<QWidget*>()) {
        QAccessibleInterface* a = accessible(widget);
        if (!widget->isVisible() || a->state().invisible) continue;
        out << a->text(QAccessible::Name) + QStringLiteral(" | ") + accessible_text(widget);
      }
      return out;
    };
    const QStringList compiler = readings(w->root().workspace());
    const QStringList parser = compiler.filter(QStringLiteral("Parser"));
    QCOMPARE(parser.size(), 1);
    QVERIFY2(parser[0].startsWith(QStringLiteral("Parser: ")) && parser[0].endsWith(QStringLiteral(" | ")),
             qPrintable(parser[0]));
    QCOMPARE(compiler.filter(QStringLiteral("tokens to AST")).size(), 0);
    for (QWidget* widget : w->root().workspace()->findChildren<QWidget*>()) {
      if (accessible(widget)->text(QAccessible::Name).startsWith(QStringLiteral("Parser: ")))
        QCOMPARE(accessible(widget)->text(QAccessible::Description), QString("tokens to AST, with error recovery"));
    }

    w->root().model().set_space(Space::studio);
    QCoreApplication::processEvents();
    const QStringList studio = readings(w->root().workspace());
    for (const QString& reading : studio) {
      for (const QString& part : reading.split(QStringLiteral(" | "))) {
        QVERIFY2(part != QString::fromUtf8("\u2212") && part != QStringLiteral("+"), qPrintable(reading));
      }
    }
    tonvel_ui::views::MixerStrip* piano = nullptr;
    for (auto* strip : w->findChildren<tonvel_ui::views::MixerStrip*>()) {
      if (strip->accessibleName() == QStringLiteral("piano")) piano = strip;
    }
    QVERIFY(piano != nullptr);
    const QStringList strip = readings(piano);
    QCOMPARE(strip.filter(QStringLiteral("+0.0 dB")), QStringList{QStringLiteral("piano gain | +0.0 dB")});
    QCOMPARE(strip.filter(QRegularExpression(QStringLiteral("\\| C$"))), QStringList{QStringLiteral("piano pan | C")});
    // The monitor level by its slider alone.
    QSlider* monitor = w->root().status_bar()->monitor_slider();
    const QString level = accessible_text(monitor);
    QVERIFY(!level.isEmpty());
    QCOMPARE(readings(w->root().status_bar()).filter(level), QStringList{QStringLiteral("Monitor level | ") + level});
  }

  // A row chosen by assistive technologies, by its Toggle action or by the
  // list's row selection, is chosen as a click chooses it, in each list of
  // choices: the wave lab shows the tool, the instrument lab the engine,
  // the library the item, the manual the chapter.
  void aRowChosenByItsAccessibleActionIsShown() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::code);
    tonvel_ui::views::RootView* root = &w->root();
    struct Case {
      Space space;
      const char* list;
      std::function<bool(const QModelIndex&)> shown;
    };
    const std::vector<Case> cases{
        {Space::waveLab, "wavelab-tools",
         [root](const QModelIndex& row) {
           auto* lab = qobject_cast<tonvel_ui::views::WaveLabSpace*>(root->workspace());
           return lab->source_bar()->title_label()->full_text() == row.data().toString();
         }},
        {Space::instrumentLab, "instrument-browser",
         [root](const QModelIndex& row) {
           auto* lab = qobject_cast<tonvel_ui::views::InstrumentLabSpace*>(root->workspace());
           return QString::fromStdString(lab->lab().draft().model) == row.data(Qt::UserRole).toString();
         }},
        {Space::library, "library-list",
         [root](const QModelIndex& row) {
           auto* library = qobject_cast<tonvel_ui::views::LibrarySpace*>(root->workspace());
           const auto& chosen = library->model().selection();
           return chosen && QString::fromStdString(*chosen) == row.data(Qt::UserRole).toString();
         }},
        {Space::documentation, "docs-chapters",
         [root](const QModelIndex& row) {
           auto* docs = qobject_cast<tonvel_ui::views::DocumentationSpace*>(root->workspace());
           return docs->chapter_view() && QString::fromStdString(docs->chapter_view()->chapter().title) == row.data();
         }},
    };
    for (const Case& c : cases) {
      root->model().set_space(c.space);
      QCoreApplication::processEvents();
      auto* view = root->workspace()->findChild<QAbstractItemView*>(QString::fromUtf8(c.list));
      QVERIFY2(view != nullptr, c.list);
      // Rows a way down the list that are not chosen now.
      std::vector<int> choices;
      const std::vector<QPersistentModelIndex> rows = shown_rows(view);
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if ((rows[r].flags() & Qt::ItemIsSelectable) && !view->selectionModel()->isSelected(rows[r]))
          choices.push_back(static_cast<int>(r));
      }
      QVERIFY2(choices.size() >= 4, c.list);
      for (const int row : {choices[1], choices[3]}) {
        const QPersistentModelIndex index = rows[static_cast<std::size_t>(row)];
        QVERIFY2(!c.shown(index), c.list);
        if (row == choices[1]) {
          toggle_listed_row(view, row);
        } else {
          select_listed_row(view, row);
        }
        QTRY_VERIFY2(c.shown(index), qPrintable(QString::fromUtf8(c.list) + ": " + index.data().toString()));
        // Marked as the chosen row, from which the arrow keys go on.
        QVERIFY2(view->selectionModel()->isSelected(index), c.list);
        QCOMPARE(view->currentIndex().siblingAtColumn(0), QModelIndex(index));
      }
    }
  }

  // Every drop-down list of every workspace (each wave lab tool's among
  // them) is named by its caption and reads its choice as its text.
  void everyDropDownListIsNamedByItsCaption() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::code);
    int lists = 0;
    const auto check_lists = [&](const QString& where) {
      for (QComboBox* box : w->findChildren<QComboBox*>()) {
        if (!box->isVisible()) continue;
        ++lists;
        QAccessibleInterface* a = accessible(box);
        const QString name = a->text(QAccessible::Name);
        const QString at = where + QStringLiteral(": ") + name + QStringLiteral(" = ") + box->currentText();
        QVERIFY2(a->role() == QAccessible::ComboBox, qPrintable(at));
        QVERIFY2(!name.isEmpty() && name != box->currentText(), qPrintable(at));
        QVERIFY2(accessible_text(box) == box->currentText(), qPrintable(at));
      }
    };
    for (const tonvel_ui::core::SpaceRow& row : tonvel_ui::core::kSpaces) {
      w->root().model().set_space(row.space);
      QCoreApplication::processEvents();
      check_lists(QString::fromUtf8(row.title.data(), static_cast<qsizetype>(row.title.size())));
    }
    w->root().model().set_space(Space::waveLab);
    QCoreApplication::processEvents();
    auto* lab = qobject_cast<tonvel_ui::views::WaveLabSpace*>(w->root().workspace());
    QVERIFY(lab != nullptr);
    for (const tonvel_ui::core::WaveLabToolRow& tool : tonvel_ui::core::kWaveLabTools) {
      lab->workspace().choose_tool(tool.tool);
      QCoreApplication::processEvents();
      check_lists(QString::fromUtf8(tool.title.data(), static_cast<qsizetype>(tool.title.size())));
    }
    // The spectrum's, spectrogram's, waterfall's and filter lab's settings,
    // the studio's snap, the score's paper, the instrument preset…
    QVERIFY(lists >= 25);
  }

  void theWorkspacePickerIsTabsThatAPressChooses() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::code);
    auto* toolbar = w->root().toolbar();
    QCOMPARE(accessible(toolbar->picker())->role(), QAccessible::PageTabList);
    QAbstractButton* studio = toolbar->picker_option(2);
    QAccessibleInterface* tab = accessible(studio);
    QCOMPARE(tab->role(), QAccessible::PageTab);
    QCOMPARE(tab->text(QAccessible::Name), QString("Studio"));
    QCOMPARE(tab->text(QAccessible::Description), QString("Switch space (Ctrl+3)"));
    QVERIFY(!tab->state().selected);
    QVERIFY(accessible(toolbar->picker_option(0))->state().selected);

    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(w->root().model().space(), Space::studio);
    QVERIFY(tab->state().selected);
    // Pressing the chosen tab again leaves it chosen.
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(w->root().model().space(), Space::studio);
    QVERIFY(accessible(studio)->state().selected);

    // The studio's dock picker reads the same way.
    QAbstractButton* roll = named<QAbstractButton>(w->root().workspace(), "Piano Roll");
    QVERIFY(roll != nullptr);
    QCOMPARE(accessible(roll)->role(), QAccessible::PageTab);
    accessible(roll)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(accessible(roll)->state().selected);
  }

  void theFileTabsAreTabs() {
    Shell shell;
    DocumentWindow* w = compiled_window(shell, Space::code);
    const auto tabs = w->root().workspace()->findChildren<QAbstractButton*>("source-tab");
    QVERIFY(!tabs.isEmpty());
    QAccessibleInterface* tab = accessible(tabs.front());
    QCOMPARE(tab->role(), QAccessible::PageTab);
    QVERIFY(tab->state().selected);
    QCOMPARE(tab->parent()->role(), QAccessible::PageTabList);
  }
};

TONVEL_QT_TEST(WindowAccessibilityTest)

#include "window_accessibility_test.moc"
