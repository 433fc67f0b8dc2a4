// The engine's output side: the character sink, the copies of a fill
// character, the flush to the destination and the attribute change. A run
// writes into its own output block and hands it to the destination when it
// is full, before an attribute change, and at the end of the run.
#pragma once

#include "print/FormatState.h"
#include "print/PageBreakState.h"
#include "runtime/RuntimeContext.h"

// The run writes to the system console (the pager applies to it alone).
inline bool IsConsoleDestination(const FORMAT_DESTINATION *Destination) {
  EFI_SYSTEM_TABLE *SystemTable = RuntimeContext.SystemTable;
  return SystemTable != nullptr && Destination->Context == SystemTable->ConOut;
}

// The user quit console output at the pager: the run's text is dropped.
// Only a flush can change it.
inline bool OutputQuit(const FORMAT_DESTINATION *Destination) {
  return PageBreakState.Quit && IsConsoleDestination(Destination);
}

inline bool OutputQuit(const FORMAT_STATE *State) { return OutputQuit(&State->Destination); }

// A text the run read lies in the memory the destination writes.
inline bool ReadWrittenMemory(const FORMAT_STATE *State) {
  return State->Destination.Written != nullptr && State->Destination.Written->Read;
}

// Text given to the destination from now on would be lost: it is full, or
// the run read its memory and hands it nothing more.
inline bool DestinationTakesNoMore(const FORMAT_STATE *State) {
  const FORMAT_DESTINATION *Destination = &State->Destination;
  return ReadWrittenMemory(State) ||
         (Destination->TakesNoMore != nullptr && Destination->TakesNoMore(Destination->Context));
}

// Characters the buffer takes before it is full and flushed.
inline UINTN BufferRoom(const FORMAT_STATE *State) { return static_cast<UINTN>(State->BufferEnd - State->Cursor); }

VOID FlushOutput(FORMAT_STATE *State);

// The bytes of a text that a measure of Length characters read: its
// terminator too, unless the limit stopped the measure first.
inline UINTN BytesRead(const TEXT_READER *Reader, UINTN Length, UINTN Limit) {
  UINTN Characters = Length < Limit ? Length + 1 : Length;
  return Characters * (Reader->Is8Bit ? sizeof(CHAR8) : sizeof(CHAR16));
}

// Bytes bytes from Text were read: when they overlap the memory the
// destination writes, the text could have changed under the run.
VOID NoteReadOfWrittenMemory(FORMAT_STATE *State, const VOID *Text, UINTN Bytes);

// Units characters have just been stored at Cursor; a full buffer goes out.
inline VOID Advance(FORMAT_STATE *State, UINTN Units) {
  State->Cursor += Units;
  State->Count += Units;
  if (State->Cursor == State->BufferEnd) {
    FlushOutput(State);
  }
}

// The character sink: a line feed gets its carriage return first.
VOID EmitChar(FORMAT_STATE *State, CHAR16 Character);

// Copies of a fill character, which is never a line feed.
VOID EmitFill(FORMAT_STATE *State, CHAR16 Character, UINTN Copies);

// Most fields have no fill of one kind or another: no call for none.
inline VOID EmitCopies(FORMAT_STATE *State, CHAR16 Character, UINTN Copies) {
  if (Copies != 0) {
    EmitFill(State, Character, Copies);
  }
}

// Length characters of a CHAR16 text, none of them a terminator or a line
// feed, up to the buffer's end at a time.
VOID EmitUnits(FORMAT_STATE *State, const CHAR16 *Text, UINTN Length);

// Length characters of a CHAR16 text, none of them a terminator, of which
// the first Stretch are known to hold no line feed.
VOID EmitText(FORMAT_STATE *State, const CHAR16 *Text, UINTN Length, UINTN Stretch);

VOID ChangeAttribute(FORMAT_STATE *State, UINTN Attribute);
