// The whole tool on any command line: up to four arguments, each at the very
// end of its own block, an EC that answers any command, the secondary port
// pair at times, and one allocation that may fail. The tool must print one
// of its own lines, make at most one EC transaction, name in its trace
// exactly the bytes that went to the EC, and give back every pool block.
#include <cstdio>

#include "ectool/EcToolMain.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The usage text's nine prints, as the console receives them.
const std::u16string UsagePieces[] = {
    u"   Kelmtrax arg1  arg2                   \r\n",
    u"   arg1:Cxx  Send Hex Byte xx Command to EC \r\n",
    u"   arg2:Dxx  Send Hex Byte xx Data to EC    \r\n\r\n",
    u"example:   Kelmtrax C9E D01             \r\n",
    u"        Send Comman 0x9e Data 0x01 to EC. \r\n\r\n",
    u"example:   Kelmtrax CAC I            \r\n",
    u"        Send Comman 0xAC EC & Get a data. \r\n\r\n",
    u"example:   Kelmtrax CB0             \r\n",
    u"        Send Comman 0xB0 EC & don't get any data. \r\n",
};

// The usage text, less the print that found no pool when Missing names one.
std::u16string UsageText(size_t Missing = SIZE_MAX) {
  std::u16string Text;
  for (size_t Index = 0; Index < std::size(UsagePieces); Index++) {
    if (Index != Missing) Text += UsagePieces[Index];
  }
  return Text;
}

// A line the tool prints when nothing goes to the EC. One failed allocation
// costs at most the one print that needed it.
bool IsLineWithoutTraffic(const std::u16string &Text, bool AllocationFails) {
  if (Text.empty() || Text == u"Input wrong value.\r\n" || Text == UsageText()) return true;
  for (size_t Missing = 0; AllocationFails && Missing < std::size(UsagePieces); Missing++) {
    if (Text == UsageText(Missing)) return true;
  }
  return false;
}

std::u16string Widen(const char *Text) { return std::u16string(Text, Text + std::strlen(Text)); }

// The trace line of what went to the EC, or none when nothing did.
std::u16string TraceOf(const fake::EcModel &Ec, UINT8 Answer) {
  char Line[64] = "";
  if (Ec.CommandsWritten.size() == 1 && Ec.DataWritten.size() == 1) {
    std::snprintf(Line, sizeof(Line), "SendEcCommand(0x%X,0x%X)\r\n", Ec.CommandsWritten[0], Ec.DataWritten[0]);
  } else if (Ec.CommandsWritten.size() == 1) {
    bool ReadBack = false;
    for (const fake::PortAccess &Access : Ec.Log) ReadBack |= !Access.Write && (Access.Port == 0x62 || Access.Port == 0x68);
    if (ReadBack) {
      std::snprintf(Line, sizeof(Line), "%X = SendEcCmdExt(0x%X)\r\n", Answer, Ec.CommandsWritten[0]);
    } else {
      std::snprintf(Line, sizeof(Line), "SendEcCmdNoRet(0x%X)\r\n", Ec.CommandsWritten[0]);
    }
  }
  return Widen(Line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::FuzzInput Input(Data, Size);
  uint8_t Choices = Input.Byte();
  const unsigned Count = Choices % 5;
  const bool Secondary = Choices & 8;
  const unsigned FailNth = (Choices >> 4) % 8;  // 0: every allocation succeeds
  const UINT8 Answer = Input.Byte();
  std::vector<fuzz::ExactBlock> Blocks;
  std::vector<std::u16string> Arguments;
  for (unsigned Index = 0; Index < Count; Index++) {
    std::u16string Argument = Input.Field16(' ', 16);
    Arguments.push_back(Argument.substr(0, Argument.find(u'\0')));
  }
  Blocks.push_back(fuzz::ExactBlock::Terminated(std::u16string(u"Kelmtrax")));
  for (const std::u16string &Argument : Arguments) Blocks.push_back(fuzz::ExactBlock::Terminated(Argument));
  std::vector<CHAR16 *> Argv;
  for (fuzz::ExactBlock &Block : Blocks) Argv.push_back(Block.As<CHAR16>());
  Argv.push_back(nullptr);

  fuzz::Rig Rig;
  fake::FakeShell Shell(Rig.Firmware, {});
  Shell.Interface.Argc = Count + 1;
  Shell.Interface.Argv = Argv.data();
  Rig.Firmware.AddRootBridge();
  Rig.Firmware.PortSelector = Secondary ? 0x04 : 0x00;
  for (unsigned Command = 0; Command < 256; Command++) Rig.Firmware.Ec.Answers[static_cast<UINT8>(Command)] = Answer;
  Rig.FailAllocationAfterNow(FailNth);
  fake::RunResult Result =
      Rig.Firmware.Run([&] { return EcToolMain(Rig.Firmware.ImageHandle, &Rig.Firmware.SystemTable); });
  Rig.CheckPool();

  const fake::EcModel &Ec = Rig.Firmware.Ec;
  const std::u16string Text = Rig.Firmware.ConOut.Text();
  FUZZ_CHECK(!Result.Exited, "start-up needs no pool, so it never ends the image");
  FUZZ_CHECK(Ec.CommandsWritten.size() <= 1 && Ec.DataWritten.size() <= 1, "at most one transaction");
  for (const fake::PortAccess &Access : Ec.Log) {
    FUZZ_CHECK(Access.Port == (Secondary ? 0x6C : 0x66) || Access.Port == (Secondary ? 0x68 : 0x62),
               "traffic on the chosen port pair only");
  }
  if (Result.Status == EFI_OUT_OF_RESOURCES && FailNth != 0) {
    // The root bridge list could not be had: its line at most, and no traffic.
    FUZZ_CHECK(Ec.Log.empty(), "no traffic without a root bridge");
    FUZZ_CHECK(Text.empty() || Text == u"Out of resources\r\n", fake::Narrow(Text));
    return 0;
  }
  FUZZ_CHECK(Result.Status == EFI_SUCCESS, "the binding's status");
  const std::u16string Trace = TraceOf(Ec, Answer);
  if (!Trace.empty()) {
    // A print may find no pool, and then its line is missing; no other line may stand in for it.
    FUZZ_CHECK(Text == Trace || (FailNth != 0 && Text.empty()), fake::Narrow(Text) + " for " + fake::Narrow(Trace));
  } else {
    FUZZ_CHECK(IsLineWithoutTraffic(Text, FailNth != 0), fake::Narrow(Text));
    FUZZ_CHECK(Ec.Log.empty(), "traffic without a command byte");
  }
  return 0;
}
