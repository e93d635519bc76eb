// The compose mode's model: what starts a composition and what does not,
// the phases, that only the current run speaks (a cancelled or replaced
// run's progress, piece or error changes nothing), the scratch folder and
// the render names of successive runs, and saving a piece.

#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "agent_test_support.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/assistant/composer_model.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
namespace core = tonvel_ui::core;
using tonvel_project::testing::TempDir;
using Kind = ComposerPhase::Kind;

namespace {

const AssistantProvider::Answer kWaltzReply = text_reply("```tonvel\ncomposition \"Waltz\" {}\n```");

CompilerPort::RenderAnswer loud_render(const std::string& path) {
  tonvel_bridge::RenderResult result;
  result.ok = true;
  result.files.push_back({path, 48000, 48000, 2, -6, -5.5, -14});
  return result;
}

struct ComposerRig {
  ComposerRig() {
    window.folder = temp.path();
    model = std::make_unique<ComposerModel>(
        ComposerModel::Services{window, [](const std::string&) -> DecodeAnswer {
                                  return std::unexpected(tonvel_bridge::TonvelError::library("not decoded here"));
                                }});
  }

  void compose(const std::string& prompt = "a waltz") {
    model->set_prompt(prompt);
    model->compose(provider, "K");
  }

  // Answers the newest run's compile with a piece, and its render.
  void piece_comes(FakeCompiler& session) {
    settle();
    QVERIFY(session.answer_compile(compiled()));
    settle();
    QVERIFY(session.answer_render(loud_render(session.render_options.back().path)));
    settle();
  }

  TempDir temp;
  FakeWindowServices window;
  std::vector<FakeCompiler*>& sessions = window.compilers;
  std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
  std::unique_ptr<ComposerModel> model;
};

}  // namespace

class ComposerModelTest : public QObject {
  Q_OBJECT

 private slots:
  void whatStartsAComposition() {
    ComposerRig rig;
    QSignalSpy phases(rig.model.get(), &ComposerModel::phaseChanged);
    QSignalSpy prompts(rig.model.get(), &ComposerModel::promptChanged);
    rig.model->cancel();
    QCOMPARE(rig.model->phase().kind, Kind::Idle);
    QCOMPARE(phases.count(), 0);

    rig.compose(" \n\t ");
    settle();
    QCOMPARE(rig.model->phase().kind, Kind::Idle);
    QVERIFY(rig.provider->requests.empty());
    QVERIFY(rig.sessions.empty());

    rig.provider->hold = true;
    rig.compose("a waltz");
    QCOMPARE(rig.model->phase(), ComposerPhase::working("Writing the piece\u2026"));
    QVERIFY(rig.model->is_working());
    rig.model->compose(rig.provider, "K");
    settle();
    QCOMPARE(rig.provider->requests.size(), std::size_t{1});
    QCOMPARE(rig.sessions.size(), std::size_t{1});
    // The same prompt set again says nothing.
    rig.model->set_prompt("a waltz");
    QCOMPARE(prompts.count(), 2);
  }

  void aPieceAndThenAFailureThatKeepsIt() {
    ComposerRig rig;
    QSignalSpy pieces(rig.model.get(), &ComposerModel::pieceChanged);
    rig.provider->script = {kWaltzReply};
    rig.compose();
    rig.piece_comes(*rig.sessions.at(0));
    QCOMPARE(rig.model->phase().kind, Kind::Done);
    QVERIFY(rig.model->piece());
    QCOMPARE(rig.model->piece()->title, std::string("Untitled"));
    QCOMPARE(pieces.count(), 1);

    rig.provider->script = {std::unexpected(core::ProviderFailure(core::AssistantError::http(500, "api_error", "Down.")))};
    rig.model->compose(rig.provider, "K");
    QCOMPARE(rig.model->phase().kind, Kind::Working);
    // The last piece stays visible while the next one is written.
    QVERIFY(rig.model->piece());
    settle();
    QCOMPARE(rig.model->phase(), ComposerPhase::failed("The provider had an error (500 api_error). Down."));
    QCOMPARE(rig.model->piece()->title, std::string("Untitled"));
    QCOMPARE(pieces.count(), 1);
  }

  void onlyTheCurrentRunSpeaks() {
    ComposerRig rig;
    rig.provider->script = {kWaltzReply};
    rig.compose();
    settle();
    FakeCompiler& first = *rig.sessions.at(0);
    QCOMPARE(first.compiles.size(), std::size_t{1});
    rig.model->cancel();
    QCOMPARE(rig.model->phase().kind, Kind::Idle);

    // A second run starts while the first one's compile is under way.
    rig.provider->hold = true;
    rig.provider->script = {kWaltzReply};
    rig.model->compose(rig.provider, "K");
    settle();
    const ComposerPhase writing = ComposerPhase::working("Writing the piece\u2026");
    QCOMPARE(rig.model->phase(), writing);
    // The first run goes on to its render, reporting progress, and ends
    // with a piece: none of it reaches the model.
    QVERIFY(first.answer_compile(compiled()));
    settle();
    QCOMPARE(first.renders.size(), std::size_t{1});
    QCOMPARE(rig.model->phase(), writing);
    QVERIFY(first.answer_render(loud_render(first.render_options.back().path)));
    settle();
    QCOMPARE(rig.model->phase(), writing);
    QVERIFY(!rig.model->piece());

    // Cancelling the second one aborts its request; its failure is not
    // shown.
    rig.model->cancel();
    settle();
    QCOMPARE(rig.model->phase().kind, Kind::Idle);
    QVERIFY(!rig.model->piece());
  }

  void eachRunRendersUnderItsOwnNamesInTheScratchFolder() {
    ComposerRig rig;
    const std::filesystem::path scratch = rig.model->scratch();
    QCOMPARE(scratch.parent_path(), rig.temp.path());
    const std::string name = scratch.filename().string();
    QVERIFY(name.starts_with("tonvel-composer-"));
    QCOMPARE(name.size(), std::string("tonvel-composer-").size() + 36);
    const QString uuid = QString::fromStdString(name.substr(std::string("tonvel-composer-").size()));
    QCOMPARE(uuid.toUpper(), uuid);
    QVERIFY(!std::filesystem::exists(scratch));

    rig.provider->script = {kWaltzReply, kWaltzReply};
    rig.compose();
    rig.piece_comes(*rig.sessions.at(0));
    QVERIFY(std::filesystem::is_directory(scratch));
    QCOMPARE(std::filesystem::status(scratch).permissions() & std::filesystem::perms::all,
             std::filesystem::perms::owner_all);
    // The finished run's session goes with it when the next run starts.
    QCOMPARE(std::filesystem::path(rig.sessions.at(0)->render_options.at(0).path), scratch / "composed-1-1.wav");
    rig.model->compose(rig.provider, "K");
    rig.piece_comes(*rig.sessions.at(1));
    QCOMPARE(std::filesystem::path(rig.sessions.at(1)->render_options.at(0).path), scratch / "composed-2-1.wav");

    std::ofstream(scratch / "composed-2-1.wav") << "x";
    rig.model.reset();
    QVERIFY(!std::filesystem::exists(scratch));
  }

  void savingAPiece() {
    TempDir home;
    const std::filesystem::path folder = home / "data" / "Compositions";
    core::ComposedPiece piece;
    piece.title = "Night / Rain?";
    piece.source = "composition \"Night / Rain?\" {}\n";
    const auto first = ComposerModel::save(piece, folder);
    QVERIFY(first);
    QCOMPARE(first->filename().string(), std::string("Night - Rain-.tonvel"));
    std::ifstream in(*first);
    QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), piece.source);
    QCOMPARE(ComposerModel::save(piece, folder)->filename().string(), std::string("Night - Rain- 2.tonvel"));
    // A link at the next name counts as taken, and is left alone.
    std::filesystem::create_symlink(home / "elsewhere", folder / "Night - Rain- 3.tonvel");
    QCOMPARE(ComposerModel::save(piece, folder)->filename().string(), std::string("Night - Rain- 4.tonvel"));
    QVERIFY(!std::filesystem::exists(home / "elsewhere"));

    // A folder that cannot be made gives the system's reason; nothing is
    // written.
    std::ofstream(home / "file") << "x";
    const auto refused = ComposerModel::save(piece, home / "file" / "Compositions");
    QVERIFY(!refused);
    QCOMPARE(refused.error(), std::make_error_code(std::errc::not_a_directory).message());

    QCOMPARE(ComposerModel::compositions_directory(),
             std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "ZUPH Tonvel" / "Compositions");
  }
};

TONVEL_QT_TEST(ComposerModelTest)
#include "composer_model_test.moc"
