#include "print/UnitScan.h"

namespace {

// Eight units, read from an address that is a multiple of its size.
typedef UINT16 UNIT_BLOCK __attribute__((vector_size(16), may_alias));
// The same eight units stored at any unit of a text.
typedef UINT16 UNALIGNED_UNIT_BLOCK __attribute__((vector_size(16), aligned(sizeof(CHAR16)), may_alias));
typedef UINT64 UNIT_BLOCK_HALVES __attribute__((vector_size(16)));

constexpr UINTN UnitBlockBytes = sizeof(UNIT_BLOCK);
constexpr UINTN UnitBlockUnits = UnitBlockBytes / sizeof(CHAR16);

bool IsStopUnit(CHAR16 Unit, CHAR16 Stop, CHAR16 OtherStop) { return Unit == 0 || Unit == Stop || Unit == OtherStop; }

UNIT_BLOCK EveryUnitOfBlock(CHAR16 Unit) { return UNIT_BLOCK{Unit, Unit, Unit, Unit, Unit, Unit, Unit, Unit}; }

bool BlockHoldsStop(UNIT_BLOCK Units, CHAR16 Stop, CHAR16 OtherStop) {
  UNIT_BLOCK Hits =
      (Units == UNIT_BLOCK{}) | (Units == EveryUnitOfBlock(Stop)) | (Units == EveryUnitOfBlock(OtherStop));
  UNIT_BLOCK_HALVES Halves = reinterpret_cast<UNIT_BLOCK_HALVES>(Hits);
  return (Halves[0] | Halves[1]) != 0;
}

bool IsBlockAligned(const CHAR16 *At) { return reinterpret_cast<UINTN>(At) % UnitBlockBytes == 0; }

}  // namespace

// Unit by unit, except where a whole aligned block of eight units lies before
// Limit and holds no stop: that block is passed (and copied) in one step.
// The block that holds the stop is left to the unit step, which finds the
// stop before it reaches the next aligned block, so nothing past the stop
// is written. An aligned block never straddles a page, and it is
// read only when the text goes on at its first unit, so no read touches a
// page the text does not; it may still read units past the terminator, as a
// C library's strlen does, which AddressSanitizer would report.
__attribute__((no_sanitize("address"))) UINTN ScanUnits(CHAR16 *To, const CHAR16 *From, UINTN Limit, CHAR16 Stop,
                                                        CHAR16 OtherStop) {
  UINTN Index = 0;
  while (Index < Limit) {
    const CHAR16 *At = From + Index;
    if (IsBlockAligned(At) && Limit - Index >= UnitBlockUnits) {
      UNIT_BLOCK Units = *reinterpret_cast<const UNIT_BLOCK *>(At);
      if (!BlockHoldsStop(Units, Stop, OtherStop)) {
        if (To != nullptr) {
          *reinterpret_cast<UNALIGNED_UNIT_BLOCK *>(To + Index) = Units;
        }
        Index += UnitBlockUnits;
        continue;
      }
    }
    if (IsStopUnit(*At, Stop, OtherStop)) {
      return Index;
    }
    if (To != nullptr) {
      To[Index] = *At;
    }
    Index++;
  }
  return Limit;
}
