// The Driver#### and DriverOrder variables, as the every-boot set-up reads
// and writes them: global variables, non-volatile, reachable at boot and at
// run time.
#pragma once

#include "platform/LoadOption.h"
#include "platform/EfiStatus.h"

// "Driver####" with upper-case hexadecimal digits, and its terminator.
struct OPTION_NAME {
  CHAR16 Text[DriverOptionNameLength + 1];
};

OPTION_NAME DriverOptionName(UINT16 Number);

// A size of 0 deletes the variable.
EFI_STATUS WriteOptionVariable(const CHAR16 *Name, UINTN Size, const VOID *Value);

// DriverOrder as the firmware keeps it; an absent variable is an empty order.
struct DRIVER_ORDER {
  UINT16 *Numbers;  // pool block, or null
  UINTN Count;
};

// EFI_VOLUME_CORRUPTED for a value that is no whole number of entries, the
// firmware's status for one that cannot be read; the order is empty then.
EFI_STATUS ReadDriverOrder(DRIVER_ORDER *Order);
VOID FreeDriverOrder(DRIVER_ORDER *Order);
BOOLEAN OrderLists(const DRIVER_ORDER *Order, UINT16 Number);

// TRUE when neither a Driver#### variable nor DriverOrder has the number; a
// variable that cannot be looked at counts as there.
BOOLEAN IsFreeOptionNumber(const DRIVER_ORDER *Order, UINT16 Number);

// The value of Driver####, in a pool block the caller frees; null with the
// firmware's status (EFI_NOT_FOUND when there is no such variable), or
// EFI_OUT_OF_RESOURCES.
EFI_STATUS ReadDriverOption(UINT16 Number, VOID **Value, UINTN *Size);
