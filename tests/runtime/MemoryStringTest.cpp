// Memory copy and fill, string routines, GUID comparison and the 64-bit helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/Arithmetic.h"
#include "runtime/Guid.h"
#include "runtime/Memory.h"
#include "runtime/Strings.h"

namespace {

// Each case is a copy inside "abcdefgh". For example, {1, 0, 4} moves "abcd" to offsets 1 to 4,
// giving "aabcdfgh".
TEST(MemCopy, HandlesOverlapInBothDirections) {
  struct Case {
    size_t To, From, Length;
    const char *Want;
  };
  constexpr Case Cases[] = {
      {1, 0, 4, "aabcdfgh"},  // destination one above the source: copied backwards
      {0, 1, 4, "bcdeefgh"},  // destination below the source: copied forwards
      {3, 0, 4, "abcabcdh"},  // destination at the source's last byte
      {2, 0, 0, "abcdefgh"},  // nothing at all
      {4, 0, 4, "abcdabcd"},  // disjoint
  };
  for (const Case &C : Cases) {
    // Each case starts from a fresh buffer, so a wrong copy in one case cannot affect the next.
    char Buffer[9] = "abcdefgh";
    MemCopy(Buffer + C.To, Buffer + C.From, C.Length);
    EXPECT_STREQ(Buffer, C.Want) << "to " << C.To << " from " << C.From << " length " << C.Length;
  }
}

// Word copies with their byte tails, in both directions, at every distance
// below and above a word: the same bytes as the C library's memmove.
TEST(MemCopy, MatchesMemmoveAtEveryOffsetAndLength) {
  constexpr size_t Size = 48;
  for (size_t To = 0; To < Size; To++) {
    for (size_t From = 0; From < Size; From++) {
      // The length is bounded so that both ranges fit in the array. For example, To 40 and From 3
      // allow lengths up to 8.
      for (size_t Length = 0; Length <= Size - (To > From ? To : From); Length++) {
        unsigned char Got[Size], Want[Size];
        for (size_t Index = 0; Index < Size; Index++) {
          // Index * 7 + 1 (mod 256) gives neighbouring bytes distinct values, so a byte copied one
          // place off changes the comparison.
          Got[Index] = Want[Index] = static_cast<unsigned char>(Index * 7 + 1);
        }
        MemCopy(Got + To, Got + From, Length);
        std::memmove(Want + To, Want + From, Length);
        // ASSERT stops at the first mismatch rather than reporting every later combination.
        ASSERT_EQ(std::memcmp(Got, Want, Size), 0) << "to " << To << " from " << From << " length " << Length;
      }
    }
  }
}

TEST(MemSet, FillsExactlyTheRange) {
  unsigned char Buffer[6] = {1, 1, 1, 1, 1, 1};
  // The length comes before the fill value here, the reverse of memset's order.
  MemSet(Buffer + 1, 4, 0xAB);
  const unsigned char Want[6] = {1, 0xAB, 0xAB, 0xAB, 0xAB, 1};
  EXPECT_EQ(std::memcmp(Buffer, Want, 6), 0);
}

TEST(MemSet, FillsEveryOffsetAndLengthByWordsAndBytes) {
  constexpr size_t Size = 40;
  for (size_t Offset = 0; Offset < Size; Offset++) {
    for (size_t Length = 0; Offset + Length <= Size; Length++) {
      unsigned char Got[Size], Want[Size];
      std::memset(Got, 1, Size);
      std::memset(Want, 1, Size);
      // The arguments are in MemSet's (length, value) order, against memset's (value, length) on
      // the next line.
      MemSet(Got + Offset, Length, 0xC5);
      std::memset(Want + Offset, 0xC5, Length);
      ASSERT_EQ(std::memcmp(Got, Want, Size), 0) << "offset " << Offset << " length " << Length;
    }
  }
}

TEST(StrTrimChar, RemovesOnlyTheOuterRuns) {
  struct Case {
    const char16_t *Text, *Want;
  };
  constexpr Case Cases[] = {
      {u"  ab c  ", u"ab c"}, {u"    ", u""}, {u"", u""}, {u"ab", u"ab"}, {u" a", u"a"}, {u"a ", u"a"},
  };
  for (const Case &C : Cases) {
    std::u16string Text(C.Text);
    // The terminator is pushed explicitly so that the guard unit sits just after it and any write
    // past the end would overwrite the guard.
    Text.push_back(u'\0');
    // A guard unit after the terminator must survive.
    Text.push_back(u'#');
    StrTrimChar(Text.data(), u' ');
    EXPECT_EQ(std::u16string(Text.data()), std::u16string(C.Want));
    EXPECT_EQ(Text.back(), u'#');
  }
}

TEST(StrLengthAndCopy, StopAtTheTerminator) {
  // The embedded zero ends the string at two units. Destination[3] keeping '#' shows that StrCopy
  // writes exactly three units.
  const CHAR16 Source[] = u"EC\0tail";
  CHAR16 Destination[8];
  for (CHAR16 &Unit : Destination) Unit = u'#';
  StrCopy(Destination, Source);
  EXPECT_EQ(StrLength(Source), 2u);
  EXPECT_EQ(std::u16string(Destination), u"EC");
  EXPECT_EQ(Destination[3], u'#');
  EXPECT_EQ(AsciiStrLength("en-US"), 5u);
  EXPECT_EQ(AsciiStrLength(""), 0u);
}

TEST(AsciiStrNCompare, ComparesWithinTheLimit) {
  struct Case {
    const char *First, *Second;
    UINTN Limit;
    int Sign;
  };
  constexpr Case Cases[] = {
      {"abc", "abd", 2, 0},  {"abc", "abd", 3, -1}, {"ab", "abc", 5, -1}, {"abc", "ab", 5, 1},
      {"x", "y", 0, 0},      {"eng", "eng", 9, 0},  {"", "a", 1, -1},     {"\xE9", "a", 1, 1},
  };
  for (const Case &C : Cases) {
    INTN Result = AsciiStrNCompare(C.First, C.Second, C.Limit);
    // Only the sign of the result is checked, not its size.
    int Sign = Result < 0 ? -1 : (Result > 0 ? 1 : 0);
    EXPECT_EQ(Sign, C.Sign) << C.First << " vs " << C.Second << " limit " << C.Limit;
  }
}

TEST(GuidCompare, EqualOnlyWhenAllSixteenBytesAre) {
  const EFI_GUID A = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(GuidCompare(&A, &A), 0);
  for (size_t Byte = 0; Byte < sizeof(EFI_GUID); Byte++) {
    EFI_GUID B = A;
    // Flips the top bit of one byte at a time, so each of the 16 bytes must take part in the
    // comparison.
    reinterpret_cast<UINT8 *>(&B)[Byte] ^= 0x80;
    EXPECT_NE(GuidCompare(&A, &B), 0) << "byte " << Byte;
  }
  // GUIDs inside device path nodes sit at odd addresses.
  alignas(8) UINT8 Unaligned[17];
  std::memcpy(Unaligned + 1, &A, sizeof(A));
  EXPECT_EQ(GuidCompare(reinterpret_cast<const EFI_GUID *>(Unaligned + 1), &A), 0);
}

TEST(Arithmetic, ShiftsModulo64AndDividesWithRemainder) {
  EXPECT_EQ(U64ShiftRight(0xF000000000000000ULL, 4), 0x0F00000000000000ULL);
  // A count of 64 leaves the value unchanged and 68 acts as 4 (0x10 >> 4 = 1), so the count is
  // taken modulo 64.
  EXPECT_EQ(U64ShiftRight(0x10, 64), 0x10u);
  EXPECT_EQ(U64ShiftRight(0x10, 68), 0x1u);
  UINT64 Remainder = 0;
  // 18446744073709551615 = 10 × 1844674407370955161 + 5.
  EXPECT_EQ(U64DivRem(0xFFFFFFFFFFFFFFFFULL, 10, &Remainder), 1844674407370955161ULL);
  EXPECT_EQ(Remainder, 5u);
  // A null remainder pointer is accepted, and only the quotient comes back.
  EXPECT_EQ(U64DivRem(42, 10, nullptr), 4u);
}

}  // namespace
