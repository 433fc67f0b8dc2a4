#include "print/UnitScan.h"

namespace {

// Eight units, read from an address that is a multiple of its size.
typedef UINT16 UNIT_BLOCK __attribute__((vector_size(16), may_alias));
// The same eight units stored at any unit of a text.
typedef UINT16 UNALIGNED_UNIT_BLOCK __attribute__((vector_size(16), aligned(sizeof(CHAR16)), may_alias));
typedef char UNIT_BLOCK_BYTES __attribute__((vector_size(16)));

constexpr UINTN UnitBlockBytes = sizeof(UNIT_BLOCK);
constexpr UINTN UnitBlockUnits = UnitBlockBytes / sizeof(CHAR16);

UNIT_BLOCK EveryUnitOfBlock(CHAR16 Unit) { return UNIT_BLOCK{Unit, Unit, Unit, Unit, Unit, Unit, Unit, Unit}; }

bool BlockHoldsStop(UNIT_BLOCK Units, UNIT_BLOCK Stops, UNIT_BLOCK OtherStops) {
  UNIT_BLOCK Hits = (Units == UNIT_BLOCK{}) | (Units == Stops) | (Units == OtherStops);
  return __builtin_ia32_pmovmskb128(reinterpret_cast<UNIT_BLOCK_BYTES>(Hits)) != 0;
}

// The units from Text up to its first aligned block; all of them when Text
// is off a unit boundary, where no block is aligned.
UINTN UnitsBeforeAlignedBlock(const CHAR16 *Text, UINTN Limit) {
  UINTN Address = reinterpret_cast<UINTN>(Text);
  if (Address % sizeof(CHAR16) != 0) {
    return Limit;
  }
  UINTN Units = (UnitBlockBytes - Address % UnitBlockBytes) % UnitBlockBytes / sizeof(CHAR16);
  return Units < Limit ? Units : Limit;
}

// The scan one unit at a time from Index up to End.
UINTN ScanEachUnit(CHAR16 *To, const CHAR16 *From, UINTN Index, UINTN End, CHAR16 Stop, CHAR16 OtherStop) {
  for (; Index < End; Index++) {
    CHAR16 Unit = From[Index];
    if (Unit == 0 || Unit == Stop || Unit == OtherStop) {
      break;
    }
    if (To != nullptr) {
      To[Index] = Unit;
    }
  }
  return Index;
}

}  // namespace

// One unit at a time up to the text's first aligned block; then a block of
// eight units a step while a whole block lies before Limit and holds no
// stop; then one unit at a time again, through the block that holds the
// stop (so nothing past the stop is written) or the last units before
// Limit. An aligned block never straddles a page, and it is read only when
// the text goes on at its first unit, so no read touches a page the text
// does not; it may still read units past the terminator, as a C library's
// strlen does, which AddressSanitizer would report.
__attribute__((no_sanitize("address"))) UINTN ScanUnits(CHAR16 *To, const CHAR16 *From, UINTN Limit, CHAR16 Stop,
                                                        CHAR16 OtherStop) {
  UINTN Head = UnitsBeforeAlignedBlock(From, Limit);
  UINTN Index = ScanEachUnit(To, From, 0, Head, Stop, OtherStop);
  if (Index < Head) {
    return Index;
  }
  UNIT_BLOCK Stops = EveryUnitOfBlock(Stop);
  UNIT_BLOCK OtherStops = EveryUnitOfBlock(OtherStop);
  for (; Limit - Index >= UnitBlockUnits; Index += UnitBlockUnits) {
    UNIT_BLOCK Units = *reinterpret_cast<const UNIT_BLOCK *>(From + Index);
    if (BlockHoldsStop(Units, Stops, OtherStops)) {
      break;
    }
    if (To != nullptr) {
      *reinterpret_cast<UNALIGNED_UNIT_BLOCK *>(To + Index) = Units;
    }
  }
  return ScanEachUnit(To, From, Index, Limit, Stop, OtherStop);
}
