#pragma once
// File names the application suggests from texts it does not control (a
// composition's title): the user still confirms the path, but a suggestion
// never names another folder or a hidden file. And the names a document's
// sources are shown by.

#include <string>
#include <string_view>

namespace tonvel_ui::core {

// `stem` with every "/" and NUL, and a leading ".", turned into "-", then
// "." and the extension: "a/b" and "flac" give "a-b.flac", ".x" and "pdf"
// give "-x.pdf".
std::string suggested_file_name(std::string_view stem, std::string_view extension);

// How a document's source paths are shown. A lone source file keeps its
// text under the project's main path, but the user opened a file of their
// own name: that name is what tabs, diagnostics and lists show. The paths
// themselves (stored keys, reveal requests) never change.
struct ShownSourceNames {
  // The lone file's main path and the name of the file it was opened
  // from; both empty for a project or a lone file never saved.
  std::string lone_main;
  std::string lone_name;

  // The path as shown: the opened file's name for a lone file's main
  // source, else the path itself.
  std::string shown_path(std::string_view path) const;
  // The last component of the shown path ("src/drums.tonvel" gives
  // "drums.tonvel").
  std::string shown_name(std::string_view path) const;
};

}  // namespace tonvel_ui::core
