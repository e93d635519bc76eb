// The painter's side of the display list: what each new kind of op must look
// like once replayed, checked on the pixels of a small image.

#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/picture_shift.hpp"

using namespace tonvel_design;

namespace {

const core::Rgba kRed = core::hex(0xFF0000);
const core::Rgba kBlue = core::hex(0x0000FF);

QImage render(int w, int h, const core::DisplayList& list) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  widgets::replay(p, list);
  return image;
}

int alpha_at(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

core::Path line(core::PointF from, core::PointF to) {
  core::Path path;
  path.move_to(from);
  path.line_to(to);
  return path;
}

// The painted pixels' bounds.
QRect inked(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 64) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// The largest difference of a premultiplied channel (alpha included)
// between two pictures of one size.
int worst_difference(const QImage& one, const QImage& other) {
  int worst = 0;
  for (int y = 0; y < one.height(); ++y)
    for (int x = 0; x < one.width(); ++x) {
      const QRgb a = qPremultiply(one.pixel(x, y));
      const QRgb b = qPremultiply(other.pixel(x, y));
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
    }
  return worst;
}

// The picture `draw` makes at `scale` times the density of `size`, each
// block of scale × scale pixels averaged into one: the painter's shapes with
// their edges' exact areas, near enough.
template <typename Draw>
QImage averaged(QSize size, int scale, Draw draw) {
  const QImage fine = draw(size * scale, static_cast<double>(scale), QImage::Format_ARGB32);
  QImage out(size, QImage::Format_ARGB32);
  const int n = scale * scale;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      int sum[3] = {0, 0, 0};
      for (int v = 0; v < scale; ++v)
        for (int u = 0; u < scale; ++u) {
          const QRgb c = fine.pixel(x * scale + u, y * scale + v);
          sum[0] += qRed(c);
          sum[1] += qGreen(c);
          sum[2] += qBlue(c);
        }
      out.setPixel(x, y, qRgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n));
    }
  return out;
}

}  // namespace

class ReplayTest : public QObject {
  Q_OBJECT

 private slots:
  // Two squares wound the same way overlap; non-zero fills the overlap,
  // even-odd leaves it empty.
  void fillRules() {
    core::Path squares;
    squares.add_rect({0, 0, 20, 20});
    squares.add_rect({10, 0, 20, 20});
    QCOMPARE(alpha_at(render(30, 20, {core::PathFillOp{squares, kRed, core::FillRule::nonZero}}), 15, 10), 255);
    QCOMPARE(alpha_at(render(30, 20, {core::PathFillOp{squares, kRed, core::FillRule::evenOdd}}), 15, 10), 0);
    // A cubic edge bulges out of the straight line between its ends.
    core::Path dome;
    dome.move_to({0, 20});
    dome.cubic_to({0, 0}, {30, 0}, {30, 20});
    dome.close();
    const QImage curved = render(30, 20, {core::PathFillOp{dome, kRed, core::FillRule::nonZero}});
    QCOMPARE(alpha_at(curved, 15, 8), 255);
    QCOMPARE(alpha_at(curved, 15, 2), 0);
  }

  // Dashes are lengths in pixels whatever the width, and butt caps end a
  // dash exactly where it ends.
  void dashesInPixelsWithButtCaps() {
    core::StrokeStyle style;
    style.width = 2;
    style.dashes = {4, 4};
    const QImage image = render(40, 10, {core::PathStrokeOp{line({0, 5}, {40, 5}), kRed, style}});
    QCOMPARE(alpha_at(image, 1, 5), 255);
    QCOMPARE(alpha_at(image, 4, 5), 0);
    QCOMPARE(alpha_at(image, 6, 5), 0);
    QCOMPARE(alpha_at(image, 9, 5), 255);
    // An odd pattern repeats: 3 on, 3 off.
    style.dashes = {3};
    const QImage odd = render(40, 10, {core::PathStrokeOp{line({0, 5}, {40, 5}), kRed, style}});
    QCOMPARE(alpha_at(odd, 1, 5), 255);
    QCOMPARE(alpha_at(odd, 4, 5), 0);
    QCOMPARE(alpha_at(odd, 7, 5), 255);
  }

  // A 22.6° turn has a miter 5.1 widths long: within the limit of 10, so
  // the corner is pointed. An 11.4° turn needs 10.05 widths: past the limit,
  // so it is bevelled, not cut off at the limit.
  void mitreJoinsUpToTen() {
    core::StrokeStyle style;
    style.width = 4;
    core::Path wide;
    wide.move_to({0, 0});
    wide.line_to({50, 10});
    wide.line_to({0, 20});
    QVERIFY(alpha_at(render(80, 20, {core::PathStrokeOp{wide, kRed, style}}), 57, 10) > 128);
    core::Path sharp;
    sharp.move_to({0, 0});
    sharp.line_to({50, 5});
    sharp.line_to({0, 10});
    QCOMPARE(alpha_at(render(80, 10, {core::PathStrokeOp{sharp, kRed, style}}), 56, 5), 0);
  }

  // Pixels stay sharp when an image is stretched: no blend at the seam.
  void imagesWithoutSmoothing() {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255});
    const QImage image = render(20, 10, {core::ImageOp{{0, 0, 20, 10}, 2, 1, pixels}});
    QCOMPARE(image.pixel(9, 5), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(10, 5), qRgb(0, 0, 255));
    // Too few bytes for the size: nothing, rather than a read past the end.
    const QImage short_image = render(20, 10, {core::ImageOp{{0, 0, 20, 10}, 3, 1, pixels}});
    QCOMPARE(alpha_at(short_image, 5, 5), 0);
  }

  // Overlapping translucent dots are one shape: the overlap is no darker.
  void dotsAreOneShape() {
    const QImage image = render(30, 20, {core::DotsOp{{{10, 10}, {16, 10}}, 12, core::with_opacity(kBlue, 0.5)}});
    QCOMPARE(alpha_at(image, 13, 10), alpha_at(image, 6, 10));
  }

  // A translucent path of many parts (drawn through an opaque layer) looks
  // as the same path drawn directly would: its opacity, in its place, inside
  // the clip, at any pixel ratio.
  void translucentPathsOfManyParts() {
    core::Path strokes;
    for (int i = 0; i < 40; ++i) {
      strokes.move_to({i * 2 + 0.5, 2});
      strokes.line_to({i * 2 + 0.5, 18});
    }
    const core::Rgba half = core::with_opacity(kBlue, 0.5);
    for (const double ratio : {1.0, 2.0}) {
      QImage image(static_cast<int>(80 * ratio), static_cast<int>(20 * ratio), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      image.fill(Qt::transparent);
      {
        QPainter p(&image);
        widgets::replay(p, {core::PushClipOp{{{0, 0, 60, 20}}}, core::PathStrokeOp{strokes, half, {}},
                            core::PopClipOp{}});
      }
      const auto at = [&](int x, int y) { return qAlpha(image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio))); };
      QVERIFY(std::abs(at(10, 10) - 128) <= 2);
      QCOMPARE(at(11, 10), 0);
      QCOMPARE(at(10, 1), 0);
      // Outside the clip nothing is drawn.
      QCOMPARE(at(70, 10), 0);
    }
  }

  // Rectangle lists fill as one shape: translucent overlaps stay even,
  // many of them too (drawn through the layer); small corners are notched
  // off, larger ones rounded, and empty rectangles draw nothing.
  void rectangleListsAreOneShape() {
    const core::Rgba half = core::with_opacity(kBlue, 0.5);
    const QImage two = render(40, 20, {core::RectsOp{{{0, 0, 20, 20}, {10, 0, 20, 20}, {35, 0, 0, 20}}, 0, half}});
    QCOMPARE(alpha_at(two, 15, 10), alpha_at(two, 5, 10));
    QVERIFY(std::abs(alpha_at(two, 5, 10) - 128) <= 2);
    QCOMPARE(alpha_at(two, 36, 10), 0);
    std::vector<core::RectF> many;
    for (int i = 0; i < 40; ++i) many.push_back({i * 1.0, 0, 4, 20});
    const QImage layered = render(50, 20, {core::RectsOp{many, 0, half}});
    QVERIFY(std::abs(alpha_at(layered, 20, 10) - 128) <= 2);
    const QImage notched = render(20, 20, {core::RectsOp{{{2, 2, 10, 10}}, 1, kBlue}});
    QCOMPARE(alpha_at(notched, 2, 2), 0);
    QCOMPARE(alpha_at(notched, 3, 2), 255);
    QCOMPARE(alpha_at(notched, 7, 7), 255);
    const QImage rounded = render(20, 20, {core::RectsOp{{{2, 2, 12, 12}}, 5, kBlue}});
    QCOMPARE(alpha_at(rounded, 2, 2), 0);
    QCOMPARE(alpha_at(rounded, 8, 8), 255);
  }

  // Lines that all cover the same rows (a grid over a view) come out as the
  // same list drawn rectangle by rectangle would: translucent, at fractional
  // positions, on a high-density image, under a clip and half off the image.
  void gridLinesMatchTheirShape() {
    const core::Rgba faint = core::with_opacity(kBlue, 0.16);
    std::vector<core::RectF> lines;
    for (int i = 0; i < 40; ++i) lines.push_back({-3.3 + i * 7.37, 0, 1, 120});
    lines.push_back({100, 0, 6, 120});
    lines.push_back({103, 0, 6, 120});
    // A rectangle on other rows keeps the list on the general path: the
    // reference picture. It lies outside every image drawn here.
    std::vector<core::RectF> reference = lines;
    reference.push_back({0, 500, 1, 1});
    struct Case {
      const char* name;
      double ratio;
      bool clipped;
      double shift;
    };
    for (const Case& c : {Case{"plain", 1, false, 0}, Case{"dense", 2, false, 0}, Case{"clipped", 1, true, 0},
                          Case{"shifted", 1, false, 40}}) {
      const auto draw = [&](const std::vector<core::RectF>& rects) {
        QImage image(static_cast<int>(240 * c.ratio), static_cast<int>(100 * c.ratio),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(c.ratio);
        image.fill(QColor(30, 30, 30));
        QPainter p(&image);
        p.translate(0, -c.shift);
        core::DisplayList list;
        if (c.clipped) list.push_back(core::PushClipOp{{{20, 10, 150, 60}, core::ShapeKind::rounded, 8}});
        list.push_back(core::RectsOp{rects, 0, faint});
        if (c.clipped) list.push_back(core::PopClipOp{});
        widgets::replay(p, list);
        return image;
      };
      const QImage fast = draw(lines);
      const QImage slow = draw(reference);
      QVERIFY2(worst_difference(fast, slow) <= 1, c.name);
      // The overlapping pair does not darken where it overlaps.
      const int r = static_cast<int>(104 * c.ratio);
      const int y = static_cast<int>(c.clipped ? 40 * c.ratio : 5 * c.ratio);
      QCOMPARE(fast.pixel(r, y), fast.pixel(static_cast<int>(101 * c.ratio), y));
      QVERIFY2(qBlue(fast.pixel(r, y)) > 30, c.name);
    }
  }

  // Opaque rectangles by the thousand are filled straight into an image's
  // pixels; they come out as the painter fills them: at fractional places,
  // notched or plain, on a high-density image, moved, and under a clip of
  // whole pixels (a rounded clip leaves them to the painter).
  void opaqueRectanglesMatchThePainter() {
    std::vector<core::RectF> plain;
    std::vector<core::RectF> notes;
    for (int i = 0; i < 60; ++i) {
      plain.push_back({1.3 + i * 3.7, 2.6 + (i % 7) * 9.1, 0.4 + (i % 5) * 1.3, 1.7 + (i % 3) * 2.2});
      notes.push_back({2.2 + i * 3.9, 3.0 + (i % 9) * 8, 1.5 + (i % 4), 3.0 + (i % 2) * 2});
    }
    struct Case {
      const char* name;
      double radius;
      double ratio;
      QPointF shift;
      std::optional<core::Shape> clip;
    };
    const std::vector<Case> cases = {
        {"plain", 0, 1, {}, std::nullopt},
        {"notched", 1, 1, {}, std::nullopt},
        {"dense", 1, 2, {}, std::nullopt},
        {"moved", 0, 1, {5, 7}, std::nullopt},
        {"clipped", 1, 1, {}, core::Shape{{30, 10, 120, 50}}},
        {"rounded clip", 1, 1, {}, core::Shape{{30, 10, 120, 50}, core::ShapeKind::rounded, 9}},
    };
    for (const Case& c : cases) {
      // The painter draws on a straight-alpha image itself: the reference.
      const auto draw = [&](QImage::Format format) {
        QImage image(static_cast<int>(240 * c.ratio), static_cast<int>(90 * c.ratio), format);
        image.setDevicePixelRatio(c.ratio);
        image.fill(QColor(250, 250, 250));
        QPainter p(&image);
        p.translate(c.shift);
        core::DisplayList list;
        if (c.clip) list.push_back(core::PushClipOp{*c.clip});
        list.push_back(core::RectsOp{c.radius > 0 ? notes : plain, c.radius, kBlue});
        if (c.clip) list.push_back(core::PopClipOp{});
        widgets::replay(p, list);
        return image;
      };
      const QImage fast = draw(QImage::Format_ARGB32_Premultiplied);
      const QImage slow = draw(QImage::Format_ARGB32);
      QVERIFY2(worst_difference(fast, slow) <= 3, c.name);
      // And they were drawn: many pixels are the rectangles' blue.
      int blue = 0;
      for (int y = 0; y < fast.height(); ++y)
        for (int x = 0; x < fast.width(); ++x) blue += qRed(fast.pixel(x, y)) < 128 ? 1 : 0;
      QVERIFY2(blue > 100, c.name);
    }
  }

  // Opaque rectangles with round corners (notes, and knobs: capsules and
  // dots) are filled straight into an image's pixels too. Each edge pixel
  // is covered by the shape's area over it, as the painter's own shapes at
  // sixteen times the density, averaged down, show: at fractional places,
  // corners up to half a side, on a high-density image, moved and clipped.
  void roundedRectanglesCoverTheirArea() {
    std::vector<core::RectF> notes;
    std::vector<core::PointF> knobs;
    for (int i = 0; i < 40; ++i) {
      notes.push_back({2.2 + i * 5.9, 3.0 + (i % 9) * 8, 1.5 + (i % 6) * 1.7, 3.0 + (i % 2) * 2.5});
      knobs.push_back({4.4 + i * 5.7, 5.3 + (i % 5) * 3.3});
    }
    struct Case {
      const char* name;
      core::DisplayOp op;
      double ratio;
      QPointF shift;
      std::optional<core::Shape> clip;
    };
    const std::vector<Case> cases = {
        {"notes", core::RectsOp{notes, 2, kBlue}, 1, {}, std::nullopt},
        {"capsules", core::RectsOp{notes, 3, kBlue}, 1, {0.3, 0.45}, std::nullopt},
        {"dense", core::RectsOp{notes, 2, kBlue}, 2, {}, std::nullopt},
        {"clipped", core::RectsOp{notes, 3, kBlue}, 1, {}, core::Shape{{30, 10, 120, 50}}},
        {"dots", core::DotsOp{knobs, 6, kBlue}, 1, {0.25, 0}, std::nullopt},
        {"dense dots", core::DotsOp{knobs, 6, kBlue}, 2, {}, std::nullopt},
    };
    for (const Case& c : cases) {
      const auto draw = [&](QSize pixels, double ratio, QImage::Format format) {
        QImage image(pixels, format);
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(250, 250, 250));
        QPainter p(&image);
        p.translate(c.shift);
        core::DisplayList list;
        if (c.clip) list.push_back(core::PushClipOp{*c.clip});
        list.push_back(c.op);
        if (c.clip) list.push_back(core::PopClipOp{});
        widgets::replay(p, list);
        return image;
      };
      const QSize size(static_cast<int>(240 * c.ratio), static_cast<int>(80 * c.ratio));
      const QImage fast = draw(size, c.ratio, QImage::Format_ARGB32_Premultiplied);
      const QImage exact = averaged(size, 16, [&](QSize pixels, double scale, QImage::Format format) {
        return draw(pixels, c.ratio * scale, format);
      });
      QVERIFY2(worst_difference(fast, exact) <= 8, qPrintable(QStringLiteral("%1: %2").arg(c.name).arg(worst_difference(fast, exact))));
      int blue = 0;
      for (int y = 0; y < fast.height(); ++y)
        for (int x = 0; x < fast.width(); ++x) blue += qRed(fast.pixel(x, y)) < 128 ? 1 : 0;
      QVERIFY2(blue > 100, c.name);
    }
  }

  // A rectangle no wider than twice its rounding (a note seen from afar)
  // shows only its middle band: the same band listed plainly, with no
  // rounding, draws the same pixels, opaque or translucent, at any density.
  void narrowRoundedRectanglesAreTheirBands() {
    std::vector<core::RectF> rounded;
    std::vector<core::RectF> bands;
    for (int i = 0; i < 40; ++i) {
      const double w = 0.5 + (i % 4) * 0.5;
      const core::RectF r{1.3 + i * 2.9, 2.2 + (i % 5) * 6.1, w, 2.0 + (i % 3) * 3.0};
      rounded.push_back(r);
      bands.push_back({r.x, r.y + w / 2, w, r.h - w});
    }
    for (const double ratio : {1.0, 2.0}) {
      for (const core::Rgba colour : {kBlue, core::with_opacity(kRed, 0.35)}) {
        const auto draw = [&](const core::RectsOp& op) {
          QImage image(static_cast<int>(120 * ratio), static_cast<int>(40 * ratio), QImage::Format_ARGB32_Premultiplied);
          image.setDevicePixelRatio(ratio);
          image.fill(QColor(250, 250, 250));
          QPainter p(&image);
          widgets::replay(p, {op});
          return image;
        };
        const QImage before = draw(core::RectsOp{rounded, 1, colour});
        int painted = 0;
        for (int y = 0; y < before.height(); ++y)
          for (int x = 0; x < before.width(); ++x) painted += qGreen(before.pixel(x, y)) < 200 ? 1 : 0;
        QVERIFY(painted > 40);
        QCOMPARE(worst_difference(before, draw(core::RectsOp{bands, 0, colour})), 0);
      }
    }
  }

  // Level and upright lines with butt ends (separators, guides) come out
  // as the stroker draws them; a slanted line in the path keeps it on the
  // stroker. Translucent lines that cross are one shape and do not darken
  // each other (the stroker's thin lines would).
  void levelAndUprightStrokes() {
    core::Path lines;
    lines.move_to({0, 10.5});
    lines.line_to({200, 10.5});
    lines.move_to({150, 30.25});
    lines.line_to({20.5, 30.25});
    lines.move_to({60.3, 40});
    lines.line_to({60.3, 80});
    lines.move_to({90, 5});
    lines.line_to({90, 5});
    core::Path slanted = lines;
    slanted.move_to({0, 200});
    slanted.line_to({1, 300});
    core::Path crossing = lines;
    crossing.move_to({100.3, 0});
    crossing.line_to({100.3, 80});
    for (const core::Rgba colour : {kBlue, core::with_opacity(kRed, 0.4)}) {
      for (const double width : {1.0, 2.5}) {
        core::StrokeStyle style;
        style.width = width;
        const QImage fast = render(220, 90, {core::PathStrokeOp{lines, colour, style}});
        const QImage slow = render(220, 90, {core::PathStrokeOp{slanted, colour, style}});
        QVERIFY(worst_difference(fast, slow) <= 3);
        QVERIFY(alpha_at(fast, 100, 10) > 0);
        const QImage crossed = render(220, 90, {core::PathStrokeOp{crossing, colour, style}});
        QCOMPARE(alpha_at(crossed, 100, 10), alpha_at(crossed, 50, 10));
      }
    }
  }

  // A kept picture moved sideways or up and down, with the uncovered strip
  // replayed, is the picture a replay of the moved content draws:
  // backgrounds, notes filled straight into the pixels (plain and notched),
  // a translucent grid over the whole height, a slanted translucent curve
  // and a label that the strip's edge cuts, moved either way, on a plain and
  // a dense image.
  void aMovedPictureIsAFreshReplay() {
    constexpr int kWidth = 240;
    constexpr int kHeight = 60;
    // What a timeline shows with time 0 at `origin` points and its lanes
    // moved `top` points down.
    const auto scene = [](QPointF at, bool curved) {
      const double origin = at.x();
      const double top = at.y();
      core::DisplayList list;
      list.push_back(core::FillOp{{{0, top, kWidth, kHeight}}, core::hex(0xF0F0F0)});
      list.push_back(core::FillOp{{{origin + 30.5, top, 50, kHeight}}, core::with_opacity(kRed, 0.2)});
      std::vector<core::RectF> runs;
      std::vector<core::RectF> notes;
      for (int i = 0; i < 80; ++i) {
        runs.push_back({origin + i * 3.25, top + 4.5 + (i % 9) * 2.75, 1.5, 1.25});
        notes.push_back({origin + 1.5 + i * 4.75, top + 30.25 + (i % 5) * 4, 3.5, 2.5});
      }
      list.push_back(core::RectsOp{runs, 0, kBlue});
      list.push_back(core::RectsOp{notes, 1, kRed});
      std::vector<core::RectF> grid;
      for (int i = 0; i < 30; ++i) grid.push_back({origin + i * 16.5, 0, 1, kHeight});
      list.push_back(core::RectsOp{grid, 0, core::with_opacity(kBlue, 0.16)});
      if (curved) {
        core::Path curve;
        curve.move_to({origin - 8, top + 50});
        curve.line_to({origin + 120, top + 12.5});
        curve.line_to({origin + 300, top + 40});
        list.push_back(core::PathStrokeOp{curve, core::with_opacity(kRed, 0.8), {}});
      }
      list.push_back(core::AnchoredTextOp{{origin + 70, top + 20}, core::TextAnchor::leadingMid, "Bar 12",
                                          core::FontSpec{10, core::FontWeight::medium, core::FontDesign::standard}, kBlue});
      return list;
    };
    const auto fresh = [&](QPointF at, double ratio, bool curved) {
      QImage image(static_cast<int>(kWidth * ratio), static_cast<int>(kHeight * ratio), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      image.fill(Qt::transparent);
      QPainter p(&image);
      widgets::replay(p, scene(at, curved));
      return image;
    };
    const QPointF start(3.25, 1.5);
    // The painter steps a slanted line from where it enters the picture,
    // and a move changes that place: its edge pixels may come out a few
    // 255ths apart, which no one sees. Everything else is the same.
    for (const bool curved : {false, true}) {
      for (const double ratio : {1.0, 2.0}) {
        for (const QPointF move : {QPointF(10, 0), QPointF(-10, 0), QPointF(-37, 0), QPointF(120, 0), QPointF(0, 7),
                                   QPointF(0, -12)}) {
          QImage moved = fresh(start, ratio, curved);
          const std::optional<QRect> strip = widgets::shift_picture(moved, move.x(), move.y());
          QVERIFY(strip.has_value());
          QCOMPARE(move.x() != 0 ? strip->width() : strip->height(), static_cast<int>(std::abs(move.x() + move.y()) * ratio));
          widgets::replay_strip(moved, scene(start + move, curved), *strip);
          QVERIFY(worst_difference(moved, fresh(start + move, ratio, curved)) <= (curved ? 3 : 0));
        }
      }
    }
    // Moves that are not whole pixels, as long as the picture, or both ways
    // at once, and pictures of a fractional ratio or another format, are
    // left alone.
    struct Refused {
      const char* name;
      QPointF move;
      double ratio;
      QImage::Format format;
    };
    for (const Refused& c : {Refused{"half a point", {2.5, 0}, 1, QImage::Format_ARGB32_Premultiplied},
                             Refused{"the whole width", {-240, 0}, 1, QImage::Format_ARGB32_Premultiplied},
                             Refused{"the whole height", {0, 60}, 1, QImage::Format_ARGB32_Premultiplied},
                             Refused{"both ways", {10, 5}, 1, QImage::Format_ARGB32_Premultiplied},
                             Refused{"a fractional ratio", {10, 0}, 1.5, QImage::Format_ARGB32_Premultiplied},
                             Refused{"straight alpha", {10, 0}, 1, QImage::Format_ARGB32},
                             Refused{"not a number", {std::nan(""), 0}, 1, QImage::Format_ARGB32_Premultiplied}}) {
      QImage picture = fresh(start, c.ratio, true).convertToFormat(c.format);
      const QImage before = picture.copy();
      QVERIFY2(!widgets::shift_picture(picture, c.move.x(), c.move.y()).has_value(), c.name);
      QVERIFY2(picture == before, c.name);
    }
  }

  // Text placed by its anchor: a trailing label ends at the point, a
  // top-centred one hangs below it, centred.
  void anchoredText() {
    const core::FontSpec font{12, core::FontWeight::regular, core::FontDesign::standard};
    const QRect trailing =
        inked(render(120, 40, {core::AnchoredTextOp{{100, 20}, core::TextAnchor::trailingMid, "888", font, kRed}}));
    QVERIFY(trailing.right() <= 100);
    QVERIFY(trailing.right() >= 97);
    QVERIFY(std::abs(trailing.center().y() - 20) <= 2);
    const QRect hanging =
        inked(render(120, 40, {core::AnchoredTextOp{{60, 10}, core::TextAnchor::topCentre, "888", font, kRed}}));
    QVERIFY(hanging.top() >= 10);
    QVERIFY(std::abs(hanging.center().x() - 60) <= 1);
  }

  // Text on its baseline: digits stand on it, the anchor picks the end, and
  // a fractional serif size keeps its fraction (a larger size is wider).
  void baselineText() {
    const core::FontSpec serif{15.3, core::FontWeight::bold, core::FontDesign::serif};
    const QRect centred =
        inked(render(120, 60, {core::AnchoredTextOp{{60, 40}, core::TextAnchor::baselineCentre, "44", serif, kRed}}));
    QVERIFY(centred.bottom() <= 40);
    QVERIFY(centred.bottom() >= 38);
    QVERIFY(std::abs(centred.center().x() - 60) <= 1);
    const QRect leading =
        inked(render(120, 60, {core::AnchoredTextOp{{20, 40}, core::TextAnchor::baselineLeading, "44", serif, kRed}}));
    QVERIFY(leading.left() >= 20 && leading.left() <= 23);
    core::FontSpec larger = serif;
    larger.size = 15.7;
    const QRect wider = inked(render(
        120, 60, {core::AnchoredTextOp{{100, 40}, core::TextAnchor::baselineTrailing, "44444", larger, kRed}}));
    const QRect narrower = inked(render(
        120, 60, {core::AnchoredTextOp{{100, 40}, core::TextAnchor::baselineTrailing, "44444", serif, kRed}}));
    QVERIFY(wider.right() <= 100 && narrower.right() <= 100);
    QVERIFY(wider.width() > narrower.width());
  }

  // An ellipse turned on its centre; a quadratic curve bulges like the
  // cubic it is kept as.
  void ellipsesAndQuadratics() {
    core::Path ring;
    ring.add_ellipse({30, 20}, 20, 6, -0.35);
    const QImage image = render(60, 40, {core::PathFillOp{ring, kRed, core::FillRule::nonZero}});
    QCOMPARE(alpha_at(image, 30, 20), 255);
    // Its long axis rises to the right.
    QCOMPARE(alpha_at(image, 46, 14), 255);
    QCOMPARE(alpha_at(image, 46, 26), 0);
    core::Path bow;
    bow.move_to({0, 20});
    bow.quad_to({30, 0}, {60, 20});
    bow.close();
    const QImage bowed = render(60, 40, {core::PathFillOp{bow, kBlue, core::FillRule::nonZero}});
    QCOMPARE(alpha_at(bowed, 30, 12), 255);
    QCOMPARE(alpha_at(bowed, 30, 8), 0);
  }
};

TONVEL_QT_TEST(ReplayTest)
#include "replay_test.moc"
