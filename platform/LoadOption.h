// EFI_LOAD_OPTION, the value of a Boot#### or Driver#### variable, and the
// global variables that list them. The record has parts of variable length,
// so only its fixed head is a structure; the rest follows it unaligned:
//   UINT32 Attributes
//   UINT16 FilePathListLength       bytes of the device path list
//   CHAR16 Description[]            zero-ended
//   EFI_DEVICE_PATH FilePathList[]  FilePathListLength bytes
//   UINT8  OptionalData[]           to the end of the variable
#pragma once

#include "platform/EfiTypes.h"

#pragma pack(push, 1)
struct EFI_LOAD_OPTION_HEAD {
  UINT32 Attributes;
  UINT16 FilePathListLength;
};
#pragma pack(pop)
static_assert(offsetof(EFI_LOAD_OPTION_HEAD, FilePathListLength) == 4);
static_assert(sizeof(EFI_LOAD_OPTION_HEAD) == 6);

// The firmware starts the option only while this bit is set.
constexpr UINT32 LOAD_OPTION_ACTIVE = 0x00000001;

// A Driver#### name: "Driver" and four upper-case hexadecimal digits.
constexpr UINTN DriverOptionNameLength = 10;

// DriverOrder: an array of UINT16 option numbers, first started first.
inline constexpr const CHAR16 *DriverOrderName = u"DriverOrder";
