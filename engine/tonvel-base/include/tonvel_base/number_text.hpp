#pragma once
// Locale-independent text of numbers, in the spellings the system uses.
// Everything goes through std::to_chars: never printf or iostreams, whose
// output depends on the process locale.

#include <string>

namespace tonvel_base {

// Shortest round-trip text in positional notation (never an exponent), with
// ".0" appended when there is no point: 1.0, 0.25, 10000000000000000000000.0.
// Used for source text. Non-finite values print "inf", "-inf", "NaN".
std::string expr_number_text(double v);

// Shortest round-trip text for JSON documents: ".0" on integral values
// written without exponent (2.0); an exponent form keeps no ".0" (1e+22).
// Returns "null" for a non-finite value.
std::string json_number_text(double v);

// The same for a 32-bit field: the shortest text that reads back as the same
// float (0.8, not 0.800000011920929).
std::string json_float_text(float v);

// Text for messages: shortest round-trip positional text without a trailing
// ".0" (1200, 1000.5, -0.25); non-finite values print "NaN", "inf", "-inf".
std::string message_number_text(double v);

// Shortest round-trip text in std::to_chars' own form: positional or with
// an exponent, whichever is shorter, and no ".0" (2.5, 1e+15, 1e-07,
// 1234567890123456). Non-finite values print "NaN", "inf", "-inf".
std::string shortest_number_text(double v);

// The C library's "%.Nf": `decimals` digits after the point, rounded from the
// exact stored value with ties to even as printf does; `force_sign` puts "+"
// before a value without a minus. Non-finite values print "inf", "-inf" and
// "nan" (never "-nan"; "+inf" and "+nan" with `force_sign`).
std::string fixed_number_text(double v, int decimals, bool force_sign = false);

// The C library's "%.Ng": at most `significant` significant digits (at
// least 1), trailing zeros dropped, an exponent below 1e-4 or from
// 10^significant on: 12.5, 0.3333, 1e+05 for "%.4g". Non-finite values
// print "inf", "-inf" and "nan".
std::string general_number_text(double v, int significant);

}  // namespace tonvel_base
