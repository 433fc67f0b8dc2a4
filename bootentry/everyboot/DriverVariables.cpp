#include "bootentry/everyboot/DriverVariables.h"

#include "platform/RuntimeServices.h"
#include "runtime/Pool.h"
#include "runtime/RuntimeContext.h"
#include "runtime/Variables.h"

namespace {

constexpr UINT32 OptionAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

}  // namespace

// Built by hand rather than formatted: the format engine needs pool, and a
// name is needed even to undo a write when pool has run out.
OPTION_NAME DriverOptionName(UINT16 Number) {
  constexpr CHAR16 Digits[] = u"0123456789ABCDEF";
  OPTION_NAME Name = {u"Driver0000"};
  for (UINTN Index = 0; Index < 4; Index++) {
    Name.Text[DriverOptionNameLength - 1 - Index] = Digits[(Number >> (4 * Index)) & 0xF];
  }
  return Name;
}

EFI_STATUS WriteOptionVariable(const CHAR16 *Name, UINTN Size, const VOID *Value) {
  return RuntimeContext.RuntimeServices->SetVariable(Name, &EfiGlobalVariableGuid, OptionAttributes, Size, Value);
}

EFI_STATUS ReadDriverOrder(DRIVER_ORDER *Order) {
  VOID *Value = nullptr;
  UINTN Size = 0;
  EFI_STATUS Status = ReadVariableStatus(DriverOrderName, &EfiGlobalVariableGuid, &Value, &Size);
  Order->Numbers = static_cast<UINT16 *>(Value);
  Order->Count = Size / sizeof(UINT16);
  if (Status == EFI_NOT_FOUND) {
    return EFI_SUCCESS;
  }
  if (!IsError(Status) && Size % sizeof(UINT16) != 0) {
    Status = EFI_VOLUME_CORRUPTED;
  }
  if (IsError(Status)) {
    FreeDriverOrder(Order);
  }
  return Status;
}

VOID FreeDriverOrder(DRIVER_ORDER *Order) {
  if (Order->Numbers != nullptr) {
    PoolFree(Order->Numbers);
  }
  Order->Numbers = nullptr;
  Order->Count = 0;
}

BOOLEAN OrderLists(const DRIVER_ORDER *Order, UINT16 Number) {
  for (UINTN Index = 0; Index < Order->Count; Index++) {
    if (Order->Numbers[Index] == Number) {
      return TRUE;
    }
  }
  return FALSE;
}

BOOLEAN IsFreeOptionNumber(const DRIVER_ORDER *Order, UINT16 Number) {
  if (OrderLists(Order, Number)) {
    return FALSE;
  }
  OPTION_NAME Name = DriverOptionName(Number);
  // A size of 0 asks only whether the variable is there; the byte is for
  // firmware that wants a buffer all the same.
  UINT8 Probe = 0;
  UINTN Size = 0;
  EFI_STATUS Status =
      RuntimeContext.RuntimeServices->GetVariable(Name.Text, &EfiGlobalVariableGuid, nullptr, &Size, &Probe);
  return Status == EFI_NOT_FOUND;
}

EFI_STATUS ReadDriverOption(UINT16 Number, VOID **Value, UINTN *Size) {
  OPTION_NAME Name = DriverOptionName(Number);
  return ReadVariableStatus(Name.Text, &EfiGlobalVariableGuid, Value, Size);
}
