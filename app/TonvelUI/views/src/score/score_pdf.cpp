#include "tonvel_ui/views/score/score_pdf.hpp"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

std::string score_pdf_data(const core::score::ScoreRenderer& renderer) {
  const core::score::ScoreLayout& layout = renderer.layout();
  QByteArray bytes;
  // Room for a typical page, so the buffer does not grow by copying itself
  // page after page.
  bytes.reserve(static_cast<qsizetype>(layout.pages.size()) * 32 * 1024);
  {
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QPdfWriter writer(&buffer);
    // One unit of the page is one point, as in the layout; Qt already has y
    // pointing down, so the lists need no flip.
    writer.setResolution(72);
    const QPageSize size(QSizeF(layout.paper.width, layout.paper.height), QPageSize::Point,
                         qt_text(layout.paper.name),
                         QPageSize::ExactMatch);
    if (!writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point))) {
      return {};
    }
    writer.setTitle(QString::fromStdString(renderer.score().title));
    writer.setCreator(QStringLiteral("ZUPH Tonvel"));
    QPainter painter;
    if (!painter.begin(&writer)) return {};
    core::score::ScoreRenderOptions options;
    options.paper.reset();
    for (std::size_t page = 0; page < layout.pages.size(); ++page) {
      if (page > 0 && !writer.newPage()) return {};
      tonvel_design::widgets::replay(painter, renderer.draw(static_cast<std::int64_t>(page), options));
    }
    if (!painter.end()) return {};
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace tonvel_ui::views
