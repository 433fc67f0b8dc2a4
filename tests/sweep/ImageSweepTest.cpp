// The shipped images other than the tool itself, swept like the tool's own
// paths (see AllocationSweep.h): the compatibility driver loaded, a command
// run under it and the driver unloaded again; the boot entry application
// and driver running a command from their load options (enrolled for every
// boot, as the driver wants it). Each run gives back
// every pool block once, takes off all it installed, and ends as the
// reference does or with a failure it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ectool/EcToolMain.h"
#include "platform/ShellEnvironment.h"
#include "platform/ShellInterface.h"
#include "tests/bootentry/BootEntryFixture.h"
#include "tests/fake/AllocationSweep.h"
#include "tests/fake/ImageState.h"
#include "tests/shellcompat/DriverFixture.h"
#include "tests/sweep/ToolOutcome.h"

namespace fake {
namespace {

const std::u16string ToolOutOfResources = u"Out of resources\r\n";

void AnswerAc(FakeFirmware &Firmware) { Firmware.Ec.Answers[0xAC] = 0x5A; }

// --- the shell compatibility driver ---

struct DriverRun {
  EFI_STATUS Load = EFI_SUCCESS;
  bool Attached = false;  // the command image got the legacy shell interface
  ToolOutcome Tool;
  EFI_STATUS Finish = EFI_SUCCESS;
  EFI_STATUS Unload = EFI_SUCCESS;
  bool LeftNothing = false;  // the driver's handle as before the load, no event open
  bool operator==(const DriverRun &) const = default;
};

const std::vector<std::vector<std::u16string>> DriverCommands = {
    {u"Kelmtrax.efi", u"C9E", u"D01"},
    {u"Kelmtrax.efi", u"CAC", u"I"},
    {u"Kelmtrax.efi"},
};

// The tool ends in AttachShell, having shown and sent nothing, when the
// driver could not give the command its interface (it runs as it would
// without the driver: EFI_UNSUPPORTED) or when the list of handles to look
// for the environment on could not be had (EFI_OUT_OF_RESOURCES).
TEST(AllocationSweep, ShellCompatDriverWithACommand) {
  for (const std::vector<std::u16string> &Argv : DriverCommands) {
    SCOPED_TRACE(Narrow(Argv.back()));
    unsigned Count = SweepFixtureAllocationFailures<DriverFixture>(
        [&](DriverFixture &F) {
          size_t ProtocolsBefore = F.Model.ProtocolCount(F.DriverHandle);
          F.Firmware.AddRootBridge();
          AnswerAc(F.Firmware);
          DriverRun Run;
          Run.Load = F.LoadDriver();
          FakeShellCommand &Command = F.Shell.Load(Argv);
          Run.Attached = F.InterfaceOn(Command.Handle) != nullptr;
          // The tool is an image of its own: it starts with its state as loaded.
          ResetImageState(F.Firmware);
          RunResult Result = F.Firmware.Run([&] { return EcToolMain(Command.Handle, &F.Firmware.SystemTable); });
          Run.Tool = ToolOutcomeOf(F.Firmware, Result);
          Run.Finish = F.Shell.Finish(Command);
          Run.Unload = UnloadShellCompat(F.DriverHandle);
          Run.LeftNothing = F.Model.ProtocolCount(F.DriverHandle) == ProtocolsBefore && F.Model.OpenEventCount() == 0 &&
                            F.Model.Registrations.empty();
          return Run;
        },
        [](const DriverRun &Want, const DriverRun &Got, bool Last) {
          EXPECT_EQ(Got.Load, Want.Load);
          EXPECT_EQ(Got.Finish, Want.Finish);
          EXPECT_EQ(Got.Unload, Want.Unload);
          EXPECT_TRUE(Got.LeftNothing);
          if (!Last && Got.Tool.Exited && !Want.Tool.Exited) {
            EFI_STATUS Ended = Got.Attached ? EFI_OUT_OF_RESOURCES : EFI_UNSUPPORTED;
            EXPECT_EQ(Got.Tool, (ToolOutcome{{}, "", Ended, true}));
            return;
          }
          EXPECT_EQ(Got.Attached, Want.Attached);
          ExpectToolOutcome(Want.Tool, Got.Tool, Last, {ToolOutOfResources});
        });
    EXPECT_GT(Count, 1u) << "the driver and the tool allocate";
  }
}

// --- the boot entry application and driver ---

struct ImageRun {
  ToolOutcome Tool;
  bool RecordsLeft = false;  // a shell record still on the image handle
  bool operator==(const ImageRun &) const = default;
};

struct BootImage {
  const char *Name;
  EFI_STATUS(EFIAPI *Entry)(EFI_HANDLE, EFI_SYSTEM_TABLE *);
  // The lines that may report a failed allocation, in their order.
  std::vector<std::u16string> OutOfResourcesLines;
  bool ReadsEnrolledList;  // before it sends anything
};

const BootImage BootImages[] = {
    {"application",
     KelmtraxBootMain,
     {ToolOutOfResources, u"Kelmtrax: Out of Resources\r\n",
      u"Kelmtrax: cannot read the load options: Out of Resources\r\n"},
     false},
    {"driver", KelmtraxDriverMain, {ToolOutOfResources}, true},
};

// The driver could not read the enrolled list: it says so, sends nothing and
// refuses, whatever the command.
const ToolOutcome ListUnreadable = {
    {u"Kelmtrax: the enrolled list cannot be read: Out of Resources", u"; nothing sent\r\n"},
    "",
    EFI_ACCESS_DENIED,
    false};

struct BootCase {
  std::u16string Options;
  std::u16string Enrolled;  // the command enrolled for every boot, if any
};

const BootCase BootCases[] = {
    {u"C9E D01", u"C9E D01"},
    {u"CAC I", u"CAC I"},
    {u"", u""},
    {u"fs0:\\KelmtraxBoot.efi CB0", u"CB0"},
};

TEST(AllocationSweep, BootEntryImagesRunACommandFromTheirLoadOptions) {
  for (const BootImage &Image : BootImages) {
    for (const BootCase &Case : BootCases) {
      SCOPED_TRACE(std::string(Image.Name) + " with \"" + Narrow(Case.Options) + "\"");
      unsigned Count = SweepFixtureAllocationFailures<BootEntryFixture>(
          [&](BootEntryFixture &F) {
            AnswerAc(F.Firmware);
            F.SetOptions(TextOptions(Case.Options));
            if (!Case.Enrolled.empty()) F.Enrol({Case.Enrolled});
            RunResult Result =
                F.Firmware.Run([&] { return Image.Entry(F.Firmware.ImageHandle, &F.Firmware.SystemTable); });
            bool RecordsLeft = F.Firmware.Find(F.Firmware.ImageHandle, ShellInterfaceProtocolGuid) != nullptr ||
                               F.Firmware.Find(F.Firmware.ImageHandle, ShellEnvironmentProtocolGuid) != nullptr;
            return ImageRun{ToolOutcomeOf(F.Firmware, Result), RecordsLeft};
          },
          [&](const ImageRun &Want, const ImageRun &Got, bool Last) {
            EXPECT_FALSE(Got.RecordsLeft);
            if (!Last && Image.ReadsEnrolledList && Got.Tool.Pieces == ListUnreadable.Pieces) {
              EXPECT_EQ(Got.Tool, ListUnreadable);
              return;
            }
            ExpectToolOutcome(Want.Tool, Got.Tool, Last, Image.OutOfResourcesLines);
          });
      EXPECT_GT(Count, 1u) << "the words and the tool allocate";
    }
  }
}

}  // namespace
}  // namespace fake
