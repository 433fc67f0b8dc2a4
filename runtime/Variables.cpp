/*
 * Reads a variable into a pool block whose size starts at a guess and is retried through
 * GrowBufferRetry with the size GetVariable reports; the two wrappers drop the status or pick a
 * language variable.
 */
#include "runtime/Variables.h"

#include "platform/RuntimeServices.h"
#include "runtime/FirmwareCalls.h"
#include "runtime/RuntimeContext.h"

namespace {

// Room for any language code; longer values take a second call.
constexpr UINTN FirstVariableGuess = 100;

}  // namespace

EFI_STATUS ReadVariableStatus(const CHAR16 *Name, const EFI_GUID *Vendor, VOID **Value, UINTN *DataSize) {
  *DataSize = 0;
  VOID *Block = nullptr;
  UINTN Size = FirstVariableGuess;
  EFI_STATUS Status = EFI_SUCCESS;
  while (GrowBufferRetry(&Status, &Block, Size)) {
    Status = RuntimeContext.RuntimeServices->GetVariable(Name, Vendor, nullptr, &Size, Block);
  }
  // Only a block that survives the loop gets a size; otherwise *DataSize keeps the 0 set on entry.
  if (Block != nullptr) {
    *DataSize = Size;
  }
  *Value = Block;
  return Status;
}

VOID *ReadVariable(const CHAR16 *Name, const EFI_GUID *Vendor, UINTN *DataSize) {
  VOID *Block = nullptr;
  ReadVariableStatus(Name, Vendor, &Block, DataSize);
  return Block;
}

CHAR8 *ReadLanguageVariable(BOOLEAN Iso639Mode, UINTN *DataSize) {
  UINTN Size = 0;
  VOID *Value = ReadVariable(Iso639Mode ? u"Lang" : u"PlatformLang", &EfiGlobalVariableGuid, &Size);
  if (DataSize != nullptr) {
    *DataSize = Size;
  }
  return static_cast<CHAR8 *>(Value);
}
