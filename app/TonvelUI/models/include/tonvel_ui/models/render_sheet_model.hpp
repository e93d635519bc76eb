#pragma once
// The state of a window's render sheet: the eight render settings, kept in
// the user's settings and shared by every window; the normalisation target;
// the render started last, its cancel flag, and its result or failure. The
// render itself goes through a RenderPort (the window's document model), so
// the flow is tested with a fake as well as with the real engine.

#include <QObject>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_bridge/render_export.hpp"
#include "tonvel_bridge/tonvel_error.hpp"
#include "tonvel_ui/core/render_sheet.hpp"
#include "tonvel_ui/models/run_state.hpp"
#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::models {

class DocumentModel;

// What the sheet needs of the window: its run state (rendering, with the
// progress), the master's sample rate of the last compile, and the render.
class RenderPort {
 public:
  using Answer = std::expected<tonvel_bridge::RenderResult, tonvel_bridge::TonvelError>;
  virtual ~RenderPort() = default;
  virtual RunState run_state() const = 0;
  virtual std::optional<std::int64_t> project_rate() const = 0;
  virtual void render(tonvel_bridge::RenderOptions options,
                      std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
                      std::function<void(Answer)> done) = 0;
};

// The port over a document model.
class DocumentRenderPort final : public RenderPort {
 public:
  explicit DocumentRenderPort(DocumentModel& model) : model_(model) {}
  RunState run_state() const override;
  std::optional<std::int64_t> project_rate() const override;
  void render(tonvel_bridge::RenderOptions options, std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
              std::function<void(Answer)> done) override;

 private:
  DocumentModel& model_;
};

class RenderSheetModel final : public QObject {
  Q_OBJECT

 public:
  // `suggested_name` is the composition's title (the file name proposed).
  RenderSheetModel(SettingsStore& settings, RenderPort& port, std::string suggested_name,
                   QObject* parent = nullptr);
  // A render still running is told to stop (its answer then finds no sheet).
  ~RenderSheetModel() override;

  const core::RenderSettings& settings() const { return settings_; }
  double target() const { return target_; }
  const std::optional<tonvel_bridge::RenderResult>& result() const { return result_; }
  const std::optional<std::string>& failure() const { return failure_; }
  bool is_rendering() const { return port_.run_state().is(RunState::Kind::Rendering); }
  double progress() const { return port_.run_state().progress; }
  std::optional<std::int64_t> project_rate() const { return port_.project_rate(); }

  // The user's changes, stored at once; the format and normalisation rules
  // run here only, never when the sheet first shows the stored values.
  void choose_format(const std::string& format);
  void choose_depth(const std::string& value);
  void choose_rate(std::int64_t rate);
  void set_tail(bool on);
  void set_dither(bool on);
  void choose_normalize(const std::string& mode);
  void set_target(double target);
  void set_stems(bool on);

  // The file name the save dialog proposes: the title made safe, a full
  // stop and the format's extension.
  std::string suggested_file_name() const;
  // The save dialog was confirmed with `path`: a new cancel flag, the last
  // result and failure cleared, the render started.
  void start(const std::filesystem::path& path);
  // Sets the cancel flag of the render under way.
  void cancel();
  // Whether the sheet may close (Escape, Close, the window's close box):
  // never while rendering.
  bool can_close() const { return !is_rendering(); }
  // The files of the last result: the mix, then the stems beside it.
  std::optional<std::filesystem::path> result_folder() const;

 public slots:
  // The port's state moved (run state, progress, timeline).
  void port_changed();

 signals:
  void changed();

 private:
  void store();

  SettingsStore& store_;
  RenderPort& port_;
  std::string suggested_name_;
  core::RenderSettings settings_;
  double target_ = -1.0;
  std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation_;
  std::optional<tonvel_bridge::RenderResult> result_;
  std::optional<std::string> failure_;
  // Answers of renders started by an earlier sheet are ignored.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tonvel_ui::models
