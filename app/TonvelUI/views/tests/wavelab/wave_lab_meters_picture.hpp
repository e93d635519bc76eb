#pragma once
// The wave lab's four meters and inspectors side by side, for a person to
// look at: pictures/wave-lab-meters-light.png and -dark.png, tiled from the
// graph, harmonic lab, spatial lab and loudness history pictures once this
// run has written all four. Each of those picture tests calls it after
// writing its own, so whichever runs last makes it.

#include <QStringList>

#include "tonvel_ui/testing/pictures.hpp"

namespace tonvel_ui::views::testing {

inline bool save_wave_lab_meters_pictures() {
  for (const char* appearance : {"light", "dark"}) {
    QStringList parts;
    for (const char* tool : {"graph", "harmonics", "spatial", "loudness"}) {
      parts << QStringLiteral("wave-lab-%1-%2.png").arg(QLatin1String(tool), QLatin1String(appearance));
    }
    const QString name = QStringLiteral("wave-lab-meters-%1.png").arg(QLatin1String(appearance));
    if (!tonvel_ui::testing::save_tiled_picture(parts, name)) return false;
  }
  return true;
}

}  // namespace tonvel_ui::views::testing
