#include "print/UnitScan.h"

namespace {

// Eight units, read from an address that is a multiple of its size.
typedef UINT16 UNIT_CHUNK __attribute__((vector_size(16), may_alias));
typedef char UNIT_CHUNK_BYTES __attribute__((vector_size(16)));

constexpr UINTN UnitChunkBytes = sizeof(UNIT_CHUNK);
constexpr UINTN UnitChunkUnits = UnitChunkBytes / sizeof(CHAR16);

UNIT_CHUNK EveryUnitOfChunk(CHAR16 Unit) { return UNIT_CHUNK{Unit, Unit, Unit, Unit, Unit, Unit, Unit, Unit}; }

// Two bits for each unit of the chunk that is a terminator or a stop, the
// first unit's lowest.
UINT32 StopBits(UNIT_CHUNK Units, UNIT_CHUNK Stops, UNIT_CHUNK OtherStops) {
  UNIT_CHUNK Hits = (Units == UNIT_CHUNK{}) | (Units == Stops) | (Units == OtherStops);
  return static_cast<UINT32>(__builtin_ia32_pmovmskb128(reinterpret_cast<UNIT_CHUNK_BYTES>(Hits)));
}

// A text off a unit boundary has no aligned chunks; its units are put
// together from their bytes, low byte first.
UINTN FindEachUnit(const CHAR16 *Text, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop) {
  const UINT8 *Bytes = reinterpret_cast<const UINT8 *>(Text);
  UINTN Index = 0;
  for (; Index < Limit; Index++) {
    CHAR16 Unit = static_cast<CHAR16>(Bytes[2 * Index] | Bytes[2 * Index + 1] << 8);
    if (Unit == 0 || Unit == Stop || Unit == OtherStop) {
      break;
    }
  }
  return Index;
}

}  // namespace

// The text is read an aligned chunk at a time, from the chunk that holds its
// first unit (the units in front of it are left out of the stop bits) to
// the chunk that holds a stop or Limit; the stop is the chunk's lowest stop
// bit. An aligned chunk never straddles a page, and one is read only when
// the text goes on at a unit of it, so no read touches a page the text does
// not; it may still read units around the text, as a C library's strlen
// does, which AddressSanitizer would report.
__attribute__((no_sanitize("address"))) UINTN FindUnit(const CHAR16 *Text, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop) {
  UINTN Address = reinterpret_cast<UINTN>(Text);
  if (Address % sizeof(CHAR16) != 0) {
    return FindEachUnit(Text, Limit, Stop, OtherStop);
  }
  if (Limit == 0) {
    return 0;
  }
  UNIT_CHUNK Stops = EveryUnitOfChunk(Stop);
  UNIT_CHUNK OtherStops = EveryUnitOfChunk(OtherStop);
  UINTN Skipped = Address % UnitChunkBytes / sizeof(CHAR16);
  const UNIT_CHUNK *Chunk = reinterpret_cast<const UNIT_CHUNK *>(Text - Skipped);
  // The index in Text of the chunk's first unit: below zero for the first
  // chunk, where it wraps, and every sum with it comes out right modulo 2^64.
  UINTN ChunkStart = 0 - Skipped;
  UINT32 InFront = (1u << (Skipped * sizeof(CHAR16))) - 1;  // the stop bits of the units before Text
  for (;;) {
    UINT32 Bits = StopBits(*Chunk, Stops, OtherStops) & ~InFront;
    if (Bits != 0) {
      UINTN Found = ChunkStart + static_cast<UINTN>(__builtin_ctz(Bits)) / sizeof(CHAR16);
      return Found < Limit ? Found : Limit;
    }
    ChunkStart += UnitChunkUnits;
    if (ChunkStart >= Limit) {
      return Limit;
    }
    Chunk++;
    InFront = 0;
  }
}
