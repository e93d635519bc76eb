/*
 * Draws the 3D waterfall with OpenGL. Each upload turns WaterfallData into a mesh of line strips
 * held in one dynamic vertex buffer. paintGL draws a static grid, then each strip marked drawn,
 * through the camera's matrix. Mouse drags, the wheel and the arrow keys move the camera. The GL
 * objects live in Renderer, which initializeGL creates and the destructor releases with the
 * context current. Data handed in before a context exists is kept in last_ and uploaded once the
 * renderer exists. An optional scheduler timer asks for repaints at a set rate, and each frame's
 * timings go to a callback.
 */
#include "tonvel_ui/views/wavelab/waterfall_gl_widget.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <cstddef>
#include <string>
#include <vector>

#include "tonvel_ui/core/wavelab/waterfall_mesh.hpp"

namespace tonvel_ui::views {

namespace {

// The shader: each vertex's position through the camera's matrix, its
// colour passed on unchanged. Compiled from text at the renderer's start.
constexpr const char* kWaterfallVertexShader = R"(
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
uniform mat4 mvp;
out vec4 v_color;
void main() {
  gl_Position = mvp * vec4(position.xyz, 1.0);
  v_color = color;
}
)";
// Each fragment takes the colour carried over from the vertices.
constexpr const char* kWaterfallFragmentShader = R"(
in vec4 v_color;
out vec4 frag_color;
void main() { frag_color = v_color; }
)";

// The stride shared by both attributes, which are read as four floats each from the same
// interleaved vertex.
constexpr GLsizei kVertexBytes = sizeof(core::WaterfallVertex);

}  // namespace

// The GL objects of a working context: made together, gone together.
struct WaterfallGLWidget::Renderer {
  GLuint program = 0;
  // Holds -1 when the linked program has no "mvp" uniform.
  GLint mvp = -1;
  GLuint vao = 0;
  GLuint grid = 0;
  // The number of grid vertices, drawn as GL_LINES.
  GLsizei grid_count = 0;
  // None while there are no slices.
  GLuint vertices = 0;
  // Each strip names a first vertex and a count within the vertices buffer.
  std::vector<core::WaterfallStrip> strips;
};

// Sets four samples for multisampling. No depth or stencil buffer is requested, since paintGL
// disables the depth test. It asks for ES 3.0 or desktop 3.3 core, matching the version headers
// that waterfall_shader prepends.
QSurfaceFormat waterfall_surface_format() {
  QSurfaceFormat format;
  format.setSamples(4);
  format.setDepthBufferSize(0);
  format.setStencilBufferSize(0);
  if (QOpenGLContext::openGLModuleType() == QOpenGLContext::LibGLES) {
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(3, 0);
  } else {
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
  }
  return format;
}

bool waterfall_gl_available() {
  // The probe runs once per process, and its result, true or false, is cached. It creates a
  // context and makes it current on an offscreen surface.
  static const bool available = [] {
    QOpenGLContext context;
    context.setFormat(waterfall_surface_format());
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
    context.doneCurrent();
    return true;
  }();
  return available;
}

WaterfallGLWidget::WaterfallGLWidget(models::Scheduler& scheduler, Clock clock, QWidget* parent)
    : QOpenGLWidget(parent), scheduler_(scheduler), clock_(std::move(clock)) {
  setFormat(waterfall_surface_format());
  // Click focus lets the arrow keys reach keyPressEvent once the user has clicked the view.
  setFocusPolicy(Qt::ClickFocus);
  setAccessibleName(tr(kAccessibleName));
}

WaterfallGLWidget::~WaterfallGLWidget() {
  // The timer goes first, so its callback cannot request an update during teardown.
  frame_timer_.reset();
  // Deleting GL objects needs the widget's context current; with no renderer or no context there
  // is nothing to delete.
  if (renderer_ && context() != nullptr) {
    makeCurrent();
    release_gl();
    doneCurrent();
  }
}

// Needs renderer_ set and the context current. Only the vertex buffer can be 0 here, because a
// renderer is built only after the link has succeeded.
void WaterfallGLWidget::release_gl() {
  glDeleteBuffers(1, &renderer_->grid);
  if (renderer_->vertices != 0) glDeleteBuffers(1, &renderer_->vertices);
  glDeleteVertexArrays(1, &renderer_->vao);
  glDeleteProgram(renderer_->program);
  renderer_.reset();
}

namespace {

GLuint waterfall_shader(QOpenGLExtraFunctions& gl, GLenum kind, const char* body, bool es) {
  // The version header depends on the API in use, and ES also gets a default float precision that
  // its fragment shaders need.
  const std::string text = std::string(es ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n") + body;
  const char* source = text.c_str();
  const GLuint shader = gl.glCreateShader(kind);
  gl.glShaderSource(shader, 1, &source, nullptr);
  gl.glCompileShader(shader);
  GLint ok = GL_FALSE;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // A failed compile deletes the shader and returns 0, which initializeGL checks for.
  if (ok == GL_TRUE) return shader;
  gl.glDeleteShader(shader);
  return 0;
}

// Binds `buffer` as the vertex array's source: position then colour.
void waterfall_attributes(QOpenGLExtraFunctions& gl, GLuint buffer) {
  // Must run with the vertex array bound. paintGL calls this for the grid and again for the
  // vertices, so the array points at whichever buffer was bound last.
  gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
  gl.glEnableVertexAttribArray(0);
  gl.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, kVertexBytes,
                           reinterpret_cast<const void*>(offsetof(core::WaterfallVertex, position)));
  gl.glEnableVertexAttribArray(1);
  gl.glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kVertexBytes,
                           reinterpret_cast<const void*>(offsetof(core::WaterfallVertex, color)));
}

}  // namespace

void WaterfallGLWidget::initializeGL() {
  if (renderer_) {
    // A new context (the widget moved to another window): the old objects
    // went with the old one.
    renderer_.reset();
  }
  // With no usable context renderer_ stays null, and the paint and input handlers return early or
  // pass the event on.
  if (context() == nullptr || !context()->isValid()) return;
  initializeOpenGLFunctions();
  const bool es = context()->isOpenGLES();
  const GLuint vertex = waterfall_shader(*this, GL_VERTEX_SHADER, kWaterfallVertexShader, es);
  const GLuint fragment = waterfall_shader(*this, GL_FRAGMENT_SHADER, kWaterfallFragmentShader, es);
  // Both shaders must compile; otherwise whichever one did compile is deleted and no renderer is
  // made.
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // The shaders can be deleted right after linking, because the program keeps what it needs.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    glDeleteProgram(program);
    return;
  }
  // renderer_ is set only after every step has succeeded, so a non-null renderer_ means the
  // program, vertex array and grid exist.
  auto renderer = std::make_unique<Renderer>();
  renderer->program = program;
  renderer->mvp = glGetUniformLocation(program, "mvp");
  glGenVertexArrays(1, &renderer->vao);
  const std::vector<core::WaterfallVertex> grid = core::waterfall_grid();
  glGenBuffers(1, &renderer->grid);
  glBindBuffer(GL_ARRAY_BUFFER, renderer->grid);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(core::WaterfallVertex)), grid.data(),
               GL_STATIC_DRAW);
  renderer->grid_count = static_cast<GLsizei>(grid.size());
  renderer_ = std::move(renderer);
  // Timing starts here. paintGL uses timing_ only after renderer_ is set, which happens just
  // above.
  timing_.emplace(clock_());
  // Data handed before the context existed.
  if (last_) upload(*last_);
}

void WaterfallGLWidget::set_data(const core::WaterfallData& data) {
  // Equal data skips the mesh rebuild. last_ is stored even without a renderer, so initializeGL
  // can upload it later.
  if (last_ && *last_ == data) return;
  last_ = data;
  if (!renderer_) return;
  // set_data runs outside paintGL, so the context must be made current for the buffer calls.
  makeCurrent();
  upload(data);
  doneCurrent();
  update();
}

void WaterfallGLWidget::upload(const core::WaterfallData& data) {
  core::WaterfallMesh mesh = core::waterfall_mesh(data);
  renderer_->strips = std::move(mesh.strips);
  // An empty mesh deletes the buffer and sets it to 0, which makes paintGL skip the strips. The
  // buffer is created on the first non-empty mesh and refilled on each later one.
  if (mesh.vertices.empty()) {
    if (renderer_->vertices != 0) glDeleteBuffers(1, &renderer_->vertices);
    renderer_->vertices = 0;
  } else {
    if (renderer_->vertices == 0) glGenBuffers(1, &renderer_->vertices);
    glBindBuffer(GL_ARRAY_BUFFER, renderer_->vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(core::WaterfallVertex)),
                 mesh.vertices.data(), GL_DYNAMIC_DRAW);
  }
  // Counts every upload, whether or not it had vertices.
  ++uploads_;
}

// A changed rate replaces the timer, and a rate of zero or below leaves none. For example, 30
// gives a period of 1/30 s, about 33 ms.
void WaterfallGLWidget::set_frames_per_second(std::int64_t fps) {
  if (fps == fps_) return;
  fps_ = fps;
  frame_timer_.reset();
  if (fps <= 0) return;
  frame_timer_ = scheduler_.every(1.0 / static_cast<double>(fps), [this] { update(); });
}

void WaterfallGLWidget::paintGL() {
  if (!renderer_) return;
  // Taken before the clear, so the frame time covers every GL call in this method.
  const double began = clock_();
  glClearColor(kClear[0], kClear[1], kClear[2], kClear[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  // The alpha already in the framebuffer stays: blending the slices' alpha
  // into it would leave the widget translucent when Qt composes it.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  const qreal ratio = devicePixelRatioF();
  // The size is passed in device pixels, multiplied by the device pixel ratio.
  const core::Mat4 mvp = core::waterfall_mvp(camera_, core::waterfall_aspect(width() * ratio, height() * ratio));
  glUseProgram(renderer_->program);
  glUniformMatrix4fv(renderer_->mvp, 1, GL_FALSE, mvp.data());
  glBindVertexArray(renderer_->vao);
  waterfall_attributes(*this, renderer_->grid);
  glDrawArrays(GL_LINES, 0, renderer_->grid_count);
  // With no vertex buffer, no strip is drawn. Otherwise each strip whose drawn() holds is drawn as
  // its own line strip.
  if (renderer_->vertices != 0) {
    waterfall_attributes(*this, renderer_->vertices);
    for (const core::WaterfallStrip& strip : renderer_->strips)
      if (strip.drawn())
        glDrawArrays(GL_LINE_STRIP, static_cast<GLint>(strip.first), static_cast<GLsizei>(strip.count));
  }
  glBindVertexArray(0);
  glUseProgram(0);
  // The callback runs only when frame_completed gives a report and a callback is set.
  const std::optional<core::WaterfallTiming::Report> report = timing_->frame_completed(began, clock_());
  if (report && on_timing_) on_timing_(report->frame_ms, report->encode_ms);
}

void WaterfallGLWidget::mousePressEvent(QMouseEvent* event) {
  // The press point is recorded for any button; moves then work from deltas against the last
  // point.
  drag_from_ = event->position().toPoint();
  event->accept();
}

void WaterfallGLWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QPoint delta = at - drag_from_;
  // The point moves on before the button check, so a later left drag starts from the latest
  // position rather than jumping.
  drag_from_ = at;
  event->accept();
  if (!renderer_ || !(event->buttons() & Qt::LeftButton)) return;
  // Qt's y grows downwards, so a drag down raises the eye.
  camera_.drag(delta.x(), delta.y());
  update();
}

void WaterfallGLWidget::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (!renderer_) return;
  // Pixel deltas, as trackpads send them, are used as they are. Otherwise the angle delta is
  // divided by 120, so one standard wheel notch of 120 gives 1.0.
  const double dy =
      event->pixelDelta().isNull() ? event->angleDelta().y() / 120.0 : static_cast<double>(event->pixelDelta().y());
  camera_.wheel(dy);
  update();
}

void WaterfallGLWidget::keyPressEvent(QKeyEvent* event) {
  std::optional<core::WaterfallKey> key;
  switch (event->key()) {
    case Qt::Key_Left:
      key = core::WaterfallKey::left;
      break;
    case Qt::Key_Right:
      key = core::WaterfallKey::right;
      break;
    case Qt::Key_Down:
      key = core::WaterfallKey::down;
      break;
    case Qt::Key_Up:
      key = core::WaterfallKey::up;
      break;
    default:
      break;
  }
  // Other keys, or any key while there is no renderer, go to the base class so a parent can handle
  // them.
  if (!renderer_ || !key) {
    QOpenGLWidget::keyPressEvent(event);
    return;
  }
  camera_.key(*key);
  event->accept();
  update();
}

}  // namespace tonvel_ui::views
