// The scan and its copy against a unit-by-unit scan: every start within a
// few chunks, stops before the text that must not count, stops within and
// after the first chunks, limits short of, at and past the stop and ending
// inside a chunk; a text that ends at a page whose successor cannot be
// read, and one that starts in a page's last units and runs into the next.
// Half the texts hold units from 0x8000 up.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "print/UnitScan.h"

namespace {

UINTN ReferenceFind(const CHAR16 *Text, UINTN Limit, CHAR16 Stop, CHAR16 OtherStop) {
  UINTN Index = 0;
  while (Index < Limit && Text[Index] != 0 && Text[Index] != Stop && Text[Index] != OtherStop) Index++;
  return Index;
}

struct STOP_CASE {
  CHAR16 Placed;  // the unit put at the stop position
  CHAR16 Stop;
  CHAR16 OtherStop;
};

TEST(UnitScanTest, ScanAndCopyAgreeWithUnitByUnitScan) {
  const STOP_CASE Cases[] = {
      {0, u'%', u'\n'}, {u'%', u'%', u'\n'}, {u'\n', u'%', u'\n'}, {u'\n', u'\n', 0}, {0, 0, 0}, {0xFFFF, 0xFFFF, 0},
  };
  alignas(64) CHAR16 Storage[224];
  for (const STOP_CASE &Case : Cases) {
    for (UINTN Start = 0; Start < 33; Start++) {
      for (UINTN StopAt = 0; StopAt < 160; StopAt++) {
        // Stops in front of the text, in the same chunk, must not count.
        for (CHAR16 &Unit : Storage) Unit = Case.Placed == 0 ? u'%' : Case.Placed;
        CHAR16 *Text = Storage + Start;
        // Units from 0x8000 up look like stops to a signed comparison.
        for (UINTN Index = 0; Index < StopAt; Index++) {
          Text[Index] = static_cast<CHAR16>(Start % 2 == 1 && Index % 37 == 5 ? 0x8000 + Index : u'a' + Index % 26);
        }
        Text[StopAt] = Case.Placed;
        Text[StopAt + 20] = 0;
        for (UINTN Limit : {UINTN{0}, UINTN{1}, StopAt, StopAt + 1, UINTN{17}, UINTN{45}, UINTN{100}, ~UINTN{0}}) {
          const UINTN Want = ReferenceFind(Text, Limit, Case.Stop, Case.OtherStop);
          ASSERT_EQ(FindUnit(Text, Limit, Case.Stop, Case.OtherStop), Want)
              << "start " << Start << " stop at " << StopAt << " limit " << Limit;
          // The copy takes the same units and writes nothing else.
          CHAR16 Copy[240];
          for (CHAR16 &Unit : Copy) Unit = 0xAAAA;
          const UINTN Room = Limit < 200 ? Limit : 200;
          const UINTN Copied = ReferenceFind(Text, Room, Case.Stop, Case.OtherStop);
          ASSERT_EQ(CopyUntilUnit(Copy, Text, Room, Case.Stop, Case.OtherStop), Copied)
              << "start " << Start << " stop at " << StopAt << " limit " << Room;
          for (UINTN Index = 0; Index < Copied; Index++) ASSERT_EQ(Copy[Index], Text[Index]);
          for (UINTN Index = Copied; Index < 240; Index++)
            ASSERT_EQ(Copy[Index], 0xAAAA) << "written past the copy: start " << Start << " stop at " << StopAt;
        }
      }
    }
  }
}

// The last unit of a readable page, then a page that faults when touched:
// the scan and the copy stop at the terminator or the limit without reading
// past it.
TEST(UnitScanTest, NeverReadsThePageAfterTheText) {
  const UINTN Page = static_cast<UINTN>(sysconf(_SC_PAGESIZE));
  void *Mapping = mmap(nullptr, 2 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(Mapping, MAP_FAILED);
  ASSERT_EQ(mprotect(static_cast<UINT8 *>(Mapping) + Page, Page, PROT_NONE), 0);
  CHAR16 *PageEnd = reinterpret_cast<CHAR16 *>(static_cast<UINT8 *>(Mapping) + Page);
  for (UINTN Length = 0; Length < 140; Length++) {
    CHAR16 *Text = PageEnd - Length - 1;
    for (UINTN Index = 0; Index < Length; Index++) Text[Index] = u'x';
    Text[Length] = 0;
    EXPECT_EQ(FindUnit(Text, ~UINTN{0}, u'%', u'\n'), Length);
    CHAR16 Copy[160];
    EXPECT_EQ(CopyUntilUnit(Copy, Text, 160, u'%', u'\n'), Length);
    Text[Length] = u'y';
    EXPECT_EQ(FindUnit(Text, Length + 1, u'%', u'\n'), Length + 1);
    EXPECT_EQ(CopyUntilUnit(Copy, Text, Length + 1, u'%', u'\n'), Length + 1);
  }
  munmap(Mapping, 2 * Page);
}

// A text that starts in the last units of a page and runs on into the next:
// the scan and the copy go unit by unit to the page's end and on in chunks
// after it, and still find the stop that the unit-by-unit scan finds.
TEST(UnitScanTest, TextThatRunsIntoTheNextPage) {
  const UINTN Page = static_cast<UINTN>(sysconf(_SC_PAGESIZE));
  void *Mapping = mmap(nullptr, 2 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(Mapping, MAP_FAILED);
  CHAR16 *SecondPage = reinterpret_cast<CHAR16 *>(static_cast<UINT8 *>(Mapping) + Page);
  for (UINTN Before = 1; Before < 20; Before++) {
    for (UINTN Length : {UINTN{3}, UINTN{30}, UINTN{150}}) {
      CHAR16 *Text = SecondPage - Before;
      for (UINTN Index = 0; Index < Length; Index++) Text[Index] = static_cast<CHAR16>(u'a' + Index % 26);
      Text[Length] = 0;
      EXPECT_EQ(FindUnit(Text, ~UINTN{0}, u'\n', u'\n'), Length) << "before " << Before << " length " << Length;
      CHAR16 Copy[200];
      ASSERT_EQ(CopyUntilUnit(Copy, Text, 200, u'\n', u'\n'), Length) << "before " << Before << " length " << Length;
      EXPECT_EQ(std::u16string(Copy, Length), std::u16string(Text, Length));
      EXPECT_EQ(CopyUntilUnit(Copy, Text, 200, u'%', u'\n'), Length);
    }
  }
  munmap(Mapping, 2 * Page);
}

}  // namespace
