#pragma once
// The project a window edits: the bundle (manifest, studio state, sources,
// instruments), whether it is a package or a lone source file, the file it
// is saved to, and the revision that counts every change. It is the only
// writer of the project while the window is open: each change, whoever asks
// for it, is announced (bundleChanged), raises the revision once and copies
// the project into the document's content box, from which a save may read
// it on another thread. The window's undo history, lent to it, takes the
// steps the other parts register.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_project/uuid.hpp"
#include "tonvel_ui/core/file_names.hpp"
#include "tonvel_ui/models/shared_bundle.hpp"
#include "tonvel_ui/models/undo_manager.hpp"

namespace tonvel_ui::models {

class DocumentModel;
class TonvelDocument;

class DocumentProject final : public QObject {
  Q_OBJECT

 public:
  const SharedBundle& bundle() const { return bundle_; }
  // False for a document opened from a single source file.
  bool is_project() const { return is_project_; }
  const std::optional<std::filesystem::path>& file_url() const { return file_url_; }
  // Set by the window after construction and whenever its file changes; a
  // new file sends the new project root with the next compile.
  void set_file_url(std::optional<std::filesystem::path> url);
  // Changes made through this model; never falls.
  std::int64_t revision() const { return revision_; }
  // Whether there are changes since the last save (or since opening).
  bool is_modified() const { return revision_ != saved_revision_; }
  // The window saved: the current revision is the saved one.
  void mark_saved();
  // Stands for the project's id when the document is a lone file.
  const tonvel_project::Uuid& scratch_id() const { return scratch_id_; }

  const std::string& main_path() const { return bundle_.manifest.main; }
  // The main source first, then the others in Unicode string order.
  std::vector<std::string> source_paths() const;
  std::optional<std::string> text(const std::string& path) const;
  std::map<std::string, std::string> project_instruments() const;
  const tonvel_project::StudioState& studio() const { return bundle_.studio; }
  // The module name the main source is compiled under: the main path for a
  // project, else the file's name, else "main.tonvel".
  std::string compile_name() const;
  // How the sources are shown: a lone file's main source by the name of
  // the file it was opened from or saved to.
  core::ShownSourceNames shown_source_names() const;
  // The project's caches folder (the preview renders there).
  std::filesystem::path cache_directory() const;

  // The changes of the bundle: each is announced and counted as one change.
  void set_source(const std::string& path, SharedText text);
  void erase_source(const std::string& path);
  void set_instrument(const std::string& path, SharedText text);
  void erase_instrument(const std::string& path);
  // Applies `edit` to the studio state; a change is announced and counted.
  // The state before the edit when it moved; none when it did not.
  std::optional<tonvel_project::StudioState> edit_studio(
      const std::function<void(tonvel_project::StudioState&)>& edit);

  // The window's undo manager; while none, edits make no undo steps.
  UndoManager* undo_manager() const;
  void set_undo_manager(UndoManager* manager);
  // Registers an undo step on the window's undo manager, when it has one;
  // a step with a name sets the manager's action name after it.
  void register_undo(std::function<void()> handler, const std::optional<QString>& name,
                     const void* owner = nullptr);
  // Whether the compiler session must get the project root; the compile
  // that sends it clears it.
  bool take_root_changed();

 signals:
  void bundleChanged();
  void fileUrlChanged();
  void revisionChanged();
  void modifiedChanged();

 private:
  friend class DocumentModel;

  DocumentProject(TonvelDocument* document, SharedBundle bundle, bool is_project);

  // Announces a change of the bundle, raises the revision and refreshes the
  // content box.
  void changed();

  QPointer<UndoManager> undo_;
  TonvelDocument* document_;
  SharedBundle bundle_;
  const bool is_project_;
  std::optional<std::filesystem::path> file_url_;
  std::int64_t revision_ = 0;
  std::int64_t saved_revision_ = 0;
  tonvel_project::Uuid scratch_id_;
  bool root_changed_ = true;
};

}  // namespace tonvel_ui::models
