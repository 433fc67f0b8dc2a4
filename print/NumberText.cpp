#include "print/NumberText.h"

namespace {

constexpr CHAR16 HexDigits[] = u"0123456789ABCDEF";

// One digit for each four significant bits, and one for zero.
UINTN HexDigitCount(UINT64 Value) {
  UINTN Bits = 64 - static_cast<UINTN>(__builtin_clzll(Value | 1));
  return (Bits + 3) / 4;
}

constexpr UINTN MostDecimalDigits = 20;

UINTN DecimalDigitCount(UINT64 Value) {
  UINTN Count = 1;
  // The bound stops growing at 10^19; the count's limit ends the loop first.
  for (UINT64 Bound = 10; Count < MostDecimalDigits && Value >= Bound; Bound *= 10) {
    Count++;
  }
  return Count;
}

// "00" to "99", so that ungrouped digits go two to a division.
struct DIGIT_PAIRS {
  CHAR8 Pair[100][2];
};

constexpr DIGIT_PAIRS MakeDigitPairs() {
  DIGIT_PAIRS Pairs = {};
  for (UINTN Number = 0; Number < 100; Number++) {
    Pairs.Pair[Number][0] = static_cast<CHAR8>('0' + Number / 10);
    Pairs.Pair[Number][1] = static_cast<CHAR8>('0' + Number % 10);
  }
  return Pairs;
}

constexpr DIGIT_PAIRS DigitPairs = MakeDigitPairs();

constexpr UINTN DigitsPerGroup = 3;

// The digits of Magnitude, Digits of them, ending just before End.
VOID WriteDigits(CHAR16 *End, UINT64 Magnitude, UINTN Digits) {
  for (; Digits >= 2; Digits -= 2) {
    const CHAR8 *Pair = DigitPairs.Pair[Magnitude % 100];
    *--End = static_cast<CHAR16>(Pair[1]);
    *--End = static_cast<CHAR16>(Pair[0]);
    Magnitude /= 100;
  }
  if (Digits != 0) {
    *--End = static_cast<CHAR16>(u'0' + Magnitude);
  }
}

// The same with a comma after every full group from the end.
VOID WriteGroupedDigits(CHAR16 *End, UINT64 Magnitude) {
  UINTN InGroup = 0;
  do {
    if (InGroup == DigitsPerGroup) {
      *--End = u',';
      InGroup = 0;
    }
    *--End = static_cast<CHAR16>(u'0' + Magnitude % 10);
    Magnitude /= 10;
    InGroup++;
  } while (Magnitude != 0);
}

}  // namespace

// The length is known from the value, so the digits go straight to their
// places, least significant first.
UINTN HexToText(CHAR16 *Dst, UINT64 Value) {
  UINTN Count = HexDigitCount(Value);
  CHAR16 *End = Dst + Count;
  *End = 0;
  // A byte, two digits, a step; an odd count leaves one digit over.
  UINTN Left = Count;
  for (; Left >= 2; Left -= 2, Value >>= 8) {
    *--End = HexDigits[Value & 0xF];
    *--End = HexDigits[(Value >> 4) & 0xF];
  }
  if (Left != 0) {
    *--End = HexDigits[Value & 0xF];
  }
  return Count;
}

UINTN DecimalToText(CHAR16 *Dst, BOOLEAN Comma, INT64 Value) {
  // Negating as unsigned gives the most negative value its full magnitude.
  UINT64 Magnitude = static_cast<UINT64>(Value);
  UINTN Sign = 0;
  if (Value < 0) {
    Dst[0] = u'-';
    Magnitude = 0 - Magnitude;
    Sign = 1;
  }
  UINTN Digits = DecimalDigitCount(Magnitude);
  UINTN Commas = Comma ? (Digits - 1) / DigitsPerGroup : 0;
  UINTN Length = Sign + Digits + Commas;
  Dst[Length] = 0;
  if (Comma) {
    WriteGroupedDigits(Dst + Length, Magnitude);
  } else {
    WriteDigits(Dst + Length, Magnitude, Digits);
  }
  return Length;
}
