/*
 * Keeps one counter of lost text; NoteTextLoss raises it and TextLosses reads it.
 */
#include "print/TextLoss.h"

namespace {

constinit UINTN Losses = 0;

}  // namespace

UINTN TextLosses() { return Losses; }

VOID NoteTextLoss() { Losses++; }
