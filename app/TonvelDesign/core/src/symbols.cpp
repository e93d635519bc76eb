// Our drawings of the symbols the views use. One row per symbol: its
// name, the freedesktop icon that stands for it, and the drawing. Ink is
// black (stroked, or filled with fill="#000"), cut-outs white.

#include "tonvel_design/core/symbols.hpp"

#include <algorithm>
#include <array>

namespace tonvel_design::core {

namespace {

// Rows must stay in strictly ascending name order, because find_symbol binary-searches them. The
// static_assert below stops the build when a new row breaks the order or repeats a name. Names
// compare as strings, so a name sorts before any longer name it prefixes: "waveform.path" comes
// before "waveform.path.badge.minus", which comes before "waveform.path.ecg". Each drawing is a
// fragment on a 24 by 24 grid; symbol_svg gives it no fill and a round black stroke of width 2, so
// filled parts set fill, and often stroke="none", themselves.
constexpr std::array kSymbols{
    SymbolRow{"arrow.down", "",
              R"svg(<path d="M12 4v16M6 14l6 6 6-6"/>)svg"},
    SymbolRow{"arrow.left.and.right.square", "",
              R"svg(<rect x="3" y="3" width="18" height="18" rx="3"/><path d="M7 12h10M9.5 9.5L7 12l2.5 2.5M14.5 9.5L17 12l-2.5 2.5"/>)svg"},
    SymbolRow{"arrow.triangle.2.circlepath", "view-refresh",
              R"svg(<path d="M20 11a8 8 0 0 0-14-5L4 8M4 3v5h5M4 13a8 8 0 0 0 14 5l2-2M20 21v-5h-5"/>)svg"},
    SymbolRow{"arrow.triangle.branch", "",
              R"svg(<path d="M6 21V4M3 7l3-3 3 3M6 16c0-6 12-5 12-12M15 7l3-3 3 3"/>)svg"},
    SymbolRow{"arrow.turn.down.right", "",
              R"svg(<path d="M5 4v7a4 4 0 0 0 4 4h11M15 10l5 5-5 5"/>)svg"},
    SymbolRow{"arrow.up", "",
              R"svg(<path d="M12 20V4M6 10l6-6 6 6"/>)svg"},
    SymbolRow{"arrow.up.forward.square", "",
              R"svg(<rect x="3" y="3" width="18" height="18" rx="3"/><path d="M9 15l6-6M10 9h5v5"/>)svg"},
    SymbolRow{"arrow.uturn.backward", "edit-undo",
              R"svg(<path d="M9 14L4 9l5-5M4 9h11a5 5 0 0 1 0 10h-4"/>)svg"},
    SymbolRow{"backward.end.fill", "media-skip-backward",
              R"svg(<rect x="4" y="5" width="3" height="14" rx="1" fill="#000" stroke="none"/><path d="M19.5 5v14L9 12z" fill="#000"/>)svg"},
    SymbolRow{"book", "help-contents",
              R"svg(<path d="M12 6.5C10 4.5 6 4 3 5v14c3-1 7-.5 9 1.5 2-2 6-2.5 9-1.5V5c-3-1-7-.5-9 1.5zM12 6.5v14"/>)svg"},
    SymbolRow{"chart.bar.fill", "",
              R"svg(<rect x="3" y="13" width="4.5" height="8" rx="1" fill="#000" stroke="none"/><rect x="9.75" y="3" width="4.5" height="18" rx="1" fill="#000" stroke="none"/><rect x="16.5" y="8" width="4.5" height="13" rx="1" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"chart.bar.xaxis", "",
              R"svg(<path d="M3 21h18M6 17v-4M10 17V7M14 17v-7M18 17V4"/>)svg"},
    SymbolRow{"checkmark.circle.fill", "",
              R"svg(<circle cx="12" cy="12" r="10" fill="#000" stroke="none"/><path d="M7.5 12.5l3 3 6-6.5" stroke="#fff"/>)svg"},
    SymbolRow{"chevron.down", "go-down",
              R"svg(<path d="M6 9l6 6 6-6"/>)svg"},
    SymbolRow{"chevron.left", "go-previous",
              R"svg(<path d="M15 6l-6 6 6 6"/>)svg"},
    SymbolRow{"chevron.left.forwardslash.chevron.right", "",
              R"svg(<path d="M8 7l-5 5 5 5M16 7l5 5-5 5M14 4l-4 16"/>)svg"},
    SymbolRow{"chevron.right", "go-next",
              R"svg(<path d="M9 6l6 6-6 6"/>)svg"},
    SymbolRow{"chevron.up", "go-up",
              R"svg(<path d="M6 15l6-6 6 6"/>)svg"},
    SymbolRow{"command", "",
              R"svg(<path d="M9 9V6a3 3 0 1 0-3 3h12a3 3 0 1 0-3-3v12a3 3 0 1 0 3-3H6a3 3 0 1 0 3 3z"/>)svg"},
    SymbolRow{"cpu", "",
              R"svg(<rect x="6" y="6" width="12" height="12" rx="2"/><rect x="9.5" y="9.5" width="5" height="5" fill="#000" stroke="none"/><path d="M9.5 2.5v3M14.5 2.5v3M9.5 18.5v3M14.5 18.5v3M2.5 9.5h3M2.5 14.5h3M18.5 9.5h3M18.5 14.5h3"/>)svg"},
    SymbolRow{"cube.transparent", "",
              R"svg(<path d="M12 2.5l8.5 4.75v9.5L12 21.5l-8.5-4.75v-9.5zM3.5 7.25L12 12l8.5-4.75M12 12v9.5"/><path d="M12 2.5v9.5M3.5 16.75L12 12l8.5 4.75" stroke-dasharray="1.5 2"/>)svg"},
    SymbolRow{"curlybraces", "",
              R"svg(<path d="M9 3H8a2 2 0 0 0-2 2v4.5a2 2 0 0 1-2 2.5 2 2 0 0 1 2 2.5V19a2 2 0 0 0 2 2h1M15 3h1a2 2 0 0 1 2 2v4.5a2 2 0 0 0 2 2.5 2 2 0 0 0-2 2.5V19a2 2 0 0 1-2 2h-1"/>)svg"},
    SymbolRow{"desktopcomputer", "computer",
              R"svg(<rect x="2.5" y="3" width="19" height="13" rx="2"/><path d="M12 16v4M8 20.5h8"/>)svg"},
    SymbolRow{"dial.medium", "",
              R"svg(<circle cx="12" cy="12" r="8.5"/><path d="M12 12l4-4M12 1.5v2M1.5 12h2M20.5 12h2"/>)svg"},
    SymbolRow{"doc.badge.plus", "document-new",
              R"svg(<path d="M12 21H7a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h7l5 5v4M14 3v5h5M18 15v6M15 18h6"/>)svg"},
    SymbolRow{"doc.text", "text-x-generic",
              R"svg(<path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8zM14 3v5h5M9 13h6M9 17h6"/>)svg"},
    SymbolRow{"doc.text.magnifyingglass", "",
              R"svg(<path d="M12 21H7a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h7l5 5v3M14 3v5h5M9 9h2M9 13h2"/><circle cx="16" cy="16" r="3"/><path d="M18.5 18.5L21 21"/>)svg"},
    SymbolRow{"dot.radiowaves.left.and.right", "",
              R"svg(<circle cx="12" cy="12" r="2" fill="#000" stroke="none"/><path d="M8 8a5.5 5.5 0 0 0 0 8M16 8a5.5 5.5 0 0 1 0 8M5 5a9.5 9.5 0 0 0 0 14M19 5a9.5 9.5 0 0 1 0 14"/>)svg"},
    SymbolRow{"exclamationmark.octagon.fill", "dialog-error",
              R"svg(<path d="M8.3 2.5h7.4l5.8 5.8v7.4l-5.8 5.8H8.3l-5.8-5.8V8.3z" fill="#000" stroke="none"/><path d="M12 7v6" stroke="#fff"/><circle cx="12" cy="16.5" r="1.2" fill="#fff" stroke="none"/>)svg"},
    SymbolRow{"exclamationmark.triangle.fill", "dialog-warning",
              R"svg(<path d="M12 3L2 20.5h20z" fill="#000"/><path d="M12 9.5v5" stroke="#fff"/><circle cx="12" cy="17.5" r="1.2" fill="#fff" stroke="none"/>)svg"},
    SymbolRow{"gearshape.2", "preferences-system",
              R"svg(<circle cx="12" cy="12" r="3"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/><circle cx="12" cy="12" r="6.5"/>)svg"},
    SymbolRow{"hammer", "",
              R"svg(<path d="M14 6l-7.5 7.5a2 2 0 0 0 0 2.8L8 17.8"/><path d="M11 4h5l4 4-3 3-7-7z" fill="#000"/><path d="M9 13l-5.5 5.5a2 2 0 0 0 2.8 2.8L12 16"/>)svg"},
    SymbolRow{"hand.raised.fill", "",
              R"svg(<path d="M7 12V6.5a1.5 1.5 0 0 1 3 0V11V4.5a1.5 1.5 0 0 1 3 0V11V5.5a1.5 1.5 0 0 1 3 0V11V8.5a1.5 1.5 0 0 1 3 0V14c0 4.5-3 7.5-7 7.5-3 0-4.5-1.5-6-4l-2.5-4a1.5 1.5 0 0 1 2.5-1.5z" fill="#000" stroke-width="1.5"/>)svg"},
    SymbolRow{"hifispeaker", "audio-speakers",
              R"svg(<rect x="5" y="2.5" width="14" height="19" rx="2"/><circle cx="12" cy="14.5" r="3.5"/><circle cx="12" cy="7" r="1.3" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"info.circle", "dialog-information",
              R"svg(<circle cx="12" cy="12" r="9.5"/><path d="M12 11v6"/><circle cx="12" cy="7.5" r="1.2" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"info.circle.fill", "",
              R"svg(<circle cx="12" cy="12" r="10" fill="#000" stroke="none"/><path d="M12 11v6" stroke="#fff"/><circle cx="12" cy="7.5" r="1.2" fill="#fff" stroke="none"/>)svg"},
    SymbolRow{"lightbulb.fill", "",
              R"svg(<path d="M12 2.5a6.5 6.5 0 0 0-3.5 12V17h7v-2.5a6.5 6.5 0 0 0-3.5-12z" fill="#000"/><path d="M9 20.5h6"/>)svg"},
    SymbolRow{"line.diagonal.arrow", "",
              R"svg(<path d="M4 20L20 4M12 4h8v8"/>)svg"},
    SymbolRow{"list.bullet.rectangle", "",
              R"svg(<rect x="2.5" y="4" width="19" height="16" rx="2.5"/><path d="M10 9h8M10 15h8"/><circle cx="6.5" cy="9" r="1.2" fill="#000" stroke="none"/><circle cx="6.5" cy="15" r="1.2" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"macwindow.on.rectangle", "",
              R"svg(<rect x="7" y="3" width="14" height="12" rx="2"/><path d="M7 7h14M4 8v11a2 2 0 0 0 2 2h11"/>)svg"},
    SymbolRow{"magnifyingglass", "edit-find",
              R"svg(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21"/>)svg"},
    SymbolRow{"metronome", "",
              R"svg(<path d="M9 3h6l4.5 18h-15zM5.5 16h13M12 16l5-11"/>)svg"},
    SymbolRow{"minus.magnifyingglass", "zoom-out",
              R"svg(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21M7.5 10.5h6"/>)svg"},
    SymbolRow{"music.note", "audio-x-generic",
              R"svg(<path d="M15 17V4l5-1.5"/><circle cx="11.5" cy="17" r="3.5" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"music.note.list", "",
              R"svg(<path d="M3 6h9M3 11h9M3 16h6M19 16V4l3-1"/><circle cx="16.5" cy="16.5" r="2.5" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"network", "network-workgroup",
              R"svg(<circle cx="12" cy="5" r="2.5"/><circle cx="5" cy="19" r="2.5"/><circle cx="19" cy="19" r="2.5"/><path d="M12 7.5V12M12 12l-5.5 5M12 12l5.5 5"/>)svg"},
    SymbolRow{"number", "",
              R"svg(<path d="M9.5 3L7.5 21M16.5 3l-2 18M4 8.5h16M3.5 15.5h16"/>)svg"},
    SymbolRow{"pause.circle", "",
              R"svg(<circle cx="12" cy="12" r="9.5"/><path d="M10 8.5v7M14 8.5v7"/>)svg"},
    SymbolRow{"pause.fill", "media-playback-pause",
              R"svg(<rect x="6" y="4.5" width="4" height="15" rx="1" fill="#000" stroke="none"/><rect x="14" y="4.5" width="4" height="15" rx="1" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"pencil.circle.fill", "",
              R"svg(<circle cx="12" cy="12" r="10" fill="#000" stroke="none"/><path d="M8 16l1-3.5 6-6 2.5 2.5-6 6z" stroke="#fff" stroke-width="1.5"/>)svg"},
    SymbolRow{"pianokeys", "",
              R"svg(<rect x="3" y="4" width="18" height="16" rx="2"/><path d="M9 13v7M15 13v7"/><rect x="7.5" y="4" width="3" height="9" fill="#000" stroke="none"/><rect x="13.5" y="4" width="3" height="9" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"play.fill", "media-playback-start",
              R"svg(<path d="M7 4.5v15l12.5-7.5z" fill="#000"/>)svg"},
    SymbolRow{"plus", "list-add",
              R"svg(<path d="M12 5v14M5 12h14"/>)svg"},
    SymbolRow{"plus.magnifyingglass", "zoom-in",
              R"svg(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21M10.5 7.5v6M7.5 10.5h6"/>)svg"},
    SymbolRow{"point.3.connected.trianglepath.dotted", "",
              R"svg(<path d="M12 5.5L5.5 17.5M12 5.5l6.5 12M7 19h10" stroke-dasharray="1.5 2.5"/><circle cx="12" cy="4.5" r="2.5"/><circle cx="4.5" cy="19" r="2.5"/><circle cx="19.5" cy="19" r="2.5"/>)svg"},
    SymbolRow{"point.3.filled.connected.trianglepath.dotted", "",
              R"svg(<path d="M12 5.5L5.5 17.5M12 5.5l6.5 12M7 19h10" stroke-dasharray="1.5 2.5"/><circle cx="12" cy="4.5" r="2.5" fill="#000" stroke="none"/><circle cx="4.5" cy="19" r="2.5" fill="#000" stroke="none"/><circle cx="19.5" cy="19" r="2.5" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"repeat", "media-playlist-repeat",
              R"svg(<path d="M4 11V9a3 3 0 0 1 3-3h13M17 3l3 3-3 3M20 13v2a3 3 0 0 1-3 3H4M7 21l-3-3 3-3"/>)svg"},
    SymbolRow{"scissors", "edit-cut",
              R"svg(<circle cx="6" cy="6" r="3"/><circle cx="6" cy="18" r="3"/><path d="M8.5 7.5L20 19M8.5 16.5L20 5"/>)svg"},
    SymbolRow{"scope", "",
              R"svg(<circle cx="12" cy="12" r="8"/><circle cx="12" cy="12" r="3"/><path d="M12 1.5v4M12 18.5v4M1.5 12h4M18.5 12h4"/>)svg"},
    SymbolRow{"slider.horizontal.3", "",
              R"svg(<path d="M3 6h18M3 12h18M3 18h18"/><circle cx="15" cy="6" r="2.5" fill="#000" stroke="none"/><circle cx="8" cy="12" r="2.5" fill="#000" stroke="none"/><circle cx="17" cy="18" r="2.5" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"slider.vertical.3", "",
              R"svg(<path d="M6 3v18M12 3v18M18 3v18"/><circle cx="6" cy="9" r="2.5" fill="#000" stroke="none"/><circle cx="12" cy="16" r="2.5" fill="#000" stroke="none"/><circle cx="18" cy="7" r="2.5" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"sparkles", "",
              R"svg(<path d="M10 2.5l1.9 5.6L17.5 10l-5.6 1.9L10 17.5l-1.9-5.6L2.5 10l5.6-1.9z" fill="#000" stroke="none"/><path d="M18 14l1 2.5 2.5 1-2.5 1-1 2.5-1-2.5-2.5-1 2.5-1z" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"speaker.slash", "audio-volume-muted",
              R"svg(<path d="M4 9h3l5-4.5v15L7 15H4z" fill="#000"/><path d="M3 3l18 18"/>)svg"},
    SymbolRow{"speaker.wave.2", "audio-volume-medium",
              R"svg(<path d="M4 9h3l5-4.5v15L7 15H4z" fill="#000"/><path d="M15.5 9a4 4 0 0 1 0 6M18 6.5a7.5 7.5 0 0 1 0 11"/>)svg"},
    SymbolRow{"speaker.wave.3", "audio-volume-high",
              R"svg(<path d="M3 9h3l5-4.5v15L6 15H3z" fill="#000"/><path d="M14 9.5a3.5 3.5 0 0 1 0 5M16.5 7a7 7 0 0 1 0 10M19 4.5a10.5 10.5 0 0 1 0 15"/>)svg"},
    SymbolRow{"square.and.arrow.up", "document-send",
              R"svg(<path d="M8 9H6a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V10a1 1 0 0 0-1-1h-2M12 15V3M8.5 6.5L12 3l3.5 3.5"/>)svg"},
    SymbolRow{"square.and.arrow.up.on.square", "document-export",
              R"svg(<path d="M8 11H6a1 1 0 0 0-1 1v8a1 1 0 0 0 1 1h10a1 1 0 0 0 1-1v-2M13 15V3M9.5 6.5L13 3l3.5 3.5M16 9h2a1 1 0 0 1 1 1v5"/>)svg"},
    SymbolRow{"square.grid.2x2", "",
              R"svg(<rect x="3" y="3" width="7.5" height="7.5" rx="1.5"/><rect x="13.5" y="3" width="7.5" height="7.5" rx="1.5"/><rect x="3" y="13.5" width="7.5" height="7.5" rx="1.5"/><rect x="13.5" y="13.5" width="7.5" height="7.5" rx="1.5"/>)svg"},
    SymbolRow{"square.grid.3x3.fill", "",
              R"svg(<rect x="3" y="3" width="5" height="5" rx="1" fill="#000" stroke="none"/><rect x="9.5" y="3" width="5" height="5" rx="1" fill="#000" stroke="none"/><rect x="16" y="3" width="5" height="5" rx="1" fill="#000" stroke="none"/><rect x="3" y="9.5" width="5" height="5" rx="1" fill="#000" stroke="none"/><rect x="9.5" y="9.5" width="5" height="5" rx="1" fill="#000" stroke="none"/><rect x="16" y="9.5" width="5" height="5" rx="1" fill="#000" stroke="none"/><rect x="3" y="16" width="5" height="5" rx="1" fill="#000" stroke="none"/><rect x="9.5" y="16" width="5" height="5" rx="1" fill="#000" stroke="none"/><rect x="16" y="16" width="5" height="5" rx="1" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"stop.fill", "media-playback-stop",
              R"svg(<rect x="5" y="5" width="14" height="14" rx="2" fill="#000" stroke="none"/>)svg"},
    SymbolRow{"text.alignleft", "format-justify-left",
              R"svg(<path d="M4 6h16M4 10h10M4 14h16M4 18h10"/>)svg"},
    SymbolRow{"text.bubble", "",
              R"svg(<path d="M4 4h16a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H10l-5 4v-4H4a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1zM7 8.5h10M7 12.5h7"/>)svg"},
    SymbolRow{"text.magnifyingglass", "",
              R"svg(<path d="M3 5h14M3 10h7M3 15h5"/><circle cx="15" cy="15" r="4"/><path d="M18 18l3 3"/>)svg"},
    SymbolRow{"waveform.badge.magnifyingglass", "",
              R"svg(<path d="M3 12h2M7 8v8M11 5v10M15 8v1"/><circle cx="16" cy="15" r="3.5"/><path d="M18.5 17.5L21.5 20.5"/>)svg"},
    SymbolRow{"waveform.path", "",
              R"svg(<path d="M2 12h2l2-5 3 10 3-14 3 14 3-10 2 5h2"/>)svg"},
    SymbolRow{"waveform.path.badge.minus", "",
              R"svg(<path d="M2 12h2l2-5 3 10 3-14 2.5 11"/><path d="M16 18h6"/>)svg"},
    SymbolRow{"waveform.path.ecg", "",
              R"svg(<path d="M2 12h4l2.5-6 3.5 12 3-15 2.5 9H22"/>)svg"},
    SymbolRow{"waveform.slash", "",
              R"svg(<path d="M3 12h2M7 8v8M11 5v14M15 8v8M19 10v4M3 3l18 18"/>)svg"},
    SymbolRow{"xmark.circle", "",
              R"svg(<circle cx="12" cy="12" r="9.5"/><path d="M9 9l6 6M15 9l-6 6"/>)svg"},
    SymbolRow{"xmark.circle.fill", "",
              R"svg(<circle cx="12" cy="12" r="10" fill="#000" stroke="none"/><path d="M9 9l6 6M15 9l-6 6" stroke="#fff"/>)svg"},
    SymbolRow{"xmark.octagon.fill", "",
              R"svg(<path d="M8.3 2.5h7.4l5.8 5.8v7.4l-5.8 5.8H8.3l-5.8-5.8V8.3z" fill="#000" stroke="none"/><path d="M9 9l6 6M15 9l-6 6" stroke="#fff"/>)svg"},
};

// Runs at compile time over every adjacent pair. It uses < rather than <=, so a repeated name
// fails just as an out-of-order one does.
constexpr bool names_are_sorted() {
  for (std::size_t i = 1; i < kSymbols.size(); ++i) {
    if (!(kSymbols[i - 1].name < kSymbols[i].name)) return false;
  }
  return true;
}
// A false result stops the build, so find_symbol never runs on an unsorted table.
static_assert(names_are_sorted(), "kSymbols is sorted by name, each name once");

}  // namespace

// A view over the whole static table in name order, valid for the life of the program.
std::span<const SymbolRow> symbols() { return kSymbols; }

// lower_bound with a row-to-name comparator returns the first row whose name is not less than the
// one asked for.
const SymbolRow* find_symbol(std::string_view name) {
  const auto it = std::lower_bound(kSymbols.begin(), kSymbols.end(), name,
                                   [](const SymbolRow& row, std::string_view n) { return row.name < n; });
  // When the name is absent, lower_bound lands on the next name, so "arrow" would land on
  // "arrow.down"; the exact comparison turns that into nullptr. A hit points into the static table
  // and stays valid.
  return it != kSymbols.end() && it->name == name ? &*it : nullptr;
}

// Wraps one row's fragment in a full 24 by 24 SVG document. A group sets defaults for every
// element inside it: no fill, black stroke of width 2, round caps and joins. Elements override
// these with their own fill, stroke, stroke-width or stroke-dasharray.
std::string symbol_svg(const SymbolRow& row) {
  // The two adjacent raw literals join into one string: the root element, then the opening of the
  // style group.
  std::string out =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
      R"(<g fill="none" stroke="#000" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)";
  // The fragment is appended as it is, with no escaping or checking.
  out += row.svg;
  // The group and then the root are closed, so the fragment sits inside the group and takes its
  // defaults.
  out += "</g></svg>";
  return out;
}

}  // namespace tonvel_design::core
