// EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL: the members the format engine calls.
#pragma once

#include "platform/EfiStatus.h"

inline constexpr EFI_GUID EfiSimpleTextOutputProtocolGuid = {
    0x387477C2, 0x69C7, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL;

// Attribute, the console's current text attribute, follows two INT32 fields, which puts it at
// offset 8.
struct SIMPLE_TEXT_OUTPUT_MODE {
  INT32 MaxMode;
  INT32 Mode;
  INT32 Attribute;
  INT32 CursorColumn;
  INT32 CursorRow;
  BOOLEAN CursorVisible;
};
static_assert(offsetof(SIMPLE_TEXT_OUTPUT_MODE, Attribute) == 8);

typedef EFI_STATUS(EFIAPI *EFI_TEXT_STRING)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, const CHAR16 *String);
typedef EFI_STATUS(EFIAPI *EFI_TEXT_SET_ATTRIBUTE)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Attribute);
typedef EFI_STATUS(EFIAPI *EFI_TEXT_SET_CURSOR_POSITION)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, UINTN Column,
                                                         UINTN Row);

// Only OutputString, SetAttribute, SetCursorPosition and Mode are typed; the untyped pointers keep
// the members in between at their places.
struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
  void *Reset;
  EFI_TEXT_STRING OutputString;
  void *TestString;
  void *QueryMode;
  void *SetMode;
  EFI_TEXT_SET_ATTRIBUTE SetAttribute;
  void *ClearScreen;
  EFI_TEXT_SET_CURSOR_POSITION SetCursorPosition;
  void *EnableCursor;
  SIMPLE_TEXT_OUTPUT_MODE *Mode;
};
// Each member is an 8-byte pointer, so the offsets count members: OutputString is member 1 (8),
// SetAttribute member 5 (40), SetCursorPosition member 7 (56) and Mode member 9 (72).
static_assert(offsetof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, OutputString) == 8);
static_assert(offsetof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, SetAttribute) == 40);
static_assert(offsetof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, SetCursorPosition) == 56);
static_assert(offsetof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, Mode) == 72);

// Text attributes: foreground in bits 0-3, background in bits 4-6.
constexpr UINTN EFI_LIGHTGRAY = 0x07;
// These values leave background bits 4-6 at zero, which gives a black background: EFI_YELLOW,
// 0x0E, is yellow on black.
constexpr UINTN EFI_LIGHTBLUE = 0x09;
constexpr UINTN EFI_LIGHTGREEN = 0x0A;
constexpr UINTN EFI_YELLOW = 0x0E;
constexpr UINTN EFI_WHITE = 0x0F;
