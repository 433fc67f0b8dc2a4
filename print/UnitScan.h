// Finding the first of a few chosen units in a CHAR16 text, eight units at a
// time: the engine's plain runs, item texts and flushed pieces all end at a
// terminator, a '%' or a line feed. Inline, so that each caller's stops
// become constants.
#pragma once

#include "platform/EfiTypes.h"

// May alias: a block is read over CHAR16 text that was just written as such.
typedef UINT16 UNIT_BLOCK __attribute__((vector_size(16), may_alias));
typedef char UNIT_BLOCK_BYTES __attribute__((vector_size(16)));

constexpr UINTN UnitBlockBytes = sizeof(UNIT_BLOCK);
constexpr UINTN UnitBlockUnits = UnitBlockBytes / sizeof(CHAR16);

inline UNIT_BLOCK EveryUnitOfBlock(CHAR16 Unit) { return UNIT_BLOCK{Unit, Unit, Unit, Unit, Unit, Unit, Unit, Unit}; }

// One bit for each byte of a block, both bits of a unit set where that unit
// is a terminator or one of the stops.
inline UINTN StopBitsOfBlock(UNIT_BLOCK Units, UNIT_BLOCK Stops, UNIT_BLOCK OtherStops) {
  UNIT_BLOCK Hits = (Units == UNIT_BLOCK{}) | (Units == Stops) | (Units == OtherStops);
  return static_cast<UINTN>(__builtin_ia32_pmovmskb128(reinterpret_cast<UNIT_BLOCK_BYTES>(Hits)));
}

// The index of the first unit of Text below Limit that is a terminator,
// Stop or OtherStop; Limit when there is none. Pass 0 for a stop not needed.
// Reads nothing when Limit is 0.
//
// The scan reads whole aligned 16-byte blocks, the first from before Text
// and the last past the unit it stops at. An aligned block never straddles a
// page, and every block read holds a unit of the text up to that stop, so no
// read touches a page the text does not; it is how a C library's own strlen
// reads. AddressSanitizer would still report the bytes outside the text, so
// this one function, which alone reads the blocks, goes unchecked.
__attribute__((no_sanitize("address"))) inline UINTN FindUnit(const CHAR16 *Text, UINTN Limit, CHAR16 Stop,
                                                              CHAR16 OtherStop) {
  UINTN Address = reinterpret_cast<UINTN>(Text);
  if (Limit == 0 || Address % sizeof(CHAR16) != 0) {
    // Units off a unit boundary cannot be read in aligned blocks.
    UINTN Index = 0;
    while (Index < Limit && Text[Index] != 0 && Text[Index] != Stop && Text[Index] != OtherStop) {
      Index++;
    }
    return Index;
  }
  UINTN Before = Address % UnitBlockBytes;  // bytes of the first block in front of Text
  const UNIT_BLOCK *Block = reinterpret_cast<const UNIT_BLOCK *>(Address - Before);
  UNIT_BLOCK Stops = EveryUnitOfBlock(Stop);
  UNIT_BLOCK OtherStops = EveryUnitOfBlock(OtherStop);
  UINTN Bits = StopBitsOfBlock(*Block, Stops, OtherStops) >> Before;
  UINTN First = 0;                                          // the unit of Text that bit 0 stands for
  UINTN Covered = UnitBlockUnits - Before / sizeof(CHAR16);  // units of Text up to the block's end
  while (Bits == 0 && Covered < Limit) {
    Block++;
    Bits = StopBitsOfBlock(*Block, Stops, OtherStops);
    First = Covered;
    Covered += UnitBlockUnits;
  }
  if (Bits == 0) {
    return Limit;
  }
  UINTN Index = First + static_cast<UINTN>(__builtin_ctzll(Bits)) / sizeof(CHAR16);
  return Index < Limit ? Index : Limit;
}
