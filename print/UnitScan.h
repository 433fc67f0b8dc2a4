// Finding the first of a few chosen units in a CHAR16 text, and copying the
// text up to it, eight units at a time: the engine's plain runs and item
// texts end at a terminator, a '%' or a line feed.
#pragma once

#include "platform/EfiTypes.h"

// The index of the first unit of Text below Limit that is a terminator,
// Stop or OtherStop; Limit when there is none. Pass 0 for a stop not needed.
// Reads nothing when Limit is 0.
UINTN FindUnit(const CHAR16 *Text, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop);

// Copies the units of From to To up to the first that is a terminator, Stop
// or OtherStop, at most Limit of them, and returns how many it copied. To
// has room for Limit units; those past the copied ones may be overwritten.
UINTN CopyUntilUnit(CHAR16 *To, const CHAR16 *From, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop);
