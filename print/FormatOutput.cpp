#include "print/FormatOutput.h"

#include "print/PageBreak.h"
#include "print/UnitScan.h"
#include "runtime/Memory.h"

namespace {

constexpr UINTN ShortCopyUnits = 8;

// Once console output has been quit, nothing more is stored or counted.
VOID StoreChar(FORMAT_STATE *State, CHAR16 Character) {
  if (OutputQuit(State)) {
    return;
  }
  *State->Cursor = Character;
  Advance(State, 1);
}

// The whole format is measured before the first flush that writes where
// the run may still read it: its directives decide how the values are read.
VOID CheckFormatBeforeWriting(FORMAT_STATE *State) {
  TEXT_READER Format = {State->FormatIs8Bit, 0, State->Format};
  NoteReadOfWrittenMemory(State, State->Format, BytesRead(&Format, MeasureText(&Format, PrecisionNotGiven),
                                                          PrecisionNotGiven));
  State->FormatChecked = TRUE;
}

// The piece goes to the destination, through the pager for the console.
VOID HandOver(FORMAT_STATE *State, UINTN Length) {
  if (PageBreakState.Enabled && IsConsoleDestination(&State->Destination)) {
    PageBreakOutput(State);
    return;
  }
  if (PageBreakState.OutputPause) {
    AwaitOutputPause();
  }
  // The destination's result is not examined: there is nobody to tell.
  State->Destination.Output(State->Destination.Context, State->BufferStart, Length);
}

// Most texts are a number's few digits, for which a call to the block copy
// costs more than the copy; the run's block and the text never overlap.
VOID CopyUnits(CHAR16 *To, const CHAR16 *From, UINTN Units) {
  if (Units > ShortCopyUnits) {
    MemCopy(To, From, Units * sizeof(CHAR16));
    return;
  }
  for (UINTN Index = 0; Index < Units; Index++) {
    To[Index] = From[Index];
  }
}

}  // namespace

VOID NoteReadOfWrittenMemory(FORMAT_STATE *State, const VOID *Text, UINTN Bytes) {
  WRITTEN_MEMORY *Written = State->Destination.Written;
  if (Written == nullptr) {
    return;
  }
  UINTN Start = reinterpret_cast<UINTN>(Text);
  UINTN WrittenStart = reinterpret_cast<UINTN>(Written->Start);
  UINTN WrittenEnd = reinterpret_cast<UINTN>(Written->End);
  if (Bytes != 0 && Start < WrittenEnd && (WrittenStart <= Start || WrittenStart - Start < Bytes)) {
    Written->Read = TRUE;
  }
}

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

// A width or precision may come from data and be near 2^64. Copies that
// would fill the buffer once the destination takes no more are only
// counted, all but the last, which is stored so that a line feed after it
// sees the right character before it.
VOID EmitFill(FORMAT_STATE *State, CHAR16 Character, UINTN Copies) {
  while (Copies > 0 && !OutputQuit(State)) {
    UINTN Room = BufferRoom(State);
    if (Copies > Room && DestinationTakesNoMore(State)) {
      State->Count += Copies - 1;
      Copies = 1;
    }
    UINTN Units = Copies < Room ? Copies : Room;
    for (UINTN Index = 0; Index < Units; Index++) {
      State->Cursor[Index] = Character;
    }
    Copies -= Units;
    Advance(State, Units);
  }
}

VOID EmitUnits(FORMAT_STATE *State, const CHAR16 *Text, UINTN Length) {
  while (Length > 0 && !OutputQuit(State)) {
    UINTN Room = BufferRoom(State);
    UINTN Units = Length < Room ? Length : Room;
    CopyUnits(State->Cursor, Text, Units);
    Text += Units;
    Length -= Units;
    Advance(State, Units);
  }
}

// The stretches between line feeds go in whole, each line feed through
// EmitChar.
VOID EmitText(FORMAT_STATE *State, const CHAR16 *Text, UINTN Length, UINTN Stretch) {
  for (;;) {
    EmitUnits(State, Text, Stretch);
    if (Stretch == Length) {
      return;
    }
    EmitChar(State, u'\n');
    Text += Stretch + 1;
    Length -= Stretch + 1;
    Stretch = FindUnit(Text, Length, u'\n', u'\n');
  }
}

VOID FlushOutput(FORMAT_STATE *State) {
  *State->Cursor = 0;
  UINTN Length = static_cast<UINTN>(State->Cursor - State->BufferStart);
  if (State->Destination.Written != nullptr && !State->FormatChecked) {
    CheckFormatBeforeWriting(State);
  }
  // Once the run has read the destination's own memory the call's text is
  // void, and nothing more goes where the run may still read.
  if (!ReadWrittenMemory(State)) {
    HandOver(State, Length);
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
  State->Destination.Attributes->SetAttribute(State->Destination.Context, Attribute);
  State->Attribute = Attribute;
}
