// EFI_SIMPLE_TEXT_INPUT_PROTOCOL: key strokes for the pager.
#pragma once

#include "platform/EfiStatus.h"

inline constexpr EFI_GUID EfiSimpleTextInputProtocolGuid = {
    0x387477C1, 0x69C7, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

// A key with no character, such as Esc, comes with a nonzero ScanCode; with SCAN_NULL the key is
// in UnicodeChar.
struct EFI_INPUT_KEY {
  UINT16 ScanCode;
  CHAR16 UnicodeChar;
};
static_assert(sizeof(EFI_INPUT_KEY) == 4);

constexpr UINT16 SCAN_NULL = 0x00;
constexpr UINT16 SCAN_ESC = 0x17;

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL;

typedef EFI_STATUS(EFIAPI *EFI_INPUT_READ_KEY)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, EFI_INPUT_KEY *Key);

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
  void *Reset;
  EFI_INPUT_READ_KEY ReadKeyStroke;
  EFI_EVENT WaitForKey;
};
// Each member is one 8-byte pointer, so ReadKeyStroke follows Reset at 8 and WaitForKey follows it
// at 16.
static_assert(offsetof(EFI_SIMPLE_TEXT_INPUT_PROTOCOL, ReadKeyStroke) == 8);
static_assert(offsetof(EFI_SIMPLE_TEXT_INPUT_PROTOCOL, WaitForKey) == 16);
