// The buffer destinations: the limit of a fixed buffer, the growth of a pool
// string, and every run's two pool blocks, also when one cannot be had.
#include <cstring>
#include <set>

#include "print/TextLoss.h"
#include "runtime/Pool.h"
#include "tests/print/PrintTestFixture.h"

namespace fake {
namespace {

constexpr CHAR16 Guard = 0xAAAA;

struct LimitCase {
  UINTN Size;
  const CHAR16 *Format;
  UINTN WantLength;
  std::u16string WantUnits;  // the buffer's first units afterwards
};

TEST_F(PrintTest, FixedBufferKeepsWithinItsSize) {
  const std::u16string G(1, Guard);
  const LimitCase Cases[] = {
      {10, u"abcdef", 4, u"abcd" + std::u16string(1, 0) + G + G + G},
      {11, u"abcdef", 4, u"abcd" + std::u16string(1, 0) + G + G + G},
      {10, u"ab", 2, u"ab" + std::u16string(1, 0) + G + G + G + G + G},
      {10, u"abc\n", 4, u"abc\r" + std::u16string(1, 0) + G + G + G},
      {4, u"abcdef", 1, u"a" + std::u16string(1, 0) + G + G + G + G + G + G},
      // Below 4 bytes there is no room even for the terminator.
      {3, u"abcdef", 0, G + G + G + G + G + G + G + G},
      {2, u"abcdef", 0, G + G + G + G + G + G + G + G},
      {1, u"abcdef", 0, G + G + G + G + G + G + G + G},
      {0, u"abcdef", 0, G + G + G + G + G + G + G + G},
  };
  for (const LimitCase &Case : Cases) {
    std::u16string Buffer(8, Guard);
    UINTN Length = PrintToBuffer(Buffer.data(), Case.Size, Case.Format);
    EXPECT_EQ(Length, Case.WantLength) << "size " << Case.Size;
    EXPECT_EQ(Narrow(Buffer), Narrow(Case.WantUnits)) << "size " << Case.Size;
  }
  EXPECT_TRUE(Firmware.PoolBalanced());
}

// The run writes a fixed buffer's text in place, blocks of units at a time:
// whatever the text's length and wherever it and the buffer start, every
// unit past the terminator stays as it was. Each text goes in as an item,
// as an item in a field, as an item cut by a line feed, and as the format.
TEST_F(PrintTest, FixedBufferKeepsEveryUnitPastTheTerminator) {
  for (UINTN TextStart = 0; TextStart < 8; TextStart++) {
    for (UINTN Length = 0; Length < 40; Length++) {
      std::u16string Source(TextStart, u'-');
      for (UINTN Index = 0; Index < Length; Index++) Source += static_cast<CHAR16>(u'a' + Index % 26);
      const CHAR16 *Text = Source.c_str() + TextStart;
      const std::u16string Plain(Text);
      const std::u16string Split = Plain + u"\nz";
      const std::u16string Padded = (Length < 20 ? std::u16string(20 - Length, u' ') : u"") + Plain + u"|";
      const struct {
        const CHAR16 *Format;
        UINT64 Value;
        std::u16string Want;
      } Cases[] = {
          {u"%s", Slot(Text), Plain},
          {u"%20s|", Slot(Text), Padded},
          {u"%s", Slot(Split.c_str()), Plain + u"\r\nz"},
          {Text, 0, Plain},
      };
      for (UINTN BufferStart = 0; BufferStart < 8; BufferStart++) {
        for (const auto &Case : Cases) {
          std::vector<CHAR16> Buffer(80, Guard);
          CHAR16 *Into = Buffer.data() + BufferStart;
          const UINTN Size = (Buffer.size() - BufferStart) * sizeof(CHAR16);
          const UINTN Placed = PrintToBufferArgs(Into, Size, Case.Format, ArgsOf({Case.Value}));
          std::u16string Want = std::u16string(BufferStart, Guard) + Case.Want + u'\0';
          Want.resize(Buffer.size(), Guard);
          ASSERT_EQ(Placed, Case.Want.size());
          ASSERT_EQ(Narrow(std::u16string(Buffer.begin(), Buffer.end())), Narrow(Want))
              << "text of " << Length << " at " << TextStart << ", buffer at " << BufferStart;
        }
      }
    }
  }
  // The unit in front of the buffer is not the run's: a line feed at the
  // start gets its CR whatever that unit is.
  std::vector<CHAR16> Buffer = {u'\r', Guard, Guard, Guard, Guard};
  EXPECT_EQ(PrintToBuffer(Buffer.data() + 1, 8, u"\n"), 2u);
  EXPECT_EQ(Narrow(std::u16string(Buffer.begin(), Buffer.end())), Narrow(u"\r\r\n" + std::u16string(1, 0) + Guard));
  EXPECT_TRUE(Firmware.PoolBalanced());
}

// The format and the texts a run reads must not overlap the buffer it
// writes, as C asks of swprintf: a call where one does leaves an empty
// string and returns 0, never text read from where the run was writing.
// Storage holds the buffer at units 40 to 79 (the terminator's room
// included) and a text or format at Offset; each text is cut at Length.
TEST_F(PrintTest, FixedBufferOverlappingWhatTheRunReadsIsEmpty) {
  const std::u16string Letters = u"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const struct {
    const char *Name;
    UINTN Offset;
    UINTN Length;
    bool IsFormat;  // else the value of "x%s!"
    bool Overlaps;
  } Cases[] = {
      {"value before the buffer", 10, 5, false, false},
      {"value whose terminator is the unit before the buffer", 30, 9, false, false},
      {"value running into the buffer", 30, 10, false, true},
      {"value at the buffer's start", 40, 5, false, true},
      {"value inside the buffer", 50, 5, false, true},
      {"value in the terminator's unit", 79, 0, false, true},
      {"value covering the buffer", 20, 62, false, true},
      {"value after the buffer", 80, 5, false, false},
      {"format before the buffer", 10, 5, true, false},
      {"format running into the buffer", 30, 12, true, true},
      {"format inside the buffer", 45, 5, true, true},
      {"format covering the buffer", 20, 62, true, true},
      {"format after the buffer", 80, 5, true, false},
  };
  for (const auto &Case : Cases) {
    std::vector<CHAR16> Storage(128, Guard);
    const std::u16string Text = Letters.substr(0, Case.Length);
    std::copy(Text.begin(), Text.end(), Storage.begin() + Case.Offset);
    Storage[Case.Offset + Case.Length] = 0;
    CHAR16 *At = Storage.data() + Case.Offset;
    CHAR16 *Buffer = Storage.data() + 40;
    const CHAR16 *Format = Case.IsFormat ? At : u"x%s!";
    const std::u16string Want = Case.Overlaps ? u"" : Case.IsFormat ? Text : u"x" + Text + u"!";
    UINTN Length = PrintToBufferArgs(Buffer, 40 * sizeof(CHAR16), Format, ArgsOf({Slot(At)}));
    EXPECT_EQ(Length, Want.size()) << Case.Name;
    EXPECT_EQ(Narrow(std::u16string(Buffer, Length + 1)), Narrow(Want + u'\0')) << Case.Name;
  }
  EXPECT_TRUE(Firmware.PoolBalanced());
}

// The overlapping calls the engine once wrote over as it read: a text in
// front of the buffer that runs into it, an 8-bit text in it, one read
// after a flush has written part of the buffer, one cut by a precision
// before the buffer, and one of which no unit is read.
TEST_F(PrintTest, FixedBufferOverlapProbes) {
  std::u16string Storage = u"abcdefghijklmnopqrstuvwxyz0123" + std::u16string(60, Guard);
  Storage[30] = 0;
  EXPECT_EQ(PrintToBuffer(Storage.data() + 4, 80, u"%s", Storage.data()), 0u);
  EXPECT_EQ(Storage[4], 0);
  EXPECT_EQ(Narrow(Storage.substr(0, 4)), "abcd");

  std::vector<CHAR16> Units(64, Guard);
  char *Bytes = reinterpret_cast<char *>(Units.data() + 10);
  std::strcpy(Bytes, "narrow");
  EXPECT_EQ(PrintToBuffer(Units.data(), 64 * sizeof(CHAR16), u"[%a]", Bytes), 0u);
  EXPECT_EQ(Units[0], 0);

  // The first text fills more than a flush, so the buffer has been written
  // when the second, in the buffer, is read.
  const std::u16string Long(1500, u'L');
  std::vector<CHAR16> Large(4000, Guard);
  std::copy_n(u"tail", 5, Large.begin() + 3000);
  EXPECT_EQ(PrintToBuffer(Large.data(), Large.size() * sizeof(CHAR16), u"%s%s", Long.c_str(), Large.data() + 3000),
            0u);
  EXPECT_EQ(Large[0], 0);

  // A precision stops the read in front of the buffer; a precision of 0
  // reads nothing at all.
  std::vector<CHAR16> Near(64, Guard);
  std::copy_n(u"abcdefgh", 9, Near.begin() + 4);
  EXPECT_EQ(PrintToBuffer(Near.data() + 8, 40, u"%.4s", Near.data() + 4), 4u);
  EXPECT_EQ(Narrow(std::u16string(Near.data() + 8)), "abcd");
  std::copy_n(u"abcdefgh", 9, Near.begin() + 8);
  EXPECT_EQ(PrintToBuffer(Near.data() + 8, 40, u"[%.*s]", 0, Near.data() + 8), 2u);
  EXPECT_EQ(Narrow(std::u16string(Near.data() + 8)), "[]");

  // Once a text in the buffer has been read the buffer takes no more, so a
  // fill of 2^40 characters after it is only counted: it must not be
  // written, a block at a time, into nothing.
  std::vector<CHAR16> Filled(64, Guard);
  std::copy_n(u"in", 3, Filled.begin() + 20);
  EXPECT_EQ(PrintToBuffer(Filled.data(), 64 * sizeof(CHAR16), u"%s%*c", Filled.data() + 20, 1ULL << 40, u'x'), 0u);
  EXPECT_EQ(Filled[0], 0);
  EXPECT_TRUE(Firmware.PoolBalanced());
}

// Text over several flushes is cut at the limit, and the cut holds.
TEST_F(PrintTest, FixedBufferCutsTextLongerThanAFlush) {
  std::u16string Long(3000, u'x');
  std::vector<CHAR16> Buffer(1600, Guard);
  EXPECT_EQ(PrintToBuffer(Buffer.data(), 1500 * sizeof(CHAR16), u"%s", Long.c_str()), 1499u);
  EXPECT_EQ(std::u16string(Buffer.data()), std::u16string(1499, u'x'));
  EXPECT_EQ(Buffer[1500], Guard);
}

TEST_F(PrintTest, PoolStringGrowsOnlyWhenTheTextNoLongerFits) {
  POOL_STRING String = {nullptr, 0, 0};
  CHAR16 *First = PrintAppend(&String, u"hello");
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(String.Length, 5u);
  EXPECT_EQ(String.Capacity, 5u + 1 + 1024);
  ASSERT_EQ(Firmware.OutstandingBlocks().size(), 1u);
  EXPECT_EQ(Firmware.OutstandingBlocks().at(First).Size, (5u + 1 + 1024) * sizeof(CHAR16));

  size_t Allocations = Firmware.AllocationCount;
  EXPECT_EQ(PrintAppend(&String, u" %s %d", u"world", 42), First);
  EXPECT_EQ(std::u16string(String.Str), u"hello world 42");
  EXPECT_EQ(Firmware.AllocationCount, Allocations + 2);  // the run's own two blocks only

  // 1100 more characters: the first flush of 1021 no longer fits and grows
  // the string by its need plus 1024; the rest fits.
  std::u16string More(1100, u'm');
  CHAR16 *Grown = PrintAppend(&String, u"%s", More.c_str());
  ASSERT_NE(Grown, nullptr);
  EXPECT_EQ(String.Length, 14u + 1100);
  EXPECT_EQ(String.Capacity, 14u + 1021 + 1 + 1024);
  EXPECT_EQ(std::u16string(String.Str), u"hello world 42" + More);
  EXPECT_EQ(Firmware.OutstandingBlocks().size(), 1u);
  PoolFree(String.Str);
}

// A failed growth drops the string and the rest of that append, also when
// later flushes of the same run would find pool again; the next append
// starts a new string.
TEST_F(PrintTest, FailedGrowthDropsTheString) {
  const std::u16string Long(1500, u'y');
  struct {
    const char *Name;
    const CHAR16 *Format;
    std::vector<UINT64> Values;
  } const Cases[] = {
      {"one flush", u"text", {}},
      {"text longer than a flush", u"%s", {Slot(Long.c_str())}},
      {"attribute letter flushes", u"%s%bs", {Slot(u"abc"), Slot(u"def")}},
  };
  for (const auto &Case : Cases) {
    POOL_STRING String = {nullptr, 0, 0};
    ASSERT_NE(PrintAppend(&String, u"old"), nullptr);
    // Make the next append need a growth; its run allocates the scratch, the
    // buffer, then the grown string.
    String.Capacity = String.Length + 1;
    Firmware.FailAllocation(Firmware.Calls(Service::AllocatePool) + 3);
    EXPECT_EQ(PrintAppendArgs(&String, Case.Format, ArgsOf(Case.Values)), nullptr) << Case.Name;
    EXPECT_EQ(String.Str, nullptr) << Case.Name;
    EXPECT_EQ(String.Length, 0u) << Case.Name;
    EXPECT_EQ(String.Capacity, 0u) << Case.Name;
    EXPECT_TRUE(Firmware.PoolBalanced()) << Case.Name;

    ASSERT_NE(PrintAppend(&String, u"new"), nullptr);
    EXPECT_EQ(std::u16string(String.Str), u"new") << Case.Name;
    PoolFree(String.Str);
  }
}

// A width or precision near 2^64, from '*' or from digits, ends as soon as
// the fixed buffer is full; the caller sees the cut text and its terminator.
TEST_F(PrintTest, AbsurdFieldsEndOnceTheBufferIsFull) {
  const UINT64 Huge = ~0ULL;
  struct {
    const char *Name;
    UINTN Size;
    const CHAR16 *Format;
    std::vector<UINT64> Values;
    std::u16string Want;
  } const Cases[] = {
      {"width from a value", 8, u"%*d", {Huge, 5}, u"   "},
      {"width from digits", 8, u"%18446744073709551615d", {5}, u"   "},
      {"zero fill", 8, u"%0*x", {Huge - 7, 0xAB}, u"000"},
      {"precision from a value", 8, u"%-.*s!", {Huge - 1, Slot(u"hi")}, u"hi "},
      {"precision, right aligned", 8, u"%.*d", {Huge - 1, 7}, u"   "},
      {"width over several flushes", 4000, u"%*d", {Huge, 5}, std::u16string(1999, u' ')},
      {"no room at all", 2, u"%*d", {Huge, 5}, u""},
      {"no limit below 2 bytes is no room either", 1, u"%*d", {Huge, 5}, u""},
      // Digits past 2^64 wrap: 18446744073709551617 is a width of 1.
      {"digits wrap", 64, u"[%18446744073709551617d]", {5}, u"[5]"},
      // 2 + (2^64 - 2) characters: a count that wraps to 0 still keeps the text.
      {"count wraps to 0", 8, u"ab%*c", {Huge - 1, u'x'}, u"ab "},
  };
  for (const auto &Case : Cases) {
    std::vector<CHAR16> Buffer(2100, Guard);
    UINTN Length = PrintToBufferArgs(Buffer.data(), Case.Size, Case.Format, ArgsOf(Case.Values));
    EXPECT_EQ(std::u16string(Buffer.data(), Length), Case.Want) << Case.Name;
    if (Case.Size >= 4) {
      EXPECT_EQ(Buffer[Length], 0) << Case.Name;
      EXPECT_EQ(Buffer[Case.Size / 2], Guard) << Case.Name;
    } else {
      EXPECT_EQ(Buffer[0], Guard) << Case.Name;
    }
  }
  EXPECT_TRUE(Firmware.PoolBalanced());
}

// A pool string dropped by a failed growth takes nothing more, so an absurd
// field ends there too; the next append starts afresh.
TEST_F(PrintTest, AbsurdFieldEndsOnceThePoolStringIsDropped) {
  POOL_STRING String = {nullptr, 0, 0};
  ASSERT_NE(PrintAppend(&String, u"old"), nullptr);
  // The first flush of the fill needs a growth: the run's third allocation.
  Firmware.FailAllocation(Firmware.Calls(Service::AllocatePool) + 3);
  EXPECT_EQ(PrintAppend(&String, u"%*d", ~0ULL, 5), nullptr);
  EXPECT_EQ(String.Length, 0u);
  EXPECT_TRUE(Firmware.PoolBalanced());
}

struct CountingSink {
  std::vector<std::u16string> Pieces;
  static EFI_STATUS Output(VOID *Context, const CHAR16 *Text, UINTN) {
    static_cast<CountingSink *>(Context)->Pieces.emplace_back(Text);
    return EFI_SUCCESS;
  }
  static BOOLEAN Full(VOID *) { return TRUE; }
};

// What the run stops producing is still counted, line feeds included: a
// line feed after a skipped fill still gets its carriage return, and one
// after a carriage return does not.
TEST_F(PrintTest, SkippedFieldsAreStillCounted) {
  const UINT64 Wide = 1ULL << 40;
  struct {
    const CHAR16 *Format;
    std::vector<UINT64> Values;
    UINTN WantCount;
  } const Cases[] = {
      {u"%*d\n", {Wide, 5}, Wide + 2},
      {u"\r%*s\n", {Wide, Slot(u"")}, 1 + Wide + 2},
      {u"\r%*s\n", {0, Slot(u"")}, 2},
      {u"%-.*s\n", {Wide, Slot(u"ab")}, Wide + 2},
      {u"%*d%*d", {~0ULL, 1, 3, 2}, 2},  // a count past 2^64 wraps
  };
  for (const auto &Case : Cases) {
    CountingSink Sink;
    EXPECT_EQ(PrintToSink(Case.Format, ArgsOf(Case.Values), &Sink, CountingSink::Output, CountingSink::Full),
              Case.WantCount)
        << Narrow(Case.Format);
  }
  EXPECT_TRUE(Firmware.PoolBalanced());
}

// Every run that cannot get its blocks and every dropped pool string is
// counted as lost text, for callers whose results cannot show it; a
// successful print or a cut at a fixed buffer's limit is not.
TEST_F(PrintTest, TextLossesCountRunsWithoutPoolAndDroppedStrings) {
  struct {
    const char *Name;
    unsigned FailingAllocation;  // of the print, 0 for none
    bool Append;                 // PrintAppend onto a full string, else PrintToBuffer
    UINTN WantLosses;
  } const Cases[] = {
      {"buffer, all pool there", 0, false, 0}, {"buffer, no scratch", 1, false, 1},
      {"buffer, no output block", 2, false, 1}, {"append, all pool there", 0, true, 0},
      {"append, no scratch", 1, true, 1},       {"append, no output block", 2, true, 1},
      {"append, growth fails", 3, true, 1},
  };
  for (const auto &Case : Cases) {
    POOL_STRING String = {nullptr, 0, 0};
    PrintAppend(&String, u"old");
    String.Capacity = String.Length + 1;  // the next append must grow
    CHAR16 Buffer[4];
    UINTN Before = TextLosses();
    if (Case.FailingAllocation != 0) {
      Firmware.FailAllocation(Firmware.Calls(Service::AllocatePool) + Case.FailingAllocation);
    }
    if (Case.Append) {
      PrintAppend(&String, u"new text");
    } else {
      PrintToBuffer(Buffer, sizeof(Buffer), u"longer than the buffer");
    }
    EXPECT_EQ(TextLosses() - Before, Case.WantLosses) << Case.Name;
    if (String.Str != nullptr) PoolFree(String.Str);
    EXPECT_TRUE(Firmware.PoolBalanced()) << Case.Name;
  }
}

std::multiset<size_t> BlocksDuringOutput;

EFI_STATUS EFIAPI RecordBlocksDuringOutput(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *, const CHAR16 *) {
  BlocksDuringOutput.clear();
  for (const auto &Entry : FakeFirmware::Current().OutstandingBlocks()) {
    BlocksDuringOutput.insert(Entry.second.Size);
  }
  return EFI_SUCCESS;
}

// Each run takes a 200-byte scratch and a 2048-byte buffer and frees both.
// Without either nothing is formatted, and the run reports
// EFI_OUT_OF_RESOURCES.
TEST_F(PrintTest, RunsFreeTheirBlocksAndStopWithoutThem) {
  FakeConsole Device;
  Device.Protocol.OutputString = RecordBlocksDuringOutput;
  size_t Before = Firmware.AllocationCount;
  PrintToTextOutput(PrintKeepCursor, PrintKeepCursor, &Device.Protocol, u"%d\n", nullptr, PackSlots(1).Args());
  EXPECT_EQ(Firmware.AllocationCount, Before + 2);
  EXPECT_EQ(BlocksDuringOutput, (std::multiset<size_t>{200, 2048}));
  EXPECT_TRUE(Firmware.PoolBalanced());

  for (unsigned Failing : {1u, 2u}) {
    Firmware.ConOut.Events.clear();
    unsigned Base = Firmware.Calls(Service::AllocatePool);

    Firmware.FailAllocation(Base + Failing);
    EXPECT_EQ(PrintToConsole(u"lost %d\n", 1), EFI_OUT_OF_RESOURCES) << Failing;
    EXPECT_TRUE(Firmware.ConOut.Events.empty()) << Failing;
    EXPECT_TRUE(Firmware.PoolBalanced()) << Failing;

    std::u16string Buffer(8, Guard);
    Firmware.FailAllocation(Firmware.Calls(Service::AllocatePool) + Failing);
    EXPECT_EQ(PrintToBuffer(Buffer.data(), 16, u"lost"), 0u) << Failing;
    // Only the terminator, so that a caller who does not test the result
    // reads an empty text; below 4 bytes not even that.
    EXPECT_EQ(Narrow(Buffer), Narrow(std::u16string(1, 0) + std::u16string(7, Guard))) << Failing;
    Buffer.assign(8, Guard);
    Firmware.FailAllocation(Firmware.Calls(Service::AllocatePool) + Failing);
    EXPECT_EQ(PrintToBuffer(Buffer.data(), 3, u"lost"), 0u) << Failing;
    EXPECT_EQ(Buffer, std::u16string(8, Guard)) << Failing;
    EXPECT_TRUE(Firmware.PoolBalanced()) << Failing;

    POOL_STRING String = {nullptr, 0, 0};
    ASSERT_NE(PrintAppend(&String, u"kept"), nullptr);
    CHAR16 *Kept = String.Str;
    Firmware.FailAllocation(Firmware.Calls(Service::AllocatePool) + Failing);
    EXPECT_EQ(PrintAppend(&String, u"lost"), Kept) << Failing;
    EXPECT_EQ(std::u16string(String.Str), u"kept") << Failing;
    PoolFree(String.Str);
    EXPECT_TRUE(Firmware.PoolBalanced()) << Failing;
  }
}

}  // namespace
}  // namespace fake
