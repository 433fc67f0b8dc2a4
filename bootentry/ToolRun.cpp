#include "bootentry/ToolRun.h"

#include "ectool/EcToolMain.h"
#include "legacyshell/LegacyShellEnvironment.h"
#include "legacyshell/ShellInterfaceRecord.h"
#include "platform/ShellEnvironment.h"
#include "runtime/RuntimeContext.h"

namespace {

// Static, not pool: if the tool ever ended the image through Exit, nothing
// would be left to free.
constinit EFI_SHELL_INTERFACE ToolInterface = {};

EFI_STATUS InstallOn(EFI_HANDLE ImageHandle, const EFI_GUID *Protocol, VOID *Interface) {
  EFI_HANDLE Handle = ImageHandle;
  return RuntimeContext.BootServices->InstallProtocolInterface(&Handle, Protocol, EFI_NATIVE_INTERFACE, Interface);
}

VOID UninstallFrom(EFI_HANDLE ImageHandle, const EFI_GUID *Protocol, VOID *Interface) {
  // Nobody opens these by driver, so nothing can refuse the uninstall.
  RuntimeContext.BootServices->UninstallProtocolInterface(ImageHandle, Protocol, Interface);
}

}  // namespace

EFI_STATUS RunToolHere(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable, const COMMAND_WORDS *Words) {
  BuildLegacyShellEnvironment();
  ToolInterface = {};
  FillShellInterface(&ToolInterface, ImageHandle, Words->Argv, Words->Argc);

  EFI_STATUS Status = InstallOn(ImageHandle, &ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
  if (IsError(Status)) {
    return Status;
  }
  Status = InstallOn(ImageHandle, &ShellInterfaceProtocolGuid, &ToolInterface);
  if (IsError(Status)) {
    UninstallFrom(ImageHandle, &ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
    return Status;
  }
  // Both are on the image handle, so AttachShell accepts them and does not
  // end the image.
  Status = EcToolMain(ImageHandle, SystemTable);
  UninstallFrom(ImageHandle, &ShellInterfaceProtocolGuid, &ToolInterface);
  UninstallFrom(ImageHandle, &ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
  return Status;
}
