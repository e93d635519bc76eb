/*
 * Builds the text of an envelope readout: a table of measured values, a table of ideal ADSR values
 * when a spec is given, a caption saying which comparison applies, and a footer on the envelope's
 * time step. A measurement that is absent shows as an en dash.
 */
#include "tonvel_ui/core/envelope_readouts.hpp"

#include <algorithm>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

namespace {

constexpr const char* kAbsent = "\u2013";

std::string time_or_absent(const std::optional<double>& seconds) {
  return seconds ? readout_time(*seconds) : std::string(kAbsent);
}

}  // namespace

std::string readout_time(double seconds) {
  // Times under one second read in milliseconds with one decimal and longer ones in seconds with
  // two, so 0.0125 and 1.5 fall on either side of the switch.
  if (seconds < 1) return tonvel_base::fixed_number_text(seconds * 1000, 1) + " ms";
  return tonvel_base::fixed_number_text(seconds, 2) + " s";
}

EnvelopeReadoutTexts envelope_readout_texts(const tonvel_bridge::EnvelopeMeasurement& m,
                                            const std::optional<ADSRSpec>& theory) {
  EnvelopeReadoutTexts out;
  std::string peak = kAbsent;
  if (m.peak) {
    // The peak shows both linear and in dB, with the dB text floored at −120.
    peak = tonvel_base::fixed_number_text(*m.peak, 4) + " \u00B7 " +
           td::format::db(td::format::linear_to_db(*m.peak), -120, 1);
  }
  std::string sustain = kAbsent;
  if (m.sustain_level) {
    // Sustain is a share of the measured peak, floored so a near-zero peak cannot divide by zero.
    // Without a peak the reference is 1, that is, full scale. Sustain 0.3 with peak 0.6 reads "50
    // % of peak".
    const double reference = m.peak ? std::max(*m.peak, 1e-9) : 1.0;
    sustain = tonvel_base::fixed_number_text(*m.sustain_level, 4) + " \u00B7 " +
              tonvel_base::fixed_number_text(*m.sustain_level * 100 / reference, 0) + " % of peak";
  }
  out.measured = {
      {"Peak", peak},
      {"Time of the peak", time_or_absent(m.peak_time_sec)},
      {"Attack (10 % \u2192 90 %)", time_or_absent(m.attack_10_90_sec)},
      {"Decay to within 10 % of sustain", time_or_absent(m.decay_sec)},
      {"Sustain level", sustain},
      {"Release (\u221260 dB after note off)", time_or_absent(m.release_t60_sec)},
  };
  if (theory) {
    out.theoretical = {
        {"Attack / decay", readout_time(theory->attack) + " / " + readout_time(theory->decay)},
        {"Sustain / release",
         tonvel_base::fixed_number_text(theory->sustain * 100, 0) + " % / " + readout_time(theory->release)},
    };
    out.theory_caption =
        "Dashed line: ideal linear ADSR from the instrument's parameters, scaled to the measured peak. "
        "A 10\u201390 % attack is 80 % of a linear attack time; release is the time to zero, not to \u221260 dB.";
  } else {
    out.theory_caption =
        "No ADSR is specified for this instrument (it uses its natural envelope, a preset decides inside the "
        "engine, or the envelope is modulated), so there is no specification to compare with.";
  }
  // States the hop in samples and its length in milliseconds, the step to which every measured
  // time is rounded.
  out.footer = "Envelope = peak per " + std::to_string(m.hop) + " samples (" +
               tonvel_base::fixed_number_text(m.hop_sec * 1000, 2) + " ms); measured times are quantised to that step.";
  return out;
}

}  // namespace tonvel_ui::core
