// Finding the first of a few chosen units in a CHAR16 text, and copying the
// text up to it on the way, a block of eight units at a time: the engine's
// plain runs and item texts end at a terminator, a '%' or a line feed.
#pragma once

#include "platform/EfiTypes.h"

// The index of the first unit of From below Limit that is a terminator,
// Stop or OtherStop; Limit when there is none. Pass 0 for a stop not needed.
// Reads nothing when Limit is 0. Unless To is null, the units before that
// index are copied to To, and nothing else is written: the copy may go
// straight into a caller's buffer.
UINTN ScanUnits(CHAR16 *To, const CHAR16 *From, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop);

inline UINTN FindUnit(const CHAR16 *Text, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop) {
  return ScanUnits(nullptr, Text, Limit, Stop, OtherStop);
}

// Returns how many units it copied.
inline UINTN CopyUntilUnit(CHAR16 *To, const CHAR16 *From, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop) {
  return ScanUnits(To, From, Limit, Stop, OtherStop);
}
