/*
 * Puts the legacy shell environment record and a command's interface record on one existing image
 * handle, and takes them off again, through the boot services' protocol install and uninstall
 * calls. Installing adds the shared environment first and, if the interface then fails, takes the
 * environment back off before returning that failure. Removal runs in the reverse order.
 */
#include "legacyshell/LegacyShellRecords.h"

#include "legacyshell/LegacyShellEnvironment.h"
#include "platform/ShellEnvironment.h"
#include "runtime/RuntimeContext.h"

EFI_STATUS InstallRecord(EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID *Record) {
  // InstallProtocolInterface takes the handle by address, so a local copy is passed, and anything
  // the firmware writes into it is dropped here.
  return RuntimeContext.BootServices->InstallProtocolInterface(&Handle, Protocol, EFI_NATIVE_INTERFACE, Record);
}

EFI_STATUS UninstallRecord(EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID *Record) {
  return RuntimeContext.BootServices->UninstallProtocolInterface(Handle, Protocol, Record);
}

EFI_STATUS InstallLegacyShellRecords(EFI_HANDLE Handle, EFI_SHELL_INTERFACE *Interface) {
  EFI_STATUS Status = InstallRecord(Handle, &ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
  if (IsError(Status)) {
    return Status;
  }
  Status = InstallRecord(Handle, &ShellInterfaceProtocolGuid, Interface);
  if (IsError(Status)) {
    // The rollback's own status is ignored, so the caller sees why the interface install failed
    // rather than how the cleanup went.
    UninstallRecord(Handle, &ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
  }
  return Status;
}

// Nobody opens these records by driver, so nothing can refuse the uninstalls.
VOID UninstallLegacyShellRecords(EFI_HANDLE Handle, EFI_SHELL_INTERFACE *Interface) {
  UninstallRecord(Handle, &ShellInterfaceProtocolGuid, Interface);
  UninstallRecord(Handle, &ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
}
