// The every-boot set-up mode against the fake firmware's variables: what it
// shows and asks before it changes anything, the enrolled list, the
// Driver#### entry it writes byte for byte, DriverOrder, the undo when a
// write fails, and "off" removing our entries only.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/DevicePath.h"
#include "platform/RuntimeServices.h"
#include "tests/bootentry/BootEntryFixture.h"
#include "tests/fake/AllocationSweep.h"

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

  // One run of the application, answered with Key (0: nobody answers); the
  // console shows that run's text only.
  Outcome SetUp(const std::u16string &Words, char16_t Key = u'y') {
    Firmware.ConOut.Events.clear();
    SetOptions(TextOptions(Words));
    if (Key != 0) {
      AnswerWith(Key);
    } else {
      AnswerNothing();
    }
    return RunApplication();
  }

  void Put(const std::u16string &Name, const Bytes &Value) { Firmware.SetVariable(Name, Global(), Value); }

  // The global variables: the boot and driver entries.
  std::map<std::u16string, Bytes> Variables() const {
    std::map<std::u16string, Bytes> Found;
    for (const auto &[Key, Value] : Firmware.Variables) {
      if (Key.second == GuidKey(Global())) {
        Found[Key.first] = Value;
      }
    }
    return Found;
  }

  // The enrolled list's value; empty when there is none.
  Bytes List() const {
    Bytes Value;
    Ours(EnrolledListName, &Value);
    return Value;
  }
};

// What the set-up shows before it asks about a new entry.
std::u16string AddShown(const std::u16string &Command, const std::u16string &Number, const std::u16string &Now,
                        bool Enrolled = false) {
  return u"Every boot: " + std::u16string(Enrolled ? u"enrolled already: " : u"enrol ") + u"\"" + Command +
         u"\" and add Driver" + Number + u" \"Kelmtrax " + Command +
         u"\" to DriverOrder: KelmtraxDriver.efi will send it to the EC at every boot\r\n" +
         (Now.empty() ? std::u16string(u"Every boot: nothing is enrolled yet\r\n")
                      : u"Every boot: enrolled now: " + Now + u"\r\n");
}

std::u16string Added(const std::u16string &Command, const std::u16string &Number) {
  return u"Every boot: Driver" + Number + u" \"Kelmtrax " + Command + u"\" added to DriverOrder\r\n";
}

// What the set-up writes for "C9E D01" beside \EFI\Kelmtrax\KelmtraxBoot.efi.
const Bytes OurPath = AcpiRoot + FileNode(u"\\EFI\\Kelmtrax\\KelmtraxDriver.efi") + EndNode;
const Bytes OurEntry = LoadOption(u"Kelmtrax C9E D01", OurPath, TextOptions(u"C9E D01"));

TEST(EveryBoot, AsksThenEnrolsTheCommandAndAppendsItsEntryToDriverOrder) {
  // From a boot entry's optional data, and from the shell's line.
  for (const std::u16string &Line :
       {std::u16string(u"--every-boot C9E D01"),
        std::u16string(u"fs0:\\EFI\\Kelmtrax\\KelmtraxBoot.efi --every-boot  C9E   D01")}) {
    SetUpFixture F;
    Outcome Got = F.SetUp(Line);
    EXPECT_EQ(Got, (Outcome{AddShown(u"C9E D01", u"0000", u"") + Question(u"y") + Added(u"C9E D01", u"0000"), "",
                            EFI_SUCCESS, false}));
    std::map<std::u16string, Bytes> Want = {{u"Driver0000", OurEntry}, {u"DriverOrder", Order({0})}};
    EXPECT_EQ(F.Variables(), Want);
    for (const auto &[Key, Value] : Want) {
      EXPECT_EQ(F.Firmware.AttributesOf({Key, GuidKey(Global())}), 0x7u) << Narrow(Key);
    }
    // The list only the console can write, and the copy the OS reads.
    Bytes Value;
    UINT32 Attributes = 0;
    ASSERT_TRUE(F.Ours(EnrolledListName, &Value, &Attributes));
    EXPECT_EQ(Value, F.ListValue({u"C9E D01"}));
    EXPECT_EQ(Attributes, 0x3u);
    ASSERT_TRUE(F.Ours(EnrolledCopyName, &Value, &Attributes));
    EXPECT_EQ(Value, F.ListValue({u"C9E D01"}));
    EXPECT_EQ(Attributes, 0x6u);
  }
}

TEST(EveryBoot, AddsToTheListOnlyWhatItDoesNotHold) {
  SetUpFixture F;
  F.Enrol({u"CB0"});
  EXPECT_EQ(F.SetUp(u"--every-boot c9e d01").Text,
            AddShown(u"c9e d01", u"0000", u"\"CB0\"") + Question(u"y") + Added(u"c9e d01", u"0000"));
  EXPECT_EQ(F.List(), F.ListValue({u"CB0", u"c9e d01"}));
  // The same command again, in other case and blanks: a second entry, the
  // list as it was.
  EXPECT_EQ(F.SetUp(u"--every-boot C9E    D01").Text,
            AddShown(u"C9E D01", u"0001", u"\"CB0\", \"c9e d01\"", true) + Question(u"y") +
                Added(u"C9E D01", u"0001"));
  EXPECT_EQ(F.List(), F.ListValue({u"CB0", u"c9e d01"}));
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
            AddShown(u"C9E D01", u"000A", u"") + Question(u"y") + Added(u"C9E D01", u"000A"));
  EXPECT_EQ(G.Variables().count(u"Driver000A"), 1u);
}

// Nothing is written unless the person at the console presses Y after the
// question: another key, no key, a key typed before the question, or no
// console or keyboard at all cancel it.
TEST(EveryBoot, ChangesNothingWithoutAConfirmingKey) {
  struct Case {
    const char *What;
    std::function<void(SetUpFixture &)> Arrange;
    char16_t Key;
    std::u16string Tail;  // after what the set-up shows
    bool Shown;
  };
  const std::u16string Cancelled = u"Every boot: cancelled; nothing changed\r\n";
  const Case Cases[] = {
      {"another key", nullptr, u'n', Question(u"n") + Cancelled, true},
      {"Enter", nullptr, u'\r', Question(u"-") + Cancelled, true},
      {"no key", nullptr, 0, Question(u"no key") + Cancelled, true},
      {"a Y typed before the question", [](SetUpFixture &F) { F.Firmware.ConIn.Type(u"yY"); }, 0,
       Question(u"no key") + Cancelled, true},
      {"no console", [](SetUpFixture &F) { F.Firmware.SystemTable.ConOut = nullptr; }, u'y', u"", false},
      {"no keyboard", [](SetUpFixture &F) { F.Firmware.SystemTable.ConIn = nullptr; }, u'y',
       u"Every boot: no console to confirm at; nothing changed\r\n", true},
  };
  for (const Case &C : Cases) {
    for (const std::u16string &Line : {u"--every-boot C9E D01", u"--every-boot off"}) {
      SCOPED_TRACE(std::string(C.What) + ", " + Narrow(Line));
      SetUpFixture F;
      F.Enrol({u"CB0"});
      F.Put(u"Driver0000", OurEntry);
      F.Put(u"DriverOrder", Order({0}));
      std::map<std::u16string, Bytes> Before = F.Variables();
      if (C.Arrange) {
        C.Arrange(F);
      }
      Outcome Got = F.SetUp(Line, C.Key);
      std::u16string Shown = Line == u"--every-boot off"
                                 ? u"Every boot: off: take Driver0000 out of DriverOrder and delete them\r\n"
                                   u"Every boot: and clear the enrolled list: \"CB0\"\r\n"
                                 : AddShown(u"C9E D01", u"0001", u"\"CB0\"");
      EXPECT_EQ(Got, (Outcome{C.Shown ? Shown + C.Tail : u"", "", EFI_ABORTED, false}));
      EXPECT_EQ(F.Variables(), Before);
      EXPECT_EQ(F.List(), F.ListValue({u"CB0"}));
    }
  }
}

TEST(EveryBoot, TheQuestionWaitsFifteenSecondsAfterThrowingAwayWaitingKeys) {
  SetUpFixture F;
  F.Firmware.ConIn.Type(u"abc");
  unsigned ReadsBeforeTheWait = 0;
  F.Events.OnCall = [&](const std::string &Call) {
    if (Call == "CreateEvent(80000000,0,null) = Timer1") {
      ReadsBeforeTheWait = F.Firmware.ConIn.Reads;
    }
  };
  F.SetUp(u"--every-boot CB0", 0);
  // Three keys and the read that found no more.
  EXPECT_EQ(ReadsBeforeTheWait, 4u);
  ASSERT_GE(F.Events.Log.size(), 3u);
  EXPECT_EQ(F.Events.Log[1], "SetTimer(Timer1,Relative,150000000)");
  EXPECT_EQ(F.Events.Log[2], "WaitForEvent(WaitForKey,Timer1) = 1");
}

TEST(EveryBoot, NeverLeavesAHalfMadeEntry) {
  struct Case {
    std::vector<std::pair<unsigned, EFI_STATUS>> FailingWrites;  // SetVariable call, status
    std::u16string Lines;
    EFI_STATUS Status;
  };
  // SetVariable calls: 1 and 2 publish the copy the OS reads, 3 writes the
  // list, 4 Driver0001, 5 DriverOrder, then the undo.
  const Case Cases[] = {
      {{{3, EFI_WRITE_PROTECTED}},
       u"Every boot: could not write the enrolled list: Write Protected; nothing changed\r\n",
       EFI_WRITE_PROTECTED},
      {{{4, EFI_WRITE_PROTECTED}}, u"Every boot: could not write Driver0001: Write Protected\r\n",
       EFI_WRITE_PROTECTED},
      // DriverOrder refused: the entry just written goes again.
      {{{5, EFI_OUT_OF_RESOURCES}},
       u"Every boot: could not write DriverOrder (Out of Resources); nothing changed\r\n",
       EFI_OUT_OF_RESOURCES},
      // And when that delete fails as well, the line says what is left.
      {{{5, EFI_OUT_OF_RESOURCES}, {6, EFI_DEVICE_ERROR}},
       u"Every boot: could not write DriverOrder (Out of Resources), nor delete Driver0001 again (Device Error)\r\n",
       EFI_OUT_OF_RESOURCES},
      // The list cannot be put back: it holds a command with no entry,
      // which is harmless, and the line says so.
      {{{4, EFI_WRITE_PROTECTED}, {5, EFI_DEVICE_ERROR}},
       u"Every boot: could not write Driver0001: Write Protected\r\n"
       u"Every boot: the enrolled list could not be put back (Device Error): it holds \"CB0\" with no entry\r\n",
       EFI_WRITE_PROTECTED},
  };
  for (const Case &C : Cases) {
    SetUpFixture F;
    F.Enrol({u"C9E D01"});
    F.Put(u"Driver0000", OurEntry);
    F.Put(u"DriverOrder", Order({0}));
    std::map<std::u16string, Bytes> Before = F.Variables();
    for (const auto &[Call, Status] : C.FailingWrites) {
      F.Firmware.FailCall(Service::SetVariable, Call, Status);
    }
    EXPECT_EQ(F.SetUp(u"--every-boot CB0"),
              (Outcome{AddShown(u"CB0", u"0001", u"\"C9E D01\"") + Question(u"y") + C.Lines, "", C.Status, false}));
    if (C.FailingWrites.size() == 1) {
      EXPECT_EQ(F.Variables(), Before);
      EXPECT_EQ(F.List(), F.ListValue({u"C9E D01"}));
    }
  }
}

// Every allocation of both requests fails in turn: the entries and the list
// change together or not at all, and every block goes back.
TEST(EveryBoot, AnyFailedAllocationChangesAllOrNothing) {
  const Bytes Second = LoadOption(u"Kelmtrax CB0", OurPath, TextOptions(u"CB0"));
  struct State {
    std::map<std::u16string, Bytes> Entries;
    Bytes List;
    bool operator==(const State &) const = default;
  };
  struct Case {
    std::u16string Line;
    State Before;
    State After;
  };
  const Case Cases[] = {
      {u"--every-boot CB0",
       {{{u"Driver0000", OurEntry}, {u"DriverOrder", Order({0})}}, SetUpFixture::ListValue({u"C9E D01"})},
       {{{u"Driver0000", OurEntry}, {u"Driver0001", Second}, {u"DriverOrder", Order({0, 1})}},
        SetUpFixture::ListValue({u"C9E D01", u"CB0"})}},
      {u"--every-boot off",
       {{{u"Driver0000", OurEntry}, {u"DriverOrder", Order({0})}}, SetUpFixture::ListValue({u"C9E D01"})},
       {{}, {}}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(Narrow(C.Line));
    struct Ran {
      EFI_STATUS Status = EFI_SUCCESS;
      State Left;
    };
    SweepFixtureAllocationFailures<SetUpFixture>(
        [&](SetUpFixture &F) {
          for (const auto &[Name, Value] : C.Before.Entries) {
            F.Put(Name, Value);
          }
          F.Firmware.SetVariable(EnrolledListName, KelmtraxVendorGuid, C.Before.List, EnrolledListAttributes);
          Outcome Got = F.SetUp(C.Line);
          return Ran{Got.Status, {F.Variables(), F.List()}};
        },
        [&](const Ran &Reference, const Ran &Got, bool Last) {
          EXPECT_EQ(Reference.Status, EFI_SUCCESS);
          EXPECT_TRUE(Got.Left == (IsError(Got.Status) ? C.Before : C.After))
              << "status " << std::hex << Got.Status << ", " << Got.Left.Entries.size() << " entries, list of "
              << std::dec << Got.Left.List.size() << " bytes";
          if (Last) {
            EXPECT_EQ(Got.Status, EFI_SUCCESS);
          }
        });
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
      F.Enrol({u"C9E D01"});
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
      EXPECT_EQ(F.List(), F.ListValue({u"C9E D01"}));
    }
  }
}

// A list the set-up cannot build on (damaged, or made from the OS) is only
// ever cleared, by "off".
TEST(EveryBoot, AListOfNoUseIsLeftForOffToClear) {
  struct Case {
    Bytes Value;
    UINT32 Attributes;
    std::u16string Fault;
  };
  const Case Cases[] = {
      {SetUpFixture::ListValue({u"CB0"}), 0x7,
       u"Every boot: the enrolled list has attributes 0x7: it was written from the OS, not enrolled at this "
       u"console, and counts for nothing"},
      {{'C', 0, 'B'}, 0x3, u"Every boot: the enrolled list is damaged: 3 bytes, an odd size"},
  };
  for (const Case &C : Cases) {
    SetUpFixture F;
    F.Firmware.SetVariable(EnrolledListName, KelmtraxVendorGuid, C.Value, C.Attributes);
    EXPECT_EQ(F.SetUp(u"--every-boot C9E D01"),
              (Outcome{C.Fault + u"; --every-boot off clears it; nothing changed\r\n", "", EFI_ACCESS_DENIED, false}));
    EXPECT_TRUE(F.Variables().empty());
    EXPECT_EQ(F.SetUp(u"--every-boot off"),
              (Outcome{u"Every boot: off: no entry of ours in DriverOrder\r\n" + C.Fault + u"; it is deleted\r\n" +
                           Question(u"y") + u"Every boot: the enrolled list is cleared\r\n",
                       "", EFI_SUCCESS, false}));
    EXPECT_FALSE(F.Ours(EnrolledListName));
    EXPECT_EQ(F.SetUp(u"--every-boot C9E D01").Status, EFI_SUCCESS);
    EXPECT_EQ(F.List(), F.ListValue({u"C9E D01"}));
  }
}

TEST(EveryBoot, OffRemovesOurEntriesAndTheListAndNothingElse) {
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
  F.Enrol({u"C9E D01", u"CB0"});

  EXPECT_EQ(F.SetUp(u"--every-boot OFF"),
            (Outcome{u"Every boot: off: take Driver0000 Driver0002 out of DriverOrder and delete them\r\n"
                     u"Every boot: and clear the enrolled list: \"C9E D01\", \"CB0\"\r\n" +
                         Question(u"y") +
                         u"Every boot: off; removed Driver0000 Driver0002\r\n"
                         u"Every boot: the enrolled list is cleared\r\n",
                     "", EFI_SUCCESS, false}));
  std::map<std::u16string, Bytes> Want = {{u"Driver0001", Theirs},   {u"Driver0003", Broken},
                                          {u"Driver0004", Lookalike}, {u"DriverOrder", Order({4, 1, 3})},
                                          {u"Boot0000", BootEntry}};
  EXPECT_EQ(F.Variables(), Want);
  EXPECT_FALSE(F.Ours(EnrolledListName));
  EXPECT_FALSE(F.Ours(EnrolledCopyName));
}

TEST(EveryBoot, OffOutcomes) {
  struct Case {
    bool OnlyOurs;
    std::vector<std::pair<unsigned, EFI_STATUS>> FailingWrites;  // after the copy's two (calls 1 and 2)
    std::u16string Lines;
    std::map<std::u16string, Bytes> Want;
    bool ListLeft;
  };
  const std::map<std::u16string, Bytes> Untouched = {{u"Driver0000", OurEntry}, {u"DriverOrder", Order({0})}};
  const std::u16string Shown = u"Every boot: off: take Driver0000 out of DriverOrder and delete them\r\n"
                               u"Every boot: and clear the enrolled list: \"C9E D01\"\r\n" +
                               Question(u"y");
  const Case Cases[] = {
      // The last entry gone: DriverOrder goes with it.
      {true, {}, Shown + u"Every boot: off; removed Driver0000\r\nEvery boot: the enrolled list is cleared\r\n", {},
       false},
      {false, {}, u"Every boot: off; nothing is enrolled and no entry of ours is in DriverOrder\r\n",
       {{u"DriverOrder", Order({})}}, false},
      {true, {{3, EFI_WRITE_PROTECTED}},
       Shown + u"Every boot: could not write DriverOrder: Write Protected; nothing changed\r\n", Untouched, true},
      // Out of DriverOrder, the entry is never started again.
      {true, {{4, EFI_DEVICE_ERROR}},
       Shown + u"Every boot: off; removed Driver0000 (from DriverOrder; the variable stays: Device Error)\r\n"
               u"Every boot: the enrolled list is cleared\r\n",
       {{u"Driver0000", OurEntry}}, false},
      // A list that stays holds commands with no entry: harmless, and said.
      {true, {{5, EFI_DEVICE_ERROR}},
       Shown + u"Every boot: off; removed Driver0000\r\nEvery boot: could not clear the enrolled list: Device Error\r\n",
       {}, true},
  };
  for (const Case &C : Cases) {
    SetUpFixture F;
    if (C.OnlyOurs) {
      F.Put(u"Driver0000", OurEntry);
      F.Put(u"DriverOrder", Order({0}));
      F.Enrol({u"C9E D01"});
    } else {
      F.Put(u"DriverOrder", Order({}));
    }
    for (const auto &[Call, Status] : C.FailingWrites) {
      F.Firmware.FailCall(Service::SetVariable, Call, Status);
    }
    Outcome Got = F.SetUp(u"--every-boot off");
    EXPECT_EQ(Got.Text, C.Lines);
    EXPECT_EQ(F.Variables(), C.Want) << Narrow(C.Lines);
    EXPECT_EQ(F.Ours(EnrolledListName), C.ListLeft) << Narrow(C.Lines);
  }
}

TEST(EveryBoot, TheDriverRunsWhatTheSetUpWroteAndOffTakesItAway) {
  Outcome Want = RunUnderShell({u"C9E", u"D01"});
  Want.Status = EFI_ABORTED;
  Bytes Optional;
  Bytes List;
  {
    SetUpFixture F;
    ASSERT_EQ(F.SetUp(u"--every-boot C9E D01").Status, EFI_SUCCESS);
    Bytes Entry = F.Variables().at(u"Driver0000");
    size_t PathStart = 6 + TextOptions(u"Kelmtrax C9E D01").size();
    Optional.assign(Entry.begin() + PathStart + (Entry[4] | Entry[5] << 8), Entry.end());
    List = F.List();
    EXPECT_EQ(F.SetUp(u"--every-boot off").Status, EFI_SUCCESS);
    EXPECT_TRUE(F.Variables().empty());
    EXPECT_FALSE(F.Ours(EnrolledListName));
  }
  BootEntryFixture Driver;
  Driver.Firmware.SetVariable(EnrolledListName, KelmtraxVendorGuid, List, EnrolledListAttributes);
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
    EXPECT_FALSE(F.Ours(EnrolledListName));
  }
}

}  // namespace
}  // namespace fake
