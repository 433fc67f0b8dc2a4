// What a destination gives the format engine, the state of one run and of
// the directive it reads. The pager works on FORMAT_STATE; the value
// renderers write into the item's Scratch.
#pragma once

#include "platform/EfiStatus.h"
#include "print/PrintArgs.h"

// Walks a format string or an item text, 8-bit or CHAR16.
struct TEXT_READER {
  BOOLEAN Is8Bit;
  UINTN Position;     // in characters
  const VOID *Text;   // null in an item: no text yet
};

// Units in the scratch block of a run, terminator included: the most a value
// renderer may leave there.
constexpr UINTN FormatScratchUnits = 100;
constexpr UINTN FormatScratchBytes = FormatScratchUnits * sizeof(CHAR16);
// Units in the output block of a run: two of look-behind, then the buffer.
constexpr UINTN FormatBufferUnits = 1024;
constexpr UINTN FormatBufferStartUnit = 2;
constexpr UINTN FormatBufferEndUnit = 1023;

constexpr UINTN PrecisionNotGiven = ~static_cast<UINTN>(0);

constexpr UINTN LengthNotKnown = ~static_cast<UINTN>(0);

struct FORMAT_ITEM {
  TEXT_READER Reader;
  CHAR16 *Scratch;
  // The length of the text where the directive gives it, for a number or a
  // character other than a control character; otherwise LengthNotKnown and
  // the text is measured.
  UINTN KnownLength;
  UINTN Width;
  UINTN Precision;
  UINTN *NumberTarget;  // Width, or Precision after a '.'
  CHAR16 Pad;
  BOOLEAN RightAlign;
  BOOLEAN Comma;
  BOOLEAN Long;
};

// A destination takes each flushed piece: Length characters, terminated.
typedef EFI_STATUS (*FORMAT_OUTPUT)(VOID *Context, const CHAR16 *Text, UINTN Length);
typedef EFI_STATUS (*FORMAT_SET_ATTRIBUTE)(VOID *Context, UINTN Attribute);
// TRUE once the destination can take no more text: a full fixed buffer, a
// dropped pool string.
typedef BOOLEAN (*FORMAT_TAKES_NO_MORE)(VOID *Context);

// The memory a destination writes into, from Start up to End: no text the
// run reads may lie there. The run sets Read when one does: what the
// destination holds then is not the call's text, and the run hands it
// nothing more.
struct WRITTEN_MEMORY {
  const VOID *Start;
  const VOID *End;
  BOOLEAN Read;
};

// The attributes of a text output device: the one it has when the run
// starts, and those the attribute letters stand for. A destination without
// attributes has all of them 0, and setting one does nothing.
struct FORMAT_ATTRIBUTES {
  FORMAT_SET_ATTRIBUTE SetAttribute;
  UINTN Current;
  UINTN Normal;
  UINTN Highlight;
  UINTN Error;
  UINTN Blue;
  UINTN Green;
};

// What a destination tells the engine of itself; null or empty where it has
// nothing to give.
struct FORMAT_DESTINATION {
  FORMAT_OUTPUT Output;
  VOID *Context;
  FORMAT_TAKES_NO_MORE TakesNoMore;  // null: the destination always takes more
  const FORMAT_ATTRIBUTES *Attributes;
  WRITTEN_MEMORY *Written;  // null unless it writes into memory the caller gave
};

// The state of one run, made whole in one place when the run starts (every
// field is named there, so a compiler that warns of a missing initializer
// points at a new one left out).
struct FORMAT_STATE {
  FORMAT_DESTINATION Destination;
  const VOID *Format;  // read from its start by a reader of the run's own
  PRINT_ARGS Args;
  // The piece being written into the run's output block, up to Cursor, and
  // where the block is full and must be flushed.
  CHAR16 *BufferStart;
  CHAR16 *BufferEnd;
  CHAR16 *Cursor;
  FORMAT_ITEM *Item;  // the directive being read
  UINTN Count;
  UINTN Attribute;
  UINTN RestoreAttribute;  // 0: nothing to restore
  BOOLEAN FormatIs8Bit;
  // The format has been held against Written: measured before the first
  // flush that writes there, or known from the run's reading at its end.
  BOOLEAN FormatChecked;
};

// The engine. Returns the characters stored, EFI_OUT_OF_RESOURCES when a
// pool block cannot be had, 0 when console output has been quit.
UINTN RunFormat(const VOID *Format, BOOLEAN FormatIs8Bit, PRINT_ARGS Args, const FORMAT_DESTINATION *Destination);

// The character at Position; Position advances also past a terminator.
CHAR16 ReadNextChar(TEXT_READER *Reader);

// A text's length up to its terminator, at most Limit characters.
UINTN MeasureText(TEXT_READER *Reader, UINTN Limit);
