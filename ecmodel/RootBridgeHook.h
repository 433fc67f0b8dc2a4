// Puts the EC model between the firmware's PCI Root Bridge I/O instances and
// everyone who uses them. Io.Read and Io.Write are patched in the instance
// itself, and the instance's own two members are kept to pass everything else
// through: the firmware's members find their private data from This, so the
// instance must stay the one the firmware made, at the same address, and a
// tool that binds to it cannot tell.
#pragma once

#include "ecmodel/AcpiEcModel.h"
#include "ecmodel/ModelTrace.h"
#include "platform/CpuIo2.h"
#include "platform/PciRootBridgeIo.h"

struct HOOKED_ROOT_BRIDGE {
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *Bridge;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM Read;  // the instance's own members
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM Write;
};

constexpr UINTN EcModelMaxBridges = 8;

// The model's process-wide state: an EC behind each port pair, the trace of
// both, and the hooked instances.
struct EC_MODEL_HOOK {
  EC_MODEL Primary;    // 0x66/0x62
  EC_MODEL Secondary;  // 0x6C/0x68
  EC_TRACE Trace;
  HOOKED_ROOT_BRIDGE Bridges[EcModelMaxBridges];
  UINTN BridgeCount;
  // The processor I/O instance whose port 0x80 writes mark the trace, and
  // its own Io.Write.
  EFI_CPU_IO2_PROTOCOL *CpuIo;
  EFI_CPU_IO_PROTOCOL_IO_MEM CpuIoWrite;
};
extern EC_MODEL_HOOK EcModelHook;

// Starts both ECs afresh and forgets the hooked instances; the trace's sink
// stays.
VOID StartModelledEcs(const EC_MODEL_SETTINGS &Settings);

// From now on single 8-bit accesses through the instance to 0x66, 0x62, 0x6C
// and 0x68 are answered by the model; every other access goes to the
// instance's own member, and an 8-bit write to port 0x80 marks the trace on
// its way. An instance already hooked stays as it is. EFI_OUT_OF_RESOURCES
// when EcModelMaxBridges are hooked.
EFI_STATUS HookRootBridge(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *Bridge);

// The UEFI Shell's "mm 80 NN -IO" goes through the processor I/O protocol,
// not a root bridge: its 8-bit writes to port 0x80 mark the trace on their
// way to the instance's own Io.Write. Only one instance is watched.
VOID WatchTraceMarkers(EFI_CPU_IO2_PROTOCOL *CpuIo);
