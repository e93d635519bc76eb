/* A caller written in C: the header must compile as C11, and every answer
 * the library hands out is released with tonvel_string_free. Run under the
 * sanitizers, a leak or a bad free fails the test. */
#define _POSIX_C_SOURCE 200809L
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "tonvel_ffi/tonvel.h"

/* Both static asserts pin the struct sizes a C caller sees, so a change in the header's fields or
   padding stops the build instead of letting C read the library's structs at wrong offsets. */
_Static_assert(sizeof(TonvelMeter) == 24, "TonvelMeter is 24 bytes");
_Static_assert(sizeof(TonvelEngineStats) == 120, "TonvelEngineStats is 120 bytes");

/* Every failed check adds one here, and main turns any nonzero count into exit status 1. */
static int failures = 0;

/* usleep is gone from POSIX 2008; nanosleep is the standard form. */
static void sleep_ms(long ms) {
  /* The milliseconds are split into whole seconds and nanoseconds, so 1500 ms becomes {1,
     500000000}. */
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, NULL);
}

/* A failed check is reported and counted but never aborts, so later checks still run and every
   answer after it is still freed. */
static void expect(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

/* Checks an answer's prefix and releases it. */
static void expect_prefix(char* answer, const char* prefix, const char* what) {
  /* strncmp compares only the prefix's length, so an answer may carry anything after the prefix; a
     NULL answer fails the check. */
  expect(answer != NULL && strncmp(answer, prefix, strlen(prefix)) == 0, what);
  /* On a mismatch, at most 200 characters of the answer are printed. */
  if (answer != NULL && strncmp(answer, prefix, strlen(prefix)) != 0) fprintf(stderr, "  got: %.200s\n", answer);
  /* The answer is freed whatever the outcome, NULL included; main checks that
     tonvel_string_free(NULL) is accepted. */
  tonvel_string_free(answer);
}

/* A number that follows `key` in a JSON answer (the test runs in the C
 * locale). */
static double number_after(const char* json, const char* key) {
  /* A NULL document or a missing key gives -1000.0. Otherwise strtod reads from just past the key,
     so "\"lufs\":-14.2," with key "\"lufs\":" gives -14.2. */
  const char* at = json == NULL ? NULL : strstr(json, key);
  return at == NULL ? -1000.0 : strtod(at + strlen(key), NULL);
}

/* Two instrument tracks, lead and bass: the meter check expects three strips (two tracks and the
   master), and the stems render names its files after these tracks. */
static const char* const kSong =
    "composition \"c\" {\n    tempo 120bpm\n"
    "    instrument lead: SynthLead {\n        play C4 duration 1/4\n        play E4 duration 1/4\n    }\n"
    "    instrument bass: FingerBass {\n        play C2 duration 1/2\n    }\n}\n";

/* The output device: calls the render callback until told to stop. */
struct Device {
  TonvelEngine* engine;
  /* stop and callbacks are atomic because the main thread and the device thread both touch them. */
  atomic_int stop;
  atomic_long callbacks;
};

static void* device_thread(void* argument) {
  struct Device* device = argument;
  /* Each pass renders 256 frames, the same count passed to tonvel_engine_new. */
  float left[256], right[256];
  /* The engine is processed without pause until main sets stop, and every processed block is
     counted. */
  while (!atomic_load(&device->stop)) {
    tonvel_engine_process(device->engine, left, right, 256);
    atomic_fetch_add(&device->callbacks, 1);
  }
  return NULL;
}

static void play_live(TonvelCompiler* session) {
  TonvelEngine* engine = tonvel_engine_new(256, 48000.0);
  expect_prefix(tonvel_engine_load(engine, session), "{\"estimated_bytes\":", "engine load");
  /* The device starts with stop and callbacks both zero. */
  struct Device device = {engine, 0, 0};
  pthread_t thread;
  /* From here on, the control calls below run on the main thread while the device thread keeps
     calling tonvel_engine_process. */
  expect(pthread_create(&thread, NULL, device_thread, &device) == 0, "device thread");
  tonvel_engine_set_metronome(engine, true, 1, -12.0f);
  tonvel_engine_set_monitor_gain(engine, -3.0f);
  tonvel_engine_set_loop(engine, true, 0.0, 1.0);
  tonvel_engine_play(engine);
  /* Forty passes: pitch cycles 60 to 71 by i % 12, the strip index cycles 0 to 2 by i % 3, and
     each note is released in the same pass. */
  for (int i = 0; i < 40; ++i) {
    uint64_t id = tonvel_engine_note_on(engine, 0, 60.0f + (float)(i % 12), 0.8f);
    /* The test requires every live note id to be at least 2^62. */
    expect(id >= ((uint64_t)1 << 62), "live note id");
    tonvel_engine_set_strip(engine, (uint32_t)(i % 3), 0, (uint32_t)(i % 4), 0.5f);
    TonvelMeter meters[64];
    expect(tonvel_engine_meters(engine, meters, 64) == 3, "meters of two tracks and the master");
    TonvelEngineStats stats;
    tonvel_engine_stats(engine, &stats);
    tonvel_engine_note_off(engine, 0, id);
    /* At pass 20 playback is moved while notes and strip changes are in flight. */
    if (i == 20) tonvel_engine_seek(engine, 0.5);
    sleep_ms(1);
  }
  /* After all notes stop, main waits until the device has processed at least 100 blocks, so the
     stats check below can be met. */
  tonvel_engine_all_notes_off(engine);
  while (atomic_load(&device.callbacks) < 100) sleep_ms(1);
  tonvel_engine_pause(engine);
  tonvel_engine_stop(engine);
  /* stop is set only after pause and stop, and the join happens before stats and free, so no
     process call overlaps tonvel_engine_free. */
  atomic_store(&device.stop, 1);
  pthread_join(thread, NULL);
  TonvelEngineStats stats;
  tonvel_engine_stats(engine, &stats);
  expect(stats.callbacks >= 100, "callbacks timed");
  float tap_left[512], tap_right[512];
  /* The tap must hand back all 512 requested frames. */
  expect(tonvel_engine_read_tap(engine, tap_left, tap_right, 512) == 512, "tap read");
  tonvel_engine_free(engine);
}

/* Opens the rendered file and checks its loudness against the render's. */
static void measure_file(const char* path, double rendered_lufs) {
  /* On failure the library may set error, which the caller frees; a successful open must leave it
     NULL. */
  char* error = NULL;
  TonvelAudio* audio = tonvel_audio_open(path, &error);
  expect(audio != NULL && error == NULL, "open the rendered file");
  if (audio == NULL) {
    tonvel_string_free(error);
    return;
  }
  /* 48000 frames at 48000 Hz is one second, which matches the render's end_sec 1.0 with tail
     false. */
  expect(tonvel_audio_channels(audio) == 2 && tonvel_audio_frames(audio) == 48000 &&
             tonvel_audio_sample_rate(audio) == 48000.0,
         "rendered file shape");
  const float* left = tonvel_audio_channel(audio, 0);
  const float* right = tonvel_audio_channel(audio, 1);
  char* loudness = tonvel_loudness(left, right, 48000, 48000.0);
  const double lufs = number_after(loudness, "\"integrated\":");
  /* The loudness measured from the file must be within 0.1 of the figure the render reported. */
  expect(lufs > rendered_lufs - 0.1 && lufs < rendered_lufs + 0.1, "file loudness agrees with the render's");
  tonvel_string_free(loudness);
  float minima[100], maxima[100], rms[100];
  /* 100 columns of 480 frames each cover 100 × 480 = 48000 frames, the whole file. */
  expect(tonvel_audio_overview(audio, 0, 0, 100, minima, maxima, rms, 480.0) == 100, "overview");
  expect_prefix(tonvel_measure(left, 48000, 48000.0), "{\"confidence\":", "measure");
  expect_prefix(tonvel_measure_stereo(left, right, 48000), "{\"balance\":", "stereo measure");
  expect_prefix(tonvel_envelope(left, 48000, 480, 48000.0, 0.5), "{\"attack_10_90_sec\":", "envelope");
  /* 513 bins is 1024 / 2 + 1, the bin count for a 1024-sample window. */
  float spectrum[513];
  expect(tonvel_spectrum(left, 1024, 3, spectrum) == 1, "spectrum");
  tonvel_audio_free(audio);
}

static void drive_files_and_playback(void) {
  /* mkdtemp rewrites the XXXXXX in place, so folder holds the real directory path afterwards. */
  char folder[] = "/tmp/tonvel-c-XXXXXX";
  expect(mkdtemp(folder) != NULL, "temporary folder");
  char path[256], options[512];
  TonvelCompiler* session = tonvel_compiler_new();
  expect_prefix(tonvel_compiler_compile(session, "main", kSong, NULL), "{\"conflicts\":[],\"diagnostics\":[],\"ok\":true",
                "compile the song");

  snprintf(options, sizeof options,
           "{\"path\":\"%s/mix.flac\",\"format\":\"flac\",\"bit_depth\":16,\"end_sec\":1.0,\"tail\":false}", folder);
  char* rendered = tonvel_compiler_render(session, options, NULL, NULL, NULL);
  expect(rendered != NULL && strncmp(rendered, "{\"cancelled\":false,\"error\":null,\"files\":[{\"channels\":2", 52) == 0,
         "render to FLAC");
  /* The loudness is read before the answer is freed and kept for measure_file, which reopens the
     file later. */
  const double rendered_lufs = number_after(rendered, "\"lufs\":");
  tonvel_string_free(rendered);
  /* With stems on, the render writes the mix file plus one file per track named after it; the
     cleanup list below expects exactly these files. */
  snprintf(options, sizeof options, "{\"path\":\"%s/stems.wav\",\"stems\":true,\"end_sec\":0.5,\"tail\":false}", folder);
  rendered = tonvel_compiler_render(session, options, NULL, NULL, NULL);
  expect(rendered != NULL && strstr(rendered, "stems - lead.wav") != NULL && strstr(rendered, "stems - bass.wav") != NULL,
         "render WAV stems");
  tonvel_string_free(rendered);

  snprintf(path, sizeof path, "%s/song.mid", folder);
  expect_prefix(tonvel_compiler_export_file(session, "midi", path, false), "{\"error\":null,\"ok\":true", "export MIDI");
  /* The MIDI file just exported is read back as a round trip. */
  expect_prefix(tonvel_import_midi(path, "SynthLead"), "{\"error\":null,\"ok\":true,\"source\":", "import MIDI");
  snprintf(path, sizeof path, "%s/song.musicxml", folder);
  expect_prefix(tonvel_compiler_export_file(session, "musicxml", path, false), "{\"error\":null,\"ok\":true",
                "export MusicXML");
  expect_prefix(tonvel_compiler_export_json(session, "timeline"), "{\"bars\":", "timeline export");
  expect_prefix(tonvel_compiler_export_json(session, "score"), "{", "score export");
  expect_prefix(tonvel_compiler_export_json(session, "graph"), "{", "graph export");
  expect_prefix(tonvel_compiler_export_json(session, "program"), "{", "program export");
  expect_prefix(tonvel_format("const  x = 1\n"), "{\"diagnostics\":[],\"ok\":true,\"text\":\"const x = 1\\n\"}", "format");
  /* Twelve slots hold the four entries requested, three values each. */
  uint32_t triples[12];
  expect(tonvel_highlight("const x = 1", triples, 4) == 4 && triples[0] == 0 && triples[1] == 5, "highlight");

  /* The live engine loads from this session, so play_live runs before the session is freed. */
  play_live(session);
  snprintf(path, sizeof path, "%s/mix.flac", folder);
  measure_file(path, rendered_lufs);

  float tone[4800];
  /* A ramp from -0.5 to 0.49 that repeats every 100 samples; 4800 samples is 0.1 s at 48000 Hz. */
  for (int i = 0; i < 4800; ++i) tone[i] = (float)((i % 100) - 50) / 100.0f;
  snprintf(path, sizeof path, "%s/written.aiff", folder);
  /* The same buffer is passed for both channels. */
  expect_prefix(tonvel_write_audio(path, tone, tone, 4800, 24, false, true, false, 48000.0), "{\"bytes\":",
                "write audio");
  expect_prefix(tonvel_effect_response("filter", "{\"cutoff\":500}", 1024, 48000.0, 0.5f), "{\"amplitude\":0.5,",
                "effect response");
  tonvel_compiler_free(session);

  const char* const written[] = {"mix.flac", "stems.wav", "stems - lead.wav", "stems - bass.wav",
                                 "song.mid", "song.musicxml", "written.aiff"};
  for (size_t i = 0; i < sizeof written / sizeof written[0]; ++i) {
    snprintf(path, sizeof path, "%s/%s", folder, written[i]);
    expect(unlink(path) == 0, written[i]);
  }
  /* rmdir fails on a non-empty folder, so any file written beyond the list above fails this check. */
  expect(rmdir(folder) == 0, "only the expected files were written");
}

int main(void) {
  expect(tonvel_abi_version() == 1, "abi version");
  expect_prefix(tonvel_version_json(),
                "{\"build\":\"release\",\"ir_version\":1,\"language_version\":\"0.1\",\"version\":\"0.1.0\"}",
                "version document");
  expect_prefix(tonvel_registry_json(), "{\"engines\":[", "registry document");
  /* Freeing NULL must be a no-op for both release calls. */
  tonvel_string_free(NULL);
  tonvel_compiler_free(NULL);

  TonvelCompiler* session = tonvel_compiler_new();
  expect(session != NULL, "new session");
  expect(!tonvel_compiler_has_program(session), "no program yet");
  tonvel_compiler_set_root(session, NULL);
  /* An overlay is set and then removed by passing NULL text. */
  tonvel_compiler_set_overlay(session, "src/lib/a.tonvel", "x");
  tonvel_compiler_set_overlay(session, "src/lib/a.tonvel", NULL);
  expect_prefix(tonvel_compiler_query(session, "symbols", "", 0), "[]", "symbols of an empty source");
  /* Offset 11 is the length of "tonvel 0.1\n", which puts the cursor at the end of the text. */
  expect_prefix(tonvel_compiler_query(session, "completions", "tonvel 0.1\n", 11), "[", "completions");
  expect_prefix(tonvel_compiler_query(NULL, "symbols", "", 0), "null", "query without a session");

  expect_prefix(tonvel_compiler_compile(NULL, "main", "", NULL),
                "{\"error\":\"null pointer or invalid UTF-8\",\"ok\":false}", "compile without a session");
  expect_prefix(tonvel_compiler_compile(session, "main", NULL, NULL),
                "{\"error\":\"null pointer or invalid UTF-8\",\"ok\":false}", "compile without a source");
  /* The lone 0xC3 byte starts a two-byte UTF-8 sequence that never finishes, so the source is
     refused before compiling. */
  expect_prefix(tonvel_compiler_compile(session, "main", "const x = \"\xC3\"\n", NULL),
                "{\"error\":\"null pointer or invalid UTF-8\",\"ok\":false}", "compile of invalid UTF-8");
  /* A NULL name and unparseable options "{" do not refuse the compile; the broken constant yields
     diagnostics instead. */
  expect_prefix(tonvel_compiler_compile(session, NULL, "const x = \n", "{"),
                "{\"conflicts\":[],\"diagnostics\":[{\"code\":", "compile with an error");
  /* The session was new and this compile failed, so it still has no program. */
  expect(!tonvel_compiler_has_program(session), "a failed compile keeps no program");
  expect_prefix(tonvel_compiler_compile(session, "src/main.tonvel",
                                        "composition \"c\" {\n    instrument a: synth {\n        play C4\n    }\n}\n",
                                        "{\"sample_rate\":44100,\"overrides\":{\"strips\":[]}}"),
                "{\"conflicts\":[],\"diagnostics\":[],\"ok\":true,\"stats\":{", "compile of a composition");
  expect(tonvel_compiler_has_program(session), "a successful compile keeps its program");
  expect_prefix(tonvel_compiler_query(session, "symbols", "const k = 1\n", 0), "[{\"children\":[]",
                "symbols after a compile");
  tonvel_compiler_free(session);
  drive_files_and_playback();
  /* The exit status is 1 if any check failed. */
  return failures == 0 ? 0 : 1;
}
