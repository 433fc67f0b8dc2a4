// The entry points of the format engine: each builds a run's state for its
// destination and runs the engine.
#include "print/Print.h"
#include "print/TextLoss.h"
#include "runtime/RuntimeContext.h"

namespace {

EFI_STATUS DeviceOutputString(VOID *Context, const CHAR16 *Text) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *TextOut = static_cast<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *>(Context);
  return TextOut->OutputString(TextOut, Text);
}

EFI_STATUS DeviceSetAttribute(VOID *Context, UINTN Attribute) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *TextOut = static_cast<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *>(Context);
  return TextOut->SetAttribute(TextOut, Attribute);
}

// The five letter attributes keep the device's background.
VOID SetDeviceAttributes(FORMAT_STATE *State, const EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *TextOut) {
  UINTN Current = static_cast<UINTN>(static_cast<INT64>(TextOut->Mode->Attribute));
  UINTN Background = (Current >> 4) & 0x0F;
  UINTN Base = Background << 4;
  State->Attribute = Current;
  State->AttrNormal = Base | (~Background & 0x07);
  State->AttrHighlight = Base | EFI_WHITE;
  State->AttrError = Base | EFI_YELLOW;
  State->AttrBlue = Base | EFI_LIGHTBLUE;
  State->AttrGreen = Base | EFI_LIGHTGREEN;
}

// The buffer destinations see their run, so that each piece's length is
// read from it instead of measured.
struct BUFFER_RUN {
  POOL_STRING *String;
  const FORMAT_STATE *State;
};

// A piece the run wrote in place is only counted; one from the run's own
// block is appended (once the buffer is full, none of it fits).
EFI_STATUS OutputToBuffer(VOID *Context, const CHAR16 *Text) {
  BUFFER_RUN *Run = static_cast<BUFFER_RUN *>(Context);
  if (Run->State->InPlaceStart != nullptr) {
    Run->String->Length += Run->State->PieceLength;
    return EFI_SUCCESS;
  }
  return BufferAppendUnits(Run->String, Text, Run->State->PieceLength);
}

// Whether the format or a value, taken as an address, lies in the buffer: a
// text there could be read after the run had written over it in place.
bool ReadsFromBuffer(const CHAR16 *Buffer, UINTN Size, const CHAR16 *Format, PRINT_ARGS Args) {
  UINTN Start = reinterpret_cast<UINTN>(Buffer);
  bool Inside = reinterpret_cast<UINTN>(Format) - Start < Size;
  for (const UINT64 *Value = Args.Next; Value != Args.End; Value++) {
    Inside |= *Value - Start < Size;
  }
  return Inside;
}

BOOLEAN FixedBufferFull(VOID *Context) {
  const POOL_STRING *String = static_cast<const BUFFER_RUN *>(Context)->String;
  return String->Length == String->Capacity;
}

// One PrintAppend: once a growth has failed, the string stays dropped for
// the rest of the run, so that a later flush cannot start a new string that
// holds only the text's tail.
struct APPEND_RUN {
  BUFFER_RUN Buffer;
  BOOLEAN Dropped;
};

EFI_STATUS OutputToPoolString(VOID *Context, const CHAR16 *Text) {
  APPEND_RUN *Run = static_cast<APPEND_RUN *>(Context);
  if (!Run->Dropped) {
    PoolStringAppendUnits(Run->Buffer.String, Text, Run->Buffer.State->PieceLength);
    Run->Dropped = Run->Buffer.String->Str == nullptr;
  }
  return EFI_SUCCESS;
}

BOOLEAN PoolStringDropped(VOID *Context) { return static_cast<const APPEND_RUN *>(Context)->Dropped; }

// A run's state as its destination gives it, every field named: a record of
// this size cleared as a whole costs a string store whose start-up alone is
// more than a short run. The engine sets its own fields when the run starts.
FORMAT_STATE DestinationState(const VOID *Format, BOOLEAN Is8Bit, PRINT_ARGS Args, VOID *Context,
                              FORMAT_OUTPUT Output, FORMAT_TAKES_NO_MORE TakesNoMore) {
  FORMAT_STATE State;
  State.Format = Format;
  State.FormatIs8Bit = Is8Bit;
  State.Args = Args;
  State.BufferStart = State.BufferEnd = State.Cursor = State.InPlaceStart = nullptr;
  State.Count = 0;
  // The buffer destinations have no attributes.
  State.Attribute = State.RestoreAttribute = 0;
  State.AttrNormal = State.AttrHighlight = State.AttrError = State.AttrBlue = State.AttrGreen = 0;
  State.Output = Output;
  State.SetAttribute = nullptr;
  State.Context = Context;
  State.Item = nullptr;
  State.TakesNoMore = TakesNoMore;
  State.PieceLength = 0;
  return State;
}

FORMAT_STATE SinkState(const CHAR16 *Format, PRINT_ARGS Args, VOID *Context, FORMAT_OUTPUT Output,
                       FORMAT_TAKES_NO_MORE TakesNoMore) {
  return DestinationState(Format, FALSE, Args, Context, Output, TakesNoMore);
}

}  // namespace

UINTN PrintToTextOutput(UINTN Column, UINTN Row, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *TextOut, const CHAR16 *Format,
                        const CHAR8 *AsciiFormat, PRINT_ARGS Args) {
  bool Is8Bit = Format == nullptr;
  FORMAT_STATE State = DestinationState(Is8Bit ? static_cast<const VOID *>(AsciiFormat) : Format, Is8Bit, Args,
                                        TextOut, DeviceOutputString, nullptr);
  State.SetAttribute = DeviceSetAttribute;
  SetDeviceAttributes(&State, TextOut);
  // Row is not tested: a caller that places the cursor gives both.
  if (Column != PrintKeepCursor) {
    TextOut->SetCursorPosition(TextOut, Column, Row);
  }
  return RunFormat(&State);
}

UINTN PrintToConsoleArgs(const CHAR16 *Format, PRINT_ARGS Args) {
  return PrintToTextOutput(PrintKeepCursor, PrintKeepCursor, RuntimeContext.SystemTable->ConOut, Format, nullptr,
                           Args);
}

UINTN PrintToSink(const CHAR16 *Format, PRINT_ARGS Args, VOID *Context, FORMAT_OUTPUT Output,
                  FORMAT_TAKES_NO_MORE TakesNoMore) {
  FORMAT_STATE State = SinkState(Format, Args, Context, Output, TakesNoMore);
  return RunFormat(&State);
}

UINTN PrintToBufferArgs(CHAR16 *Buffer, UINTN Size, const CHAR16 *Format, PRINT_ARGS Args) {
  // Below 2 bytes, Size / 2 - 1 would wrap to no limit at all; such a buffer
  // has no room, like one of 2 or 3 bytes.
  UINTN Capacity = Size < 2 * sizeof(CHAR16) ? 0 : Size / sizeof(CHAR16) - 1;
  POOL_STRING String = {Buffer, 0, Capacity};
  BUFFER_RUN Run = {&String, nullptr};
  FORMAT_STATE State = SinkState(Format, Args, &Run, OutputToBuffer, FixedBufferFull);
  Run.State = &State;
  // The run writes the text into the buffer itself, unless the buffer has no
  // room even for the terminator (nothing may be written there) or the run
  // may read from it: then it writes into its own block, as every other
  // destination's run does, and each piece is appended.
  if (Capacity != 0 && !ReadsFromBuffer(Buffer, Size, Format, Args)) {
    State.BufferStart = State.InPlaceStart = Buffer;
    State.BufferEnd = Buffer + Capacity;
  }
  RunFormat(&State);
  // A run that could not get its pool blocks wrote nothing at all; the
  // buffer still gets its terminator, so that a caller who does not test
  // the result (a renderer filling an item's scratch) reads an empty text.
  if (Capacity != 0) {
    Buffer[String.Length] = 0;
  }
  return String.Length;
}

CHAR16 *PrintAppendArgs(POOL_STRING *String, const CHAR16 *Format, PRINT_ARGS Args) {
  APPEND_RUN Run = {{String, nullptr}, FALSE};
  FORMAT_STATE State = SinkState(Format, Args, &Run, OutputToPoolString, PoolStringDropped);
  Run.Buffer.State = &State;
  RunFormat(&State);
  if (Run.Dropped) {
    NoteTextLoss();
  }
  return String->Str;
}
