#include "bootentry/BootEntryMain.h"
#include "bootentry/BootEntryStart.h"
#include "bootentry/EcOutcomeReport.h"
#include "bootentry/ToolRun.h"
#include "bootentry/everyboot/Approval.h"
#include "bootentry/everyboot/EnrolledCommands.h"

namespace {

// The firmware keeps a driver resident exactly when its entry point returns
// success, and unloads it after an error. This one installs nothing and has
// done its work when the tool returns, so a run that went well answers with
// an error of its own to be unloaded; the tool's own error, when it has one,
// is passed on instead.
constexpr EFI_STATUS DriverDoneStatus = EFI_ABORTED;

}  // namespace

extern "C" EFI_STATUS EFIAPI KelmtraxDriverMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  BOOT_ENTRY_START Start;
  EFI_STATUS Status = StartBootEntry(ImageHandle, SystemTable, &Start);
  PublishEnrolledCopy();
  if (!IsError(Status)) {
    Status = ApproveDriverCommand(&Start.Words);
  }
  if (!IsError(Status)) {
    // Nobody may see the console this early: the status says it all.
    const CHAR16 *EcLine = nullptr;
    Status = StatusWithEcOutcome(RunToolHere(ImageHandle, Start.Table, &Start.Words), &EcLine);
  }
  FreeCommandWords(&Start.Words);
  return IsError(Status) ? Status : DriverDoneStatus;
}
