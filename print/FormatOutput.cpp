#include "print/FormatOutput.h"

#include "print/PageBreak.h"

VOID EmitChar(FORMAT_STATE *State, CHAR16 Character) {
  if (OutputQuit(State)) {
    return;
  }
  // At BufferStart the unit before is the look-behind, the last character
  // flushed, so a CR LF split across two flushes stays one line end. The
  // first unit of a buffer written in place has none before it.
  if (Character == u'\n' && (State->Cursor == State->InPlaceStart || State->Cursor[-1] != u'\r')) {
    *State->Cursor = u'\r';
    Advance(State, 1);
  }
  *State->Cursor = Character;
  Advance(State, 1);
}

// A width or precision may come from data and be near 2^64. Once the
// destination takes no more, the copies but the last are only counted; the
// last is stored, so that a line feed after it sees the right character
// before it. Quit console output drops them all.
VOID EmitCopies(FORMAT_STATE *State, CHAR16 Character, UINTN Copies) {
  while (Copies > 0 && !OutputQuit(State)) {
    if (Copies > 1 && DestinationTakesNoMore(State)) {
      State->Count += Copies - 1;
      Copies = 1;
    }
    UINTN Room = BufferRoom(State);
    UINTN Run = Copies < Room ? Copies : Room;
    FillUnits(State->Cursor, Character, Run);
    Copies -= Run;
    Advance(State, Run);
  }
}

VOID FlushOutput(FORMAT_STATE *State) {
  *State->Cursor = 0;
  State->PieceLength = static_cast<UINTN>(State->Cursor - State->BufferStart);
  if (PageBreakState.Enabled && IsConsoleDestination(State)) {
    PageBreakOutput(State);
  } else {
    if (PageBreakState.OutputPause) {
      AwaitOutputPause();
    }
    // The destination's result is not examined: there is nobody to tell.
    State->Output(State->Context, State->BufferStart);
  }
  if (State->InPlaceStart == nullptr) {
    // Keep the last two characters written as the look-behind; with fewer
    // than two new ones the older look-behind shifts down (the ranges
    // overlap, so both are read before either is written).
    CHAR16 Older = State->Cursor[-2];
    CHAR16 Newer = State->Cursor[-1];
    State->BufferStart[-2] = Older;
    State->BufferStart[-1] = Newer;
  } else if (State->Cursor != State->BufferEnd) {
    // Written in place, the text before the cursor is the look-behind.
    State->BufferStart = State->Cursor;
  } else {
    // The destination's buffer is full: the rest goes into the run's block,
    // where the destination takes none of it and nobody reads it.
    WriteIntoOwnBlock(State);
  }
  State->Cursor = State->BufferStart;
}

VOID ChangeAttribute(FORMAT_STATE *State, UINTN Attribute) {
  // Text formatted so far goes out in the attribute it was formatted in.
  FlushOutput(State);
  State->RestoreAttribute = State->Attribute;
  if (State->SetAttribute != nullptr) {
    State->SetAttribute(State->Context, Attribute);
  }
  State->Attribute = Attribute;
}
