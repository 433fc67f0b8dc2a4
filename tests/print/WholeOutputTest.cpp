// Whole outputs pinned over formats that cross every path of the engine:
// plain text, line feeds and carriage returns at and across the buffer's
// end, item texts and fills longer than a buffer, precision cuts, zero
// characters, attribute flushes, 8-bit text. Each case runs on a recording
// console (every piece and attribute change, and the count), into a fixed
// buffer smaller than the text, and onto a pool string (its text and its
// capacity, which shows every growth). Long runs of one character are
// written <c*N>.
#include <string>
#include <vector>

#include "platform/EfiTime.h"
#include "runtime/Pool.h"
#include "tests/print/PrintTestFixture.h"

namespace fake {
namespace {

// Writes runs of five or more equal units as <c*N> and shorter runs unit by unit. For example,
// "aaaaab" becomes "<a*5>b", while "aaaab" stays as it is.
std::string Compact(const std::u16string &Text) {
  std::string Out;
  for (size_t Start = 0; Start < Text.size();) {
    size_t End = Start;
    while (End < Text.size() && Text[End] == Text[Start]) End++;
    // A zero unit is written as the two characters \0 so that it stays visible in the compact
    // form; every other unit goes through Narrow.
    std::string Unit = Text[Start] == 0 ? "\\0" : Narrow(std::u16string(1, Text[Start]));
    if (End - Start >= 5) {
      Out += "<" + Unit + "*" + std::to_string(End - Start) + ">";
    } else {
      for (size_t Index = Start; Index < End; Index++) Out += Unit;
    }
    Start = End;
  }
  return Out;
}

// Each text event is quoted and compacted, and each other event becomes [A=xx]. Pieces are joined
// with nothing between them, so the quote boundaries show exactly where the engine split its
// output into console calls.
std::string CompactTranscript(const FakeConsole &Console) {
  std::string Out;
  for (const ConsoleEvent &Event : Console.Events) {
    if (Event.What == ConsoleEvent::Text) {
      Out += "\"" + Compact(Event.String) + "\"";
    } else {
      char Entry[32];
      // The value is printed as at least two upper-case hex digits, so 0x7 gives "[A=07]".
      std::snprintf(Entry, sizeof(Entry), "[A=%02llX]", static_cast<unsigned long long>(Event.Value));
      Out += Entry;
    }
  }
  return Out;
}

// The expectations show console pieces of at most 1021 units. That means 1019 units plus an
// expanded CR LF fill one piece exactly, while 1020 units leave room only for the CR.
const std::u16string A1019(1019, u'a');
const std::u16string A1020(1020, u'a');
// With the leading '[' the first piece is 1 + 1018 + CR LF = 1021 units. The lone LF expands to CR
// LF, but the CR LF that follows is not doubled. The total is 1 + 1018 + 2 + 2 + 600 + 2 + 3 + 1 =
// 1629, the pinned count.
const std::u16string Lines = std::u16string(1018, u'l') + u"\n\r\n" + std::u16string(600, u'm') + u"\nend";
const std::u16string Long700(700, u'w');
// Holds a byte above 0x7F, which the expectations show as é, and a line feed that must still
// become CR LF inside an 8-bit item.
const CHAR8 Ascii[] = "8-bit \xE9\nline";
// The "renderers" case pins this value as 03/07/24  02:05p.
constexpr EFI_TIME Time = {2024, 3, 7, 14, 5, 0, 0, 0, 0, 0, 0};
// The %40g field pads the 36-character GUID text with four leading spaces.
constexpr EFI_GUID Guid = {0x1, 0x2, 0x3, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xAB}};

struct WholeCase {
  const char *Name;
  std::u16string Format;
  std::vector<UINT64> Values;
  const char *WantConsole;
  UINTN WantCount;
  const char *WantBuffer;  // PrintToBuffer of 1600 bytes: at most 799 characters
  const char *WantAppend;
  // Pinned exactly, so any change in when or by how much the pool string grows makes the case
  // fail.
  UINTN WantCapacity;
};

const WholeCase Cases[] = {
    {"plain text, LF at the buffer's end",
     A1019 + u"\nb\n\n",
     {},
     "\"<a*1019>\\r\\n\"\"b\\r\\n\\r\\n\"",
     1026,
     "<a*799>",
     "<a*1019>\\r\\nb\\r\\n\\r\\n",
     2046},
    {"plain text, CR LF across a flush",
     A1020 + u"\r\nb",
     {},
     "\"<a*1020>\\r\"\"\\nb\"",
     1023,
     "<a*799>",
     "<a*1020>\\r\\nb",
     2046},
    {"plain text, added CR fills the buffer",
     A1020 + u"\nb",
     {},
     "\"<a*1020>\\r\"\"\\nb\"",
     1023,
     "<a*799>",
     "<a*1020>\\r\\nb",
     2046},
    {"line feed first",
     u"\nx\r\ny\n",
     {},
     "\"\\r\\nx\\r\\ny\\r\\n\"",
     8,
     "\\r\\nx\\r\\ny\\r\\n",
     "\\r\\nx\\r\\ny\\r\\n",
     1033},
    {"string item with line ends across flushes",
     u"[%s]",
     {Slot(Lines.c_str())},
     "\"[<l*1018>\\r\\n\"\"\\r\\n<m*600>\\r\\nend]\"",
     1629,
     "[<l*798>",
     "[<l*1018>\\r\\n\\r\\n<m*600>\\r\\nend]",
     2046},
    {"strings over several flushes",
     u"%s|%s|%s\n",
     {Slot(Long700.c_str()), Slot(Long700.c_str()), Slot(u"x\n")},
     "\"<w*700>|<w*320>\"\"<w*380>|x\\r\\n\\r\\n\"",
     1407,
     "<w*700>|<w*98>",
     "<w*700>|<w*700>|x\\r\\n\\r\\n",
     2046},
    {"fill longer than a buffer",
     u"%2000d|%-.1500s|%0*x",
     {5, Slot(u"ab"), 1200, 0xAB},
     "\"< *1021>\"\"< *978>5|ab< *39>\"\"< *1021>\"\"< *438>|<0*582>\"\"<0*616>AB\"",
     4702,
     "< *799>",
     "< *1999>5|ab< *1498>|<0*1198>AB",
     5727},
    {"precision cuts and fills",
     u"%.3s|%5.3s|%-8.3s|%.0s|%.*s|%-.*s|",
     {Slot(u"hello"), Slot(u"hello"), Slot(u"hello"), Slot(u"hi"), 0, Slot(u"hi"), 4, Slot(u"hi")},
     "\"hel|  hel|< *5>hel|hi||hi  |\"",
     28,
     "hel|  hel|< *5>hel|hi||hi  |",
     "hel|  hel|< *5>hel|hi||hi  |",
     1053},
    {"a zero character ends each piece",
     u"a%cb%hc" + A1020 + u"%cz",
     {0, 0, 0},
     "\"ab\"[A=0F]\"\"[A=07]\"<a*1020>z\"\"\"",
     1023,
     "ab<a*797>",
     "ab<a*1020>z",
     1027},
    {"attribute letters flush long text",
     A1019.substr(0, 1000) + u"%hs" + std::u16string(30, u'y') + u"%E!%N?",
     {Slot(u"hi")},
     "\"<a*1000>\"[A=0F]\"hi\"[A=07]\"<y*30>\"[A=0E]\"!\"[A=07]\"?\"",
     1034,
     "<a*799>",
     "<a*1000>hi<y*30>??",
     2025},
    {"numbers",
     u"%,d %d %x %X %lX %08x %-5d|%.5d|%05d|%,d|%c%c\n",
     {static_cast<UINT64>(-1234567LL), 0x8000000000000000ULL, 0, 0x1F, 0x1F, 0xABC, 42, 42, static_cast<UINT64>(-5),
      999, u'\r', u'\n'},
     "\"-1,234,567 -9223372036854775808 0 <0*6>1F <0*14>1F <0*5>ABC    42|   42|000-5|999|\\r\\n\\r\\n\"",
     95,
     "-1,234,567 -9223372036854775808 0 <0*6>1F <0*14>1F <0*5>ABC    42|   42|000-5|999|\\r\\n\\r\\n",
     "-1,234,567 -9223372036854775808 0 <0*6>1F <0*14>1F <0*5>ABC    42|   42|000-5|999|\\r\\n\\r\\n",
     1120},
    {"unknown letters and an early end",
     u"%q%5%%-5%|%",
     {},
     "\"?    %    %|\"",
     12,
     "?    %    %|",
     "?    %    %|",
     1037},
    {"8-bit item",
     u"%a|%-.4a|%12a|%a",
     {Slot(Ascii), Slot(Ascii), Slot("short"), 0},
     "\"8-bit é\\r\\nline|8-bi|< *7>short|(null)\"",
     38,
     "8-bit é\\r\\nline|8-bi|< *7>short|(null)",
     "8-bit é\\r\\nline|8-bi|< *7>short|(null)",
     1063},
    {"null and missing values",
     u"%s|%a|%d|%x|%s",
     {0},
     "\"(null)|(null)|0|0|(null)\"",
     24,
     "(null)|(null)|0|0|(null)",
     "(null)|(null)|0|0|(null)",
     1049},
    {"carriage return item before a line feed",
     u"%s\n%s\n",
     {Slot(u"ab\r"), Slot(u"cd")},
     "\"ab\\r\\ncd\\r\\n\"",
     8,
     "ab\\r\\ncd\\r\\n",
     "ab\\r\\ncd\\r\\n",
     1033},
    {"renderers",
     u"%-12r|%t|%40g|",
     {EFI_NOT_FOUND, Slot(&Time), Slot(&Guid)},
     "\"   Not Found|03/07/24  02:05p|    <0*7>1-0002-0003-0001-0203040506AB|\"",
     71,
     "   Not Found|03/07/24  02:05p|    <0*7>1-0002-0003-0001-0203040506AB|",
     "   Not Found|03/07/24  02:05p|    <0*7>1-0002-0003-0001-0203040506AB|",
     1096},
};

TEST_F(PrintTest, WholeOutputsStayAsPinned) {
  for (const WholeCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The fixture's console is shared by every case, so its events and attribute are reset before
    // each run. Each transcript then starts empty, and each attribute restore reads [A=07].
    Firmware.ConOut.Events.clear();
    Firmware.ConOut.Mode.Attribute = 0x07;
    UINTN Count = PrintToConsoleArgs(Case.Format.c_str(), ArgsOf(Case.Values));
    EXPECT_EQ(CompactTranscript(Firmware.ConOut), Case.WantConsole);
    EXPECT_EQ(Count, Case.WantCount);

    // The buffer has 820 units, but only 1600 bytes (800 units) are handed over. Units beyond that
    // keep 0xAAAA, so the check on Buffer[800] catches any write past the stated size.
    std::vector<CHAR16> Buffer(820, 0xAAAA);
    UINTN Length = PrintToBufferArgs(Buffer.data(), 1600, Case.Format.c_str(), ArgsOf(Case.Values));
    EXPECT_EQ(Compact(std::u16string(Buffer.data(), Length)), Case.WantBuffer);
    // The terminator must follow the text, even when the text was cut to fit.
    EXPECT_EQ(Buffer[Length], 0);
    EXPECT_EQ(Buffer[800], 0xAAAA);

    // An empty pool string; PrintAppendArgs must allocate its first block itself.
    POOL_STRING String = {nullptr, 0, 0};
    PrintAppendArgs(&String, Case.Format.c_str(), ArgsOf(Case.Values));
    ASSERT_NE(String.Str, nullptr);
    EXPECT_EQ(Compact(std::u16string(String.Str, String.Length)), Case.WantAppend);
    EXPECT_EQ(String.Str[String.Length], 0);
    EXPECT_EQ(String.Capacity, Case.WantCapacity);
    // The string is freed before the balance check so that each case must leave the pool exactly
    // as it found it.
    PoolFree(String.Str);
    EXPECT_TRUE(Firmware.PoolBalanced());
  }
}

// An 8-bit format on a device: its characters widened one by one, line
// feeds across a flush as in a CHAR16 format.
TEST_F(PrintTest, EightBitFormatCrossesFlushesAsAWideOne) {
  // The output is 1020 + 2 + 1 (é) + 3 ("x" CR LF) + 2 + 1030 + 5 + 2 = 2065 units. The second
  // piece, LF + é + "x" CR LF + CR LF + 1014 b, again fills 1021 units.
  std::string Format = std::string(1020, 'a') + "\n\xE9%a\r\n" + std::string(1030, 'b') + "%5d\n";
  FakeConsole Device;
  UINTN Count = PrintToTextOutput(PrintKeepCursor, PrintKeepCursor, &Device.Protocol, nullptr,
                                  reinterpret_cast<const CHAR8 *>(Format.c_str()), PackSlots("x\n", 7).Args());
  EXPECT_EQ(CompactTranscript(Device), "\"<a*1020>\\r\"\"\\n\u00E9x\\r\\n\\r\\n<b*1014>\"\"<b*16>    7\\r\\n\"");
  EXPECT_EQ(Count, 2065u);
}

}  // namespace
}  // namespace fake
