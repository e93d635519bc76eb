/*
 * Keeps the manual for the documentation view. open() loads the manual once from manual_root, and
 * on the first open of each visit takes the font size, the opening chapter and a launch action
 * from settings. It also starts a single background build of the search index. Navigation goes
 * through nav_, and each successful move stores the current chapter so a later visit can open
 * there. reset() ends a visit so the next open() rereads those settings, while the manual and the
 * index stay loaded.
 */
#include "tonvel_ui/models/manual/documentation_model.hpp"

#include <utility>

#include "tonvel_ui/core/code/code_space_texts.hpp"
#include "tonvel_ui/models/executor.hpp"
#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::models {

namespace cs = core::settings;

DocumentationModel::DocumentationModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

DocumentationModel::~DocumentationModel() { inbox_.close(); }

std::expected<bool, std::string> DocumentationModel::open() {
  if (!manual_) {
    // With no manual root, and when Manual::open finds nothing, the result is false rather than an
    // error; a load error comes back as its text.
    if (!services_.manual_root) return false;
    auto opened = core::Manual::open(*services_.manual_root);
    if (!opened) return std::unexpected(std::move(opened.error()));
    if (!*opened) return false;
    // The manual is loaded only once; later calls reuse it.
    manual_.emplace(std::move(**opened));
  }
  if (!visit_opened_) {
    visit_opened_ = true;
    SettingsStore& settings = services_.settings;
    font_size_ = core::font_size_or_default(settings.read(cs::kEditorFontSize));
    std::optional<std::string> launch;
    // A launch chapter is used only when settings.given reports kDocsChapter; doc_opening_chapter
    // weighs it against the last chapter read.
    if (auto given = settings.given(cs::kDocsChapter)) launch = given->toStdString();
    // Navigation is cleared so history from an earlier visit is dropped.
    nav_ = {};
    nav_.current = core::doc_opening_chapter(*manual_, launch, settings.read(cs::kDocsLastChapter).toStdString());
    launch_action_.reset();
    if (auto action = settings.given(cs::kDocsAction)) launch_action_ = core::doc_launch_action(action->toStdString());
  }
  // The index reads every chapter, off the main thread, from a copy of the
  // manual; one that comes back after the model went is dropped.
  if (!index_started_) {
    // The index is built once per model, even across reset(); index_ stays empty until the build
    // delivers.
    index_started_ = true;
    auto deliver = inbox_.reply<std::shared_ptr<const core::ManualSearchIndex>>(
        [this](std::shared_ptr<const core::ManualSearchIndex> index) {
          index_ = std::move(index);
          emit indexChanged();
        });
    // The manual is captured by copy, so the executor never touches manual_.
    services_.executor.post([manual = *manual_, deliver = std::move(deliver)] {
      deliver(std::make_shared<const core::ManualSearchIndex>(manual));
    });
  }
  return true;
}

void DocumentationModel::reset() {
  visit_opened_ = false;
  nav_ = {};
  launch_action_.reset();
}

std::optional<std::string> DocumentationModel::launch_search() const {
  if (auto query = services_.settings.given(cs::kDocsSearch)) return query->toStdString();
  return std::nullopt;
}

void DocumentationModel::remember_chapter() {
  // Nothing is written while no chapter is current.
  if (nav_.current) services_.settings.write(cs::kDocsLastChapter, QString::fromStdString(*nav_.current));
}

bool DocumentationModel::go(const std::string& id, std::optional<std::string> anchor, bool record) {
  // Fails without a manual or when nav_ refuses the move; the last chapter is then left as it was.
  if (!manual_ || !nav_.go(*manual_, id, std::move(anchor), record)) return false;
  remember_chapter();
  return true;
}

bool DocumentationModel::step(int offset) {
  if (!manual_ || !nav_.step(*manual_, offset)) return false;
  remember_chapter();
  return true;
}

bool DocumentationModel::go_back() {
  if (!manual_ || !nav_.go_back(*manual_)) return false;
  remember_chapter();
  return true;
}

bool DocumentationModel::go_forward() {
  if (!manual_ || !nav_.go_forward(*manual_)) return false;
  remember_chapter();
  return true;
}

std::unique_ptr<DocRunner> DocumentationModel::make_runner(DocRunner::Alert alert) const {
  return std::make_unique<DocRunner>(DocRunner::Services{services_.window, services_.audio, services_.scheduler,
                                                         services_.executor, std::move(alert)});
}

}  // namespace tonvel_ui::models
