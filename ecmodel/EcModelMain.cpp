// EcModel.efi: the ACPI EC model as a boot service driver for the demo and the
// end-to-end suite; never shipped. Loaded from the shell before the tool
// ("load -nc EcModel.efi"), it stays resident and answers the EC ports from
// then on. Its trace goes to I/O port 0xE9, where ./run and the suite put an
// isa-debugcon device whose chardev is a file.
#include "ecmodel/ModelStart.h"
#include "ecmodel/RootBridgeHook.h"

namespace {

constexpr UINT64 TracePort = 0xE9;

// Through the first hooked instance's own member, so that the trace's bytes
// do not pass the model.
VOID WriteTracePort(VOID *, CHAR8 Character) {
  const HOOKED_ROOT_BRIDGE &First = EcModelHook.Bridges[0];
  First.Write(First.Bridge, EfiPciWidthUint8, TracePort, 1, &Character);
}

}  // namespace

extern "C" EFI_STATUS EFIAPI EcModelMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  (void)ImageHandle;
  EcModelHook.Trace.Sink = WriteTracePort;
  // Success keeps the driver resident; it has no unload.
  return StartEcModel(SystemTable);
}
