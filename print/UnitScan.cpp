#include "print/UnitScan.h"

namespace {

// May alias: a block is read over CHAR16 text that was just written as such.
typedef UINT16 UNIT_BLOCK __attribute__((vector_size(16), may_alias));
// A block read or written at any unit of a text.
typedef UINT16 UNALIGNED_UNIT_BLOCK __attribute__((vector_size(16), aligned(sizeof(CHAR16)), may_alias));
typedef char UNIT_BLOCK_BYTES __attribute__((vector_size(16)));

constexpr UINTN UnitBlockBytes = sizeof(UNIT_BLOCK);
constexpr UINTN UnitBlockUnits = UnitBlockBytes / sizeof(CHAR16);

bool IsStopUnit(CHAR16 Unit, CHAR16 Stop, CHAR16 OtherStop) { return Unit == 0 || Unit == Stop || Unit == OtherStop; }

UNIT_BLOCK EveryUnitOfBlock(CHAR16 Unit) { return UNIT_BLOCK{Unit, Unit, Unit, Unit, Unit, Unit, Unit, Unit}; }

// Each unit of a block that is a terminator or one of the stops, as all ones.
UNIT_BLOCK StopsInBlock(UNIT_BLOCK Units, UNIT_BLOCK Stops, UNIT_BLOCK OtherStops) {
  return (Units == UNIT_BLOCK{}) | (Units == Stops) | (Units == OtherStops);
}

// One bit for each byte of a block of stop units, both bits of a unit set
// where that unit is a stop.
UINTN BitsOfBlock(UNIT_BLOCK Hits) {
  return static_cast<UINTN>(__builtin_ia32_pmovmskb128(reinterpret_cast<UNIT_BLOCK_BYTES>(Hits)));
}

UINTN StopBitsOfBlock(UNIT_BLOCK Units, UNIT_BLOCK Stops, UNIT_BLOCK OtherStops) {
  return BitsOfBlock(StopsInBlock(Units, Stops, OtherStops));
}

// Long item texts go four blocks a step, with one test for the four.
constexpr UINTN BlocksPerGroup = 4;
constexpr UINTN GroupBytes = BlocksPerGroup * UnitBlockBytes;
constexpr UINTN GroupUnits = BlocksPerGroup * UnitBlockUnits;

typedef INT16 SIGNED_UNIT_BLOCK __attribute__((vector_size(16)));

// Units to be compared as signed numbers: from 0x8000 up they count as
// below every stop.
SIGNED_UNIT_BLOCK Signed(UNIT_BLOCK Units) { return reinterpret_cast<SIGNED_UNIT_BLOCK>(Units); }

// Unit by unit the smaller of two blocks.
SIGNED_UNIT_BLOCK Least(SIGNED_UNIT_BLOCK One, SIGNED_UNIT_BLOCK Other) { return One < Other ? One : Other; }

constexpr UINTN AllUnitsOfBlock = 0xFFFF;

// Whether every unit of a group of four blocks lies above Largest: the
// smallest unit of the four does. The group may run past the text's end as
// ScanUnits tells; read unchecked with it.
__attribute__((no_sanitize("address"))) bool AllUnitsAbove(const UNIT_BLOCK *Group, SIGNED_UNIT_BLOCK Largest) {
  SIGNED_UNIT_BLOCK Smallest =
      Least(Least(Signed(Group[0]), Signed(Group[1])), Least(Signed(Group[2]), Signed(Group[3])));
  return BitsOfBlock(reinterpret_cast<UNIT_BLOCK>(Smallest > Largest)) == AllUnitsOfBlock;
}

// The smallest page there is: a read that stays within one aligned range of
// this size never touches a page that its first byte does not.
constexpr UINTN SmallestPageBytes = 4096;

bool BlockReadStaysInPage(const CHAR16 *Text) {
  return reinterpret_cast<UINTN>(Text) % SmallestPageBytes <= SmallestPageBytes - UnitBlockBytes;
}

// The scan's one read at any unit, which may run past the text's end as
// ScanUnits tells; unchecked with it.
__attribute__((no_sanitize("address"))) UNIT_BLOCK LoadBlock(const CHAR16 *From) {
  return *reinterpret_cast<const UNALIGNED_UNIT_BLOCK *>(From);
}

// Groups from an aligned Text on that lie before Limit units and in
// Text's page.
UINTN WholeGroups(const CHAR16 *Text, UINTN Limit) {
  UINTN InPage = (SmallestPageBytes - reinterpret_cast<UINTN>(Text) % SmallestPageBytes) / GroupBytes;
  UINTN BeforeLimit = Limit / GroupUnits;
  return InPage < BeforeLimit ? InPage : BeforeLimit;
}

// The scan stores what it passes only when it has somewhere to store it.
VOID StoreBlock(CHAR16 *To, UINTN Index, UNIT_BLOCK Units) {
  if (To != nullptr) {
    *reinterpret_cast<UNALIGNED_UNIT_BLOCK *>(To + Index) = Units;
  }
}

VOID StoreUnit(CHAR16 *To, UINTN Index, CHAR16 Unit) {
  if (To != nullptr) {
    To[Index] = Unit;
  }
}

// The index of the first stop in the block at Index, given the block's
// stop bits (not zero).
UINTN FirstStop(UINTN Index, UINTN Bits) { return Index + static_cast<UINTN>(__builtin_ctzll(Bits)) / sizeof(CHAR16); }

// A block that holds a stop at End is not stored; the units before the
// stop go as the block that ends there. That block lies in the text, which
// holds a block of units or more before a stop found past the first block
// read, and repeats units already stored. Returns End.
UINTN StoreBlockBeforeStop(CHAR16 *To, const CHAR16 *From, UINTN End) {
  if (To != nullptr) {
    StoreBlock(To, End - UnitBlockUnits, LoadBlock(From + End - UnitBlockUnits));
  }
  return End;
}

}  // namespace

// A block is read where the text goes on, when that read stays in its
// page, and the blocks after it are aligned: an aligned block never
// straddles a page. Where the one stop besides the terminator is a control
// character, as for item texts, the aligned blocks first go four at a time,
// as many groups as lie before Limit and in the page: the least unit of a
// group, compared as a signed number, tells that all its units lie above
// the stop (units from 0x8000 up count as below it). From the first group
// that fails, the blocks go one at a time. A block (or group) is stored only
// once it is known to hold no stop; the units before a stop go as the block
// that ends there, or, when the stop lies in the first block read, one at a
// time, so that nothing past the stop is written. What is left before
// Limit, a text off a unit boundary, and the units before a page's end
// where no block can be read, go one unit at a time.
//
// Every block read holds a unit of the text up to the stop, so no read
// touches a page the text does not; it is how a C library's own strlen
// reads. AddressSanitizer would still report the bytes past the text, so
// this function, which reads the blocks itself, goes unchecked.
__attribute__((no_sanitize("address"))) UINTN ScanUnits(CHAR16 *To, const CHAR16 *From, UINTN Limit, CHAR16 Stop,
                                                        CHAR16 OtherStop) {
  UNIT_BLOCK Stops = EveryUnitOfBlock(Stop);
  UNIT_BLOCK OtherStops = EveryUnitOfBlock(OtherStop);
  bool ControlStop = Stop == OtherStop && Stop < u' ';
  UINTN Index = 0;
  while (Index < Limit) {
    const CHAR16 *At = From + Index;
    UINTN Address = reinterpret_cast<UINTN>(At);
    if (Address % sizeof(CHAR16) != 0 || Limit - Index < UnitBlockUnits || !BlockReadStaysInPage(At)) {
      if (IsStopUnit(*At, Stop, OtherStop)) {
        return Index;
      }
      StoreUnit(To, Index, *At);
      Index++;
      continue;
    }
    UNIT_BLOCK Units = LoadBlock(At);
    UINTN Bits = StopBitsOfBlock(Units, Stops, OtherStops);
    if (Bits != 0) {
      // The units before a stop in the first block read, fewer than a
      // block, go one at a time.
      UINTN End = FirstStop(Index, Bits);
      for (; To != nullptr && Index < End; Index++) {
        To[Index] = From[Index];
      }
      return End;
    }
    StoreBlock(To, Index, Units);
    Index += (UnitBlockBytes - Address % UnitBlockBytes) / sizeof(CHAR16);
    for (UINTN Groups = ControlStop ? WholeGroups(From + Index, Limit - Index) : 0; Groups > 0; Groups--) {
      const UNIT_BLOCK *Group = reinterpret_cast<const UNIT_BLOCK *>(From + Index);
      if (!AllUnitsAbove(Group, Signed(Stops))) {
        break;
      }
      // Each block read again as it is stored: holding all four across the
      // test would take more vector registers than the firmware's calling
      // convention lets a function use without saving them.
      StoreBlock(To, Index, Group[0]);
      StoreBlock(To, Index + UnitBlockUnits, Group[1]);
      StoreBlock(To, Index + 2 * UnitBlockUnits, Group[2]);
      StoreBlock(To, Index + 3 * UnitBlockUnits, Group[3]);
      Index += GroupUnits;
    }
    while (Limit - Index >= UnitBlockUnits) {
      Units = *reinterpret_cast<const UNIT_BLOCK *>(From + Index);
      Bits = StopBitsOfBlock(Units, Stops, OtherStops);
      if (Bits != 0) {
        return StoreBlockBeforeStop(To, From, FirstStop(Index, Bits));
      }
      StoreBlock(To, Index, Units);
      Index += UnitBlockUnits;
    }
  }
  return Limit;
}
