/*
 * Emulates the boot and runtime services an image calls, for one active FakeFirmware at a time,
 * and each service reaches it through Current. Pool blocks are tracked in a map so that leaks and
 * bad frees become test failures. A handle database holds GUID and interface pairs, variables are
 * keyed by name and GUID text, and root bridges pass single-byte port accesses to the firmware's
 * EC model. Most services first ask Injected for a forced status. Run catches Exit through setjmp
 * and longjmp.
 */
#include "tests/fake/FakeFirmware.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fake/ImageState.h"

namespace fake {

// Set by each constructor and cleared by any destructor, so the services reach the newest
// instance.
FakeFirmware *FakeFirmware::Active = nullptr;

// Compares every byte of the two GUIDs.
bool operator==(const EFI_GUID &A, const EFI_GUID &B) { return std::memcmp(&A, &B, sizeof(EFI_GUID)) == 0; }

// Gives the text form used in variable keys; the 36 characters and the terminator fit in 40.
std::string GuidKey(const EFI_GUID &Guid) {
  char Text[40];
  std::snprintf(Text, sizeof(Text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", Guid.Data1, Guid.Data2,
                Guid.Data3, Guid.Data4[0], Guid.Data4[1], Guid.Data4[2], Guid.Data4[3], Guid.Data4[4],
                Guid.Data4[5], Guid.Data4[6], Guid.Data4[7]);
  return Text;
}

namespace {

FakeFirmware &Fw() { return FakeFirmware::Current(); }

// A zero size still gets one byte, so each block has its own address. AllocationCount grows only
// on success; an injected status returns before anything is recorded.
EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer) {
  EFI_STATUS Status;
  if (Fw().Injected(Service::AllocatePool, &Status)) {
    return Status;
  }
  void *Block = std::malloc(Size == 0 ? 1 : Size);
  // Undefined contents: make them visible rather than conveniently zero.
  std::memset(Block, 0xA5, Size);
  Fw().Pool[Block] = {Size, Type};
  Fw().AllocationCount++;
  *Buffer = Block;
  return EFI_SUCCESS;
}

// A pointer not in Pool is logged and left alone, and the call returns EFI_INVALID_PARAMETER; the
// destructor reports it. A known block is filled with 0xDD before release, so later use of it
// shows.
EFI_STATUS EFIAPI FreePool(VOID *Buffer) {
  EFI_STATUS Status;
  if (Fw().Injected(Service::FreePool, &Status)) {
    return Status;
  }
  auto Found = Fw().Pool.find(Buffer);
  if (Found == Fw().Pool.end()) {
    char Text[64];
    std::snprintf(Text, sizeof(Text), "free of %p, not an outstanding block", Buffer);
    Fw().PoolErrors.push_back(Text);
    return EFI_INVALID_PARAMETER;
  }
  std::memset(Buffer, 0xDD, Found->second.Size);
  Fw().Pool.erase(Found);
  std::free(Buffer);
  return EFI_SUCCESS;
}

// HandleProtocol and OpenProtocol answer alike from the handle database.
EFI_STATUS LookUpProtocol(Service Which, EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID **Interface) {
  EFI_STATUS Status;
  if (Fw().Injected(Which, &Status)) {
    return Status;
  }
  // Find gives null both for an unknown handle and for a handle without the protocol, and both
  // give EFI_UNSUPPORTED.
  void *Found = Fw().Find(Handle, *Protocol);
  if (Found == nullptr) {
    return EFI_UNSUPPORTED;
  }
  *Interface = Found;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HandleProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID **Interface) {
  return LookUpProtocol(Service::HandleProtocol, Handle, Protocol, Interface);
}

EFI_STATUS EFIAPI OpenProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID **Interface, EFI_HANDLE,
                               EFI_HANDLE, UINT32) {
  return LookUpProtocol(Service::OpenProtocol, Handle, Protocol, Interface);
}


EFI_STATUS EFIAPI LocateHandle(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol, VOID *SearchKey,
                               UINTN *BufferSize, EFI_HANDLE *Buffer) {
  EFI_STATUS Status;
  if (Fw().Injected(Service::LocateHandle, &Status)) {
    return Status;
  }
  // A test hook replaces the whole search, but only after the injection check.
  if (Fw().LocateHandleHook) {
    return Fw().LocateHandleHook(SearchType, Protocol, SearchKey, BufferSize, Buffer);
  }
  if (SearchType != ByProtocol || SearchKey != nullptr) {
    ADD_FAILURE() << "LocateHandle: only ByProtocol without a search key is expected";
    return EFI_INVALID_PARAMETER;
  }
  std::vector<EFI_HANDLE> Found = Fw().HandlesWith(*Protocol);
  if (Found.empty()) {
    return EFI_NOT_FOUND;
  }
  // When the buffer is too small, the needed size is returned so the caller can try again; three
  // handles need 3 * sizeof(EFI_HANDLE).
  UINTN Needed = Found.size() * sizeof(EFI_HANDLE);
  if (*BufferSize < Needed) {
    *BufferSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  *BufferSize = Needed;
  std::memcpy(Buffer, Found.data(), Needed);
  return EFI_SUCCESS;
}

// The interface on the first handle that has the protocol.
EFI_STATUS EFIAPI LocateProtocol(const EFI_GUID *Protocol, VOID *Registration, VOID **Interface) {
  if (Registration != nullptr) {
    ADD_FAILURE() << "LocateProtocol: a registration is not expected";
    return EFI_INVALID_PARAMETER;
  }
  // Handles come in creation order, so the interface returned is the one on the earliest handle
  // with the protocol.
  std::vector<EFI_HANDLE> Found = Fw().HandlesWith(*Protocol);
  if (Found.empty()) {
    *Interface = nullptr;
    return EFI_NOT_FOUND;
  }
  *Interface = Fw().Find(Found.front(), *Protocol);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol, VOID *SearchKey,
                                     UINTN *NoHandles, EFI_HANDLE **Buffer) {
  EFI_STATUS Status;
  if (Fw().Injected(Service::LocateHandleBuffer, &Status)) {
    return Status;
  }
  if (SearchType != ByProtocol || SearchKey != nullptr) {
    ADD_FAILURE() << "LocateHandleBuffer: only ByProtocol without a search key is expected";
    return EFI_INVALID_PARAMETER;
  }
  std::vector<EFI_HANDLE> Found = Fw().HandlesWith(*Protocol);
  if (Found.empty()) {
    return EFI_NOT_FOUND;
  }
  VOID *Block = nullptr;
  // The list comes from pool, as firmware's does: the caller frees it.
  Status = AllocatePool(EfiBootServicesData, Found.size() * sizeof(EFI_HANDLE), &Block);
  if (IsError(Status)) {
    return Status;
  }
  std::memcpy(Block, Found.data(), Found.size() * sizeof(EFI_HANDLE));
  *NoHandles = Found.size();
  *Buffer = static_cast<EFI_HANDLE *>(Block);
  return EFI_SUCCESS;
}

// The exit is recorded, then control jumps back into Run; Exit never returns, and outside Run the
// test aborts.
EFI_STATUS EFIAPI Exit(EFI_HANDLE ImageHandle, EFI_STATUS ExitStatus, UINTN ExitDataSize, CHAR16 *ExitData) {
  FakeFirmware &Firmware = Fw();
  Firmware.Exits.push_back({ImageHandle, ExitStatus, ExitDataSize, ExitData});
  if (Firmware.ExitJump == nullptr) {
    ADD_FAILURE() << "Exit called outside FakeFirmware::Run";
    std::abort();
  }
  std::longjmp(*Firmware.ExitJump, 1);
}

EFI_STATUS EFIAPI GetVariable(const CHAR16 *Name, const EFI_GUID *Vendor, UINT32 *Attributes, UINTN *DataSize,
                              VOID *Data) {
  EFI_STATUS Status;
  if (Fw().Injected(Service::GetVariable, &Status)) {
    return Status;
  }
  // These failures match on name only, for any vendor GUID.
  auto Failing = Fw().VariableReadFailures.find(Name);
  if (Failing != Fw().VariableReadFailures.end()) {
    return Failing->second;
  }
  auto Found = Fw().Variables.find({std::u16string(Name), GuidKey(*Vendor)});
  if (Found == Fw().Variables.end()) {
    return EFI_NOT_FOUND;
  }
  // Attributes are filled in even when the call then returns EFI_BUFFER_TOO_SMALL.
  if (Attributes != nullptr) {
    *Attributes = Fw().AttributesOf(Found->first);
  }
  const std::vector<UINT8> &Value = Found->second;
  if (*DataSize < Value.size()) {
    *DataSize = Value.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  *DataSize = Value.size();
  if (!Value.empty()) {  // an empty vector's data() may be null
    std::memcpy(Data, Value.data(), Value.size());
  }
  return EFI_SUCCESS;
}

// A size of 0, or no attributes, deletes, as on firmware; deleting what is
// not there is EFI_NOT_FOUND. As the UEFI standard has it, a variable is not
// written over with other attributes than it has.
EFI_STATUS EFIAPI SetVariableService(const CHAR16 *Name, const EFI_GUID *Vendor, UINT32 Attributes, UINTN DataSize,
                                     const VOID *Data) {
  EFI_STATUS Status;
  if (Fw().Injected(Service::SetVariable, &Status)) {
    return Status;
  }
  auto Key = std::make_pair(std::u16string(Name), GuidKey(*Vendor));
  // Deleting removes the stored attributes with the data.
  if (DataSize == 0 || Attributes == 0) {
    Fw().VariableAttributes.erase(Key);
    return Fw().Variables.erase(Key) == 0 ? EFI_NOT_FOUND : EFI_SUCCESS;
  }
  // An existing variable with other attributes keeps its data, and the call fails.
  if (Fw().Variables.count(Key) != 0 && Fw().AttributesOf(Key) != Attributes) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT8 *Bytes = static_cast<const UINT8 *>(Data);
  Fw().Variables[Key] = std::vector<UINT8>(Bytes, Bytes + DataSize);
  Fw().VariableAttributes[Key] = Attributes;
  return EFI_SUCCESS;
}

// Valid because the protocol is RootBridge's first member, as the static_assert below checks.
RootBridge *BridgeOf(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This) { return reinterpret_cast<RootBridge *>(This); }

bool IsOneByte(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width, UINT64 Address, UINTN Count) {
  // An address above 0xFFFF lies outside 16-bit port space. Any access other than one byte fails
  // the test as well as the call.
  if (Width != EfiPciWidthUint8 || Count != 1 || Address > 0xFFFF) {
    ADD_FAILURE() << "port access other than one byte: width " << Width << " address " << Address << " count "
                  << Count;
    return false;
  }
  return true;
}

EFI_STATUS EFIAPI IoRead(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                         UINT64 Address, UINTN Count, VOID *Buffer) {
  RootBridge *Bridge = BridgeOf(This);
  if (!IsOneByte(Width, Address, Count)) {
    return EFI_INVALID_PARAMETER;
  }
  // The EC sees and logs the read even when IoReadStatus is an error; in that case the buffer is
  // left unwritten.
  UINT8 Value = Bridge->Owner->Ec.Read(static_cast<UINT16>(Address));
  if (IsError(Bridge->IoReadStatus)) {
    return Bridge->IoReadStatus;
  }
  *static_cast<UINT8 *>(Buffer) = Value;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI IoWrite(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                          UINT64 Address, UINTN Count, VOID *Buffer) {
  if (!IsOneByte(Width, Address, Count)) {
    return EFI_INVALID_PARAMETER;
  }
  BridgeOf(This)->Owner->Ec.Write(static_cast<UINT16>(Address), *static_cast<UINT8 *>(Buffer));
  return EFI_SUCCESS;
}

// Counts the calls and returns no resource list, with the status the test set.
EFI_STATUS EFIAPI Configuration(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *This, VOID **Resources) {
  RootBridge *Bridge = BridgeOf(This);
  Bridge->ConfigurationCalls++;
  *Resources = nullptr;
  return Bridge->ConfigurationStatus;
}

}  // namespace

static_assert(offsetof(RootBridge, Protocol) == 0);

// Services cannot work without an instance, so a call with none active fails the test and aborts.
FakeFirmware &FakeFirmware::Current() {
  if (Active == nullptr) {
    ADD_FAILURE() << "no FakeFirmware is active";
    std::abort();
  }
  return *Active;
}

FakeFirmware::FakeFirmware() {
  Active = this;
  BootServices.Hdr.Signature = 0x56524553544f4f42ULL;
  BootServices.AllocatePool = AllocatePool;
  BootServices.FreePool = FreePool;
  BootServices.HandleProtocol = HandleProtocol;
  BootServices.OpenProtocol = OpenProtocol;
  BootServices.LocateHandle = LocateHandle;
  BootServices.LocateHandleBuffer = LocateHandleBuffer;
  BootServices.LocateProtocol = LocateProtocol;
  BootServices.Exit = Exit;
  RuntimeServices.Hdr.Signature = 0x56524553544e5552ULL;
  RuntimeServices.GetVariable = GetVariable;
  RuntimeServices.SetVariable = SetVariableService;
  SystemTable.Hdr.Signature = 0x5453595320494249ULL;
  SystemTable.BootServices = &BootServices;
  SystemTable.RuntimeServices = &RuntimeServices;
  SystemTable.ConOut = &ConOut.Protocol;
  SystemTable.StdErr = &ConOut.Protocol;
  SystemTable.ConIn = &ConIn.Protocol;

  // The image handle carries a loaded-image protocol; ResetImageState then puts the image's state
  // in order for this firmware.
  ImageHandle = NewHandle();
  LoadedImage.ImageDataType = EfiLoaderData;
  Install(ImageHandle, EfiLoadedImageProtocolGuid, &LoadedImage);

  ResetImageState(*this);
}

// Leaks and bad frees are reported first; the leaked blocks are then released, so they do not
// carry over into the next test.
FakeFirmware::~FakeFirmware() {
  for (const auto &[Address, Block] : Pool) {
    ADD_FAILURE() << "pool block of " << Block.Size << " bytes at " << Address << " was never freed";
  }
  for (const std::string &Error : PoolErrors) {
    ADD_FAILURE() << "pool: " << Error;
  }
  ReleaseLeaks();
  Active = nullptr;
}

void FakeFirmware::ReleaseLeaks() {
  for (const auto &Entry : Pool) {
    std::free(Entry.first);
  }
  Pool.clear();
}

// Each handle is owned here, and its address serves as the EFI_HANDLE; the address stays valid
// while the firmware lives.
EFI_HANDLE FakeFirmware::NewHandle() {
  Handles.push_back(std::make_unique<Handle>());
  return Handles.back().get();
}

// Appends without checking for duplicates; Find returns the first match.
void FakeFirmware::Install(EFI_HANDLE Target, const EFI_GUID &Protocol, void *Interface) {
  static_cast<Handle *>(Target)->Protocols.push_back({Protocol, Interface});
}

// Removes only the first matching entry.
void FakeFirmware::Uninstall(EFI_HANDLE Target, const EFI_GUID &Protocol) {
  auto &Protocols = static_cast<Handle *>(Target)->Protocols;
  for (auto It = Protocols.begin(); It != Protocols.end(); ++It) {
    if (It->first == Protocol) {
      Protocols.erase(It);
      return;
    }
  }
}

std::vector<EFI_HANDLE> FakeFirmware::HandlesWith(const EFI_GUID &Protocol) const {
  std::vector<EFI_HANDLE> Found;
  for (const auto &Entry : Handles) {
    for (const auto &Installed : Entry->Protocols) {
      if (Installed.first == Protocol) {
        Found.push_back(Entry.get());
        // A handle is listed once even if the protocol was installed on it twice.
        break;
      }
    }
  }
  return Found;
}

void *FakeFirmware::Find(EFI_HANDLE Target, const EFI_GUID &Protocol) const {
  for (const auto &Entry : Handles) {
    if (Entry.get() != Target) {
      continue;
    }
    for (const auto &Installed : Entry->Protocols) {
      if (Installed.first == Protocol) {
        return Installed.second;
      }
    }
  }
  return nullptr;
}

RootBridge &FakeFirmware::AddRootBridge() {
  Bridges.push_back(std::make_unique<RootBridge>());
  RootBridge &Bridge = *Bridges.back();
  // The back-pointer lets IoRead and IoWrite reach this firmware's EC.
  Bridge.Owner = this;
  Bridge.Protocol.Io.Read = IoRead;
  Bridge.Protocol.Io.Write = IoWrite;
  Bridge.Protocol.Configuration = Configuration;
  Bridge.Handle = NewHandle();
  Install(Bridge.Handle, EfiPciRootBridgeIoProtocolGuid, &Bridge.Protocol);
  return Bridge;
}


// A test setter that writes over any existing value and attributes without the service's attribute
// check.
void FakeFirmware::SetVariable(const std::u16string &Name, const EFI_GUID &Vendor, const std::vector<UINT8> &Data,
                               UINT32 Attributes) {
  Variables[{Name, GuidKey(Vendor)}] = Data;
  VariableAttributes[{Name, GuidKey(Vendor)}] = Attributes;
}

void FakeFirmware::SetVariable(const std::u16string &Name, const EFI_GUID &Vendor, const std::string &Data,
                               UINT32 Attributes) {
  SetVariable(Name, Vendor, std::vector<UINT8>(Data.begin(), Data.end()), Attributes);
}

UINT32 FakeFirmware::AttributesOf(const std::pair<std::u16string, std::string> &Key) const {
  auto Found = VariableAttributes.find(Key);
  // A variable with no stored attributes reports DefaultVariableAttributes.
  return Found == VariableAttributes.end() ? DefaultVariableAttributes : Found->second;
}

RunResult FakeFirmware::Run(const std::function<EFI_STATUS()> &Entry) {
  std::jmp_buf Jump;
  // The outer jump buffer is saved and restored, so a Run nested inside an entry gives Exit back
  // to the innermost Run.
  std::jmp_buf *Outer = ExitJump;
  ExitJump = &Jump;
  RunResult Result;
  if (setjmp(Jump) == 0) {
    Result.Status = Entry();
  } else {
    Result.Exited = true;
    // After a jump, the status is the one the last Exit recorded.
    Result.Status = Exits.back().Status;
  }
  ExitJump = Outer;
  return Result;
}

}  // namespace fake
