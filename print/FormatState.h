// The state of one run of the format engine and of the directive it reads.
// The pager works on FORMAT_STATE; the value renderers write into the item's
// Scratch.
#pragma once

#include "platform/EfiStatus.h"
#include "print/PrintArgs.h"

// Walks a format string or an item text, 8-bit or CHAR16.
struct TEXT_READER {
  BOOLEAN Is8Bit;
  UINTN Position;     // in characters
  const VOID *Text;   // null in an item: no text yet
};

// Units in the scratch block of a run, terminator included.
constexpr UINTN FormatScratchUnits = 100;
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

typedef EFI_STATUS (*FORMAT_OUTPUT)(VOID *Context, const CHAR16 *Text);
typedef EFI_STATUS (*FORMAT_SET_ATTRIBUTE)(VOID *Context, UINTN Attribute);
// TRUE once the destination can take no more text: a full fixed buffer, a
// dropped pool string.
typedef BOOLEAN (*FORMAT_TAKES_NO_MORE)(VOID *Context);

// The fields the engine reads most come first, within the first 128 bytes,
// where an instruction addresses a field with a one-byte offset: the order
// alone is worth over a hundred bytes of the image.
struct FORMAT_STATE {
  const VOID *Format;  // read from its start by a reader of the run's own
  PRINT_ARGS Args;
  // The piece being written, up to Cursor, and where it must be flushed: in
  // the run's own block, or in place in the destination's buffer.
  CHAR16 *BufferStart;
  CHAR16 *BufferEnd;
  CHAR16 *Cursor;
  // Where a destination that holds its text in a buffer of its own lets the
  // run write it in place: the buffer's first unit, which has no unit before
  // it. Null once the run writes into its own block.
  CHAR16 *InPlaceStart;
  FORMAT_OUTPUT Output;
  VOID *Context;
  // Null where the destination always takes more, as a text output device does.
  FORMAT_TAKES_NO_MORE TakesNoMore;
  FORMAT_ITEM *Item;
  // Units in the piece being handed to Output, terminator excluded, for a
  // destination that can see the run (so it need not measure the piece).
  UINTN PieceLength;
  UINTN Count;
  UINTN RestoreAttribute;  // 0: nothing to restore
  UINTN Attribute;
  FORMAT_SET_ATTRIBUTE SetAttribute;  // null for the buffer destinations
  UINTN AttrNormal;
  UINTN AttrHighlight;
  UINTN AttrError;
  UINTN AttrBlue;
  UINTN AttrGreen;
  // The run's own output block.
  CHAR16 *Block;
  BOOLEAN FormatIs8Bit;
};

// The engine. Returns the characters stored, EFI_OUT_OF_RESOURCES when a
// pool block cannot be had, 0 when console output has been quit.
UINTN RunFormat(FORMAT_STATE *State);

// The character at Position; Position advances also past a terminator.
CHAR16 ReadNextChar(TEXT_READER *Reader);

VOID EmitItem(FORMAT_STATE *State);
