// Load options into the tool's words: what counts as text, how blanks split
// it, the image's own name, and the clear refusal of everything else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bootentry/CommandWords.h"
#include "runtime/RuntimeContext.h"
#include "tests/bootentry/BootEntryFixture.h"

namespace fake {
namespace {

std::vector<UINT8> Ascii(const std::string &Text) { return std::vector<UINT8>(Text.begin(), Text.end()); }

std::vector<UINT8> Units(const std::u16string &Text) {
  std::vector<UINT8> Bytes = TextOptions(Text);
  Bytes.resize(Bytes.size() - 2);  // no terminator
  return Bytes;
}

// A firmware with the runtime attached, and what the attaching allocated.
struct Attached {
  FakeFirmware Firmware;
  size_t AllocationsBefore;
  Attached() {
    AttachRuntime(Firmware.ImageHandle, &Firmware.SystemTable);
    AllocationsBefore = Firmware.AllocationCount;
  }
};

std::vector<std::u16string> Split(const std::vector<UINT8> &Options, LOAD_OPTIONS_CHECK *Check, EFI_STATUS *Status) {
  // A block of exactly the options' size: a read past it is an overflow.
  std::vector<UINT8> Exact(Options);
  COMMAND_WORDS Words;
  *Status = CommandWordsFromOptions(Exact.empty() ? nullptr : Exact.data(), Exact.size(), &Words, Check);
  std::vector<std::u16string> Result;
  if (Words.Argv != nullptr) {
    for (UINTN Index = 0; Index < Words.Argc; Index++) {
      Result.push_back(Words.Argv[Index]);
    }
    EXPECT_EQ(Words.Argv[Words.Argc], nullptr);
  }
  FreeCommandWords(&Words);
  return Result;
}

TEST(CommandWords, TextSplitsAtBlanksAndTheImageNameBecomesArgvZero) {
  struct Case {
    std::vector<UINT8> Options;
    std::vector<std::u16string> Want;
  };
  const Case Cases[] = {
      {{}, {u"Kelmtrax"}},
      {TextOptions(u""), {u"Kelmtrax"}},
      {TextOptions(u"C9E D01"), {u"Kelmtrax", u"C9E", u"D01"}},
      // The shell's line: image name first, in any case and any folder.
      {TextOptions(u"probe.efi C9E D01"), {u"probe.efi", u"C9E", u"D01"}},
      {TextOptions(u"FS0:\\EFI\\Kelmtrax\\KELMTRAXBOOT.EFI CB0"), {u"FS0:\\EFI\\Kelmtrax\\KELMTRAXBOOT.EFI", u"CB0"}},
      {TextOptions(u"KelmtraxBoot.Efi"), {u"KelmtraxBoot.Efi"}},
      // Only the first word can be the name; "efi" alone is no file name.
      {TextOptions(u"CB0 x.efi"), {u"Kelmtrax", u"CB0", u"x.efi"}},
      {TextOptions(u"efi CB0"), {u"Kelmtrax", u"efi", u"CB0"}},
      {TextOptions(u"KelmtraxBoot CB0"), {u"Kelmtrax", u"KelmtraxBoot", u"CB0"}},
      // Runs of blanks and tabs, leading and trailing.
      {TextOptions(u"  C9E \t D01\t "), {u"Kelmtrax", u"C9E", u"D01"}},
      {TextOptions(u"   "), {u"Kelmtrax"}},
      // Four words and more go to the tool as they are.
      {TextOptions(u"CB0 D01 X Y"), {u"Kelmtrax", u"CB0", u"D01", u"X", u"Y"}},
      // Whatever follows the terminator is not read as words.
      {[] {
         std::vector<UINT8> Bytes = TextOptions(u"CB0");
         Bytes.insert(Bytes.end(), {0xFF, 0xFE, 0x01, 0x00});
         return Bytes;
       }(),
       {u"Kelmtrax", u"CB0"}},
  };
  for (const Case &C : Cases) {
    Attached A;
    LOAD_OPTIONS_CHECK Check;
    EFI_STATUS Status;
    std::vector<std::u16string> Got = Split(C.Options, &Check, &Status);
    EXPECT_EQ(Status, EFI_SUCCESS);
    EXPECT_EQ(Check.Fault, LoadOptionsAreText);
    EXPECT_EQ(Got, C.Want) << "options of " << C.Options.size() << " bytes";
    EXPECT_TRUE(A.Firmware.PoolBalanced());
  }
}

TEST(CommandWords, OptionsThatAreNotTextAreRefusedWithTheReason) {
  // The options edk2 gives the boot entries it makes itself: a GUID.
  const std::vector<UINT8> Guid = {0x4E, 0xAC, 0x08, 0x81, 0x11, 0x9F, 0x59, 0x4D,
                                   0x85, 0x0E, 0xE2, 0x1A, 0x52, 0x2C, 0x59, 0xB2};
  struct Case {
    std::vector<UINT8> Options;
    LOAD_OPTIONS_FAULT Fault;
    UINTN Position;
    CHAR16 Unit;
  };
  const Case Cases[] = {
      // 8-bit text, as efibootmgr stores it without -u.
      {Ascii("C9E D01"), LoadOptionsOddSize, 0, 0},
      {Ascii("CB0"), LoadOptionsOddSize, 0, 0},
      {{0x43}, LoadOptionsOddSize, 0, 0},
      {Ascii("C9E D01 "), LoadOptionsBinary, 0, 0x3943},
      {{'C', 'A', 'C', ' ', 'I', 0}, LoadOptionsBinary, 0, 0x4143},
      // UCS-2 text that runs to the end without its terminator.
      {Units(u"C9E D01"), LoadOptionsNoTerminator, 0, 0},
      {Units(u"C"), LoadOptionsNoTerminator, 0, 0},
      {Guid, LoadOptionsBinary, 0, 0xAC4E},
      // A control character, a letter beyond ASCII, a unit past a good start.
      {TextOptions(u"C9E\x01" u"D01"), LoadOptionsBinary, 3, 0x0001},
      {TextOptions(u"C9\u00C9 D01"), LoadOptionsBinary, 2, 0x00C9},
      {TextOptions(u"CB0\r\n"), LoadOptionsBinary, 3, 0x000D},
  };
  for (const Case &C : Cases) {
    Attached A;
    LOAD_OPTIONS_CHECK Check;
    EFI_STATUS Status;
    std::vector<std::u16string> Got = Split(C.Options, &Check, &Status);
    EXPECT_EQ(Status, EFI_INVALID_PARAMETER);
    EXPECT_TRUE(Got.empty());
    EXPECT_EQ(Check.Fault, C.Fault) << "options of " << C.Options.size() << " bytes";
    EXPECT_EQ(Check.Size, C.Options.size());
    EXPECT_EQ(Check.Position, C.Position);
    EXPECT_EQ(Check.Unit, C.Unit);
    EXPECT_EQ(A.Firmware.AllocationCount, A.AllocationsBefore);
  }
}

TEST(CommandWords, WithoutPoolNoWords) {
  Attached A;
  A.Firmware.FailAllocation(A.Firmware.Calls(Service::AllocatePool) + 1);
  LOAD_OPTIONS_CHECK Check;
  EFI_STATUS Status;
  EXPECT_TRUE(Split(TextOptions(u"C9E D01"), &Check, &Status).empty());
  EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
  EXPECT_TRUE(A.Firmware.PoolBalanced());
}

}  // namespace
}  // namespace fake
