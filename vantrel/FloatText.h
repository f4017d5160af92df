#pragma once
// Shortest round-trip text for a float, byte for byte what
// std::to_chars(first, last, value) writes: the fewest digits that read back
// as the same float (the nearest such digits on a tie), in fixed or
// scientific notation, whichever is shorter (fixed on a tie). Standard
// libraries without float to_chars (the browser build's) use
// WriteShortestFloat; elsewhere FloatToChars is to_chars itself.

#include <cstddef>

namespace vantrel {

/// Room enough for any float written by these functions.
inline constexpr std::size_t FLOAT_TEXT_MAX = 48;

/// Writes finite `v` at `out` (at least FLOAT_TEXT_MAX bytes); returns the end.
char* WriteShortestFloat(char* out, float v);

/// std::to_chars(first, last, v) where the library has it, else
/// WriteShortestFloat; returns the end (nullptr if the text does not fit).
char* FloatToChars(char* first, char* last, float v);

}  // namespace vantrel
