// EFI_RUNTIME_SERVICES: GetVariable and SetVariable are called.
#pragma once

#include "platform/EfiStatus.h"

// On entry DataSize holds the size of the Data buffer; on return it holds the variable's size, and
// a buffer that is too small gives EFI_BUFFER_TOO_SMALL with the needed size in DataSize.
typedef EFI_STATUS(EFIAPI *EFI_GET_VARIABLE)(const CHAR16 *VariableName, const EFI_GUID *VendorGuid,
                                             UINT32 *Attributes, UINTN *DataSize, VOID *Data);
// A DataSize of 0 deletes the variable.
typedef EFI_STATUS(EFIAPI *EFI_SET_VARIABLE)(const CHAR16 *VariableName, const EFI_GUID *VendorGuid,
                                             UINT32 Attributes, UINTN DataSize, const VOID *Data);

// Variable attributes.
constexpr UINT32 EFI_VARIABLE_NON_VOLATILE = 0x1;
// The attributes are OR-ed together, and a variable with RUNTIME_ACCESS must also have
// BOOTSERVICE_ACCESS.
constexpr UINT32 EFI_VARIABLE_BOOTSERVICE_ACCESS = 0x2;
constexpr UINT32 EFI_VARIABLE_RUNTIME_ACCESS = 0x4;

// Only GetVariable and SetVariable are typed; the other untyped pointers are there so that those
// two fall at the firmware's offsets.
struct EFI_RUNTIME_SERVICES {
  EFI_TABLE_HEADER Hdr;
  void *GetTime;
  void *SetTime;
  void *GetWakeupTime;
  void *SetWakeupTime;
  void *SetVirtualAddressMap;
  void *ConvertPointer;
  EFI_GET_VARIABLE GetVariable;
  void *GetNextVariableName;
  EFI_SET_VARIABLE SetVariable;
  void *GetNextHighMonotonicCount;
  void *ResetSystem;
  void *UpdateCapsule;
  void *QueryCapsuleCapabilities;
  void *QueryVariableInfo;
};
// Assuming 8-byte pointers, the 24-byte header plus six pointers puts GetVariable at 24 + 6*8 =
// 72, and two more pointers put SetVariable at 88.
static_assert(offsetof(EFI_RUNTIME_SERVICES, GetVariable) == 72);
static_assert(offsetof(EFI_RUNTIME_SERVICES, SetVariable) == 88);

// Vendor GUID of the UEFI global variables ("PlatformLang", "Lang").
inline constexpr EFI_GUID EfiGlobalVariableGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
