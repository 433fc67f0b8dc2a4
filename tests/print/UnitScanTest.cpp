// The scan against a unit-by-unit scan: every start within a few chunks,
// on and off a unit boundary, stops before the text that must not count,
// stops within and after the first chunks, limits short of, at and past
// the stop and ending inside a chunk; a text that ends at a page whose
// successor cannot be read, one that starts at a page whose predecessor
// cannot be read, and one that starts in a page's last units and runs into
// the next. Half the texts hold units from 0x8000 up.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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

TEST(UnitScanTest, AgreesWithUnitByUnitScan) {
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
          ASSERT_EQ(FindUnit(Text, Limit, Case.Stop, Case.OtherStop),
                    ReferenceFind(Text, Limit, Case.Stop, Case.OtherStop))
              << "start " << Start << " stop at " << StopAt << " limit " << Limit;
        }
      }
    }
  }
}

// A text at an odd address has no aligned chunks; it still finds what the
// unit-by-unit scan finds.
TEST(UnitScanTest, TextOffAUnitBoundary) {
  alignas(16) UINT8 Storage[2 * 64 + 4];
  for (UINTN StopAt = 0; StopAt < 40; StopAt++) {
    for (UINTN Index = 0; Index < 64; Index++) {
      const CHAR16 Unit = Index < StopAt ? static_cast<CHAR16>(u'a' + Index % 26) : Index == StopAt ? u'%' : 0;
      Storage[1 + 2 * Index] = static_cast<UINT8>(Unit);
      Storage[2 + 2 * Index] = static_cast<UINT8>(Unit >> 8);
    }
    const CHAR16 *Text = reinterpret_cast<const CHAR16 *>(Storage + 1);
    for (UINTN Limit : {UINTN{0}, UINTN{3}, StopAt, NoUnitLimit}) {
      const UINTN Want = Limit < StopAt ? Limit : StopAt;
      EXPECT_EQ(FindUnit(Text, Limit, u'%', u'\n'), Want) << "stop at " << StopAt << " limit " << Limit;
    }
  }
}

// A text at the start of a page whose predecessor cannot be read: the
// first chunk is the page's own.
TEST(UnitScanTest, NeverReadsThePageBeforeTheText) {
  const UINTN Page = static_cast<UINTN>(sysconf(_SC_PAGESIZE));
  void *Mapping = mmap(nullptr, 2 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(Mapping, MAP_FAILED);
  ASSERT_EQ(mprotect(Mapping, Page, PROT_NONE), 0);
  CHAR16 *PageStart = reinterpret_cast<CHAR16 *>(static_cast<UINT8 *>(Mapping) + Page);
  for (UINTN Start = 0; Start < 10; Start++) {
    CHAR16 *Text = PageStart + Start;
    for (UINTN Index = 0; Index < 40; Index++) Text[Index] = Index == 21 ? u'\n' : u'x';
    Text[40] = 0;
    EXPECT_EQ(FindUnit(Text, NoUnitLimit, u'\n', u'\n'), 21u) << "start " << Start;
    EXPECT_EQ(FindUnit(Text, NoUnitLimit, 0, 0), 40u) << "start " << Start;
  }
  munmap(Mapping, 2 * Page);
}

// The last unit of a readable page, then a page that faults when touched:
// the scan stops at the terminator or the limit without reading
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
    EXPECT_EQ(FindUnit(Text, NoUnitLimit, u'%', u'\n'), Length);
    Text[Length] = u'y';
    EXPECT_EQ(FindUnit(Text, Length + 1, u'%', u'\n'), Length + 1);
  }
  munmap(Mapping, 2 * Page);
}

// A text that starts in the last units of a page and runs on into the next:
// the scan reads the page's last chunk and on in chunks after it, and
// still finds the stop that the unit-by-unit scan finds.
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
      EXPECT_EQ(FindUnit(Text, NoUnitLimit, u'\n', u'\n'), Length) << "before " << Before << " length " << Length;
      EXPECT_EQ(FindUnit(Text, 200, u'%', u'\n'), Length);
    }
  }
  munmap(Mapping, 2 * Page);
}

}  // namespace
