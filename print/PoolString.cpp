/*
 * Appends text to a POOL_STRING: BufferAppendUnits copies into the room already there, cutting the
 * text at Capacity, and PoolStringAppendUnits first grows the pool block to fit, then calls it to
 * copy and terminate.
 */
#include "print/PoolString.h"

#include "runtime/Memory.h"
#include "runtime/Pool.h"
#include "runtime/Strings.h"

constexpr UINTN PoolStringSpare = 1024;

EFI_STATUS BufferAppend(POOL_STRING *String, const CHAR16 *Text) {
  return BufferAppendUnits(String, Text, StrLength(Text));
}

EFI_STATUS BufferAppendUnits(POOL_STRING *String, const CHAR16 *Text, UINTN Count) {
  // A fixed Capacity excludes the terminator and a pool Capacity counts it, so clipping still
  // leaves Str[Length] inside the block.
  if (String->Length + Count > String->Capacity) {
    Count = String->Capacity - String->Length;
  }
  if (Count != 0) {
    MemCopy(String->Str + String->Length, Text, Count * sizeof(CHAR16));
    String->Length += Count;
  }
  // A dropped pool string (Str null) or a fixed buffer without room gets no terminator.
  if (String->Capacity != 0) {
    String->Str[String->Length] = 0;
  }
  return EFI_SUCCESS;
}

EFI_STATUS PoolStringAppend(POOL_STRING *String, const CHAR16 *Text) {
  return PoolStringAppendUnits(String, Text, StrLength(Text));
}

EFI_STATUS PoolStringAppendUnits(POOL_STRING *String, const CHAR16 *Text, UINTN Count) {
  UINTN Need = String->Length + Count + 1;
  if (Need > String->Capacity) {
    // Example: Length 10 and Count 5 need 16 units, so Capacity becomes 1040.
    String->Capacity = Need + PoolStringSpare;
    // PoolReallocate frees the old block also when it fails.
    String->Str = static_cast<CHAR16 *>(
        PoolReallocate(String->Str, String->Length * sizeof(CHAR16), String->Capacity * sizeof(CHAR16)));
    if (String->Str == nullptr) {
      String->Length = 0;
      String->Capacity = 0;
    }
  }
  return BufferAppendUnits(String, Text, Count);
}
