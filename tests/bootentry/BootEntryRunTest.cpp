// The application and the driver run the tool as the shell does: the same
// console text, the same port traffic and the same status as the tool under
// a legacy shell with the same words, plus the application's status line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ShellEnvironment.h"
#include "platform/ShellInterface.h"
#include "tests/bootentry/BootEntryFixture.h"

namespace fake {
namespace {

// Puts single blanks between the words, with none before the first: {"C9E", "D01"} gives "C9E
// D01", and {} gives empty text.
std::u16string Joined(const std::vector<std::u16string> &Words) {
  std::u16string Text;
  for (const std::u16string &Word : Words) {
    Text += (Text.empty() ? u"" : u" ") + Word;
  }
  return Text;
}

// Gives the EC model an answer for 0xAC. Without it, the "CAC I" words get no reply, and the
// shell-less images end with EFI_TIMEOUT, as the time-out test shows.
void AnswerAc(EcModel &Ec) { Ec.Answers[0xAC] = 0x5A; }

// SetUp must be applied to every firmware a comparison runs on: the reference run under the shell
// and each fixture alike.
struct Case {
  std::vector<std::u16string> Words;
  EcSetUp SetUp;
};

// Every case must end with EFI_SUCCESS under the shell. The driver test asserts this, and the
// application test appends the Success status line to all of them.
const std::vector<Case> &Cases() {
  static const std::vector<Case> All = {
      {{u"C9E", u"D01"}, nullptr}, {{u"D01", u"C9E"}, nullptr}, {{u"CB0"}, nullptr},
      {{u"CAC", u"I"}, AnswerAc},  {{}, nullptr},                {{u"/?"}, nullptr},
      {{u"CBG"}, nullptr},         {{u"DB0"}, nullptr},          {{u"CB0", u"D01", u"X"}, nullptr},
  };
  return All;
}

// Nothing of the shell records is left on the image handle.
void ExpectNoShellRecords(BootEntryFixture &F) {
  // The images install these records on the image handle while the tool runs. Each test checks
  // that they are gone again on every path, failures included.
  EXPECT_EQ(F.Firmware.Find(F.Firmware.ImageHandle, ShellInterfaceProtocolGuid), nullptr);
  EXPECT_EQ(F.Firmware.Find(F.Firmware.ImageHandle, ShellEnvironmentProtocolGuid), nullptr);
}

// For each case, the application must reproduce the shell run exactly, followed by its own status
// line.
TEST(BootEntryRun, TheApplicationGivesTheToolsOutputThenItsStatusLine) {
  for (const Case &C : Cases()) {
    Outcome Want = RunUnderShell(C.Words, C.SetUp);
    Want.Text += u"Kelmtrax: Success\r\n";
    // As a boot entry passes them, and as the shell does, name first.
    for (const std::u16string &Line : {Joined(C.Words), u"fs0:\\KelmtraxBoot.efi " + Joined(C.Words)}) {
      // A fresh fixture for each line, since the console text and the EC log accumulate over a
      // firmware's life.
      BootEntryFixture F;
      if (C.SetUp) {
        C.SetUp(F.Firmware.Ec);
      }
      F.SetOptions(TextOptions(Line));
      EXPECT_EQ(F.RunApplication(), Want) << Narrow(Line);
      ExpectNoShellRecords(F);
    }
  }
}

TEST(BootEntryRun, TheDriverGivesTheToolsOutputForAnEnrolledCommandAndAsksToBeUnloaded) {
  for (const Case &C : Cases()) {
    if (C.Words.empty()) {
      // Without a command, nothing can be enrolled, so the driver has nothing to run.
      continue;  // no command can be enrolled
    }
    Outcome Want = RunUnderShell(C.Words, C.SetUp);
    // The driver's expectation is only meaningful if the reference succeeded. The driver then
    // reports EFI_ABORTED instead of success.
    ASSERT_EQ(Want.Status, EFI_SUCCESS);
    Want.Status = EFI_ABORTED;
    BootEntryFixture F;
    if (C.SetUp) {
      C.SetUp(F.Firmware.Ec);
    }
    F.Enrol({Joined(C.Words)});
    F.SetOptions(TextOptions(Joined(C.Words)));
    EXPECT_EQ(F.RunDriver(), Want) << Narrow(Joined(C.Words));
    ExpectNoShellRecords(F);
    // The driver never pauses, so no event service is called at all.
    EXPECT_TRUE(F.Events.Log.empty()) << "the driver waited";
  }
}

// The fixture's constructor always adds a root bridge, so this test builds both firmwares by hand
// to leave it out.
TEST(BootEntryRun, ATooledFailurePassesItsStatusOn) {
  // No root bridge: the tool's binding fails with LocateHandle's status.
  Outcome Want = [] {
    FakeFirmware Firmware;
    FakeShell Shell(Firmware, {u"CB0"});
    RunResult Result = Firmware.Run([&] { return EcToolMain(Firmware.ImageHandle, &Firmware.SystemTable); });
    return Outcome{Firmware.ConOut.Text(), Describe(Firmware.Ec.Log), Result.Status, Result.Exited};
  }();
  ASSERT_EQ(Want.Status, EFI_NOT_FOUND);
  for (bool Driver : {false, true}) {
    FakeFirmware Firmware;
    FakeDriverModel Model{Firmware};
    FakeEvents Events{Firmware};
    std::vector<UINT8> Options = TextOptions(u"CB0");
    // The command is enrolled, as in the driver tests, so the driver gets as far as the tool.
    Firmware.SetVariable(EnrolledListName, KelmtraxVendorGuid, BootEntryFixture::ListValue({u"CB0"}),
                         EnrolledListAttributes);
    Firmware.LoadedImage.LoadOptions = Options.data();
    Firmware.LoadedImage.LoadOptionsSize = static_cast<UINT32>(Options.size());
    auto Entry = Driver ? KelmtraxDriverMain : KelmtraxBootMain;
    RunResult Result = Firmware.Run([&] { return Entry(Firmware.ImageHandle, &Firmware.SystemTable); });
    EXPECT_EQ(Result.Status, EFI_NOT_FOUND);
    // The driver adds nothing to the tool's text; the application adds its status line, here "Not
    // Found".
    EXPECT_EQ(Firmware.ConOut.Text(), Want.Text + (Driver ? u"" : u"Kelmtrax: Not Found\r\n"));
  }
}

TEST(BootEntryRun, WithoutAConsoleTheCommandStillRunsAndNothingWaits) {
  Outcome Want = RunUnderShell({u"C9E", u"D01"});
  for (bool Driver : {false, true}) {
    BootEntryFixture F;
    // With no console, the EC traffic must still match the reference. Nothing may be written, and
    // the pause is skipped, leaving the event log empty.
    F.Firmware.SystemTable.ConOut = nullptr;
    F.Firmware.SystemTable.StdErr = nullptr;
    F.Enrol({u"C9E D01"});
    F.SetOptions(TextOptions(u"C9E D01"));
    Outcome Got = Driver ? F.RunDriver() : F.RunApplication();
    EXPECT_EQ(Got.Traffic, Want.Traffic);
    EXPECT_EQ(Got.Status, Driver ? EFI_ABORTED : EFI_SUCCESS);
    EXPECT_TRUE(F.Firmware.ConOut.Events.empty());
    EXPECT_TRUE(F.Events.Log.empty());
    ExpectNoShellRecords(F);
  }
}

TEST(BootEntryRun, TheApplicationWaitsForAKeyOrFiveSeconds) {
  // SetTimer counts in 100 ns units, so 50000000 × 100 ns = 5 s. The wait's result of 1 is the
  // timer's index, meaning nobody pressed a key.
  const std::vector<std::string> Pause = {"CreateEvent(80000000,0,null) = Timer1", "SetTimer(Timer1,Relative,50000000)",
                                          "WaitForEvent(WaitForKey,Timer1) = 1", "CloseEvent(Timer1)"};
  {
    BootEntryFixture F;
    F.SetOptions(TextOptions(u"CB0"));
    F.Events.Waits.push_back({EFI_SUCCESS, 1});
    F.RunApplication();
    EXPECT_EQ(F.Events.Log, Pause);
    // When the timer ends the wait, no key is read.
    EXPECT_EQ(F.Firmware.ConIn.Reads, 0u);
  }
  {
    // A key ends the wait and is taken, so that nothing after us sees it.
    BootEntryFixture F;
    F.SetOptions(TextOptions(u"CB0"));
    F.Firmware.ConIn.Type(u"x");
    // A result of 0 says the key event ended the wait.
    F.Events.Waits.push_back({EFI_SUCCESS, 0});
    F.RunApplication();
    EXPECT_EQ(F.Events.Log.at(2), "WaitForEvent(WaitForKey,Timer1) = 0");
    EXPECT_TRUE(F.Firmware.ConIn.Keys.empty());
  }
}

// The tool keeps its status when the EC does not answer; the shell-less
// images say at which step it gave up and end with EFI_TIMEOUT.
TEST(BootEntryRun, AnEcThatDoesNotAnswerEndsTheRunWithATimeOut) {
  // Line is what the shell-less images add after the tool's own text.
  struct EcCase {
    std::vector<std::u16string> Words;
    EcSetUp SetUp;
    std::u16string Line;
  };
  const EcCase EcCases[] = {
      {{u"CB0"}, [](EcModel &Ec) { Ec.StuckStatus = 0xFF; },  // no EC at all
       u"Kelmtrax: the EC stayed busy (IBF set); the command was not sent\r\n"},
      {{u"C9E", u"D01"}, [](EcModel &Ec) { Ec.BusyReadsAfterWrite = ~0u; },
       u"Kelmtrax: the EC did not take the command (IBF stayed set)\r\n"},
      {{u"C9E", u"D01"}, [](EcModel &Ec) { Ec.BusyReadsAfterData = ~0u; },
       u"Kelmtrax: the EC did not take the data byte (IBF stayed set)\r\n"},
      {{u"CAC", u"I"}, nullptr, u"Kelmtrax: the EC did not answer (OBF never set)\r\n"},
  };
  for (const EcCase &C : EcCases) {
    Outcome Tool = RunUnderShell(C.Words, C.SetUp);
    // Under the shell, the tool still reports success. Both images must turn the same traffic into
    // EFI_TIMEOUT, and only the application explains why.
    ASSERT_EQ(Tool.Status, EFI_SUCCESS);
    for (bool Driver : {false, true}) {
      SCOPED_TRACE(Narrow(C.Line) + (Driver ? " (driver)" : " (application)"));
      BootEntryFixture F;
      if (C.SetUp) {
        C.SetUp(F.Firmware.Ec);
      }
      F.Enrol({Joined(C.Words)});
      F.SetOptions(TextOptions(Joined(C.Words)));
      Outcome Got = Driver ? F.RunDriver() : F.RunApplication();
      // Text and traffic come from the reference; only the status and the application's line
      // differ.
      EXPECT_EQ(Got, (Outcome{Tool.Text + (Driver ? u"" : C.Line), Tool.Traffic, EFI_TIMEOUT, false}));
    }
  }
}

TEST(BootEntryRun, OptionsThatAreNotTextSendNothing) {
  struct BadCase {
    std::vector<UINT8> Options;
    std::u16string Line;
  };
  // Seven bytes cannot be UCS-2. Six bytes hold three units, none of them zero, so no terminator
  // is found.
  const BadCase BadCases[] = {
      {{'C', '9', 'E', ' ', 'D', '0', '1'},
       u"Kelmtrax: the load options are not UCS-2 text: 7 bytes, an odd size\r\n"},
      {{'C', 0, '9', 0, 'E', 0},
       u"Kelmtrax: the load options are not UCS-2 text: no terminating zero in 6 bytes\r\n"},
      {{0x4E, 0xAC, 0x08, 0x81, 0x11, 0x9F, 0x59, 0x4D, 0x85, 0x0E, 0xE2, 0x1A, 0x52, 0x2C, 0x59, 0xB2},
       u"Kelmtrax: the load options are not UCS-2 text: 16 bytes, character 0 is 0xAC4E\r\n"},
  };
  for (const BadCase &C : BadCases) {
    for (bool Driver : {false, true}) {
      BootEntryFixture F;
      F.SetOptions(C.Options);
      Outcome Got = Driver ? F.RunDriver() : F.RunApplication();
      // Nothing reaches the EC. The driver stays silent, the application prints the reason, and
      // both return EFI_INVALID_PARAMETER.
      EXPECT_EQ(Got, (Outcome{Driver ? u"" : C.Line, "", EFI_INVALID_PARAMETER, false}));
      ExpectNoShellRecords(F);
    }
  }
}

TEST(BootEntryRun, AFailedInstallLeavesNothingAndRunsNothing) {
  // The first and then the second install call fails. In both cases nothing is left installed,
  // nothing is printed or sent, and the failure status is returned.
  for (unsigned Failing : {1u, 2u}) {
    BootEntryFixture F;
    F.Enrol({u"CB0"});
    F.SetOptions(TextOptions(u"CB0"));
    F.Model.FailCall(DriverService::InstallProtocolInterface, Failing, EFI_OUT_OF_RESOURCES);
    Outcome Got = F.RunDriver();
    EXPECT_EQ(Got, (Outcome{u"", "", EFI_OUT_OF_RESOURCES, false}));
    ExpectNoShellRecords(F);
  }
}

}  // namespace
}  // namespace fake
