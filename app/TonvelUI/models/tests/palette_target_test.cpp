/*
 * Checks that the document's command-palette target reveals the right places in the code
 * workspace, driving a model backed by the real compiler session. Symbols for every source arrive
 * in one asynchronous answer from load_palette_symbols. open_items turns them and the project's
 * source paths into entries. search_items finds matches in the text. Running an entry switches the
 * model to the code space and either sets a reveal request (a caret or a selection in bytes) or
 * selects a source.
 */
#include <QTest>
#include <future>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/palette_target.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
namespace core = tonvel_ui::core;

namespace {

// The one pattern, riff, is declared at "pattern riff", and "GrandPiano" occurs exactly once,
// which the checks below rely on.
const std::string kSource =
    "import std.instruments\n\npattern riff() {\n    play C4 duration 1/8\n}\n\n"
    "composition \"Song\" {\n    instrument keys: GrandPiano {\n        riff()\n    }\n}\n";

}  // namespace

class PaletteTargetTest : public QObject {
  Q_OBJECT

 private slots:
  // A symbol puts the caret at its start in the code workspace; a hit
  // selects exactly the matched bytes. Symbols come from the real session.
  void symbolAndHitEntriesRevealInTheCode() {
    BridgeWindow window;
    auto& model = window.model;
    model.sources().set_text(kSource, "src/main.tonvel");
    model.set_space(core::Space::studio);
    DocumentPaletteTarget target(model);

    // A second source: the symbols of both arrive in one answer, in order.
    model.sources().set_text("pattern other() {\n    rest 1/4\n}\n", "src/zz.tonvel");
    std::optional<std::vector<core::PaletteSymbol>> symbols;
    int answers = 0;
    load_palette_symbols(model, [&](std::vector<core::PaletteSymbol> all) {
      ++answers;
      symbols = std::move(all);
    });
    // The answer comes from the session's worker thread through the event loop; exactly one
    // callback carries both files' symbols, with the later file's symbols last.
    QVERIFY(wait_until([&] { return symbols.has_value(); }));
    QCOMPARE(answers, 1);
    QVERIFY(symbols->size() >= 3);
    QCOMPARE(symbols->back().path, std::string("src/zz.tonvel"));
    QCOMPARE(symbols->back().symbol.name, std::string("other"));
    std::vector<core::PaletteItem> open = core::open_items(target, model.project().source_paths(), *symbols);
    const auto riff = std::find_if(open.begin(), open.end(), [](const auto& i) { return i.title == "riff"; });
    QVERIFY(riff != open.end());
    riff->action();
    QCOMPARE(model.space(), core::Space::code);
    const auto& request = model.sources().reveal_request();
    QVERIFY(request.has_value());
    QCOMPARE(request->path, std::string("src/main.tonvel"));
    // An empty range puts the caret at the symbol's start, which here is the "pattern" keyword of
    // the declaration.
    QCOMPARE(request->utf8_start, request->utf8_end);
    QCOMPARE(kSource.substr(static_cast<std::size_t>(request->utf8_start), 7), std::string("pattern"));

    model.set_space(core::Space::score);
    // The query differs from the text only in case, and still yields exactly one hit; the selected
    // bytes are the source's own spelling.
    const auto hits = core::search_items(target, palette_sources(model), "GRANDpiano");
    QCOMPARE(hits.size(), std::size_t{1});
    hits[0].action();
    QCOMPARE(model.space(), core::Space::code);
    const auto& hit = *model.sources().reveal_request();
    QCOMPARE(kSource.substr(static_cast<std::size_t>(hit.utf8_start),
                            static_cast<std::size_t>(hit.utf8_end - hit.utf8_start)),
             std::string("GrandPiano"));

    // A file entry shows the source in the code workspace.
    model.set_space(core::Space::studio);
    // With no symbols, only file entries remain, one per source path. The second is the file added
    // later, and running it selects that source.
    std::vector<core::PaletteItem> files = core::open_items(target, model.project().source_paths(), {});
    QCOMPARE(files.size(), std::size_t{2});
    files[1].action();
    QCOMPARE(model.space(), core::Space::code);
    QCOMPARE(model.sources().selected_source(), std::string("src/zz.tonvel"));
  }
};

TONVEL_QT_TEST(PaletteTargetTest)
#include "palette_target_test.moc"
