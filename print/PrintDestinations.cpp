// The entry points of the format engine: each builds a run's state for its
// destination and runs the engine.
#include "print/Print.h"
#include "print/TextLoss.h"
#include "runtime/RuntimeContext.h"

namespace {

EFI_STATUS DeviceOutputString(VOID *Context, const CHAR16 *Text, UINTN) {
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

EFI_STATUS OutputToBuffer(VOID *Context, const CHAR16 *Text, UINTN Length) {
  return BufferAppendUnits(static_cast<POOL_STRING *>(Context), Text, Length);
}

BOOLEAN FixedBufferFull(VOID *Context) {
  const POOL_STRING *String = static_cast<const POOL_STRING *>(Context);
  return String->Length == String->Capacity;
}

// One PrintAppend: once a growth has failed, the string stays dropped for
// the rest of the run, so that a later flush cannot start a new string that
// holds only the text's tail.
struct APPEND_TARGET {
  POOL_STRING *String;
  BOOLEAN Dropped;
};

EFI_STATUS OutputToPoolString(VOID *Context, const CHAR16 *Text, UINTN Length) {
  APPEND_TARGET *Target = static_cast<APPEND_TARGET *>(Context);
  if (!Target->Dropped) {
    PoolStringAppendUnits(Target->String, Text, Length);
    Target->Dropped = Target->String->Str == nullptr;
  }
  return EFI_SUCCESS;
}

BOOLEAN PoolStringDropped(VOID *Context) { return static_cast<const APPEND_TARGET *>(Context)->Dropped; }

// A run's state as its destination gives it. The record starts all zero, so
// a field nobody names is zero, as the buffer destinations want their
// attributes; the engine sets its own fields when the run starts.
FORMAT_STATE DestinationState(const VOID *Format, BOOLEAN Is8Bit, PRINT_ARGS Args, VOID *Context,
                              FORMAT_OUTPUT Output, FORMAT_TAKES_NO_MORE TakesNoMore) {
  FORMAT_STATE State = {};
  State.Format = Format;
  State.FormatIs8Bit = Is8Bit;
  State.Args = Args;
  State.Output = Output;
  State.Context = Context;
  State.TakesNoMore = TakesNoMore;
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
  FORMAT_STATE State = SinkState(Format, Args, &String, OutputToBuffer, FixedBufferFull);
  // A buffer without room is never written, so nothing the run reads can
  // change under it.
  if (Capacity != 0) {
    State.Written = {Buffer, Buffer + Capacity + 1};
  }
  RunFormat(&State);
  if (State.ReadWrittenMemory) {
    String.Length = 0;
  }
  // A run that could not get its pool blocks wrote nothing at all; the
  // buffer still gets its terminator, so that a caller who does not test
  // the result (a renderer filling an item's scratch) reads an empty text.
  if (Capacity != 0) {
    Buffer[String.Length] = 0;
  }
  return String.Length;
}

CHAR16 *PrintAppendArgs(POOL_STRING *String, const CHAR16 *Format, PRINT_ARGS Args) {
  APPEND_TARGET Target = {String, FALSE};
  FORMAT_STATE State = SinkState(Format, Args, &Target, OutputToPoolString, PoolStringDropped);
  RunFormat(&State);
  if (Target.Dropped) {
    NoteTextLoss();
  }
  return String->Str;
}
