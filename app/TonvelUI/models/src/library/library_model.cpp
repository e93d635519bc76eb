#include "tonvel_ui/models/library/library_model.hpp"

#include <QPointer>
#include <string>
#include <string_view>
#include <utility>

#include "tonvel_ui/core/bundled_examples.hpp"
#include "tonvel_ui/core/library/library_insertion.hpp"
#include "tonvel_ui/core/library/library_page_text.hpp"
#include "tonvel_ui/core/library/library_texts.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/window_services.hpp"

namespace tonvel_ui::models {

// One insertion: two compiles on a session of its own (the source as it
// stands, then with the item's code), then the replacement of the main
// source. It lives in the care of the document's sources, so it ends even
// when the workspace that started it is gone; it speaks to the workspace only while
// that is still there. When the main source changed during the check, the
// check runs once more on the new text, so that nothing typed meanwhile is
// replaced unseen.
class LibraryInsertionRun final : public QObject {
 public:
  LibraryInsertionRun(const DocumentProject& project, SourceEdits& sources, LibraryModel& library,
                      core::LibraryItem item, std::unique_ptr<CompilerPort> compiler)
      : QObject(&sources),
        project_(project),
        sources_(sources),
        library_(&library),
        item_(std::move(item)),
        compiler_(std::move(compiler)),
        path_(project.main_path()),
        set_clipboard_(library.set_clipboard_),
        undo_key_(library.undo_key_) {}

  void start() { attempt(main_text(), false); }

 private:
  std::string main_text() const { return project_.text(path_).value_or(std::string()); }

  void attempt(std::string source, bool second) {
    std::optional<std::string> candidate = core::LibraryInsertion::inserting(item_, source);
    if (!candidate) return fall_back(core::library_text::kNoPlace);
    // The baseline: a compile that throws counts as no error at all. The
    // answer keeps its own copy of the text: the call's arguments may be
    // built in any order.
    auto on_baseline = [this, source, candidate = std::move(*candidate),
                        second](CompilerPort::CompileAnswer baseline) mutable {
      const std::size_t allowed = baseline ? baseline->errors().size() : 0;
      check(std::move(source), std::move(candidate), allowed, second);
    };
    compiler_->compile(path_, std::move(source), {}, std::move(on_baseline));
  }

  void check(std::string source, std::string candidate, std::size_t allowed, bool second) {
    auto on_check = [this, source = std::move(source), candidate,
                     second, allowed](CompilerPort::CompileAnswer checked) mutable {
      if (!checked || checked->errors().size() > allowed) return fall_back(core::library_text::kRefused);
      std::string now = main_text();
      if (now == source) return replace(candidate);
      if (!second) return attempt(std::move(now), true);
      fall_back(core::library_text::kChanged);
    };
    compiler_->compile(path_, std::move(candidate), {}, std::move(on_check));
  }

  void replace(const std::string& candidate) {
    sources_.replace_text(candidate, path_, QString::fromStdString(core::library_text::insert_step(item_.title())));
    // A lone file is named as the user opened it; the stored key stays.
    const std::string file = project_.shown_source_names().shown_name(path_);
    finish(core::library_text::inserted(file, undo_key_.toStdString()));
  }

  // The item's code, not the candidate source, goes to the clipboard.
  void fall_back(std::string_view reason) {
    if (set_clipboard_) set_clipboard_(QString::fromStdString(core::LibraryInsertion::code(item_)));
    finish(std::string(reason) + std::string(core::library_text::kCopiedInstead));
  }

  void finish(std::string message) {
    if (library_) {
      library_->set_message(std::move(message));
      library_->set_busy(false);
    }
    // Not at once: this runs inside the session's answer.
    deleteLater();
  }

  const DocumentProject& project_;
  SourceEdits& sources_;
  QPointer<LibraryModel> library_;
  const core::LibraryItem item_;
  std::unique_ptr<CompilerPort> compiler_;
  const std::string path_;
  const std::function<void(const QString&)> set_clipboard_;
  const QString undo_key_;
};

LibraryModel::LibraryModel(Services services, QObject* parent)
    : QObject(parent),
      project_(services.project),
      sources_(services.sources),
      window_(services.window),
      set_clipboard_(std::move(services.set_clipboard)),
      copies_(std::move(services.copies)),
      undo_key_(std::move(services.undo_key)),
      catalogue_(services.catalogue ? services.catalogue() : core::LibraryCatalogue{}),
      counts_(core::LibraryPageText::counts(catalogue_)),
      sections_(catalogue_.sections(query_)) {}

LibraryModel::~LibraryModel() = default;

void LibraryModel::set_query(std::string query) {
  if (query == query_) return;
  query_ = std::move(query);
  sections_ = catalogue_.sections(query_);
  emit queryChanged();
  emit sectionsChanged();
}

void LibraryModel::set_selection(std::optional<std::string> id) {
  if (id == selection_) return;
  selection_ = std::move(id);
  emit selectionChanged();
}

const core::LibraryItem* LibraryModel::shown_item() const {
  const core::LibraryItem* first = nullptr;
  for (const core::LibrarySection& section : sections_) {
    for (const core::LibraryItem& item : section.items) {
      if (!first) first = &item;
      if (selection_ && item.id() == *selection_) return &item;
    }
  }
  return first;
}

bool LibraryModel::selection_listed() const {
  if (!selection_) return false;
  const core::LibraryItem* shown = shown_item();
  return shown && shown->id() == *selection_;
}

void LibraryModel::show_engine(const std::string& model) { set_selection("engine:" + model); }

void LibraryModel::copy(const core::LibraryItem& item) {
  if (set_clipboard_) set_clipboard_(QString::fromStdString(core::LibraryInsertion::code(item)));
  set_message(std::string(core::library_text::kCopied));
}

void LibraryModel::insert(const core::LibraryItem& item) {
  if (busy_) return;
  set_busy(true);
  auto* run = new LibraryInsertionRun(project_, sources_, *this, item, window_.new_compiler());
  run->start();
}

void LibraryModel::open_copy(const core::LibraryExample& example) {
  auto copy = core::BundledExamples::copy(example.url.filename().string(), example.url.parent_path(), copies_);
  if (!copy) {
    set_message(copy.error().message);
    return;
  }
  // The opener's error replaces the message.
  auto opened = window_.document_opener().open_document(*copy);
  set_message(opened ? std::string(core::library_text::kOpened) : std::move(opened.error()));
}

void LibraryModel::set_message(std::string message) {
  if (message == message_) return;
  message_ = std::move(message);
  emit messageChanged();
}

void LibraryModel::set_busy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit busyChanged();
}

}  // namespace tonvel_ui::models
