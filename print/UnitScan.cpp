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

// Long item texts go four blocks a step, with one test for the four; the
// step starts on a boundary of four blocks, which never straddles a page
// either.
constexpr UINTN BlocksPerGroup = 4;
constexpr UINTN GroupBytes = BlocksPerGroup * UnitBlockBytes;
constexpr UINTN GroupUnits = BlocksPerGroup * UnitBlockUnits;

typedef INT16 SIGNED_UNIT_BLOCK __attribute__((vector_size(16)));

// Each unit of a block above Largest as all ones, compared as signed
// numbers: units from 0x8000 up count as below every stop.
UNIT_BLOCK AboveInBlock(UNIT_BLOCK Units, SIGNED_UNIT_BLOCK Largest) {
  return reinterpret_cast<UNIT_BLOCK>(reinterpret_cast<SIGNED_UNIT_BLOCK>(Units) > Largest);
}

constexpr UINTN AllUnitsOfBlock = 0xFFFF;

// Whether every unit of a group, given as its four blocks, lies above
// Largest.
bool AllUnitsAbove(UNIT_BLOCK First, UNIT_BLOCK Second, UNIT_BLOCK Third, UNIT_BLOCK Fourth,
                   SIGNED_UNIT_BLOCK Largest) {
  UNIT_BLOCK Above = AboveInBlock(First, Largest) & AboveInBlock(Second, Largest) & AboveInBlock(Third, Largest) &
                     AboveInBlock(Fourth, Largest);
  return BitsOfBlock(Above) == AllUnitsOfBlock;
}

// The smallest page there is: a read that stays within one aligned range of
// this size never touches a page that its first byte does not.
constexpr UINTN SmallestPageBytes = 4096;

bool BlockReadStaysInPage(const CHAR16 *Text) {
  return reinterpret_cast<UINTN>(Text) % SmallestPageBytes <= SmallestPageBytes - UnitBlockBytes;
}

}  // namespace

// The scan reads whole aligned 16-byte blocks, the first from before Text
// and the last past the unit it stops at. An aligned block never straddles a
// page, and every block read holds a unit of the text up to that stop, so no
// read touches a page the text does not; it is how a C library's own strlen
// reads. AddressSanitizer would still report the bytes outside the text, so
// this function, which reads the blocks itself, goes unchecked.
__attribute__((no_sanitize("address"))) UINTN FindUnit(const CHAR16 *Text, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop) {
  UINTN Address = reinterpret_cast<UINTN>(Text);
  if (Limit == 0 || Address % sizeof(CHAR16) != 0) {
    // Units off a unit boundary cannot be read in aligned blocks.
    UINTN Index = 0;
    while (Index < Limit && !IsStopUnit(Text[Index], Stop, OtherStop)) {
      Index++;
    }
    return Index;
  }
  UINTN Before = Address % UnitBlockBytes;  // bytes of the first block in front of Text
  const UNIT_BLOCK *Block = reinterpret_cast<const UNIT_BLOCK *>(Address - Before);
  UNIT_BLOCK Stops = EveryUnitOfBlock(Stop);
  UNIT_BLOCK OtherStops = EveryUnitOfBlock(OtherStop);
  CHAR16 LargestStop = Stop > OtherStop ? Stop : OtherStop;
  bool ControlStops = LargestStop < u' ';
  SIGNED_UNIT_BLOCK Largest = reinterpret_cast<SIGNED_UNIT_BLOCK>(EveryUnitOfBlock(LargestStop));
  UINTN Bits = StopBitsOfBlock(*Block, Stops, OtherStops) >> Before;
  UINTN First = 0;                                          // the unit of Text that bit 0 stands for
  UINTN Covered = UnitBlockUnits - Before / sizeof(CHAR16);  // units of Text up to the block's end
  while (Bits == 0 && Covered < Limit) {
    Block++;
    if (ControlStops && reinterpret_cast<UINTN>(Block) % GroupBytes == 0) {
      // Where every stop is a control character, as for item texts, a group
      // of ordinary text is passed on one comparison a block: all its units
      // lie above the largest stop. The comparison is signed, so units from
      // 0x8000 up fail it too. A group that fails is read a block at a time.
      while (Covered < Limit && AllUnitsAbove(Block[0], Block[1], Block[2], Block[3], Largest)) {
        Block += BlocksPerGroup;
        Covered += GroupUnits;
      }
      if (Covered >= Limit) {
        return Limit;
      }
    }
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

// Eight units a step: a block is read wherever it starts, as long as it
// stays in the page where it starts, and stored whole, the units past a stop
// with it. A block that would run into the next page, and the last units
// before Limit, go one at a time. The reads past the stop stay in a page the
// text touches; AddressSanitizer would still report them, so this function
// goes unchecked too. Only these two read past a text's end.
__attribute__((no_sanitize("address"))) UINTN CopyUntilUnit(CHAR16 *To, const CHAR16 *From, UINTN Limit, CHAR16 Stop,
                                                            CHAR16 OtherStop) {
  UNIT_BLOCK Stops = EveryUnitOfBlock(Stop);
  UNIT_BLOCK OtherStops = EveryUnitOfBlock(OtherStop);
  UINTN Copied = 0;
  while (Copied < Limit) {
    if (Limit - Copied >= UnitBlockUnits && BlockReadStaysInPage(From + Copied)) {
      UNIT_BLOCK Units = *reinterpret_cast<const UNALIGNED_UNIT_BLOCK *>(From + Copied);
      *reinterpret_cast<UNALIGNED_UNIT_BLOCK *>(To + Copied) = Units;
      UINTN Bits = StopBitsOfBlock(Units, Stops, OtherStops);
      if (Bits != 0) {
        return Copied + static_cast<UINTN>(__builtin_ctzll(Bits)) / sizeof(CHAR16);
      }
      Copied += UnitBlockUnits;
      continue;
    }
    if (IsStopUnit(From[Copied], Stop, OtherStop)) {
      return Copied;
    }
    To[Copied] = From[Copied];
    Copied++;
  }
  return Limit;
}
