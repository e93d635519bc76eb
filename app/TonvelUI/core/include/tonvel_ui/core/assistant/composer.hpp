#pragma once
// The composer's rules and texts: what the model is told, how a program is
// taken out of its answer, the messages that send compiler errors and a
// too-quiet measurement back, and the records of a composed piece and of a
// composition that failed. The course of one composition (which request
// follows which answer) is composer_course.hpp.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_bridge/render_export.hpp"

namespace tonvel_ui::core {

// A program that compiled with notes, with what is known about it.
struct ComposedPiece {
  // The program as taken from the answer: trimmed, one line feed appended.
  std::string source;
  // Of the compiled timeline.
  std::string title;
  std::int64_t tracks = 0;
  // Summed over all tracks.
  std::int64_t notes = 0;
  double duration_sec = 0;
  // Requests made when this piece was returned, 1 to 4.
  int attempts = 0;
  // The compiler's warnings, one diagnostic line each, in order.
  std::vector<std::string> warnings;
  // Sample peak (dBFS) and integrated loudness (LUFS) of the measurement
  // render; absent when not measured.
  std::optional<double> peak_db;
  std::optional<double> lufs;
  // The decoded measurement render; absent when not measured or unreadable.
  std::shared_ptr<const tonvel_bridge::DecodedAudio> preview;
  // The model the provider named in the reply that held the program.
  std::string model;

  // The render compares by identity.
  bool operator==(const ComposedPiece&) const = default;
};

// Why a composition produced no piece (besides a failed request or compile
// call, which end it with their own errors).
struct ComposerError {
  // Still no compiling program with notes after the last request; `errors`
  // are the diagnostic lines of the last compile (all of them).
  struct StillFailing {
    int attempts = 0;
    std::vector<std::string> errors;
    bool operator==(const StillFailing&) const = default;
  };
  // The provider refused, with its explanation when it gave one.
  struct Refused {
    std::optional<std::string> text;
    bool operator==(const Refused&) const = default;
  };
  // An answer without a program where no reminder may follow.
  struct NoCode {
    bool operator==(const NoCode&) const = default;
  };
  // An answer without a program that stopped at the output limit.
  struct Truncated {
    bool operator==(const Truncated&) const = default;
  };

  std::variant<StillFailing, Refused, NoCode, Truncated> reason{NoCode{}};

  // The English text shown to the user (the views translate it, keyed by
  // its template).
  std::string error_description() const;

  bool operator==(const ComposerError&) const = default;
};

struct Composer {
  // Requests to the provider for one composition, the first included.
  static constexpr int kMaxAttempts = 4;
  // A measured sample peak strictly below this is too quiet to hear.
  static constexpr double kQuietPeakDb = -16.0;
  // The name under which a composed program is compiled.
  static constexpr std::string_view kModuleName = "composed.tonvel";

  // What the model is told before the description of the language: 13
  // lines, no line feed at the end.
  static constexpr std::string_view kInstructions =
      "You are the composer inside ZUPH Tonvel, a desktop studio where music is written as code in the "
      "Tonvel language and compiled to audio. The user describes a piece in plain words; you write it as "
      "one complete Tonvel program.\n"
      "\n"
      "The full description of the language follows these instructions: specification, grammar, "
      "diagnostics, the source of the standard library, the reference of every instrument, effect and "
      "parameter, and three example programs. Use only what is described there. Tonvel is not another "
      "language you may know: when in doubt, look it up below rather than guess.\n"
      "\n"
      "What to deliver\n"
      "- Exactly one fenced code block tagged `tonvel`, containing a complete program with a "
      "`composition` that compiles as it is. Outside the block, at most two short sentences about what "
      "you wrote. No alternatives, no partial code.\n"
      "- Music first: a melody with a clear contour and phrases, in a key and metre that fit the request, "
      "with harmony or accompaniment that supports it, unless the request asks for a single line. Give "
      "the composition a fitting title.\n"
      "- Follow the request for mood, style, instruments, tempo, length and structure. When the request "
      "leaves them open, choose them yourself and keep the piece between about 15 and 60 seconds.\n"
      "- Use instruments from the standard library by name, and effects from the reference with "
      "parameters inside their documented ranges.\n"
      "- Levels: the piece is heard through speakers and must be comfortably audible. Aim for a rendered "
      "peak between about -10 and -3 dBFS. A soft character comes from the relation between velocities, "
      "the instrument and the tempo, not from a very low overall level: instruments are quiet by "
      "themselves (one note at full velocity peaks around -12 dBFS), so a lead usually needs a gain "
      "between 0 and +6 dB. Keep the master limiter. If the application reports a measured level, adjust "
      "gains to it without changing the notes.\n"
      "- Write the notes out or generate them with functions, patterns and loops, whichever expresses "
      "the music more clearly. If you use randomness, set a `seed` so the piece is reproducible.\n"
      "\n"
      "If the application replies with compiler diagnostics, the program did not compile. Read the code, "
      "line and message of each one, correct the program, and answer again with the complete corrected "
      "program in one `tonvel` block.";

  // The messages sent to the model besides the repair and level messages.
  static constexpr std::string_view kRequestLead = "Write a Tonvel composition for this request:\n\n";
  static constexpr std::string_view kReminder =
      "Your answer did not contain a complete program in a `tonvel` code block. Send the whole program "
      "in one such block.";
  static constexpr std::string_view kNoNoteMessage =
      "The program compiles but no track contains a note, so nothing would sound. Write the music and "
      "send the complete program in one `tonvel` block.";

  // Progress texts (English; the views translate them).
  static constexpr std::string_view kWritingProgress = "Writing the piece\u2026";
  static constexpr std::string_view kCompilingProgress = "Compiling\u2026";
  static constexpr std::string_view kRenderingProgress = "Rendering to measure it\u2026";

  // The instructions, "\n\n", then the description of the language.
  static std::string system_prompt(std::string_view knowledge);

  // The first message: the lead, then the description trimmed of white
  // space and line breaks.
  static std::string first_request(std::string_view prompt);

  // The progress reported before request `attempt`: the writing text for
  // the first, "Correcting compiler errors (attempt N of 4)…" for every
  // later one, whatever it asks for.
  static std::string request_progress(int attempt);

  // The program in an answer, or none. The answer is cut into lines at
  // every line feed not preceded by a carriage return (a CRLF answer is one
  // line). A line that begins with three backticks once spaces and tabs are
  // trimmed is a fence: it opens a block, whose tag is the rest of the line
  // trimmed and lower-cased, or closes the open one; other lines belong to
  // the open block, and a block left open is dropped. The last closed block
  // whose tag begins "tonvel" is chosen, else the only closed block when its
  // tag is empty. Its text, trimmed of white space and line breaks, must
  // contain "composition"; the program is that text and one line feed.
  static std::optional<std::string> extract_program(std::string_view answer);

  // The message that sends compiler errors back: the first 20 diagnostics
  // of severity error, each "- C at line L, column K: M" with " (S)" when it
  // has a suggestion.
  static std::string repair_message(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics);
  // How many errors one repair message carries.
  static constexpr std::size_t kMaxRepairErrors = 20;

  // The message that asks for a louder version, numbers with one decimal
  // and a point whatever the locale ("-20.0"); the loudness only when it
  // was measured.
  static std::string level_message(double peak_db, std::optional<double> lufs);

  // Where and how a piece is rendered to be measured: the file
  // "composed-<run>-<attempt>.wav" in `folder` (a later run of the same
  // composer never overwrites a piece still shown), 32-bit float samples,
  // overwriting an earlier file of that name.
  static tonvel_bridge::RenderOptions measurement_options(const std::filesystem::path& folder, int run, int attempt);

  // The file whose levels a piece takes from its measurement render: the
  // first of a successful render; none when the render failed or wrote none.
  static const tonvel_bridge::RenderedFile* measured_file(const tonvel_bridge::RenderResult& result);
};

}  // namespace tonvel_ui::core
