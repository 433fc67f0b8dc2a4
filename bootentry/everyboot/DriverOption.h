// The Driver#### load option of an every-boot entry: building one, and
// telling whether a stored option starts our driver.
#pragma once

#include "platform/EfiStatus.h"

// The driver image's file name, as it lies beside the application.
inline constexpr const CHAR16 *DriverFileName = u"KelmtraxDriver.efi";

// FilePathListLength is 16 bits wide.
constexpr UINTN LongestPathList = 0xFFFF;

// An active EFI_LOAD_OPTION with the description, the device path (PathSize
// bytes, end node included) and Arguments with its terminator as optional
// data, in a new pool block of *Size bytes; null without pool or for a path
// longer than LongestPathList.
VOID *BuildDriverOption(const CHAR16 *Description, const VOID *Path, UINTN PathSize, const CHAR16 *Arguments,
                        UINTN *Size);

// TRUE when the Size bytes at Value are a well-formed load option whose
// device path ends in a file path naming DriverFileName (in any case, in any
// folder). Nothing outside the Size bytes, or outside a node, is read.
BOOLEAN OptionStartsOurDriver(const VOID *Value, UINTN Size);
