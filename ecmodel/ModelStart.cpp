#include "ecmodel/ModelStart.h"

#include "ecmodel/RootBridgeHook.h"

namespace {

// The settings and where they came from, for the trace's first note.
const CHAR8 *ReadSettings(EFI_RUNTIME_SERVICES *Runtime, EC_MODEL_SETTINGS *Settings) {
  EC_MODEL_SETTINGS Stored = {};
  UINT32 Attributes = 0;
  UINTN Size = sizeof(Stored);
  EFI_STATUS Status = Runtime->GetVariable(EcModelSettingsName, &EcModelSettingsGuid, &Attributes, &Size, &Stored);
  *Settings = EcModelDefaultSettings;
  if (Status == EFI_NOT_FOUND) {
    return "defaults, no settings variable";
  }
  if (IsError(Status) || Size != sizeof(Stored)) {
    return "defaults, the settings variable is not 12 bytes";
  }
  *Settings = Stored;
  return "settings variable";
}

}  // namespace

EFI_STATUS StartEcModel(EFI_SYSTEM_TABLE *SystemTable) {
  EFI_BOOT_SERVICES *Boot = SystemTable->BootServices;
  EC_MODEL_SETTINGS Settings;
  const CHAR8 *Origin = ReadSettings(SystemTable->RuntimeServices, &Settings);
  StartModelledEcs(Settings);

  UINTN Count = 0;
  EFI_HANDLE *Handles = nullptr;
  EFI_STATUS Status = Boot->LocateHandleBuffer(ByProtocol, &EfiPciRootBridgeIoProtocolGuid, nullptr, &Count, &Handles);
  if (IsError(Status)) {
    return Status;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    VOID *Bridge = nullptr;
    // An instance that cannot be opened or hooked keeps its own members.
    if (!IsError(Boot->HandleProtocol(Handles[Index], &EfiPciRootBridgeIoProtocolGuid, &Bridge))) {
      HookRootBridge(static_cast<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *>(Bridge));
    }
  }
  Boot->FreePool(Handles);
  if (EcModelHook.BridgeCount == 0) {
    return EFI_NOT_FOUND;
  }
  // Without the processor I/O protocol the trace has no case lines.
  VOID *CpuIo = nullptr;
  if (!IsError(Boot->LocateProtocol(&EfiCpuIo2ProtocolGuid, nullptr, &CpuIo))) {
    WatchTraceMarkers(static_cast<EFI_CPU_IO2_PROTOCOL *>(CpuIo));
  }
  TraceSettings(&EcModelHook.Trace, Settings, Origin);
  return EFI_SUCCESS;
}
