// The every-boot set-up mode against the fake firmware's variables: the
// Driver#### entry it writes byte for byte, DriverOrder, the undo when
// DriverOrder cannot be written, and "off" removing our entries only.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/DevicePath.h"
#include "platform/RuntimeServices.h"
#include "tests/bootentry/BootEntryFixture.h"

namespace fake {
namespace {

using Bytes = std::vector<UINT8>;

Bytes operator+(Bytes A, const Bytes &B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

Bytes Le16(unsigned Value) { return {static_cast<UINT8>(Value & 0xFF), static_cast<UINT8>(Value >> 8)}; }

const Bytes AcpiRoot = {0x02, 0x01, 0x0C, 0x00, 0xD0, 0x41, 0x03, 0x0A, 0x00, 0x00, 0x00, 0x00};
const Bytes EndNode = {0x7F, 0xFF, 0x04, 0x00};

Bytes FileNode(const std::u16string &Name) {
  Bytes Text = TextOptions(Name);
  return Bytes{0x04, 0x04} + Le16(4 + Text.size()) + Text;
}

// An EFI_LOAD_OPTION as the firmware keeps it.
Bytes LoadOption(const std::u16string &Description, const Bytes &Path, const Bytes &Optional) {
  return Bytes{0x01, 0x00, 0x00, 0x00} + Le16(Path.size()) + TextOptions(Description) + Path + Optional;
}

Bytes Order(std::initializer_list<unsigned> Numbers) {
  Bytes Value;
  for (unsigned Number : Numbers) {
    Value = Value + Le16(Number);
  }
  return Value;
}

const EFI_GUID &Global() { return EfiGlobalVariableGuid; }

// The application on a device with a device path, loaded from a folder.
struct SetUpFixture : BootEntryFixture {
  EFI_HANDLE Device = Firmware.NewHandle();
  Bytes DevicePath = AcpiRoot + EndNode;
  Bytes ImagePath = FileNode(u"\\EFI\\Kelmtrax\\KelmtraxBoot.efi") + EndNode;

  SetUpFixture() {
    Firmware.Install(Device, EfiDevicePathProtocolGuid, DevicePath.data());
    Firmware.LoadedImage.DeviceHandle = Device;
    Firmware.LoadedImage.FilePath = ImagePath.data();
  }

  // One run of the application; the console shows that run's text only.
  Outcome SetUp(const std::u16string &Words) {
    Firmware.ConOut.Events.clear();
    SetOptions(TextOptions(Words));
    return RunApplication();
  }

  void Put(const std::u16string &Name, const Bytes &Value) { Firmware.SetVariable(Name, Global(), Value); }

  std::map<std::u16string, Bytes> Variables() const {
    std::map<std::u16string, Bytes> Found;
    for (const auto &[Key, Value] : Firmware.Variables) {
      Found[Key.first] = Value;
    }
    return Found;
  }
};

// What the set-up writes for "C9E D01" beside \EFI\Kelmtrax\KelmtraxBoot.efi.
const Bytes OurPath = AcpiRoot + FileNode(u"\\EFI\\Kelmtrax\\KelmtraxDriver.efi") + EndNode;
const Bytes OurEntry = LoadOption(u"Kelmtrax C9E D01", OurPath, TextOptions(u"C9E D01"));

TEST(EveryBoot, WritesOneEntryAndAppendsItToDriverOrder) {
  // From a boot entry's optional data, and from the shell's line.
  for (const std::u16string &Line :
       {std::u16string(u"--every-boot C9E D01"),
        std::u16string(u"fs0:\\EFI\\Kelmtrax\\KelmtraxBoot.efi --every-boot  C9E   D01")}) {
    SetUpFixture F;
    Outcome Got = F.SetUp(Line);
    EXPECT_EQ(Got, (Outcome{u"Every boot: Driver0000 \"Kelmtrax C9E D01\" added to DriverOrder\r\n", "", EFI_SUCCESS,
                            false}));
    std::map<std::u16string, Bytes> Want = {{u"Driver0000", OurEntry}, {u"DriverOrder", Order({0})}};
    EXPECT_EQ(F.Variables(), Want);
    for (const auto &[Key, Attributes] : F.Firmware.VariableAttributes) {
      EXPECT_EQ(Attributes, 0x7u) << Narrow(Key.first);
    }
  }
}

TEST(EveryBoot, TakesTheFirstNumberNeitherStoredNorListed) {
  SetUpFixture F;
  Bytes Other = LoadOption(u"Other", FileNode(u"\\Other.efi") + EndNode, {});
  F.Put(u"Driver0000", Other);
  F.Put(u"Driver0001", Other);           // stored, not listed
  F.Put(u"DriverOrder", Order({0, 2}));  // 2 listed, not stored
  EXPECT_EQ(F.SetUp(u"--every-boot C9E D01").Status, EFI_SUCCESS);
  std::map<std::u16string, Bytes> Want = {{u"Driver0000", Other},
                                          {u"Driver0001", Other},
                                          {u"Driver0003", OurEntry},
                                          {u"DriverOrder", Order({0, 2, 3})}};
  EXPECT_EQ(F.Variables(), Want);

  // Names carry upper-case hexadecimal digits.
  SetUpFixture G;
  G.Put(u"DriverOrder", Order({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(G.SetUp(u"--every-boot C9E D01").Text,
            u"Every boot: Driver000A \"Kelmtrax C9E D01\" added to DriverOrder\r\n");
  EXPECT_EQ(G.Variables().count(u"Driver000A"), 1u);
}

TEST(EveryBoot, NeverLeavesAHalfMadeEntry) {
  struct Case {
    std::vector<std::pair<unsigned, EFI_STATUS>> FailingWrites;  // SetVariable call, status
    std::u16string Line;
    EFI_STATUS Status;
  };
  const Case Cases[] = {
      {{{1, EFI_WRITE_PROTECTED}}, u"Every boot: could not write Driver0001: Write Protected\r\n", EFI_WRITE_PROTECTED},
      // DriverOrder refused: the entry just written goes again.
      {{{2, EFI_OUT_OF_RESOURCES}},
       u"Every boot: could not write DriverOrder (Out of Resources); nothing changed\r\n",
       EFI_OUT_OF_RESOURCES},
      // And when that delete fails as well, the line says what is left.
      {{{2, EFI_OUT_OF_RESOURCES}, {3, EFI_DEVICE_ERROR}},
       u"Every boot: could not write DriverOrder (Out of Resources), nor delete Driver0001 again (Device Error)\r\n",
       EFI_OUT_OF_RESOURCES},
  };
  for (const Case &C : Cases) {
    SetUpFixture F;
    F.Put(u"Driver0000", OurEntry);
    F.Put(u"DriverOrder", Order({0}));
    std::map<std::u16string, Bytes> Before = F.Variables();
    for (const auto &[Call, Status] : C.FailingWrites) {
      F.Firmware.FailCall(Service::SetVariable, Call, Status);
    }
    EXPECT_EQ(F.SetUp(u"--every-boot CB0"), (Outcome{C.Line, "", C.Status, false}));
    if (C.FailingWrites.size() == 1) {
      EXPECT_EQ(F.Variables(), Before);
    }
  }
}

TEST(EveryBoot, AnyFailedAllocationLeavesBothOrNeither) {
  const std::map<std::u16string, Bytes> Before = {{u"Driver0000", OurEntry}, {u"DriverOrder", Order({0})}};
  const Bytes Second = LoadOption(u"Kelmtrax CB0", OurPath, TextOptions(u"CB0"));
  const std::map<std::u16string, Bytes> After = {
      {u"Driver0000", OurEntry}, {u"Driver0001", Second}, {u"DriverOrder", Order({0, 1})}};
  size_t Allocations = 0;
  {
    SetUpFixture F;
    F.Put(u"Driver0000", OurEntry);
    F.Put(u"DriverOrder", Order({0}));
    ASSERT_EQ(F.SetUp(u"--every-boot CB0").Status, EFI_SUCCESS);
    Allocations = F.Firmware.Calls(Service::AllocatePool);
  }
  for (unsigned Failing = 1; Failing <= Allocations; Failing++) {
    SetUpFixture F;
    F.Put(u"Driver0000", OurEntry);
    F.Put(u"DriverOrder", Order({0}));
    F.Firmware.FailAllocation(Failing);
    Outcome Got = F.SetUp(u"--every-boot CB0");
    EXPECT_EQ(F.Variables(), IsError(Got.Status) ? Before : After) << "allocation " << Failing;
  }
}

TEST(EveryBoot, ADriverOrderItCannotTrustIsLeftAlone) {
  struct Case {
    Bytes Order;
    EFI_STATUS ReadFailure;
    std::u16string Line;
  };
  const Case Cases[] = {
      {{0x00, 0x00, 0x01}, EFI_SUCCESS, u"Every boot: cannot read DriverOrder: Volume Corrupted; nothing changed\r\n"},
      {Order({0}), EFI_DEVICE_ERROR, u"Every boot: cannot read DriverOrder: Device Error; nothing changed\r\n"},
  };
  for (const Case &C : Cases) {
    for (const std::u16string &Line : {u"--every-boot CB0", u"--every-boot off"}) {
      SetUpFixture F;
      F.Put(u"Driver0000", OurEntry);
      F.Put(u"DriverOrder", C.Order);
      if (IsError(C.ReadFailure)) {
        F.Firmware.VariableReadFailures[u"DriverOrder"] = C.ReadFailure;
      }
      std::map<std::u16string, Bytes> Before = F.Variables();
      Outcome Got = F.SetUp(Line);
      EXPECT_EQ(Got.Text, C.Line);
      EXPECT_TRUE(IsError(Got.Status));
      EXPECT_EQ(F.Variables(), Before);
      EXPECT_EQ(F.Firmware.Calls(Service::SetVariable), 0u);
    }
  }
}

TEST(EveryBoot, OffRemovesOurEntriesAndNothingElse) {
  SetUpFixture F;
  Bytes Theirs = LoadOption(u"Other driver", AcpiRoot + FileNode(u"\\EFI\\Other\\Driver.efi") + EndNode, {});
  // Ours in the short form efibootmgr or bcfg addp write, another case.
  Bytes OursShort = LoadOption(u"Kelmtrax CB0", FileNode(u"\\EFI\\KELMTRAX\\kelmtraxdriver.EFI") + EndNode,
                               TextOptions(u"CB0"));
  // Names our driver, but its path list runs past the variable's end.
  Bytes Broken = OursShort;
  Broken[4] = 0xFF;
  // A name that only ends like ours.
  Bytes Lookalike = LoadOption(u"Not ours", FileNode(u"\\MyKelmtraxDriver.efi") + EndNode, {});
  // Boot entries are no business of the driver set-up.
  Bytes BootEntry = LoadOption(u"Kelmtrax", FileNode(u"\\KelmtraxDriver.efi") + EndNode, {});
  F.Put(u"Driver0000", OurEntry);
  F.Put(u"Driver0001", Theirs);
  F.Put(u"Driver0002", OursShort);
  F.Put(u"Driver0003", Broken);
  F.Put(u"Driver0004", Lookalike);
  F.Put(u"DriverOrder", Order({4, 0, 1, 2, 3}));
  F.Put(u"Boot0000", BootEntry);

  EXPECT_EQ(F.SetUp(u"--every-boot OFF"),
            (Outcome{u"Every boot: off; removed Driver0000 Driver0002\r\n", "", EFI_SUCCESS, false}));
  std::map<std::u16string, Bytes> Want = {{u"Driver0001", Theirs},   {u"Driver0003", Broken},
                                          {u"Driver0004", Lookalike}, {u"DriverOrder", Order({4, 1, 3})},
                                          {u"Boot0000", BootEntry}};
  EXPECT_EQ(F.Variables(), Want);
}

TEST(EveryBoot, OffOutcomes) {
  struct Case {
    bool OnlyOurs;
    std::vector<std::pair<unsigned, EFI_STATUS>> FailingWrites;
    std::u16string Line;
    std::map<std::u16string, Bytes> Want;
  };
  const std::map<std::u16string, Bytes> Untouched = {{u"Driver0000", OurEntry}, {u"DriverOrder", Order({0})}};
  const Case Cases[] = {
      // The last entry gone: DriverOrder goes with it.
      {true, {}, u"Every boot: off; removed Driver0000\r\n", {}},
      {false, {}, u"Every boot: off; no entry of ours in DriverOrder\r\n", {{u"DriverOrder", Order({})}}},
      {true,
       {{1, EFI_WRITE_PROTECTED}},
       u"Every boot: could not write DriverOrder: Write Protected; nothing changed\r\n",
       Untouched},
      // Out of DriverOrder, the entry is never started again.
      {true, {{2, EFI_DEVICE_ERROR}},
       u"Every boot: off; removed Driver0000 (from DriverOrder; the variable stays: Device Error)\r\n",
       {{u"Driver0000", OurEntry}}},
  };
  for (const Case &C : Cases) {
    SetUpFixture F;
    if (C.OnlyOurs) {
      F.Put(u"Driver0000", OurEntry);
      F.Put(u"DriverOrder", Order({0}));
    } else {
      F.Put(u"DriverOrder", Order({}));
    }
    for (const auto &[Call, Status] : C.FailingWrites) {
      F.Firmware.FailCall(Service::SetVariable, Call, Status);
    }
    Outcome Got = F.SetUp(u"--every-boot off");
    EXPECT_EQ(Got.Text, C.Line);
    EXPECT_EQ(F.Variables(), C.Want) << Narrow(C.Line);
  }
}

TEST(EveryBoot, TheDriverRunsWhatTheSetUpWroteAndOffTakesItAway) {
  Outcome Want = RunUnderShell({u"C9E", u"D01"});
  Want.Status = EFI_ABORTED;
  Bytes Optional;
  {
    SetUpFixture F;
    ASSERT_EQ(F.SetUp(u"--every-boot C9E D01").Status, EFI_SUCCESS);
    Bytes Entry = F.Variables().at(u"Driver0000");
    size_t PathStart = 6 + TextOptions(u"Kelmtrax C9E D01").size();
    Optional.assign(Entry.begin() + PathStart + (Entry[4] | Entry[5] << 8), Entry.end());
    EXPECT_EQ(F.SetUp(u"--every-boot off").Text, u"Every boot: off; removed Driver0000\r\n");
    EXPECT_TRUE(F.Variables().empty());
  }
  BootEntryFixture Driver;
  Driver.SetOptions(Optional);
  EXPECT_EQ(Driver.RunDriver(), Want);
}

TEST(EveryBoot, TheDriverPathFollowsWhereTheApplicationWasLoadedFrom) {
  struct Case {
    Bytes ImagePath;
    std::u16string DriverName;
  };
  const Case Cases[] = {
      // One node per folder, as some firmware gives them.
      {FileNode(u"\\EFI\\Kelmtrax") + FileNode(u"KelmtraxBoot.efi") + EndNode, u"\\EFI\\Kelmtrax\\KelmtraxDriver.efi"},
      {FileNode(u"KelmtraxBoot.efi") + EndNode, u"\\KelmtraxDriver.efi"},
      {FileNode(u"\\KelmtraxBoot.efi") + EndNode, u"\\KelmtraxDriver.efi"},
      // A file path that carries the device's nodes as well.
      {AcpiRoot + FileNode(u"\\Tools\\KelmtraxBoot.efi") + EndNode, u"\\Tools\\KelmtraxDriver.efi"},
  };
  for (const Case &C : Cases) {
    SetUpFixture F;
    F.ImagePath = C.ImagePath;
    F.Firmware.LoadedImage.FilePath = F.ImagePath.data();
    ASSERT_EQ(F.SetUp(u"--every-boot CB0").Status, EFI_SUCCESS);
    EXPECT_EQ(F.Variables().at(u"Driver0000"),
              LoadOption(u"Kelmtrax CB0", AcpiRoot + FileNode(C.DriverName) + EndNode, TextOptions(u"CB0")));
  }
}

TEST(EveryBoot, RefusesWhatItCannotDo) {
  struct Case {
    std::u16string Line;
    bool DeviceHasPath;
    Outcome Want;
  };
  const Case Cases[] = {
      {u"--every-boot", true,
       {u"Every boot: give the command to send (as in --every-boot C9E D01), or off\r\n", "", EFI_INVALID_PARAMETER,
        false}},
      {u"--every-boot CB0", false,
       {u"Every boot: cannot tell where KelmtraxDriver.efi lies: Not Found\r\n", "", EFI_NOT_FOUND, false}},
  };
  for (const Case &C : Cases) {
    SetUpFixture F;
    if (!C.DeviceHasPath) {
      F.Firmware.Uninstall(F.Device, EfiDevicePathProtocolGuid);
    }
    EXPECT_EQ(F.SetUp(C.Line), C.Want);
    EXPECT_TRUE(F.Variables().empty());
  }
}

}  // namespace
}  // namespace fake
