// Every path fails each of its allocations in turn (see AllocationSweep.h):
// nothing may crash, leak or be freed twice, and what comes out must show
// what failed — a status, or text that is missing — never other text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devpath/DevicePathText.h"
#include "ectool/EcToolMain.h"
#include "platform/EfiTime.h"
#include "platform/RuntimeServices.h"
#include "platform/ShellEnvironment.h"
#include "platform/UnicodeCollation.h"
#include "print/PageBreak.h"
#include "print/Print.h"
#include "print/TextLoss.h"
#include "runtime/BuiltinCollation.h"
#include "runtime/Pool.h"
#include "runtime/RuntimeContext.h"
#include "runtime/ShellAttach.h"
#include "tests/devpath/DevicePathBytes.h"
#include "tests/fake/AllocationSweep.h"
#include "tests/fake/FakeEvents.h"
#include "tests/fake/FakeShell.h"
#include "tests/sweep/ToolOutcome.h"

namespace fake {
namespace {

// --- the tool ---

struct ToolCase {
  const char *Name;
  std::vector<std::u16string> Arguments;
  bool WithShell = true;
  EFI_STATUS Configuration = EFI_SUCCESS;  // the root bridge's answer
};

const ToolCase ToolCases[] = {
    {"usage", {}},
    {"usage on request", {u"/?"}},
    {"command only", {u"CB0"}},
    {"command and read", {u"CAC", u"I"}},
    {"command and data", {u"C9E", u"D01"}},
    {"data before command", {u"D01", u"C9E"}},
    {"bad digits", {u"CBG"}},
    {"bad pair", {u"C9E", u"X01"}},
    {"no command letter", {u"DB0"}},
    {"three arguments", {u"CB0", u"D01", u"X"}},
    {"no shell", {u"CB0"}, false},
    {"root bridge configuration fails", {u"CB0"}, true, EFI_DEVICE_ERROR},
};

// A failed allocation costs the tool at most the one line that needed it,
// or, when the root bridge list could not be had, everything but that
// list's own line and status.
TEST(AllocationSweep, ToolPaths) {
  for (const ToolCase &Case : ToolCases) {
    SCOPED_TRACE(Case.Name);
    unsigned Count = SweepAllocationFailures(
        [&](FakeFirmware &Firmware) {
          std::optional<FakeShell> Shell;
          if (Case.WithShell) Shell.emplace(Firmware, Case.Arguments);
          Firmware.AddRootBridge().ConfigurationStatus = Case.Configuration;
          Firmware.Ec.Answers[0xAC] = 0x5A;
          RunResult Result = Firmware.Run([&] { return EcToolMain(Firmware.ImageHandle, &Firmware.SystemTable); });
          return ToolOutcomeOf(Firmware, Result);
        },
        [](const ToolOutcome &Want, const ToolOutcome &Got, bool Last) {
          ExpectToolOutcome(Want, Got, Last, {u"Out of resources\r\n"});
        });
    if (Case.WithShell) EXPECT_GT(Count, 0u) << "the path allocates";
  }
}

// --- start-up ---

enum class Bound { Builtin, Collation2, Collation };

struct StartupOutcome {
  bool Exited;
  Bound Collation;
  unsigned StartupCalls;
  bool operator==(const StartupOutcome &) const = default;
};

// Shell attachment with a Unicode Collation 2 instance that the platform
// language selects after one shortening, and an older instance beside it.
// A failure may leave the built-in collation in force, or let the older
// protocol bind, but start-up goes on.
TEST(AllocationSweep, StartUpBindsACollationOrKeepsTheBuiltinOne) {
  CHAR8 Rfc4646List[] = "en-US;fr-FR";
  CHAR8 Iso639List[] = "engfra";
  unsigned Count = SweepAllocationFailures(
      [&](FakeFirmware &Firmware) {
        FakeShell Shell(Firmware, {u"CB0"});
        EFI_UNICODE_COLLATION_PROTOCOL Collation2 = {}, Collation = {};
        Collation2.SupportedLanguages = Rfc4646List;
        Collation.SupportedLanguages = Iso639List;
        Firmware.Install(Firmware.NewHandle(), EfiUnicodeCollation2ProtocolGuid, &Collation2);
        Firmware.Install(Firmware.NewHandle(), EfiUnicodeCollationProtocolGuid, &Collation);
        Firmware.SetVariable(u"PlatformLang", EfiGlobalVariableGuid, std::string("fr-CA"));
        RunResult Result = Firmware.Run([&] { return AttachShell(Firmware.ImageHandle, &Firmware.SystemTable); });
        Bound Which = RuntimeContext.Collation == &Collation2  ? Bound::Collation2
                      : RuntimeContext.Collation == &Collation ? Bound::Collation
                                                               : Bound::Builtin;
        EXPECT_TRUE(Which != Bound::Builtin || RuntimeContext.Collation == &BuiltinCollation);
        return StartupOutcome{Result.Exited, Which, Shell.Environment.StartupCalls};
      },
      [](const StartupOutcome &Want, const StartupOutcome &Got, bool Last) {
        if (Last) {
          EXPECT_EQ(Got, Want);
          return;
        }
        EXPECT_FALSE(Got.Exited);
        EXPECT_EQ(Got.StartupCalls, Want.StartupCalls);
      });
  EXPECT_GT(Count, 2u);
}

// --- the format engine and its renderers ---

constexpr EFI_GUID NamedGuid = {0x964E5B21, 0x6459, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
constexpr EFI_GUID PlainGuid = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
constexpr EFI_TIME Time = {2024, 3, 7, 15, 4, 9, 0, 0, 0, 0, 0};
constexpr EFI_STATUS UnnamedStatus = 0x8000000000000063ULL;  // printed through a nested run

// Each renderer item in its own '|' field; the named GUID asks the shell.
const CHAR16 RendererFormat[] = u"%d|%g|%g|%t|%r|%s\n";

std::vector<UINT64> RendererValues() {
  return {12345, reinterpret_cast<uintptr_t>(&NamedGuid), reinterpret_cast<uintptr_t>(&PlainGuid),
          reinterpret_cast<uintptr_t>(&Time), UnnamedStatus, reinterpret_cast<uintptr_t>(u"tail")};
}

PRINT_ARGS ArgsOf(const std::vector<UINT64> &Values) { return {Values.data(), Values.data() + Values.size()}; }

struct PrintOutcome {
  UINTN Result = 0;  // the print's result; for PrintAppend, whether Str came back
  std::u16string Text;
  bool Lost = false;  // the engine counted lost text
  bool operator==(const PrintOutcome &) const = default;
};

// Runs Print and notes whether the engine counted a loss meanwhile.
template <typename PRINT>
PrintOutcome Counted(PRINT Print) {
  UINTN LossesBefore = TextLosses();
  PrintOutcome Outcome = Print();
  Outcome.Lost = TextLosses() != LossesBefore;
  return Outcome;
}

// The runtime on the firmware, with a shell that names NamedGuid.
struct PrintRig {
  FakeShellEnvironment Shell;
  explicit PrintRig(FakeFirmware &Firmware) {
    Shell.Names[GuidKey(NamedGuid)] = u"BlockIo";
    Firmware.Install(Firmware.NewHandle(), ShellEnvironmentProtocolGuid, &Shell.Protocol);
    AttachRuntime(Firmware.ImageHandle, &Firmware.SystemTable);
  }
};

// The reference text with the text of the renderer field Field (1 to 4,
// the '|' fields holding %g, %g, %t and %r) left out.
std::u16string WithoutField(const std::u16string &Text, size_t Field) {
  size_t Start = 0;
  for (size_t Index = 0; Index < Field; Index++) Start = Text.find(u'|', Start) + 1;
  return Text.substr(0, Start) + Text.substr(Text.find(u'|', Start));
}

// The text of the named GUID when the shell's name source could not be
// looked up: the GUID's own digits, a true text of the same value.
std::u16string WithNamedGuidInDigits(const std::u16string &Text) {
  std::u16string Out = Text;
  Out.replace(Out.find(u"BlockIo"), 7, u"964E5B21-6459-11D2-8E39-00A0C969723B");
  return Out;
}

// A run that lost its own blocks shows nothing; a nested print that lost
// its blocks leaves its item without text, never with another item's; and
// the engine counts every such loss.
void ExpectWholeOrOneItemMissing(const PrintOutcome &Want, const PrintOutcome &Got, bool Last) {
  if (Last) {
    EXPECT_EQ(Got, Want);
    return;
  }
  if (Got.Text == Want.Text) {
    EXPECT_EQ(Got.Result, Want.Result);
    return;
  }
  EXPECT_TRUE(Got.Lost) << "text lost without a count: " << Narrow(Got.Text);
  if (Got.Text.empty() || Got.Text == WithNamedGuidInDigits(Want.Text)) return;
  for (size_t Field = 1; Field <= 4; Field++) {
    if (Got.Text == WithoutField(Want.Text, Field)) return;
  }
  ADD_FAILURE() << "text " << Narrow(Got.Text) << " instead of " << Narrow(Want.Text);
}

TEST(AllocationSweep, ConsoleWithRenderers) {
  SweepAllocationFailures(
      [](FakeFirmware &Firmware) {
        PrintRig Rig(Firmware);
        return Counted([&] {
          UINTN Result = PrintToConsoleArgs(RendererFormat, ArgsOf(RendererValues()));
          return PrintOutcome{Result, Firmware.ConOut.Text()};
        });
      },
      [](const PrintOutcome &Want, const PrintOutcome &Got, bool Last) {
        ExpectWholeOrOneItemMissing(Want, Got, Last);
        if (Got.Text.empty()) EXPECT_EQ(Got.Result, EFI_OUT_OF_RESOURCES);
      });
}

TEST(AllocationSweep, BufferWithRenderers) {
  SweepAllocationFailures(
      [](FakeFirmware &Firmware) {
        PrintRig Rig(Firmware);
        return Counted([&] {
          std::vector<CHAR16> Buffer(200, 0xAAAA);
          UINTN Result = PrintToBufferArgs(Buffer.data(), Buffer.size() * sizeof(CHAR16), RendererFormat,
                                           ArgsOf(RendererValues()));
          EXPECT_EQ(Buffer[std::min<size_t>(Result, Buffer.size() - 1)], 0) << "the terminator after the text";
          return PrintOutcome{Result, std::u16string(Buffer.data(), std::min<size_t>(Result, Buffer.size()))};
        });
      },
      [](const PrintOutcome &Want, const PrintOutcome &Got, bool Last) {
        ExpectWholeOrOneItemMissing(Want, Got, Last);
        EXPECT_EQ(Got.Result, Got.Text.size());
      });
}

TEST(AllocationSweep, PoolStringWithRenderers) {
  SweepAllocationFailures(
      [](FakeFirmware &Firmware) {
        PrintRig Rig(Firmware);
        return Counted([&] {
          POOL_STRING String = {nullptr, 0, 0};
          CHAR16 *Str = PrintAppendArgs(&String, RendererFormat, ArgsOf(RendererValues()));
          EXPECT_EQ(Str, String.Str);
          PrintOutcome Outcome{Str != nullptr, Str != nullptr ? std::u16string(Str, String.Length) : u""};
          if (Str == nullptr) {
            EXPECT_EQ(String.Length, 0u);
            EXPECT_EQ(String.Capacity, 0u);
          }
          if (Str != nullptr) PoolFree(Str);
          return Outcome;
        });
      },
      ExpectWholeOrOneItemMissing);
}

// --- the pager ---

// Six lines, each its own print, over pages of three lines with Enter
// pressed at each prompt; Skipped names a line not printed at all.
std::vector<std::u16string> PagedLines(FakeFirmware &Firmware, UINT64 Skipped) {
  FakeEvents Events(Firmware);
  AttachRuntime(Firmware.ImageHandle, &Firmware.SystemTable);
  EXPECT_EQ(EnablePageBreak(3, 80, 1, FALSE), EFI_SUCCESS);
  Firmware.ConIn.Type(u"\r\r\r");
  for (UINT64 Line = 1; Line <= 6; Line++) {
    if (Line != Skipped) PrintToConsole(u"line %d\n", Line);
  }
  return Firmware.ConOut.Pieces();
}

// A print that loses its blocks loses its line, and the pager pages what is
// shown: the console then holds what it holds when that line is never
// printed, and nothing else.
TEST(AllocationSweep, PagedConsole) {
  std::vector<std::vector<std::u16string>> OneLineLost;
  for (UINT64 Skipped = 1; Skipped <= 6; Skipped++) {
    FakeFirmware Firmware;
    OneLineLost.push_back(PagedLines(Firmware, Skipped));
  }
  SweepAllocationFailures([](FakeFirmware &Firmware) { return PagedLines(Firmware, 0); },
                          [&](const std::vector<std::u16string> &Want, const std::vector<std::u16string> &Got,
                              bool Last) {
                            if (Last || Got == Want) {
                              EXPECT_EQ(Got, Want);
                              return;
                            }
                            EXPECT_NE(std::find(OneLineLost.begin(), OneLineLost.end(), Got), OneLineLost.end());
                          });
}

// --- the device path walker ---

using devpath_test::Bytes;
using devpath_test::EndEntire;
using devpath_test::EndInstance;
using devpath_test::Node;
using devpath_test::TailBlock;

struct WalkOutcome {
  EFI_STATUS Status = EFI_SUCCESS;
  std::u16string Text;
  bool operator==(const WalkOutcome &) const = default;
};

Bytes PciRoot() { return Node(AcpiDevicePath, AcpiSubType).U32(0x0A0341D0).U32(0); }
Bytes Pci(UINT8 Device, UINT8 Function) { return Node(HardwareDevicePath, HardwarePciSubType).U8(Function).U8(Device); }

struct WalkCase {
  const char *Name;
  Bytes Path;
};

const WalkCase WalkCases[] = {
    {"two instances", devpath_test::Path({PciRoot(), Pci(2, 0), EndInstance(), PciRoot(), Pci(0x1D, 0), EndEntire()})},
    {"named and plain vendor GUIDs",
     devpath_test::Path({Node(HardwareDevicePath, HardwareVendorSubType).Guid(NamedGuid).Raw({1, 2}),
                         Node(MessagingDevicePath, MessagingVendorSubType).Guid(PlainGuid), EndEntire()})},
    {"MAC address", devpath_test::Path({Node(MessagingDevicePath, 11).Raw({0x52, 0x54, 0, 0x12, 0x34, 0x56}).Zeros(26).U8(1),
                                        EndEntire()})},
    // Its data alone outgrows the string's first block, so it grows mid-node.
    {"560-byte vendor node",
     devpath_test::Path({Node(HardwareDevicePath, HardwareVendorSubType).Guid(PlainGuid).Zeros(540), EndEntire()})},
    {"node without a row", devpath_test::Path({PciRoot(), Node(0x30, 7).Zeros(40), EndEntire()})},
    {"malformed after a node", devpath_test::Path({PciRoot(), Node(HardwareDevicePath, HardwarePciSubType)})},
};

// The walk either gives the whole text with its status, or reports
// EFI_OUT_OF_RESOURCES and keeps no more than the start of that text.
TEST(AllocationSweep, DevicePathWalks) {
  for (const WalkCase &Case : WalkCases) {
    SCOPED_TRACE(Case.Name);
    SweepAllocationFailures(
        [&](FakeFirmware &Firmware) {
          PrintRig Rig(Firmware);
          TailBlock Block(Case.Path);
          POOL_STRING String = {nullptr, 0, 0};
          EFI_STATUS Status = AppendDevicePathText(&String, Block.Path(), Block.Size());
          WalkOutcome Outcome{Status, String.Str != nullptr ? std::u16string(String.Str, String.Length) : u""};
          if (String.Str != nullptr) PoolFree(String.Str);
          return Outcome;
        },
        [](const WalkOutcome &Want, const WalkOutcome &Got, bool Last) {
          if (Last || Got.Status != EFI_OUT_OF_RESOURCES) {
            EXPECT_EQ(Got.Status, Want.Status);
            EXPECT_EQ(Narrow(Got.Text), Narrow(Want.Text));
            return;
          }
          EXPECT_EQ(Want.Text.compare(0, Got.Text.size(), Got.Text), 0)
              << Narrow(Got.Text) << " is not the start of " << Narrow(Want.Text);
        });
  }
}

}  // namespace
}  // namespace fake
