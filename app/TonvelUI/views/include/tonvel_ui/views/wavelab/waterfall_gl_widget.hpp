#pragma once
// The waterfall's picture on the graphics card: a QOpenGLWidget that owns
// the GL objects (the shader program, the grid's vertex buffer and the
// slices' one), draws the faint grid and one line strip per slice through
// the orbit camera, and turns drags, the wheel and the arrow keys into
// camera moves. The vertices and the matrix come from core; this widget
// only uploads and draws them.
//
// New data is uploaded only when it differs from the last (a still picture,
// held or a whole file, costs no upload). A frame timer on the Scheduler
// asks for a frame at the rate the tool gives, also while the signal is
// held, so the picture can still be orbited. Each frame's interval and
// encode time are measured on the injected clock and reported after every
// 20th frame.
//
// When no context can be made or the shader does not build, the widget has
// no renderer: it draws nothing and its input does nothing.

#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QPoint>
#include <QSurfaceFormat>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "tonvel_ui/core/wavelab/waterfall_camera.hpp"
#include "tonvel_ui/core/wavelab/waterfall_data.hpp"
#include "tonvel_ui/core/wavelab/waterfall_tool.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::views {

// The waterfall's surface: 4 samples, no depth or stencil buffer, a GL 3.3
// core context (GLES 3.0 where the platform only offers GLES).
QSurfaceFormat waterfall_surface_format();

// Whether a context of that format can be made current here; asked of the
// platform once per process (a context over an offscreen surface).
bool waterfall_gl_available();

class WaterfallGLWidget final : public QOpenGLWidget, protected QOpenGLExtraFunctions {
  Q_OBJECT

 public:
  // Seconds on a steady clock.
  using Clock = std::function<double()>;
  using TimingReport = std::function<void(double frame_ms, double encode_ms)>;

  // The accessible name, as assistive technologies read the picture.
  static constexpr const char* kAccessibleName = "3D waterfall of the spectrum. Drag or use the arrow keys to orbit.";
  // The background, under everything drawn.
  static constexpr float kClear[4] = {0.045f, 0.045f, 0.065f, 1.0f};

  WaterfallGLWidget(models::Scheduler& scheduler, Clock clock, QWidget* parent = nullptr);
  ~WaterfallGLWidget() override;

  // Hands data to the renderer unless it equals the last data handed.
  void set_data(const core::WaterfallData& data);
  // The frame timer's rate; 0 or less stops it.
  void set_frames_per_second(std::int64_t fps);
  void set_on_timing(TimingReport report) { on_timing_ = std::move(report); }

  bool has_renderer() const { return renderer_ != nullptr; }
  const core::WaterfallCamera& camera() const { return camera_; }
  // Vertex buffers of slices built since the widget was made.
  std::int64_t uploads() const { return uploads_; }
  std::int64_t frames_per_second() const { return fps_; }
  const std::optional<core::WaterfallTiming>& timing() const { return timing_; }

 protected:
  void initializeGL() override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Renderer;

  void upload(const core::WaterfallData& data);
  void release_gl();

  models::Scheduler& scheduler_;
  Clock clock_;
  std::unique_ptr<Renderer> renderer_;
  core::WaterfallCamera camera_;
  std::optional<core::WaterfallData> last_;
  std::optional<core::WaterfallTiming> timing_;
  TimingReport on_timing_;
  models::TimerHandle frame_timer_;
  std::int64_t fps_ = 0;
  std::int64_t uploads_ = 0;
  QPoint drag_from_;
};

}  // namespace tonvel_ui::views
