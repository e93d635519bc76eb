// The library workspace's state and actions over a window's document model:
// the trial compiles of an insertion answered by hand (error counts, a
// failing compile, text typed meanwhile) and by the library's own session
// (the replacement, its undo step, an insertion that outlives the
// workspace), and Open a Copy on a temporary examples folder.

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/library/library_insertion.hpp"
#include "tonvel_ui/core/library/library_texts.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/library/library_model.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
namespace fs = std::filesystem;

namespace {

// A refusal's message: the reason, then that the code went to the clipboard.
std::string copied_instead(std::string_view reason) {
  return std::string(reason) + std::string(core::library_text::kCopiedInstead);
}

const std::string kMainPath = "src/main.tonvel";

// Two tracks: an effect goes into the last one.
const std::string kSong =
    "tonvel 0.1\n"
    "\n"
    "composition \"Two Tracks\" {\n"
    "    tempo 96bpm\n"
    "\n"
    "    instrument keys: GrandPiano {\n"
    "        play C4 duration 1/2\n"
    "    }\n"
    "\n"
    "    instrument lead: SynthLead {\n"
    "        play E4 duration 1/4\n"
    "    }\n"
    "}\n";

const std::string kNoTrack =
    "tonvel 0.1\n"
    "\n"
    "composition \"Empty\" {\n"
    "    tempo 120bpm\n"
    "}\n";

core::LibraryCatalogue repository_catalogue() {
  return core::LibraryCatalogue::read(fs::path(TONVEL_EXAMPLES).parent_path(),
                                      tonvel_bridge::TonvelLibrary::registry(), {});
}

core::LibraryItem first_item_of(const LibraryModel& model, std::string_view prefix) {
  for (const auto& section : model.catalogue().sections("")) {
    for (const auto& item : section.items) {
      if (item.id().starts_with(prefix)) return item;
    }
  }
  throw std::runtime_error("no item");
}

tonvel_bridge::TonvelDiagnostic library_diagnostic(tonvel_bridge::DiagnosticSeverity severity) {
  tonvel_bridge::TonvelDiagnostic d;
  d.severity = severity;
  d.message = "problem";
  return d;
}

// A compile answer with `errors` errors and a warning besides.
CompilerPort::CompileAnswer errors_of(std::size_t errors) {
  std::vector<tonvel_bridge::TonvelDiagnostic> list(errors, library_diagnostic(tonvel_bridge::DiagnosticSeverity::Error));
  list.push_back(library_diagnostic(tonvel_bridge::DiagnosticSeverity::Warning));
  return with_errors(std::move(list));
}

CompilerPort::CompileAnswer thrown() { return std::unexpected(tonvel_bridge::TonvelError::library("no answer")); }

// A window over a project whose main source is `source`, the library's
// model over it, and what the model handed to the clipboard, the opener and
// its compiler factory. `fake` answers the insertion's compiles by hand;
// without it the library's own session answers.
struct LibraryRig {
  TestWindow w;
  std::vector<QString> clipboard;
  FakeWindowServices window;
  std::vector<fs::path>& opened = window.opener.opened;
  FakeCompiler* session = nullptr;
  std::unique_ptr<LibraryModel> library;

  LibraryRig(const std::string& source, bool fake, fs::path copies = {})
      : w(TonvelDocument(source, true)) {
    window.make_compiler = [this, fake]() -> std::unique_ptr<CompilerPort> {
      if (!fake) return library_compiler();
      auto port = std::make_unique<FakeCompiler>();
      session = port.get();
      return port;
    };
    library = std::make_unique<LibraryModel>(LibraryModel::Services{
        w.model.project(),
        w.model.sources(),
        window,
        [] { return repository_catalogue(); },
        [this](const QString& text) { clipboard.push_back(text); },
        std::move(copies),
        QStringLiteral("Ctrl+Z"),
    });
  }

  std::string main_text() { return w.project().text(kMainPath).value_or(""); }
  // Waits for the library's own session to end the insertion.
  bool settled() {
    return wait_until([&] { return !library || !library->busy(); });
  }
};

}  // namespace

class LibraryModelTest : public QObject {
  Q_OBJECT

 private slots:
  // The shown item falls back to the first listed one without touching the
  // selection; the query never moves the selection; a message stays when
  // another item is chosen.
  void shownItemFallsBackWithoutRewritingTheSelection() {
    LibraryRig rig(kSong, true);
    LibraryModel& m = *rig.library;
    QVERIFY(m.shown_item() != nullptr);
    QCOMPARE(m.shown_item()->id(), m.sections().front().items.front().id());
    QVERIFY(!m.selection_listed());

    const std::string engine = first_item_of(m, "engine:").id();
    m.set_selection(engine);
    QVERIFY(m.selection_listed());
    m.copy(*m.shown_item());
    m.set_query("zzzz-nothing-matches");
    QVERIFY(m.sections().empty());
    QVERIFY(m.shown_item() == nullptr);
    QCOMPARE(m.selection(), std::optional<std::string>(engine));
    m.set_query("");
    QCOMPARE(m.shown_item()->id(), engine);
    m.set_selection(first_item_of(m, "effect:").id());
    QCOMPARE(m.message(), std::optional<std::string>(core::library_text::kCopied));

    // Show the engine chooses it and keeps the query, even one hiding it.
    m.set_query("reverb");
    const std::string query = m.query();
    m.show_engine("piano");
    QCOMPARE(m.selection(), std::optional<std::string>("engine:piano"));
    QCOMPARE(m.query(), query);
  }

  // The baseline is the error count of the source as it stands (warnings
  // never count; a compile that throws counts as none); the candidate may
  // have no more errors than that.
  void insertionAcceptsNoMoreErrorsThanTheBaseline() {
    struct Row {
      const char* name;
      CompilerPort::CompileAnswer baseline;
      CompilerPort::CompileAnswer check;
      bool accepted;
    };
    const std::vector<Row> rows{
        {"2 then 2", errors_of(2), errors_of(2), true},
        {"2 then 3", errors_of(2), errors_of(3), false},
        {"2 then 1", errors_of(2), errors_of(1), true},
        {"throwing then 0", thrown(), errors_of(0), true},
        {"throwing then 1", thrown(), errors_of(1), false},
        {"0 then throwing", errors_of(0), thrown(), false},
    };
    for (const Row& row : rows) {
      LibraryRig rig(kSong, true);
      const core::LibraryItem effect = first_item_of(*rig.library, "effect:");
      rig.library->insert(effect);
      QVERIFY(rig.library->busy());
      QVERIFY2(rig.session != nullptr, row.name);
      QVERIFY(rig.session->answer_compile(row.baseline));
      QCOMPARE(rig.session->compile_sources.front(), kSong);
      QVERIFY(rig.session->answer_compile(row.check));
      QCOMPARE(rig.session->calls, std::vector<std::string>({"compile " + kMainPath, "compile " + kMainPath}));
      QVERIFY(rig.session->compile_options.back().overrides_json == std::nullopt);
      QVERIFY(!rig.library->busy());
      if (row.accepted) {
        QCOMPARE(rig.main_text(), *core::LibraryInsertion::inserting(effect, kSong));
        QCOMPARE(*rig.library->message(), std::string("Inserted into main.tonvel. Undo with Ctrl+Z."));
        QVERIFY2(rig.clipboard.empty(), row.name);
      } else {
        QCOMPARE(rig.main_text(), kSong);
        QCOMPARE(*rig.library->message(), copied_instead(core::library_text::kRefused));
        QCOMPARE(rig.clipboard, std::vector<QString>{QString::fromStdString(core::LibraryInsertion::code(effect))});
      }
    }
  }

  // Text typed while the check runs is never replaced unseen: the check
  // runs again on the new text and the insertion lands in it; typed again
  // during that second check, the source is left alone.
  void textTypedDuringTheCheckIsKept() {
    LibraryRig rig(kSong, true);
    const core::LibraryItem effect = first_item_of(*rig.library, "effect:");
    rig.library->insert(effect);
    const std::string typed = kSong + "// typed meanwhile\n";
    rig.w.model.sources().type_text(typed, kMainPath);
    QVERIFY(rig.session->answer_compile(errors_of(0)));
    QVERIFY(rig.session->answer_compile(errors_of(0)));
    QVERIFY(rig.library->busy());
    QCOMPARE(rig.session->compile_sources.at(2), typed);
    QVERIFY(rig.session->answer_compile(errors_of(0)));
    QVERIFY(rig.session->answer_compile(errors_of(0)));
    QCOMPARE(rig.main_text(), *core::LibraryInsertion::inserting(effect, typed));

    LibraryRig again(kSong, true);
    again.library->insert(effect);
    for (int round = 0; round < 2; ++round) {
      again.w.model.sources().type_text(kSong + std::string(static_cast<std::size_t>(round + 1), 'x'), kMainPath);
      QVERIFY(again.session->answer_compile(errors_of(0)));
      QVERIFY(again.session->answer_compile(errors_of(0)));
    }
    QCOMPARE(again.main_text(), kSong + "xx");
    QCOMPARE(*again.library->message(), copied_instead(core::library_text::kChanged));
    QCOMPARE(again.clipboard.size(), std::size_t{1});
    QVERIFY(!again.library->busy());
  }

  // An effect has no place in a composition without a track: no compile,
  // the code on the clipboard, the source unchanged. A second insert while
  // one runs is ignored.
  void noPlaceCopiesTheCodeInstead() {
    LibraryRig rig(kNoTrack, true);
    const core::LibraryItem effect = first_item_of(*rig.library, "effect:");
    QSignalSpy busy(rig.library.get(), &LibraryModel::busyChanged);
    rig.library->insert(effect);
    QVERIFY(rig.session->calls.empty());
    QCOMPARE(busy.count(), 2);
    QVERIFY(rig.library->message()->starts_with("This source has no place for it"));
    QCOMPARE(*rig.library->message(), copied_instead(core::library_text::kNoPlace));
    QCOMPARE(rig.clipboard, std::vector<QString>{QString::fromStdString(core::LibraryInsertion::code(effect))});
    QCOMPARE(rig.main_text(), kNoTrack);

    LibraryRig running(kSong, true);
    running.library->insert(effect);
    FakeCompiler* first = running.session;
    running.library->insert(effect);
    QCOMPARE(running.session, first);
    QCOMPARE(first->compiles.size(), std::size_t{1});
  }

  // Through the library's own session: one undo step named after the item
  // restores the source.
  void insertionIsOneUndoStepNamedAfterTheItem() {
    LibraryRig rig(kSong, false);
    const core::LibraryItem effect = first_item_of(*rig.library, "effect:");
    rig.library->insert(effect);
    QVERIFY(rig.settled());
    QCOMPARE(*rig.library->message(), std::string("Inserted into main.tonvel. Undo with Ctrl+Z."));
    QCOMPARE(rig.main_text(), *core::LibraryInsertion::inserting(effect, kSong));
    QCOMPARE(rig.w.undo.undo_action_name(), QStringLiteral("Insert ") + QString::fromStdString(effect.title()));
    rig.w.undo.undo();
    QCOMPARE(rig.main_text(), kSong);
    QVERIFY(!rig.w.undo.can_undo());
  }

  // The workspace closes during the check: the insertion still lands, with
  // its undo step.
  void insertionFinishesAfterTheWorkspaceClosed() {
    LibraryRig rig(kSong, false);
    const core::LibraryItem effect = first_item_of(*rig.library, "effect:");
    rig.library->insert(effect);
    rig.library.reset();
    QVERIFY(wait_until([&] { return rig.main_text() != kSong; }));
    QCOMPARE(rig.main_text(), *core::LibraryInsertion::inserting(effect, kSong));
    QVERIFY(rig.w.undo.can_undo());
  }

  // Open a Copy: the copy is opened and reused while unchanged; a copy
  // folder that cannot be made shows the system's message and opens
  // nothing; the opener's later error replaces the message.
  void openACopyReusesItAndReportsFailures() {
    tonvel_testing::TempDir dir("tonvel-library-open");
    dir.write("Examples/Loop.tonvel", "// Description: a loop\ntonvel 0.1\n");
    dir.write("Examples/lib/grooves.tonvel", "module");
    const auto example = core::LibraryExample::from_source("Loop", dir / "Examples/Loop.tonvel",
                                                           "// Description: a loop\ntonvel 0.1\n");
    LibraryRig rig(kSong, true, dir / "copies");
    rig.library->open_copy(example);
    rig.library->open_copy(example);
    QCOMPARE(rig.opened, std::vector<fs::path>({dir / "copies/Loop.tonvel", dir / "copies/Loop.tonvel"}));
    QCOMPARE(*rig.library->message(), std::string(core::library_text::kOpened));
    QVERIFY(fs::is_regular_file(dir / "copies/lib/grooves.tonvel"));
    rig.window.opener.failure = "The file could not be opened.";
    rig.library->open_copy(example);
    QCOMPARE(*rig.library->message(), std::string("The file could not be opened."));

    dir.write("blocked", "a file");
    LibraryRig blocked(kSong, true, dir / "blocked/copies");
    blocked.library->open_copy(example);
    QVERIFY(blocked.opened.empty());
    QVERIFY(blocked.library->message()->find("blocked") != std::string::npos);
    QVERIFY(blocked.library->message()->find("Not a directory") != std::string::npos);
  }
};

TONVEL_QT_TEST(LibraryModelTest)
#include "library_model_test.moc"
