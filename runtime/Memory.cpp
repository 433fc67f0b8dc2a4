#include "runtime/Memory.h"

namespace {

// Ranges that do not overlap. Saying so lets a compiler that has a library
// copy of its own use it: the host build does, the image (built without
// builtins) keeps the loop.
VOID CopyDisjoint(UINT8 *__restrict To, const UINT8 *__restrict From, UINTN Length) {
  for (UINTN Index = 0; Index < Length; Index++) {
    To[Index] = From[Index];
  }
}

}  // namespace

// A copy to a higher address that overlaps its source runs from the end, one
// to a lower address from the start.
VOID MemCopy(VOID *Destination, const VOID *Source, UINTN Length) {
  UINT8 *To = static_cast<UINT8 *>(Destination);
  const UINT8 *From = static_cast<const UINT8 *>(Source);
  if (From < To && To < From + Length) {
    while (Length-- > 0) {
      To[Length] = From[Length];
    }
    return;
  }
  if (To < From && From < To + Length) {
    for (UINTN Index = 0; Index < Length; Index++) {
      To[Index] = From[Index];
    }
    return;
  }
  CopyDisjoint(To, From, Length);
}

// A plain loop, which the host compiler turns into the library's fill.
VOID MemSet(VOID *Buffer, UINTN Length, UINT8 Value) {
  UINT8 *Bytes = static_cast<UINT8 *>(Buffer);
  for (UINTN Index = 0; Index < Length; Index++) {
    Bytes[Index] = Value;
  }
}
