/*
 * Keeps the model's whole state in EcModelHook and puts ModelIoRead and ModelIoWrite into each
 * hooked root bridge instance, with that instance's own members saved beside it. ModelIo finds the
 * saved record by This, sends a single 8-bit access to one of the four modelled ports to the
 * primary or secondary EC_MODEL and traces it, and hands every other access to the saved member,
 * noting port 0x80 markers on its way. StartModelledEcs has to come before any hooking, because it
 * empties the list of hooked instances. WatchTraceMarkers wraps one processor I/O instance's
 * Io.Write in the same way.
 */
#include "ecmodel/RootBridgeHook.h"

EC_MODEL_HOOK EcModelHook;

namespace {

// Secondary picks which EC answers the port, and Status picks the status and command side over the
// data side.
struct MODELLED_PORT {
  UINT16 Port;
  bool Secondary;
  bool Status;
};

constexpr MODELLED_PORT ModelledPorts[] = {
    {0x66, false, true},
    {0x62, false, false},
    {0x6C, true, true},
    {0x68, true, false},
};

// Only an access of width EfiPciWidthUint8 with Count 1 is modelled, so a 16-bit read of 0x66 goes
// to the instance's own member.
const MODELLED_PORT *FindModelledPort(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width, UINT64 Address, UINTN Count) {
  if (Width != EfiPciWidthUint8 || Count != 1) {
    return nullptr;
  }
  for (const MODELLED_PORT &Entry : ModelledPorts) {
    if (Entry.Port == Address) {
      return &Entry;
    }
  }
  return nullptr;
}

EC_MODEL *ModelBehind(const MODELLED_PORT *Port) {
  return Port->Secondary ? &EcModelHook.Secondary : &EcModelHook.Primary;
}

const HOOKED_ROOT_BRIDGE *FindHooked(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *Bridge) {
  for (UINTN Index = 0; Index < EcModelHook.BridgeCount; Index++) {
    if (EcModelHook.Bridges[Index].Bridge == Bridge) {
      return &EcModelHook.Bridges[Index];
    }
  }
  return nullptr;
}

// A single byte written to port 0x80 starts a new line of the trace.
VOID NoteMarker(bool OneByte, UINT64 Address, const VOID *Buffer) {
  if (OneByte && Address == EcTraceMarkerPort && Buffer != nullptr) {
    TraceMarker(&EcModelHook.Trace, *static_cast<const UINT8 *>(Buffer));
  }
}

UINT8 ReadModelledPort(const MODELLED_PORT *Port, UINT8 *Violations) {
  EC_MODEL *Ec = ModelBehind(Port);
  return Port->Status ? EcModelReadStatus(Ec) : EcModelReadData(Ec, Violations);
}

VOID WriteModelledPort(const MODELLED_PORT *Port, UINT8 Value, UINT8 *Violations) {
  EC_MODEL *Ec = ModelBehind(Port);
  if (Port->Status) {
    EcModelWriteCommand(Ec, Value, Violations);
  } else {
    EcModelWriteData(Ec, Value, Violations);
  }
}

// Io.Read and Io.Write of a hooked instance.
EFI_STATUS ModelIo(bool Write, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                   UINT64 Address, UINTN Count, VOID *Buffer) {
  const HOOKED_ROOT_BRIDGE *Hooked = FindHooked(This);
  // EFI_INVALID_PARAMETER when This is missing from the list, as there is then no saved member to
  // pass the access to.
  if (Hooked == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const MODELLED_PORT *Port = FindModelledPort(Width, Address, Count);
  // A null Buffer is passed through as well, since the model has no byte to read or to fill.
  if (Port == nullptr || Buffer == nullptr) {
    if (Write) {
      NoteMarker(Width == EfiPciWidthUint8 && Count == 1, Address, Buffer);
    }
    // The marker is noted before the instance's own member runs, and the member's status is
    // returned unchanged.
    return (Write ? Hooked->Write : Hooked->Read)(This, Width, Address, Count, Buffer);
  }
  UINT8 *Byte = static_cast<UINT8 *>(Buffer);
  UINT8 Violations = 0;
  if (Write) {
    WriteModelledPort(Port, *Byte, &Violations);
  } else {
    *Byte = ReadModelledPort(Port, &Violations);
  }
  // The traced value is the byte written, or the byte the model answered.
  TraceAccess(&EcModelHook.Trace, Write, Port->Port, *Byte, Violations);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ModelIoRead(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                              UINT64 Address, UINTN Count, VOID *Buffer) {
  return ModelIo(false, This, Width, Address, Count, Buffer);
}

EFI_STATUS EFIAPI ModelIoWrite(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                               UINT64 Address, UINTN Count, VOID *Buffer) {
  return ModelIo(true, This, Width, Address, Count, Buffer);
}

EFI_STATUS EFIAPI MarkerIoWrite(EFI_CPU_IO2_PROTOCOL *This, EFI_CPU_IO_PROTOCOL_WIDTH Width, UINT64 Address,
                                UINTN Count, VOID *Buffer) {
  NoteMarker(Width == EfiCpuIoWidthUint8 && Count == 1, Address, Buffer);
  return EcModelHook.CpuIoWrite(This, Width, Address, Count, Buffer);
}

}  // namespace

VOID StartModelledEcs(const EC_MODEL_SETTINGS &Settings) {
  // Sink and Context survive the reset, since EcModelMain sets Sink before StartEcModel calls
  // this.
  EC_TRACE_SINK Sink = EcModelHook.Trace.Sink;
  VOID *Context = EcModelHook.Trace.Context;
  EcModelHook = {};
  EcModelHook.Trace.Sink = Sink;
  EcModelHook.Trace.Context = Context;
  EcModelStart(&EcModelHook.Primary, Settings);
  EcModelStart(&EcModelHook.Secondary, Settings);
}

EFI_STATUS HookRootBridge(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *Bridge) {
  // Hooking twice would keep our own member as the instance's and loop.
  if (FindHooked(Bridge) != nullptr) {
    return EFI_SUCCESS;
  }
  if (EcModelHook.BridgeCount == EcModelMaxBridges) {
    return EFI_OUT_OF_RESOURCES;
  }
  // The instance's own members are recorded before they are overwritten, so pass-through reaches
  // the firmware's code and never the model's.
  EcModelHook.Bridges[EcModelHook.BridgeCount++] = {Bridge, Bridge->Io.Read, Bridge->Io.Write};
  Bridge->Io.Read = ModelIoRead;
  Bridge->Io.Write = ModelIoWrite;
  return EFI_SUCCESS;
}

VOID WatchTraceMarkers(EFI_CPU_IO2_PROTOCOL *CpuIo) {
  // A second call returns at once, so only the first instance is wrapped and CpuIoWrite is never
  // MarkerIoWrite itself; StartModelledEcs clears CpuIo.
  if (EcModelHook.CpuIo != nullptr) {
    return;
  }
  EcModelHook.CpuIo = CpuIo;
  EcModelHook.CpuIoWrite = CpuIo->Io.Write;
  CpuIo->Io.Write = MarkerIoWrite;
}
