// The entry points of the format engine: each tells the engine of its
// destination and runs it.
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
FORMAT_ATTRIBUTES DeviceAttributes(const EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *TextOut) {
  UINTN Current = static_cast<UINTN>(static_cast<INT64>(TextOut->Mode->Attribute));
  UINTN Background = (Current >> 4) & 0x0F;
  UINTN Base = Background << 4;
  return {
      .SetAttribute = DeviceSetAttribute,
      .Current = Current,
      .Normal = Base | (~Background & 0x07),
      .Highlight = Base | EFI_WHITE,
      .Error = Base | EFI_YELLOW,
      .Blue = Base | EFI_LIGHTBLUE,
      .Green = Base | EFI_LIGHTGREEN,
  };
}

EFI_STATUS IgnoreAttribute(VOID *, UINTN) { return EFI_SUCCESS; }

// The buffer destinations have no attributes: the letters stand for 0.
constexpr FORMAT_ATTRIBUTES NoAttributes = {IgnoreAttribute, 0, 0, 0, 0, 0, 0};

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

}  // namespace

UINTN PrintToTextOutput(UINTN Column, UINTN Row, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *TextOut, const CHAR16 *Format,
                        const CHAR8 *AsciiFormat, PRINT_ARGS Args) {
  bool Is8Bit = Format == nullptr;
  FORMAT_ATTRIBUTES Attributes = DeviceAttributes(TextOut);
  FORMAT_DESTINATION Destination = {.Output = DeviceOutputString,
                                    .Context = TextOut,
                                    .TakesNoMore = nullptr,
                                    .Attributes = &Attributes,
                                    .Written = nullptr};
  // Row is not tested: a caller that places the cursor gives both.
  if (Column != PrintKeepCursor) {
    TextOut->SetCursorPosition(TextOut, Column, Row);
  }
  return RunFormat(Is8Bit ? static_cast<const VOID *>(AsciiFormat) : Format, Is8Bit, Args, &Destination);
}

UINTN PrintToConsoleArgs(const CHAR16 *Format, PRINT_ARGS Args) {
  return PrintToTextOutput(PrintKeepCursor, PrintKeepCursor, RuntimeContext.SystemTable->ConOut, Format, nullptr,
                           Args);
}

UINTN PrintToSink(const CHAR16 *Format, PRINT_ARGS Args, VOID *Context, FORMAT_OUTPUT Output,
                  FORMAT_TAKES_NO_MORE TakesNoMore) {
  FORMAT_DESTINATION Destination = {
      .Output = Output, .Context = Context, .TakesNoMore = TakesNoMore, .Attributes = &NoAttributes, .Written = nullptr};
  return RunFormat(Format, FALSE, Args, &Destination);
}

UINTN PrintToBufferArgs(CHAR16 *Buffer, UINTN Size, const CHAR16 *Format, PRINT_ARGS Args) {
  // Below 2 bytes, Size / 2 - 1 would wrap to no limit at all; such a buffer
  // has no room, like one of 2 or 3 bytes.
  UINTN Capacity = Size < 2 * sizeof(CHAR16) ? 0 : Size / sizeof(CHAR16) - 1;
  POOL_STRING String = {Buffer, 0, Capacity};
  // A buffer without room is never written, so nothing the run reads can
  // change under it.
  WRITTEN_MEMORY Written = {Buffer, Buffer + Capacity + 1, FALSE};
  FORMAT_DESTINATION Destination = {.Output = OutputToBuffer,
                                    .Context = &String,
                                    .TakesNoMore = FixedBufferFull,
                                    .Attributes = &NoAttributes,
                                    .Written = Capacity != 0 ? &Written : nullptr};
  RunFormat(Format, FALSE, Args, &Destination);
  // What a run that read the buffer's memory handed over is not its text.
  if (Written.Read) {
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
  FORMAT_DESTINATION Destination = {.Output = OutputToPoolString,
                                    .Context = &Target,
                                    .TakesNoMore = PoolStringDropped,
                                    .Attributes = &NoAttributes,
                                    .Written = nullptr};
  RunFormat(Format, FALSE, Args, &Destination);
  if (Target.Dropped) {
    NoteTextLoss();
  }
  return String->Str;
}
