/* The engine library's flat interface: the one door of the desktop
 * application (and of any other caller) into the engine. Plain C types only;
 * this header compiles as C11 and as C++.
 *
 * Conventions shared by every function:
 * - Text arguments are NUL-terminated UTF-8, read only during the call. A
 *   null pointer and bytes that are not valid UTF-8 both count as missing;
 *   each function says what a missing text means.
 * - Every char* answer is a new string owned by the caller, released exactly
 *   once with tonvel_string_free. It never holds a NUL byte before its end
 *   and is never null.
 * - JSON answers are compact. A failure is the error document
 *   {"error":"<message>","ok":false}; nothing is reported through errno, a
 *   null string or a process exit. Running out of memory ends the process.
 * - Handles are made by their constructor (never null) and released by their
 *   _free function (which accepts null). Every other function accepts a null
 *   handle and gives its neutral answer (nothing, 0, 0.0, null, the JSON text
 *   null, or an error document). */
#ifndef TONVEL_FFI_TONVEL_H
#define TONVEL_FFI_TONVEL_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/* In C++ the functions are noexcept: nothing is ever thrown across this
 * interface, and running out of memory ends the process. */
#ifdef __cplusplus
#define TONVEL_NOEXCEPT noexcept
extern "C" {
#else
#define TONVEL_NOEXCEPT
#endif

/* The library is built with hidden visibility: these declarations are what
 * it exports. */
#pragma GCC visibility push(default)

/* A result that carries an error, or a string the caller must release, is
 * not to be dropped: compilers that know the attribute warn when it is. */
#if defined(__cplusplus)
#define TONVEL_NODISCARD [[nodiscard]]
#elif defined(__GNUC__)
#define TONVEL_NODISCARD __attribute__((warn_unused_result))
#else
#define TONVEL_NODISCARD
#endif

/* A compiler session: compiles, queries, renders and exports. One thread at a
 * time. */
typedef struct TonvelCompiler TonvelCompiler;
/* A real-time engine: the output device's thread calls only
 * tonvel_engine_process; the other threads control it. */
typedef struct TonvelEngine TonvelEngine;
/* A decoded audio file. One thread at a time. */
typedef struct TonvelAudio TonvelAudio;

/* One strip's levels since the last read (24 bytes). */
typedef struct TonvelMeter {
  int32_t strip_kind; /* 0 track, 1 bus, 2 master */
  uint32_t strip_id;  /* the track's or bus's id; 0 for the master */
  float peak_left;
  float peak_right;
  float rms_left;
  float rms_right;
} TonvelMeter;

/* Callback timing and output loudness since the last reset (120 bytes). The
 * loudness fields are minus infinity when there is nothing to report. */
typedef struct TonvelEngineStats {
  uint64_t callbacks;
  double mean_micros;
  double p50_micros;
  double p95_micros;
  double p99_micros;
  double max_micros;
  uint64_t overruns;
  double budget_micros;
  uint32_t active_voices;
  uint32_t peak_voices;
  double lufs_momentary;
  double lufs_short_term;
  double lufs_integrated;
  double true_peak_db;
  uint64_t scrubbed_samples;
  uint64_t clamped_samples;
} TonvelEngineStats;

/* Progress of a render: the caller's context and the fraction done, 0 to 1. */
typedef void (*TonvelProgress)(void* context, double fraction);

/* ---- Compiler session ---------------------------------------------------- */

TonvelCompiler* tonvel_compiler_new(void) TONVEL_NOEXCEPT;
void tonvel_compiler_free(TonvelCompiler* session) TONVEL_NOEXCEPT;
/* The project folder; a missing or empty root means no project. */
void tonvel_compiler_set_root(TonvelCompiler* session, const char* root) TONVEL_NOEXCEPT;
/* An editor's unsaved text for a module path; a missing text removes it. */
void tonvel_compiler_set_overlay(TonvelCompiler* session, const char* module_path, const char* text) TONVEL_NOEXCEPT;
bool tonvel_compiler_has_program(TonvelCompiler* session) TONVEL_NOEXCEPT;
/* The compile result document {conflicts, diagnostics, ok, stats, timeline}.
 * A missing name is "main"; missing or malformed options are no options. */
TONVEL_NODISCARD char* tonvel_compiler_compile(TonvelCompiler* session, const char* module_name, const char* source,
                                               const char* options_json) TONVEL_NOEXCEPT;
/* An editor query answer as JSON, or the text null on any problem. */
TONVEL_NODISCARD char* tonvel_compiler_query(TonvelCompiler* session, const char* kind, const char* source,
                                             uint32_t byte_offset) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_compiler_render(TonvelCompiler* session, const char* options_json,
                                              TonvelProgress progress, void* context,
                                              const int32_t* cancel) TONVEL_NOEXCEPT;
/* The paths tonvel_compiler_render writes the stems of strips named by
 * `names_json` (a JSON array of texts, in strip order) to, beside a mix at
 * `mix_path` in `format`: a JSON array of path texts, one per name. Names
 * that come out equal in a file name get "-2", "-3"... in that order. A
 * missing text gives the error document "null pointer"; names that are not
 * an array of texts give "invalid stem names: <reason>". Touches no file. */
TONVEL_NODISCARD char* tonvel_stem_paths(const char* mix_path, const char* format,
                                         const char* names_json) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_compiler_export_json(TonvelCompiler* session, const char* kind) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_compiler_export_file(TonvelCompiler* session, const char* format, const char* path,
                                                   bool overwrite) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_format(const char* source) TONVEL_NOEXCEPT;
/* Writes min(count, capacity) (start, length, class) triples when `triples`
 * is set; returns the full count. */
size_t tonvel_highlight(const char* source, uint32_t* triples, size_t capacity) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_import_midi(const char* path, const char* instrument) TONVEL_NOEXCEPT;

/* ---- Engine -------------------------------------------------------------- */

TonvelEngine* tonvel_engine_new(uint32_t max_block_frames, double sample_rate) TONVEL_NOEXCEPT;
void tonvel_engine_free(TonvelEngine* engine) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_engine_load(TonvelEngine* engine, const TonvelCompiler* session) TONVEL_NOEXCEPT;
void tonvel_engine_process(TonvelEngine* engine, float* left, float* right, uint32_t frames) TONVEL_NOEXCEPT;
void tonvel_engine_play(TonvelEngine* engine) TONVEL_NOEXCEPT;
void tonvel_engine_pause(TonvelEngine* engine) TONVEL_NOEXCEPT;
void tonvel_engine_stop(TonvelEngine* engine) TONVEL_NOEXCEPT;
void tonvel_engine_seek(TonvelEngine* engine, double seconds) TONVEL_NOEXCEPT;
double tonvel_engine_position(TonvelEngine* engine) TONVEL_NOEXCEPT;
double tonvel_engine_duration(TonvelEngine* engine) TONVEL_NOEXCEPT;
/* 0 stopped, 1 playing, 2 paused. */
uint32_t tonvel_engine_state(TonvelEngine* engine) TONVEL_NOEXCEPT;
void tonvel_engine_set_loop(TonvelEngine* engine, bool enabled, double start_seconds, double end_seconds) TONVEL_NOEXCEPT;
void tonvel_engine_set_metronome(TonvelEngine* engine, bool enabled, uint32_t count_in_bars,
                                 float click_gain_db) TONVEL_NOEXCEPT;
void tonvel_engine_set_monitor_gain(TonvelEngine* engine, float gain_db) TONVEL_NOEXCEPT;
void tonvel_engine_set_strip(TonvelEngine* engine, uint32_t strip_kind, uint32_t index, uint32_t parameter,
                             float value) TONVEL_NOEXCEPT;
void tonvel_engine_set_tap(TonvelEngine* engine, uint32_t strip_kind, uint32_t index) TONVEL_NOEXCEPT;
uint64_t tonvel_engine_tap_frames(TonvelEngine* engine) TONVEL_NOEXCEPT;
size_t tonvel_engine_read_tap(TonvelEngine* engine, float* left, float* right, size_t frames) TONVEL_NOEXCEPT;
size_t tonvel_engine_meters(TonvelEngine* engine, TonvelMeter* records, size_t capacity) TONVEL_NOEXCEPT;
void tonvel_engine_stats(TonvelEngine* engine, TonvelEngineStats* record) TONVEL_NOEXCEPT;
void tonvel_engine_reset_stats(TonvelEngine* engine) TONVEL_NOEXCEPT;
uint64_t tonvel_engine_note_on(TonvelEngine* engine, uint32_t track, float pitch, float velocity) TONVEL_NOEXCEPT;
void tonvel_engine_note_off(TonvelEngine* engine, uint32_t track, uint64_t note_id) TONVEL_NOEXCEPT;
void tonvel_engine_all_notes_off(TonvelEngine* engine) TONVEL_NOEXCEPT;

/* ---- Decoded audio and analysis ------------------------------------------ */

TONVEL_NODISCARD TonvelAudio* tonvel_audio_open(const char* path, char** error_message) TONVEL_NOEXCEPT;
void tonvel_audio_free(TonvelAudio* audio) TONVEL_NOEXCEPT;
uint32_t tonvel_audio_channels(TonvelAudio* audio) TONVEL_NOEXCEPT;
size_t tonvel_audio_frames(TonvelAudio* audio) TONVEL_NOEXCEPT;
double tonvel_audio_sample_rate(TonvelAudio* audio) TONVEL_NOEXCEPT;
const float* tonvel_audio_channel(TonvelAudio* audio, uint32_t channel) TONVEL_NOEXCEPT;
size_t tonvel_audio_overview(TonvelAudio* audio, uint32_t channel, size_t start_frame, size_t buckets,
                             float* minima, float* maxima, float* rms, double frames_per_bucket) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_measure(const float* samples, size_t frames, double sample_rate) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_measure_stereo(const float* left, const float* right, size_t frames) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_loudness(const float* left, const float* right, size_t frames,
                                       double sample_rate) TONVEL_NOEXCEPT;
TONVEL_NODISCARD int32_t tonvel_spectrum(const float* samples, uint32_t fft_size, uint32_t window,
                                         float* output) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_envelope(const float* samples, size_t frames, uint32_t hop, double sample_rate,
                                       double gate_off_seconds) TONVEL_NOEXCEPT;
TONVEL_NODISCARD char* tonvel_effect_response(const char* effect_kind, const char* parameters_json, uint32_t fft_size,
                                              double sample_rate, float amplitude) TONVEL_NOEXCEPT;
/* Writes `left` (and `right` when not null) as the audio file `path` names
 * by its extension. A null path gives the error document "null pointer", a
 * path that is not valid UTF-8 "the file name is not valid UTF-8". */
TONVEL_NODISCARD char* tonvel_write_audio(const char* path, const float* left, const float* right, size_t frames,
                                          uint32_t bit_depth, bool floating_point, bool dither, bool overwrite,
                                          double sample_rate) TONVEL_NOEXCEPT;

/* ---- Library ------------------------------------------------------------- */

/* 1. Callers refuse to run with any other number. */
uint32_t tonvel_abi_version(void) TONVEL_NOEXCEPT;
/* {"build":"release","ir_version":1,"language_version":"0.1","version":"0.1.0"} */
TONVEL_NODISCARD char* tonvel_version_json(void) TONVEL_NOEXCEPT;
/* The engines, effects and patch nodes the compiler knows. */
TONVEL_NODISCARD char* tonvel_registry_json(void) TONVEL_NOEXCEPT;
/* Releases a string this library handed out; null does nothing. */
void tonvel_string_free(char* string) TONVEL_NOEXCEPT;

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* TONVEL_FFI_TONVEL_H */
