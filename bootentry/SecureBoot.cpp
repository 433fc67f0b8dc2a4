/*
 * Reads the firmware's one-byte SecureBoot variable and decides whether Secure Boot counts as on.
 */
#include "bootentry/SecureBoot.h"

#include "platform/RuntimeServices.h"
#include "runtime/RuntimeContext.h"

BOOLEAN SecureBootIsOn() {
  UINT8 Value = 0;
  UINTN Size = sizeof(Value);
  EFI_STATUS Status =
      RuntimeContext.RuntimeServices->GetVariable(u"SecureBoot", &EfiGlobalVariableGuid, nullptr, &Size, &Value);
  if (Status == EFI_NOT_FOUND) {
    return FALSE;
  }
  // A 2-byte value gives EFI_BUFFER_TOO_SMALL for this 1-byte buffer, an error, and so counts as
  // on.
  return IsError(Status) || Size != sizeof(Value) || Value != 0;
}
