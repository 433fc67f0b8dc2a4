#include "print/PoolString.h"

#include "runtime/Pool.h"
#include "runtime/Strings.h"

constexpr UINTN PoolStringSpare = 1024;

// The text up to its terminator, cut at Capacity: one pass that copies as it
// measures, and stops at the cut without reading further.
EFI_STATUS BufferAppend(POOL_STRING *String, const CHAR16 *Text) {
  CHAR16 *To = String->Str + String->Length;
  UINTN Room = String->Capacity - String->Length;
  UINTN Count = 0;
  while (Count < Room && Text[Count] != 0) {
    To[Count] = Text[Count];
    Count++;
  }
  String->Length += Count;
  if (String->Capacity != 0) {
    String->Str[String->Length] = 0;
  }
  return EFI_SUCCESS;
}

EFI_STATUS PoolStringAppend(POOL_STRING *String, const CHAR16 *Text) {
  UINTN Need = String->Length + StrLength(Text) + 1;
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
