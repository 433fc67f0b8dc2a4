#include "bootentry/ToolRun.h"

#include "ectool/EcToolMain.h"
#include "legacyshell/LegacyShellEnvironment.h"
#include "legacyshell/LegacyShellRecords.h"
#include "legacyshell/ShellInterfaceRecord.h"

namespace {

// Static, not pool: if the tool ever ended the image through Exit, nothing
// would be left to free.
constinit EFI_SHELL_INTERFACE ToolInterface = {};

}  // namespace

EFI_STATUS RunToolHere(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable, const COMMAND_WORDS *Words) {
  BuildLegacyShellEnvironment();
  ToolInterface = {};
  FillShellInterface(&ToolInterface, ImageHandle, Words->Argv, Words->Argc);

  EFI_STATUS Status = InstallLegacyShellRecords(ImageHandle, &ToolInterface);
  if (IsError(Status)) {
    return Status;
  }
  // Both are on the image handle, so AttachShell accepts them and does not
  // end the image.
  Status = EcToolMain(ImageHandle, SystemTable);
  UninstallLegacyShellRecords(ImageHandle, &ToolInterface);
  return Status;
}
