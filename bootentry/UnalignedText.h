// UCS-2 text inside data from outside the image (load options, variable
// values, device path nodes): it lies at any address, so units are read and
// written byte by byte, little-endian.
#pragma once

#include "platform/EfiTypes.h"

inline CHAR16 UnitAt(const UINT8 *Bytes, UINTN Index) {
  return static_cast<CHAR16>(Bytes[2 * Index] | (Bytes[2 * Index + 1] << 8));
}

// Writes Count units from Bytes on; returns the byte after them.
inline UINT8 *PutUnits(UINT8 *Bytes, const CHAR16 *Units, UINTN Count) {
  for (UINTN Index = 0; Index < Count; Index++) {
    *Bytes++ = static_cast<UINT8>(Units[Index] & 0xFF);
    *Bytes++ = static_cast<UINT8>(Units[Index] >> 8);
  }
  return Bytes;
}
