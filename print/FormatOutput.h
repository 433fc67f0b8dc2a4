// The engine's output side: the output block of a run, the character sink,
// the flush to the destination and the attribute change. The steps every
// run of text takes are inline, so that a short run costs a few stores.
#pragma once

#include "print/FormatState.h"
#include "print/PageBreakState.h"
#include "runtime/Memory.h"
#include "runtime/RuntimeContext.h"

// The run writes to the system console (the pager applies to it alone).
inline bool IsConsoleDestination(const FORMAT_STATE *State) {
  EFI_SYSTEM_TABLE *SystemTable = RuntimeContext.SystemTable;
  return SystemTable != nullptr && State->Context == SystemTable->ConOut;
}

// The user quit console output at the pager: the run's text is dropped.
// Only a flush can change it.
inline bool OutputQuit(const FORMAT_STATE *State) { return PageBreakState.Quit && IsConsoleDestination(State); }

// Text given to the destination from now on would be lost.
inline bool DestinationTakesNoMore(const FORMAT_STATE *State) {
  return State->TakesNoMore != nullptr && State->TakesNoMore(State->Context);
}

// Characters the buffer takes before it is full and flushed.
inline UINTN BufferRoom(const FORMAT_STATE *State) { return static_cast<UINTN>(State->BufferEnd - State->Cursor); }

VOID FlushOutput(FORMAT_STATE *State);

// The piece to come goes into the run's own block.
inline VOID WriteIntoOwnBlock(FORMAT_STATE *State) {
  State->InPlaceStart = nullptr;
  State->BufferStart = State->Block + FormatBufferStartUnit;
  State->BufferEnd = State->Block + FormatBufferEndUnit;
}

// Run characters have just been stored at Cursor; a full buffer goes out.
inline VOID Advance(FORMAT_STATE *State, UINTN Run) {
  State->Cursor += Run;
  State->Count += Run;
  if (State->Cursor == State->BufferEnd) {
    FlushOutput(State);
  }
}

// A number's digits or a character, from the run's scratch: most are a few
// characters, for which the call to a block copy costs more than the copy
// itself. The text never lies where the run writes.
constexpr UINTN ShortCopyUnits = 8;

// The last unit of a block copy is stored on its own: a line feed after the
// text reads it back at once, and a read of a unit that only a wide store
// wrote waits until that store is done.
inline CHAR16 *CopyUnits(CHAR16 *To, const CHAR16 *From, UINTN Units) {
  if (Units > ShortCopyUnits) {
    MemCopy(To, From, (Units - 1) * sizeof(CHAR16));
    To[Units - 1] = From[Units - 1];
    return To + Units;
  }
  for (UINTN Index = 0; Index < Units; Index++) {
    To[Index] = From[Index];
  }
  return To + Units;
}

inline CHAR16 *FillUnits(CHAR16 *To, CHAR16 Character, UINTN Units) {
  for (UINTN Index = 0; Index < Units; Index++) {
    To[Index] = Character;
  }
  return To + Units;
}

VOID EmitChar(FORMAT_STATE *State, CHAR16 Character);

// Copies of a fill character, which is never a line feed, in runs up to the
// buffer's end.
VOID EmitCopies(FORMAT_STATE *State, CHAR16 Character, UINTN Copies);
VOID ChangeAttribute(FORMAT_STATE *State, UINTN Attribute);
