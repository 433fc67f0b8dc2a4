#include "print/PoolString.h"

#include "print/UnitScan.h"
#include "runtime/Pool.h"

constexpr UINTN PoolStringSpare = 1024;

// The text is measured as it is copied, up to its terminator or the limit.
EFI_STATUS BufferAppend(POOL_STRING *String, const CHAR16 *Text) {
  if (String->Capacity == 0) {
    return EFI_SUCCESS;
  }
  String->Length += CopyUntilUnit(String->Str + String->Length, Text, String->Capacity - String->Length, 0, 0);
  String->Str[String->Length] = 0;
  return EFI_SUCCESS;
}

EFI_STATUS PoolStringAppend(POOL_STRING *String, const CHAR16 *Text) {
  UINTN Need = String->Length + FindUnit(Text, ~static_cast<UINTN>(0), 0, 0) + 1;
  if (Need > String->Capacity) {
    String->Capacity = Need + PoolStringSpare;
    // PoolReallocate frees the old block also when it fails.
    String->Str = static_cast<CHAR16 *>(
        PoolReallocate(String->Str, String->Length * sizeof(CHAR16), String->Capacity * sizeof(CHAR16)));
    if (String->Str == nullptr) {
      String->Length = 0;
      String->Capacity = 0;
    }
  }
  return BufferAppend(String, Text);
}
