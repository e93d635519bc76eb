/*
 * Tests the render sheet's model in two ways. First it drives a fake port whose answers the test
 * releases by hand: stored render settings are read, and each change is stored at once. A second
 * start while one render runs is refused. The result and failure clear only when the next render
 * starts, and a sheet that is destroyed cancels its render. Then it drives the real engine through
 * `DocumentRenderPort`: a mix with stems, a repeat over the same names, an immediate cancel and an
 * unwritable folder.
 */
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <sys/stat.h>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/render_sheet_model.hpp"
#include "tonvel_ui/models/source_edits.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using tonvel_project::testing::TempDir;

namespace {

// A port whose renders answer when the test says so.
class FakeRenderPort final : public RenderPort {
 public:
  // `render` switches this to rendering(0) and `answer` back to ready, which is all the sheet sees
  // of a render in progress.
  RunState state = RunState::ready();
  std::optional<std::int64_t> rate;
  // Every `RenderOptions` passed in, so the tests can check the path, the overwrite flag and that
  // a refused start added none.
  std::vector<tonvel_bridge::RenderOptions> started;
  std::shared_ptr<tonvel_bridge::RenderCancellation> last_cancel;
  // The completion of the current render, held until the test calls `answer`.
  std::function<void(Answer)> pending;

  RunState run_state() const override { return state; }
  std::optional<std::int64_t> project_rate() const override { return rate; }
  void render(tonvel_bridge::RenderOptions options, std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
              std::function<void(Answer)> done) override {
    started.push_back(std::move(options));
    last_cancel = std::move(cancellation);
    pending = std::move(done);
    state = RunState::rendering(0);
  }
  // Must follow a `render`; an empty `pending` would throw `std::bad_function_call`.
  void answer(Answer a) {
    state = RunState::ready();
    // Moving the completion out first lets it start another render, which stores a new `pending`,
    // without destroying the function that is running.
    auto done = std::move(pending);
    done(std::move(a));
  }
};

// A successful result with one file per path; the other file details are the same fixed values for
// each.
tonvel_bridge::RenderResult rendered(std::vector<std::string> paths) {
  tonvel_bridge::RenderResult r;
  r.ok = true;
  for (auto& p : paths) r.files.push_back({p, 48000, 48000, 2, -3, -3, -14});
  return r;
}

// A short piece with two tracks, so that stems are two files.
const std::string kPiece =
    "import std.instruments\n\ncomposition \"Etude/2\" {\n    instrument a: GrandPiano {\n"
    "        play C4 duration 1/16\n    }\n    instrument b: Cello {\n        play C3 duration 1/16\n    }\n}\n";

}  // namespace

class RenderSheetModelTest : public QObject {
  Q_OBJECT

 private slots:
  // The stored text "YES" reads as true and "no" as false. `lufs` gives a target of -16, and the
  // suggested name is the title plus the format's extension.
  void storedSettingsAreReadAndChangesStoredAtOnce() {
    MemorySettings settings;
    settings.values = {{"renderFormat", "flac"}, {"renderDepth", 32},      {"renderFloat", "YES"},
                       {"renderRate", 96000},    {"renderNormalize", "lufs"}, {"renderStems", true},
                       {"renderTail", "no"}};
    FakeRenderPort port;
    RenderSheetModel sheet(settings, port, "Etude");
    // First display: the stored values stand, the FLAC rule does not run.
    QCOMPARE(sheet.settings(), (tonvel_ui::core::RenderSettings{"flac", 32, true, 96000, false, true, "lufs", true}));
    QCOMPARE(sheet.target(), -16.0);
    QCOMPARE(sheet.suggested_file_name(), std::string("Etude.flac"));

    // Going away and back counts as a user change, so the FLAC rule runs and the new depth and
    // float flag are stored at once.
    sheet.choose_format("wav");
    sheet.choose_format("flac");  // a user change: 24-bit integer
    QCOMPARE(settings.values["renderDepth"].toLongLong(), 24LL);
    QCOMPARE(settings.values["renderFloat"].toBool(), false);
    // After the switch to peak, the target reads -1 instead of the -20 set earlier.
    sheet.set_target(-20);
    sheet.choose_normalize("peak");
    QCOMPARE(sheet.target(), -1.0);
    QCOMPARE(settings.values["renderNormalize"].toString(), QString("peak"));

    // Values that are none of the choices fall back to the defaults.
    MemorySettings odd;
    // Traced: none of mp3, 20, 12345 or rms is a choice, so the whole settings equal the defaults,
    // and the normalize fallback gives a target of -1.
    odd.values = {{"renderFormat", "mp3"}, {"renderDepth", 20}, {"renderRate", 12345}, {"renderNormalize", "rms"}};
    RenderSheetModel fresh(odd, port, "x");
    QCOMPARE(fresh.settings(), tonvel_ui::core::RenderSettings{});
    QCOMPARE(fresh.target(), -1.0);
    // No title: a visible name, never a hidden ".wav".
    RenderSheetModel untitled(odd, port, "");
    QCOMPARE(untitled.suggested_file_name(), std::string("Untitled.wav"));
  }

  void resultAndFailureClearOnlyWhenARenderStarts() {
    MemorySettings settings;
    FakeRenderPort port;
    RenderSheetModel sheet(settings, port, "Etude");
    // A start passes the path on with `overwrite` set, and the sheet cannot close while the render
    // runs.
    sheet.start("/out/Etude.wav");
    QVERIFY(sheet.is_rendering());
    QVERIFY(!sheet.can_close());
    QCOMPARE(port.started.back().path, std::string("/out/Etude.wav"));
    QVERIFY(port.started.back().overwrite);
    // The refused start leaves the port with only its first options.
    sheet.start("/out/again.wav");  // refused while one runs
    QCOMPARE(port.started.size(), std::size_t{1});
    port.answer(rendered({"/out/Etude.wav"}));
    QVERIFY(sheet.can_close());
    QCOMPARE(sheet.result()->files.size(), std::size_t{1});
    // The result folder is the parent of the rendered file.
    QCOMPARE(sheet.result_folder(), std::optional<std::filesystem::path>("/out"));

    // Nothing clears until the next render starts; then both clear.
    sheet.choose_format("aiff");
    QVERIFY(sheet.result().has_value());
    sheet.start("/out/b.aiff");
    QVERIFY(!sheet.result().has_value());
    // The library's error text becomes the sheet's failure word for word.
    port.answer(std::unexpected(tonvel_bridge::TonvelError::library("cannot open /out/b.aiff")));
    QCOMPARE(sheet.failure(), std::optional<std::string>("cannot open /out/b.aiff"));

    sheet.start("/out/c.aiff");
    QVERIFY(!sheet.failure().has_value());
    tonvel_bridge::RenderResult refused;
    refused.ok = false;
    port.answer(refused);  // no text from the library: still a failure, with words
    QCOMPARE(sheet.failure(), std::optional<std::string>("The render failed."));

    sheet.start("/out/d.aiff");
    // `cancel` sets the flag the port was given; the cancelled result then has no folder to offer.
    sheet.cancel();
    QVERIFY(port.last_cancel->is_cancelled());
    tonvel_bridge::RenderResult cancelled;
    cancelled.cancelled = true;
    port.answer(cancelled);
    QVERIFY(sheet.result()->cancelled);
    QCOMPARE(sheet.result_folder(), std::nullopt);
  }

  // The port keeps the completion after the sheet is destroyed; destroying the sheet must set the
  // cancel flag it handed out.
  void aSheetThatGoesCancelsItsRenderAndIgnoresTheAnswer() {
    MemorySettings settings;
    FakeRenderPort port;
    auto sheet = std::make_unique<RenderSheetModel>(settings, port, "Etude");
    sheet->start("/out/a.wav");
    auto flag = port.last_cancel;
    sheet.reset();
    QVERIFY(flag->is_cancelled());
    port.answer(rendered({"/out/a.wav"}));  // must not touch the gone sheet
  }

  // The real engine through the document model.
  void realRendersDoneWithStemsCancelledAndFailed() {
    TempDir dir;
    BridgeWindow window;
    auto& model = window.model;
    model.sources().set_text(kPiece, "src/main.tonvel");
    QVERIFY(compile_and_wait(model));
    MemorySettings settings;
    settings.values = {{"renderStems", true}};
    DocumentRenderPort port(model);
    RenderSheetModel sheet(settings, port, "Etude/2");
    // The sheet learns of the real cycle's state changes only through this connection, so
    // `is_rendering` can be seen from `changed`.
    connect(&model.compile_cycle(), &CompileCycle::runStateChanged, &sheet, &RenderSheetModel::port_changed);
    // The project rate is taken from the real compile.
    QCOMPARE(sheet.project_rate(), std::optional<std::int64_t>(48000));
    // The "/" in the title becomes "-" in the file name.
    QCOMPARE(sheet.suggested_file_name(), std::string("Etude-2.wav"));

    bool saw_rendering = false;
    connect(&sheet, &RenderSheetModel::changed, [&] { saw_rendering = saw_rendering || sheet.is_rendering(); });
    const auto mix = dir / "out" / "Etude-2.wav";
    std::filesystem::create_directories(mix.parent_path());
    sheet.start(mix);
    QVERIFY(wait_until([&] { return sheet.result() || sheet.failure(); }));
    QVERIFY2(sheet.result().has_value(), sheet.failure().value_or("").c_str());
    QVERIFY(saw_rendering);
    QVERIFY(sheet.can_close());
    const auto& files = sheet.result()->files;
    // For this two-track piece, the mix comes first and is followed by at least one stem per
    // track, all in the mix's folder.
    QVERIFY(files.size() >= 3);  // the mix, then a stem per track beside it
    QCOMPARE(std::filesystem::path(files.front().path), mix);
    for (const auto& f : files) {
      QCOMPARE(std::filesystem::path(f.path).parent_path(), mix.parent_path());
      QVERIFY(std::filesystem::exists(f.path));
    }

    // A second render over the same names replaces the mix and the stems.
    sheet.start(mix);
    // Starting the render cleared the previous result at once, before the engine answers.
    QVERIFY(!sheet.result().has_value());
    QVERIFY(wait_until([&] { return sheet.result() || sheet.failure(); }));
    QVERIFY2(sheet.result().has_value(), sheet.failure().value_or("").c_str());

    // Cancelled at once: a result that says so, and no file.
    sheet.set_stems(false);
    const auto cancelled_mix = dir / "out" / "cancelled.wav";
    sheet.start(cancelled_mix);
    sheet.cancel();
    QVERIFY(wait_until([&] { return sheet.result() || sheet.failure(); }));
    QVERIFY(sheet.result().has_value());
    QVERIFY(sheet.result()->cancelled);
    QVERIFY(!std::filesystem::exists(cancelled_mix));

    // An unwritable folder: the library's text, and no file.
    const auto locked = dir / "locked";
    std::filesystem::create_directories(locked);
    // Read and execute only, so files cannot be created in the folder by an ordinary user.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // A process that can still write there, such as one running as root, uses a path inside
    // missing folders instead.
    const bool root_writes_anyway = ::access(locked.c_str(), W_OK) == 0;
    const auto refused = root_writes_anyway ? dir / "no" / "such" / "folder" / "x.wav" : locked / "x.wav";
    sheet.start(refused);
    QVERIFY(wait_until([&] { return sheet.result() || sheet.failure(); }));
    QVERIFY(sheet.failure().has_value());
    QVERIFY(!sheet.failure()->empty());
    QVERIFY(!std::filesystem::exists(refused));
    // Write permission is given back so that the folder can be removed afterwards.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  }
};

TONVEL_QT_TEST(RenderSheetModelTest)
#include "render_sheet_model_test.moc"
