// Finding the first terminator or stop unit in a CHAR16 text, and copying
// the text up to it on the way: the engine's plain stretches of the format
// end at a terminator, a '%' or a line feed, its item texts at a terminator
// or a line feed.
#pragma once

#include "platform/EfiTypes.h"

// The index of the first unit of From below Limit that is a terminator,
// Stop or OtherStop (pass the same unit twice for a single stop); Limit when
// there is none. Reads nothing when Limit is 0. Unless To is null, the units
// before that index are copied to To, and nothing else is written. Every
// text and every pair of stops takes the same path.
UINTN ScanUnits(CHAR16 *To, const CHAR16 *From, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop);

inline UINTN FindUnit(const CHAR16 *Text, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop) {
  return ScanUnits(nullptr, Text, Limit, Stop, OtherStop);
}

// Returns how many units it copied.
inline UINTN CopyUntilUnit(CHAR16 *To, const CHAR16 *From, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop) {
  return ScanUnits(To, From, Limit, Stop, OtherStop);
}
