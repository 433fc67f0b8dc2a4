// The model must catch a tool that breaks the handshake. Each mutant is the
// tool's own transaction, built from the real EC layer's port access and
// waits, with one step of the ACPI EC handshake left out or moved; against
// the hooked model it must leave the broken rule in the trace. The real
// transactions, run the same way, leave none (EcModelHook's tool test).
#include <functional>

#include "tests/ecmodel/HookedBench.h"

namespace fake {
namespace {

constexpr UINT16 Status = 0x66;
constexpr UINT16 Data = 0x62;

// The tool's "read until IBF is clear".
void WaitIbfClear() {
  while ((EcIoRead8(Status) & EC_IBF) != 0) {
  }
}

// SendEcCommand without the wait between the command and the data byte.
void DataRightAfterCommand() {
  EcWaitInputEmpty(Status);
  EcIoWrite8(Status, 0x9E);
  EcIoWrite8(Data, 0x01);
  WaitIbfClear();
}

// SendEcCmdExt that reads the data port once IBF is clear, without OBF.
void ReadWithoutOutputFull() {
  EcWaitInputEmpty(Status);
  EcIoWrite8(Status, 0xAC);
  WaitIbfClear();
  EcIoRead8(Data);
}

// Two SendEcCmdNoRet with no wait at either end: the second command byte
// comes while the EC still holds the first.
void CommandsBackToBack() {
  EcIoWrite8(Status, 0xB0);
  EcIoWrite8(Status, 0xB0);
}

// SendEcCommand with its two bytes to the wrong ports.
void BytesSwapped() {
  EcWaitInputEmpty(Status);
  EcIoWrite8(Data, 0x9E);
  WaitIbfClear();
  EcIoWrite8(Status, 0x01);
  WaitIbfClear();
}

// RD_EC (0x80) whose address byte never comes before the next command.
void AddressLeftOut() {
  EcWaitInputEmpty(Status);
  EcIoWrite8(Status, 0x80);
  WaitIbfClear();
  SendEcCmdNoRet(0xB0);
}

struct MutantCase {
  const char *Name;
  std::function<void()> Mutant;
  const char *WantRule;
};

const MutantCase MutantCases[] = {
    {"a data byte written without waiting for IBF", DataRightAfterCommand, "!write-while-IBF"},
    {"a command written without waiting for IBF", CommandsBackToBack, "!write-while-IBF"},
    {"the result read without waiting for OBF", ReadWithoutOutputFull, "!read-while-OBF-clear"},
    {"the data byte sent where the command goes", BytesSwapped, "!data-when-command-expected"},
    {"a command where the EC waits for a data byte", AddressLeftOut, "!command-when-data-expected"},
};

TEST(HandshakeMutants, EachIsCaughtByTheRuleItBreaks) {
  for (const MutantCase &Case : MutantCases) {
    HookedBench Bench(EcModelDefaultSettings);
    Case.Mutant();
    std::string Traffic = Bench.Traffic();
    EXPECT_NE(Traffic.find(Case.WantRule), std::string::npos) << Case.Name << ": " << Traffic;
    EXPECT_GT(EcModelHook.Trace.Violations, 0u) << Case.Name;
  }
}

// The same steps in the tool's order break nothing.
TEST(HandshakeMutants, TheToolsOwnOrderBreaksNothing) {
  HookedBench Bench(EcModelDefaultSettings);
  SendEcCommand(0x9E, 0x01);
  EXPECT_EQ(SendEcCmdExt(0xAC), 0x01);
  SendEcCmdNoRet(0xB0);
  SendEcCmdNoRet(0xB0);
  SendEcCommand(0x80, 0x10);
  SendEcCmdNoRet(0xB0);
  EXPECT_EQ(Bench.Traffic().find('!'), std::string::npos) << Bench.Traffic();
  EXPECT_EQ(EcModelHook.Trace.Violations, 0u);
}

}  // namespace
}  // namespace fake
