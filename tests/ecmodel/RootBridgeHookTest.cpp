// EcModel's start-up on a fake firmware: the tool binds to the root bridge as
// on any firmware and every transaction it makes reaches the model, on both
// port pairs, with no rule broken; everything else reaches the instance's own
// members; the settings come from the variable.
#include <functional>

#include "platform/EcPlatformBytes.h"
#include "tests/ecmodel/HookedBench.h"

namespace fake {
namespace {

// Selects which of the tool's three transactions a step runs.
enum Kind { NoRet, Ext, Command };

struct Step {
  Kind Transaction;
  UINT8 Command;
  UINT8 Data;  // the data byte, or the result wanted from SendEcCmdExt
};

struct ToolCase {
  const char *Name;
  EC_MODEL_SETTINGS Settings;
  std::vector<Step> Steps;
  const char *Want;
  // Given to the fake firmware before the steps; 0x04 moves the tool's traffic to the 68/6C pair,
  // as in the "second port pair" case.
  UINT8 PortSelector = 0;
};

constexpr EC_MODEL_SETTINGS Defaults = EcModelDefaultSettings;

// With the defaults, IBF (0x02) stays set for two status reads after each written byte, as in
// "R66=2A x2 R66=28". OBF (0x01) comes two reads after IBF clears, as in "R66=08 x2 R66=09
// R62=5A". Settings of {200000, ...} stretch the IBF wait to "x200000".
const ToolCase ToolCases[] = {
    {"command only", Defaults, {{NoRet, 0xB0, 0}}, " R66=00 x2 W66=B0 R66=2A x2 R66=28"},
    {"command and read", Defaults, {{Ext, 0xAC, 0x5A}}, " R66=00 x2 W66=AC R66=0A x2 R66=08 x2 R66=09 R62=5A"},
    {"command and data", Defaults, {{Command, 0x9E, 0x01}},
     " R66=00 x2 W66=9E R66=0A x2 R66=08 W62=01 R66=02 x2 R66=00"},
    {"the second port pair", Defaults, {{Command, 0x9E, 0x01}, {Ext, 0xAC, 0x01}},
     " R6C=00 x2 W6C=9E R6C=0A x2 R6C=08 W68=01 R6C=02 x2 R6C=00 x3 W6C=AC R6C=0A x2 R6C=08 x2 R6C=09 R68=01", 0x04},
    // An unread RD_EC answer is the next command's stale byte.
    {"RD_EC left unread, drained by the next command", Defaults, {{Command, 0x80, 0x10}, {Ext, 0xAC, 0x5A}},
     " R66=00 x2 W66=80 R66=0A x2 R66=08 W62=10 R66=02 x2 R66=00 x2 R66=01 R62=10 R66=00"
     " W66=AC R66=0A x2 R66=08 x2 R66=09 R62=5A"},
    {"a stale byte at start", {0, 0, EcModelStaleByte, 0x77, 0, 0}, {{NoRet, 0xB0, 0}},
     " R66=01 x2 R62=77 R66=00 W66=B0 R66=28"},
    {"a pending event, QR_EC", {0, 0, EcModelQueryEvent, 0, 0x42, 0}, {{Ext, 0x84, 0x42}, {Ext, 0x84, 0x00}},
     " R66=20 x2 W66=84 R66=09 x2 R62=42 R66=08 x2 W66=84 R66=09 x2 R62=00"},
    {"burst", Defaults, {{Ext, 0x82, 0x90}, {Command, 0x9E, 0x07}, {NoRet, 0x83, 0}},
     " R66=00 x2 W66=82 R66=1A x2 R66=18 x2 R66=19 R62=90 R66=18 x2 W66=9E R66=18 W62=07 R66=10 x3 W66=83 R66=08"},
    {"a long-busy EC", {200000, 0, 0, 0, 0, 0}, {{Command, 0x9E, 0x01}},
     " R66=00 x2 W66=9E R66=0A x200000 R66=08 W62=01 R66=02 x200000 R66=00"},
};

// Each case runs on a fresh bench. Every step must end EcCompleted, and the trace after the
// settings note must match exactly with no rule broken. The firmware's own EC log must be empty,
// so every access went to the model.
TEST(EcModelHook, ToolTransactionsReachTheModelAndBreakNoRule) {
  for (const ToolCase &Case : ToolCases) {
    SCOPED_TRACE(Case.Name);
    HookedBench Bench(Case.Settings);
    Bench.Firmware.PortSelector = Case.PortSelector;
    for (const Step &S : Case.Steps) {
      switch (S.Transaction) {
        case NoRet: SendEcCmdNoRet(S.Command); break;
        case Ext: EXPECT_EQ(SendEcCmdExt(S.Command), S.Data); break;
        case Command: SendEcCommand(S.Command, S.Data); break;
      }
      EXPECT_EQ(EcLastOutcome, EcCompleted);
    }
    EXPECT_EQ(Bench.Traffic(), Case.Want);
    EXPECT_EQ(EcModelHook.Trace.Violations, 0u);
    // Nothing reached the firmware's own port access.
    EXPECT_EQ(Describe(Bench.Firmware.Ec.Log), "");
  }
}

// Records what reaches an instance's own Io members.
std::vector<std::string> Reached;

// Returns EFI_DEVICE_ERROR, which tells an access that reached the instance's member apart from
// one the model answered with EFI_SUCCESS. It logs width, address and count in decimal.
EFI_STATUS EFIAPI RecordIoRead(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                               UINT64 Address, UINTN Count, VOID *) {
  Reached.push_back("read " + std::to_string(Width) + " " + std::to_string(Address) + " " + std::to_string(Count));
  return EFI_DEVICE_ERROR;
}

EFI_STATUS EFIAPI RecordIoWrite(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                                UINT64 Address, UINTN Count, VOID *) {
  Reached.push_back("write " + std::to_string(Width) + " " + std::to_string(Address) + " " + std::to_string(Count));
  return EFI_DEVICE_ERROR;
}

// Succeeds, and logs a write made through the CPU I/O protocol so the test can see it was passed
// on.
EFI_STATUS EFIAPI RecordCpuIoWrite(EFI_CPU_IO2_PROTOCOL *, EFI_CPU_IO_PROTOCOL_WIDTH Width, UINT64 Address,
                                   UINTN Count, VOID *) {
  Reached.push_back("cpu write " + std::to_string(Width) + " " + std::to_string(Address) + " " +
                    std::to_string(Count));
  return EFI_SUCCESS;
}

// Start-up hooks the bridge after the recorders are installed, so the recorders are the instance's
// own members that unhooked accesses must reach.
TEST(EcModelHook, EveryOtherAccessReachesTheInstancesOwnMembers) {
  Reached.clear();
  FakeFirmware Firmware;
  RootBridge &Bridge = Firmware.AddRootBridge();
  Bridge.Protocol.Io.Read = RecordIoRead;
  Bridge.Protocol.Io.Write = RecordIoWrite;
  // Kept to check that the second hook leaves the Configuration member as it was.
  auto Configuration = Bridge.Protocol.Configuration;
  // Only Io.Write is set; the test makes no other CPU I/O call.
  EFI_CPU_IO2_PROTOCOL CpuIo = {{nullptr, nullptr}, {nullptr, RecordCpuIoWrite}};
  Firmware.Install(Firmware.NewHandle(), EfiCpuIo2ProtocolGuid, &CpuIo);
  std::string Text;
  EcModelHook.Trace.Sink = AppendToString;
  EcModelHook.Trace.Context = &Text;
  ASSERT_EQ(StartEcModel(&Firmware.SystemTable), EFI_SUCCESS);
  // A second hook of the same instance must not make the model its own member.
  ASSERT_EQ(HookRootBridge(&Bridge.Protocol), EFI_SUCCESS);
  // The second HookRootBridge of the same instance does not add a bridge.
  EXPECT_EQ(EcModelHook.BridgeCount, 1u);
  EXPECT_EQ(Bridge.Protocol.Configuration, Configuration);

  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL *Io = &Bridge.Protocol;
  // Only the first byte is used by the one-byte accesses.
  UINT8 Bytes[4] = {0x07, 0, 0, 0};
  struct {
    bool Write;
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width;
    UINT64 Address;
    UINTN Count;
    EFI_STATUS Want;
  } const Accesses[] = {
      {false, EfiPciWidthUint8, 0x70, 1, EFI_DEVICE_ERROR},    // another port
      {false, EfiPciWidthUint16, 0x66, 1, EFI_DEVICE_ERROR},   // wider than a byte
      {false, EfiPciWidthUint8, 0x62, 2, EFI_DEVICE_ERROR},    // more than one
      {true, EfiPciWidthUint8, 0x80, 1, EFI_DEVICE_ERROR},     // the marker port, on its way
      {false, EfiPciWidthUint8, 0x66, 1, EFI_SUCCESS},         // the model's
      {true, EfiPciWidthUint8, 0x68, 1, EFI_SUCCESS},          // the model's
      {false, EfiPciWidthUint8, 0x10066, 1, EFI_DEVICE_ERROR}, // not an I/O port the model has
  };
  for (const auto &Access : Accesses) {
    // A model read stores its value in Bytes, so the value is reset for each access; this makes
    // the write to 0x68 carry 07, as the trace shows.
    Bytes[0] = 0x07;
    auto Member = Access.Write ? Io->Io.Write : Io->Io.Read;
    EXPECT_EQ(Member(Io, Access.Width, Access.Address, Access.Count, Bytes), Access.Want) << Access.Address;
  }
  CpuIo.Io.Write(&CpuIo, EfiCpuIoWidthUint8, 0x80, 1, Bytes);
  // The addresses are in decimal: 112 is 0x70, 102 is 0x66, 98 is 0x62, 128 is 0x80 and 65638 is
  // 0x10066. Width 1 is EfiPciWidthUint16. The marker writes to 0x80 appear here because they
  // still reach their own members.
  EXPECT_EQ(Reached, (std::vector<std::string>{"read 0 112 1", "read 1 102 1", "read 0 98 2", "write 0 128 1",
                                                "read 0 65638 1", "cpu write 0 128 1"}));
  TraceFlush(&EcModelHook.Trace);
  // The text is skipped up to the end of the settings note. W68=07 is flagged because no command
  // came before it. Each of the two writes to port 0x80, through the bridge and through CPU I/O,
  // gives its own "[80=07]" line.
  EXPECT_EQ(Text.substr(Text.find('\n', 1) + 1), "\n[80=07] R66=00 W68=07 !data-when-command-expected\n[80=07]");
}

// Prepare, when set, stores a settings variable before start-up; WantNote is the whole trace that
// start-up alone leaves.
struct StartCase {
  const char *Name;
  std::function<void(FakeFirmware &)> Prepare;
  const char *WantNote;
};

// Only a 12-byte variable is used. 11 or 13 bytes fall back to the defaults, with a note that
// names the reason.
const StartCase StartCases[] = {
    {"no variable", nullptr,
     "\n# EC model (defaults, no settings variable): IBF 2 reads, OBF 2 reads later, stale byte none, event none\n"},
    {"the variable",
     [](FakeFirmware &F) {
       F.SetVariable(EcModelSettingsName, EcModelSettingsGuid,
                     SettingsBytes({5, 1, EcModelQueryEvent | EcModelStaleByte, 0x77, 0x42, 0}));
     },
     "\n# EC model (settings variable): IBF 5 reads, OBF 1 reads later, stale byte 77, event 42\n"},
    {"a variable too short",
     [](FakeFirmware &F) { F.SetVariable(EcModelSettingsName, EcModelSettingsGuid, std::vector<UINT8>(11, 1)); },
     "\n# EC model (defaults, the settings variable is not 12 bytes): IBF 2 reads, OBF 2 reads later, stale byte "
     "none, event none\n"},
    {"a variable too long",
     [](FakeFirmware &F) { F.SetVariable(EcModelSettingsName, EcModelSettingsGuid, std::vector<UINT8>(13, 1)); },
     "\n# EC model (defaults, the settings variable is not 12 bytes): IBF 2 reads, OBF 2 reads later, stale byte "
     "none, event none\n"},
};

// The pool must balance in every case, including a rejected size, so start-up frees whatever it
// allocates to read the variable.
TEST(EcModelHook, SettingsComeFromTheVariableOrTheDefaults) {
  for (const StartCase &Case : StartCases) {
    FakeFirmware Firmware;
    Firmware.AddRootBridge();
    if (Case.Prepare) Case.Prepare(Firmware);
    std::string Text;
    EcModelHook.Trace.Sink = AppendToString;
    EcModelHook.Trace.Context = &Text;
    EXPECT_EQ(StartEcModel(&Firmware.SystemTable), EFI_SUCCESS) << Case.Name;
    EXPECT_EQ(Text, Case.WantNote) << Case.Name;
    EXPECT_TRUE(Firmware.PoolBalanced()) << Case.Name;
  }
}

// With no root bridge, start-up returns EFI_NOT_FOUND, counts no bridge and writes no note at all.
TEST(EcModelHook, WithoutARootBridgeNothingIsHooked) {
  FakeFirmware Firmware;
  std::string Text;
  EcModelHook.Trace.Sink = AppendToString;
  EcModelHook.Trace.Context = &Text;
  EXPECT_EQ(StartEcModel(&Firmware.SystemTable), EFI_NOT_FOUND);
  EXPECT_EQ(EcModelHook.BridgeCount, 0u);
  EXPECT_EQ(Text, "");
}

}  // namespace
}  // namespace fake
