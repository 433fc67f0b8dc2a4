// Finding the first terminator or stop unit in a CHAR16 text: the engine's
// plain stretches of the format end at a terminator, a '%' or a line feed,
// its item texts at a terminator or a line feed.
#pragma once

#include "platform/EfiTypes.h"

// A limit that lets a search run to the text's terminator.
constexpr UINTN NoUnitLimit = ~static_cast<UINTN>(0);

// The index of the first unit of Text below Limit that is a terminator, Stop
// or OtherStop (pass the same unit twice for a single stop); Limit when there
// is none. Reads nothing when Limit is 0. Every text and every pair of stops
// takes the same path, but for a text off a unit boundary.
UINTN FindUnit(const CHAR16 *Text, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop);
