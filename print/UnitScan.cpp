#include "print/UnitScan.h"

namespace {

// Eight units, read from an address that is a multiple of its size.
typedef UINT16 UNIT_CHUNK __attribute__((vector_size(16), may_alias));
// The same eight units stored at any unit of a text.
typedef UINT16 UNALIGNED_UNIT_CHUNK __attribute__((vector_size(16), aligned(sizeof(CHAR16)), may_alias));
typedef char UNIT_CHUNK_BYTES __attribute__((vector_size(16)));

constexpr UINTN UnitChunkBytes = sizeof(UNIT_CHUNK);
constexpr UINTN UnitChunkUnits = UnitChunkBytes / sizeof(CHAR16);

UNIT_CHUNK EveryUnitOfChunk(CHAR16 Unit) { return UNIT_CHUNK{Unit, Unit, Unit, Unit, Unit, Unit, Unit, Unit}; }

bool ChunkHoldsStop(UNIT_CHUNK Units, UNIT_CHUNK Stops, UNIT_CHUNK OtherStops) {
  UNIT_CHUNK Hits = (Units == UNIT_CHUNK{}) | (Units == Stops) | (Units == OtherStops);
  return __builtin_ia32_pmovmskb128(reinterpret_cast<UNIT_CHUNK_BYTES>(Hits)) != 0;
}

// The units from Text up to its first aligned chunk; all of them when Text
// is off a unit boundary, where no chunk is aligned.
UINTN UnitsBeforeAlignedChunk(const CHAR16 *Text, UINTN Limit) {
  UINTN Address = reinterpret_cast<UINTN>(Text);
  if (Address % sizeof(CHAR16) != 0) {
    return Limit;
  }
  UINTN Units = (UnitChunkBytes - Address % UnitChunkBytes) % UnitChunkBytes / sizeof(CHAR16);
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

// One unit at a time up to the text's first aligned chunk; then a chunk of
// eight units a step while a whole chunk lies before Limit and holds no
// stop; then one unit at a time again, through the chunk that holds the
// stop (so nothing past the stop is written) or the last units before
// Limit. An aligned chunk never straddles a page, and it is read only when
// the text goes on at its first unit, so no read touches a page the text
// does not; it may still read units past the terminator, as a C library's
// strlen does, which AddressSanitizer would report.
__attribute__((no_sanitize("address"))) UINTN ScanUnits(CHAR16 *To, const CHAR16 *From, UINTN Limit, CHAR16 Stop,
                                                        CHAR16 OtherStop) {
  UINTN Head = UnitsBeforeAlignedChunk(From, Limit);
  UINTN Index = ScanEachUnit(To, From, 0, Head, Stop, OtherStop);
  if (Index < Head) {
    return Index;
  }
  UNIT_CHUNK Stops = EveryUnitOfChunk(Stop);
  UNIT_CHUNK OtherStops = EveryUnitOfChunk(OtherStop);
  for (; Limit - Index >= UnitChunkUnits; Index += UnitChunkUnits) {
    UNIT_CHUNK Units = *reinterpret_cast<const UNIT_CHUNK *>(From + Index);
    if (ChunkHoldsStop(Units, Stops, OtherStops)) {
      break;
    }
    if (To != nullptr) {
      *reinterpret_cast<UNALIGNED_UNIT_CHUNK *>(To + Index) = Units;
    }
  }
  return ScanEachUnit(To, From, Index, Limit, Stop, OtherStop);
}
