// One composition through its run: every course of requests, compiles and
// measurement renders with scripted answers (exact levels) and with the
// library's own session, each point at which a cancel is noticed, and the
// failures that end a run.

#include <QTest>
#include <algorithm>
#include <filesystem>

#include "agent_test_support.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/assistant/composer_run.hpp"
#include "tonvel_ui/models/bridge_compiler.hpp"
#include "tonvel_ui/models/scratch_folder.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
namespace core = tonvel_ui::core;
using tonvel_project::testing::TempDir;
using Answer = AssistantProvider::Answer;

namespace {

// Wraps a program in a fenced block tagged tonvel after a line of prose. The closing fence is
// appended directly, so the program text must end with a newline.
Answer composer_answer(const std::string& program) {
  return text_reply("Here it is.\n```tonvel\n" + program + "```\n");
}
// Under the fake session this reply's program compiles or fails only as the scripted compile
// answer says, so one reply serves every course.
const Answer kTuneReply = composer_answer("composition \"Tune\" {}\n");

tonvel_bridge::TonvelDiagnostic composer_error_at(int n) {
  tonvel_bridge::TonvelDiagnostic d;
  d.code = "E" + std::to_string(n);
  d.line = n;
  d.column = 1;
  d.message = "problem " + std::to_string(n);
  return d;
}

// Gives a compile answer carrying diagnostics 1 through count, in order; a count of zero passes an
// empty list to with_errors.
CompilerPort::CompileAnswer compile_errors(int count) {
  std::vector<tonvel_bridge::TonvelDiagnostic> found;
  for (int n = 1; n <= count; ++n) found.push_back(composer_error_at(n));
  return with_errors(std::move(found));
}

// One successful file whose first two levels both equal peak and whose third sits 10 below. For
// example, -20 gives -20, -20, -30; the courses compare the piece's peak_db with this peak.
CompilerPort::RenderAnswer render_peak(double peak) {
  tonvel_bridge::RenderResult result;
  result.ok = true;
  result.files.push_back({"x.wav", 48000, 48000, 2, peak, peak, peak - 10});
  return result;
}
// A render that fails outright; the "a failed render" course shows the run still ends with a
// piece, only without a peak.
const CompilerPort::RenderAnswer kRenderBroke = std::unexpected(tonvel_bridge::TonvelError::library("no disk"));

// The text of the last user turn of a request.
std::string last_user_words(const ScriptedProvider::Request& request) {
  // Throws std::bad_variant_access if the last turn is not a user turn; the request must hold at
  // least one turn.
  return std::get<core::AssistantTurn::User>(request.turns.back().value).text;
}

struct RunRig {
  // Starts a run over the fake session, measuring in `folder` unless not.
  void start(bool measuring = true, int run_number = 1) {
    // The raw pointer is kept so the test can answer the session after the run owns it; it stays
    // valid only while the run holds that session.
    compiler = new FakeCompiler;
    start_with(std::unique_ptr<CompilerPort>(compiler), measuring, run_number);
  }

  // The default decoder records each path and then fails. The courses show the piece's peak still
  // comes from the render's own levels when decoding fails.
  void start_with(std::unique_ptr<CompilerPort> session, bool measuring, int run_number, AudioDecoder decode = {}) {
    if (!decode) {
      decode = [this](const std::string& path) -> DecodeAnswer {
        decoded.push_back(path);
        return std::unexpected(tonvel_bridge::TonvelError::library("not decoded here"));
      };
    }
    // The prompt carries surrounding whitespace on purpose: the first request shows it trimmed to
    // "a waltz". Without measuring, no folder is passed and no render is ever requested.
    run = ComposerRun::start({.prompt = "  a waltz \n",
                              .knowledge = "K",
                              .provider = provider,
                              .compiler = std::move(session),
                              .render_folder = measuring ? std::optional(std::weak_ptr(folder)) : std::nullopt,
                              .run_number = run_number,
                              .decode = std::move(decode),
                              .executor = executor,
                              .progress = [this](const std::string& text) { progress.push_back(text); },
                              .done = [this](ComposerRun::Outcome result) { outcome = std::move(result); }});
  }

  // Answers the session's compiles and renders from the scripts until the
  // run ends; false when it waits for something the scripts lack.
  bool finish(std::deque<CompilerPort::CompileAnswer> compiles, std::deque<CompilerPort::RenderAnswer> renders) {
    // At most 64 rounds, each settling the event loop and then answering one pending compile, or
    // else one pending render. A compile takes priority over a render. A run still waiting when
    // the scripts run dry ends the loop with no outcome.
    for (int step = 0; step < 64 && !outcome; ++step) {
      settle();
      if (!compiler->compiles.empty() && !compiles.empty()) {
        compiler->answer_compile(std::move(compiles.front()));
        compiles.pop_front();
      } else if (!compiler->renders.empty() && !renders.empty()) {
        compiler->answer_render(std::move(renders.front()));
        renders.pop_front();
      }
    }
    return outcome.has_value();
  }

  std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
  // Stays null after start_with with the library's session, so finish must not be used then: it
  // dereferences this pointer.
  FakeCompiler* compiler = nullptr;
  TempDir temp;
  // Each rig's folder lies under its own temporary directory; render paths below are checked
  // against its path().
  std::shared_ptr<ScratchFolder> folder = std::make_shared<ScratchFolder>(temp.path(), "tonvel-composer-");
  std::vector<std::string> progress;
  std::vector<std::string> decoded;
  // Where measurement renders are decoded; none: where they end.
  Executor* executor = nullptr;
  // Empty until the done callback fires; every test reads it only after checking it is set.
  std::optional<ComposerRun::Outcome> outcome;
  std::shared_ptr<ComposerRun> run;
};

const std::string kWritingText = "Writing the piece\u2026";
const std::string kCompilingText = "Compiling\u2026";
const std::string kRenderingText = "Rendering to measure it\u2026";
// The fourth attempt is the last: every course that keeps failing stops after four requests.
const std::string kSecondAttemptText = "Correcting compiler errors (attempt 2 of 4)\u2026";

}  // namespace

class ComposerRunTest : public QObject {
  Q_OBJECT

 private slots:
  // Quiet means a peak below -16 dBFS, which asks for a louder piece. At exactly -16 no second
  // request goes out. If the louder answer measures lower, as -25 after -20, the earlier piece is
  // kept. attempts counts the requests made, not the one kept.
  void everyCourseWithScriptedAnswers() {
    struct Course {
      const char* name;
      std::deque<Answer> replies;
      std::deque<CompilerPort::CompileAnswer> compiles;
      std::deque<CompilerPort::RenderAnswer> renders;
      bool measuring;
      std::size_t requests;
      // The piece returned, or the error.
      int attempts;
      std::optional<double> peak;
      std::optional<core::ComposerError> error;
    };
    const auto no_code = text_reply("I would rather describe it.");
    // Run number 3 is used throughout; the outcome checks do not depend on it.
    const std::vector<Course> courses{
        {"-20 then -8.5", {kTuneReply, kTuneReply}, {compiled(), compiled()}, {render_peak(-20), render_peak(-8.5)}, true, 2, 2,
         -8.5, {}},
        {"-20 then -25", {kTuneReply, kTuneReply}, {compiled(), compiled()}, {render_peak(-20), render_peak(-25)}, true, 2, 2,
         -20, {}},
        {"exactly -16", {kTuneReply}, {compiled()}, {render_peak(-16)}, true, 1, 1, -16, {}},
        {"quiet at attempt 4", {kTuneReply, kTuneReply, kTuneReply, kTuneReply}, {compile_errors(1), compile_errors(1), compile_errors(1), compiled()},
         {render_peak(-30)}, true, 4, 4, -30, {}},
        {"a failed render", {kTuneReply}, {compiled()}, {kRenderBroke}, true, 1, 1, std::nullopt, {}},
        {"no folder", {kTuneReply}, {compiled()}, {}, false, 1, 1, std::nullopt, {}},
        {"25 errors", {kTuneReply, kTuneReply, kTuneReply, kTuneReply}, {compile_errors(25), compile_errors(25), compile_errors(25), compile_errors(25)}, {},
         true, 4, 0, std::nullopt, core::ComposerError{core::ComposerError::StillFailing{4, [] {
                                                         std::vector<std::string> lines;
                                                         for (int n = 1; n <= 25; ++n) {
                                                           lines.push_back("E" + std::to_string(n) + " line " +
                                                                           std::to_string(n) + ": problem " +
                                                                           std::to_string(n));
                                                         }
                                                         return lines;
                                                       }()}}},
        {"a refusal", {text_reply(kTuneReply->text, {core::StopKind::Refusal{"No."}})}, {}, {}, true, 1, 0, std::nullopt,
         core::ComposerError{core::ComposerError::Refused{"No."}}},
        {"four answers without code", {no_code, no_code, no_code, no_code}, {}, {}, true, 4, 0, std::nullopt,
         core::ComposerError{core::ComposerError::NoCode{}}},
    };
    for (const Course& c : courses) {
      RunRig rig;
      rig.provider->script = c.replies;
      rig.start(c.measuring, 3);
      QVERIFY2(rig.finish(c.compiles, c.renders), c.name);
      QVERIFY2(rig.provider->requests.size() == c.requests, c.name);
      // A course that ends in an error compares only the error and skips the piece checks.
      if (c.error) {
        QVERIFY2(!rig.outcome->has_value(), c.name);
        QVERIFY2(std::get<core::ComposerError>(rig.outcome->error()) == *c.error, c.name);
        continue;
      }
      QVERIFY2(rig.outcome->has_value(), c.name);
      const core::ComposedPiece& piece = **rig.outcome;
      QVERIFY2(piece.attempts == c.attempts, c.name);
      QVERIFY2(piece.peak_db == c.peak, c.name);
      // Without a folder the session is never asked to render.
      QVERIFY2(c.measuring || rig.compiler->renders.empty(), c.name);
    }
  }

  void theLouderRequestAndItsProgressAndFiles() {
    RunRig rig;
    rig.provider->script = {kTuneReply, kTuneReply};
    rig.start(true, 7);
    // The second reply's compile fails, so the first, quiet piece is the one returned.
    QVERIFY(rig.finish({compiled(), compile_errors(2)}, {render_peak(-20)}));
    // The louder piece's answer did not compile: the kept one stands, and
    // the errors are never sent back.
    QCOMPARE((*rig.outcome)->attempts, 2);
    QCOMPARE(rig.provider->requests.size(), std::size_t{2});
    const std::string asked = last_user_words(rig.provider->requests.at(1));
    // The measured peak is reported back with one decimal: -20 is written as -20.0 dBFS.
    QVERIFY(asked.starts_with("The program compiles. Rendered offline it measures: sample peak -20.0 dBFS"));
    // The order of progress texts: writing, compiling, rendering, then the second attempt's
    // heading and its compile. No rendering follows, since that compile failed.
    QCOMPARE(rig.progress,
             (std::vector<std::string>{kWritingText, kCompilingText, kRenderingText, kSecondAttemptText, kCompilingText}));
    // The first request: the instructions with the knowledge, the trimmed
    // description, no tools; the module compiled under its fixed name.
    const ScriptedProvider::Request& first = rig.provider->requests.at(0);
    QCOMPARE(first.system, core::Composer::system_prompt("K"));
    QCOMPARE(last_user_words(first), std::string("Write a Tonvel composition for this request:\n\na waltz"));
    QVERIFY(first.tools.empty());
    // Every program is compiled under the same module name with empty options.
    QCOMPARE(rig.compiler->calls.front(), std::string("compile composed.tonvel"));
    QCOMPARE(rig.compiler->compile_options.front().json(), std::string("{}"));
    const tonvel_bridge::RenderOptions& render = rig.compiler->render_options.at(0);
    // Render files are named composed-<run>-<attempt>.wav: run 7, attempt 1 gives
    // composed-7-1.wav.
    QCOMPARE(std::filesystem::path(render.path), rig.folder->path() / "composed-7-1.wav");
    QVERIFY(render.floating_point && render.overwrite);
    // With no executor the decode runs at once, on the render's own path.
    QCOMPARE(rig.decoded, (std::vector<std::string>{"x.wav"}));
  }

  void cancelBeforeTheFirstRequest() {
    RunRig rig;
    rig.provider->script = {kTuneReply};
    rig.start();
    // The cancel comes before any settle; the test expects no request to have been sent.
    rig.run->cancel();
    settle();
    QVERIFY(rig.outcome && std::holds_alternative<ComposerCancelled>(rig.outcome->error()));
    QVERIFY(rig.provider->requests.empty());
  }

  void cancelDuringARequestPassesTheTransportsFailureOn() {
    RunRig rig;
    rig.provider->hold = true;
    rig.provider->script = {kTuneReply};
    rig.start();
    settle();
    QCOMPARE(rig.provider->held(), std::size_t{1});
    rig.run->cancel();
    settle();
    // Cancelling a held request aborts it, and the transport's abort, not ComposerCancelled,
    // becomes the outcome.
    QVERIFY(rig.outcome && !rig.outcome->has_value());
    QCOMPARE(composer_failure_description(rig.outcome->error()), std::string(kAbortedText));
    QVERIFY(rig.compiler->calls.empty());
  }

  void cancelAfterAReplyDropsIt() {
    RunRig rig;
    rig.provider->hold = true;
    rig.provider->script = {kTuneReply};
    rig.start();
    settle();
    // The answer is on its way when the cancel comes.
    QVERIFY(rig.provider->release());
    rig.run->cancel();
    settle();
    QVERIFY(rig.outcome && std::holds_alternative<ComposerCancelled>(rig.outcome->error()));
    QVERIFY(rig.compiler->calls.empty());
  }

  void cancelBeforeAFurtherRequestLetsTheCompileEnd() {
    RunRig rig;
    rig.provider->script = {kTuneReply, kTuneReply};
    rig.start();
    settle();
    QCOMPARE(rig.compiler->compiles.size(), std::size_t{1});
    rig.run->cancel();
    // The compile under way is allowed to finish and fails, yet no correcting request follows.
    QVERIFY(rig.compiler->answer_compile(compile_errors(1)));
    settle();
    QVERIFY(rig.outcome && std::holds_alternative<ComposerCancelled>(rig.outcome->error()));
    QCOMPARE(rig.provider->requests.size(), std::size_t{1});
  }

  // A measurement render is decoded on the executor, not where its answer
  // arrives (the main thread); the run goes on once the decoded audio is
  // back on the main thread.
  void theMeasurementIsDecodedOnTheExecutor() {
    RunRig rig;
    ManualExecutor executor;
    rig.executor = &executor;
    rig.provider->script = {kTuneReply};
    rig.start();
    settle();
    QVERIFY(rig.compiler->answer_compile(compiled()));
    settle();
    QVERIFY(rig.compiler->answer_render(render_peak(-8)));
    settle();
    QVERIFY(rig.decoded.empty());
    // The decode waits queued on the executor until run_all; only the settle afterwards delivers
    // the result and ends the run.
    QCOMPARE(executor.pending(), std::size_t{1});
    executor.run_all();
    QCOMPARE(rig.decoded, std::vector<std::string>{"x.wav"});
    QVERIFY(!rig.outcome);
    settle();
    QVERIFY(rig.outcome && rig.outcome->has_value());
    QCOMPARE((*rig.outcome)->peak_db, std::optional(-8.0));
  }

  void failedRequestsAndCompileCallsEndTheRun() {
    RunRig rig;
    // A provider failure on the first request ends the run with that failure, unchanged.
    rig.provider->script = {std::unexpected(core::ProviderFailure(core::AssistantError::http(500, "api_error", "Boom")))};
    rig.start();
    settle();
    QVERIFY(rig.outcome && std::holds_alternative<core::ProviderFailure>(rig.outcome->error()));

    RunRig second;
    second.provider->script = {kTuneReply};
    second.start();
    // A failed compile call, as opposed to compile errors, ends the run, and its message is the
    // failure's description.
    QVERIFY(second.finish({std::unexpected(tonvel_bridge::TonvelError::library("The compiler stopped."))}, {}));
    QCOMPARE(composer_failure_description(second.outcome->error()), std::string("The compiler stopped."));
  }

  // The library's own session: real programs are compiled, rendered into
  // the folder, measured and decoded; a quiet one is asked to be louder,
  // and real errors go back to the model.
  void coursesThroughTheLibrary() {
    const std::string quiet =
        "composition \"Quiet\" {\n    instrument a: GrandPiano {\n        gain -40dB\n"
        "        play [C4, E4, G4] duration 1/4 velocity p\n    }\n}\n";
    const std::string loud =
        "composition \"Loud\" {\n    master {\n        gain 12dB\n    }\n    instrument a: GrandPiano {\n"
        "        play [C4, E4, G4] duration 1/4 velocity ff\n    }\n}\n";
    // Three answers in turn: a program naming an unknown instrument that the compiler rejects; one
    // at -40 dB gain, quiet enough to ask for more; and one with 12 dB of master gain, expected
    // above -16.
    const std::string broken = "composition \"Broken\" {\n    instrument a: NoSuchThing {\n    }\n}\n";
    RunRig rig;
    rig.provider->script = {composer_answer(broken), composer_answer(quiet), composer_answer(loud)};
    // A real decoder opens the rendered file, so the measurement comes from actual audio.
    rig.start_with(library_compiler(), true, 1,
                   [](const std::string& path) -> DecodeAnswer { return tonvel_bridge::DecodedAudio::open(path); });
    // The library works asynchronously, so the test polls for the outcome rather than scripting
    // answers.
    QVERIFY(wait_until([&] { return rig.outcome.has_value(); }));
    QVERIFY2(rig.outcome->has_value(), composer_failure_description(rig.outcome->error()).c_str());
    const core::ComposedPiece& piece = **rig.outcome;
    QCOMPARE(rig.provider->requests.size(), std::size_t{3});
    QVERIFY(last_user_words(rig.provider->requests.at(1)).starts_with("The compiler rejected the program:\n\n- "));
    QVERIFY(last_user_words(rig.provider->requests.at(2)).starts_with("The program compiles. Rendered offline"));
    QCOMPARE(piece.title, std::string("Loud"));
    QCOMPARE(piece.attempts, 3);
    QCOMPARE(piece.tracks, std::int64_t{1});
    QCOMPARE(piece.notes, std::int64_t{3});
    QVERIFY(piece.peak_db && *piece.peak_db > -16);
    QVERIFY(piece.lufs.has_value());
    QVERIFY(piece.preview != nullptr);
    // The preview is the third attempt's render in the run's folder.
    QCOMPARE(std::filesystem::path(piece.preview->path()), rig.folder->path() / "composed-1-3.wav");
    // The quiet piece's render stays beside it.
    QVERIFY(std::filesystem::exists(rig.folder->path() / "composed-1-2.wav"));
  }
};

// Registers the class with the shared test runner.
TONVEL_QT_TEST(ComposerRunTest)
#include "composer_run_test.moc"
