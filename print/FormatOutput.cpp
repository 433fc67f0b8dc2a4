#include "print/FormatOutput.h"

#include "print/PageBreak.h"
#include "print/UnitScan.h"

namespace {

// Once console output has been quit, nothing more is stored or counted.
VOID StoreChar(FORMAT_STATE *State, CHAR16 Character) {
  if (OutputQuit(State)) {
    return;
  }
  *State->Cursor = Character;
  Advance(State, 1);
}

}  // namespace

// The unit before Cursor is always the last character of the run's text: at
// BufferStart it is the look-behind, so a CR LF split across two flushes
// stays one line end. The carriage return may fill the buffer, and the
// flush it causes may quit console output: the line feed then goes too.
VOID EmitChar(FORMAT_STATE *State, CHAR16 Character) {
  if (Character == u'\n' && State->Cursor[-1] != u'\r') {
    StoreChar(State, u'\r');
  }
  StoreChar(State, Character);
}

// A width or precision may come from data and be near 2^64. Once the
// destination takes no more, the copies but the last are only counted; the
// last is stored, so that a line feed after it sees the right character
// before it.
VOID EmitCopies(FORMAT_STATE *State, CHAR16 Character, UINTN Copies) {
  while (Copies > 0 && !OutputQuit(State)) {
    if (Copies > 1 && DestinationTakesNoMore(State)) {
      State->Count += Copies - 1;
      Copies = 1;
    }
    UINTN Room = BufferRoom(State);
    UINTN Units = Copies < Room ? Copies : Room;
    for (UINTN Index = 0; Index < Units; Index++) {
      State->Cursor[Index] = Character;
    }
    Copies -= Units;
    Advance(State, Units);
  }
}

// The stretches between line feeds are copied up to the buffer's end; each
// line feed goes through EmitChar.
VOID EmitText(FORMAT_STATE *State, const CHAR16 *Text, UINTN Length) {
  while (Length > 0 && !OutputQuit(State)) {
    UINTN Room = BufferRoom(State);
    UINTN Units = CopyUntilUnit(State->Cursor, Text, Length < Room ? Length : Room, u'\n', u'\n');
    if (Units == 0) {
      EmitChar(State, *Text);
      Units = 1;
    } else {
      Advance(State, Units);
    }
    Text += Units;
    Length -= Units;
  }
}

VOID FlushOutput(FORMAT_STATE *State) {
  *State->Cursor = 0;
  if (PageBreakState.Enabled && IsConsoleDestination(State)) {
    PageBreakOutput(State);
  } else {
    if (PageBreakState.OutputPause) {
      AwaitOutputPause();
    }
    // The destination's result is not examined: there is nobody to tell.
    State->Output(State->Context, State->BufferStart);
  }
  // The last two characters written become the look-behind; with fewer than
  // two new ones the older look-behind shifts down (the ranges overlap, so
  // both are read before either is written).
  CHAR16 Older = State->Cursor[-2];
  CHAR16 Newer = State->Cursor[-1];
  State->BufferStart[-2] = Older;
  State->BufferStart[-1] = Newer;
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
