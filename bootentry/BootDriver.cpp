#include "bootentry/BootEntryMain.h"
#include "bootentry/FrontStart.h"
#include "bootentry/ToolRun.h"

namespace {

// The firmware keeps a driver resident exactly when its entry point returns
// success, and unloads it after an error. This one installs nothing and has
// done its work when the tool returns, so a run that went well answers with
// an error of its own to be unloaded; the tool's own error, when it has one,
// is passed on instead.
constexpr EFI_STATUS DriverDoneStatus = EFI_ABORTED;

}  // namespace

extern "C" EFI_STATUS EFIAPI KelmtraxDriverMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  FRONT_START Start;
  EFI_STATUS Status = StartFront(ImageHandle, SystemTable, &Start);
  if (!IsError(Status)) {
    Status = RunToolHere(ImageHandle, Start.Table, &Start.Words);
  }
  FreeCommandWords(&Start.Words);
  return IsError(Status) ? Status : DriverDoneStatus;
}
