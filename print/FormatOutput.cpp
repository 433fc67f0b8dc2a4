// The engine's output side: the character sink, the flush to the
// destination and the attribute change.
#include "print/FormatState.h"
#include "print/PageBreak.h"
#include "print/PageBreakState.h"
#include "runtime/Memory.h"
#include "runtime/RuntimeContext.h"

bool IsConsoleDestination(const FORMAT_STATE *State) {
  EFI_SYSTEM_TABLE *SystemTable = RuntimeContext.SystemTable;
  return SystemTable != nullptr && State->Context == SystemTable->ConOut;
}

bool OutputQuit(const FORMAT_STATE *State) { return PageBreakState.Quit && IsConsoleDestination(State); }

bool DestinationTakesNoMore(const FORMAT_STATE *State) {
  return State->TakesNoMore != nullptr && State->TakesNoMore(State->Context);
}

namespace {

// Run characters have just been stored at Cursor.
VOID Advance(FORMAT_STATE *State, UINTN Run) {
  State->Cursor += Run;
  State->Count += Run;
  if (State->Cursor == State->BufferEnd) {
    FlushOutput(State);
  }
}

// Most runs between directives are a few characters, for which the call to
// a block copy costs more than the copy itself. The run's text never lies
// in the run's own output block.
constexpr UINTN ShortRunUnits = 8;

VOID CopyUnits(CHAR16 *To, const CHAR16 *From, UINTN Units) {
  if (Units > ShortRunUnits) {
    MemCopy(To, From, Units * sizeof(CHAR16));
    return;
  }
  for (UINTN Index = 0; Index < Units; Index++) {
    To[Index] = From[Index];
  }
}

}  // namespace

VOID EmitChar(FORMAT_STATE *State, CHAR16 Character) {
  if (OutputQuit(State)) {
    return;
  }
  // At BufferStart the unit before is the look-behind, the last character
  // flushed, so a CR LF split across two flushes stays one line end.
  if (Character == u'\n' && State->Cursor[-1] != u'\r') {
    EmitChar(State, u'\r');
  }
  *State->Cursor = Character;
  Advance(State, 1);
}

UINTN EmitRun(FORMAT_STATE *State, const CHAR16 *Text, UINTN Length) {
  UINTN Room = BufferRoom(State);
  UINTN Run = Length < Room ? Length : Room;
  if (!OutputQuit(State)) {
    CopyUnits(State->Cursor, Text, Run);
    Advance(State, Run);
  }
  return Run;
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
    for (UINTN Index = 0; Index < Run; Index++) {
      State->Cursor[Index] = Character;
    }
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
  // Keep the last two characters written as the look-behind; with fewer than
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
