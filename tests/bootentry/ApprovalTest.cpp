// Who could have written what the shell-less images act on: the driver sends
// only what was enrolled at the console, in a list the OS cannot write; the
// application under Secure Boot asks before it sends anything else; and the
// copy of the list that the OS reads always matches the list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/bootentry/BootEntryFixture.h"

namespace fake {
namespace {

using Bytes = std::vector<UINT8>;

const std::string Traffic9E01 = "R66=00 x2 W66=9E R66=00 W62=01 R66=00";

using Arrangement = std::function<void(BootEntryFixture &)>;

// A case's own set-up, if it has one, then load options that ask for C9E D01.
void ArrangeCommand(BootEntryFixture &F, const Arrangement &Arrange) {
  if (Arrange) {
    Arrange(F);
  }
  F.SetOptions(TextOptions(u"C9E D01"));
}

// The list as some firmware or bug may have left it, and what the driver
// says of it. Nothing is sent for any of them.
TEST(Approval, TheDriverSendsNothingThatIsNotEnrolled) {
  Bytes Oversized(EnrolledListLimit + 2, 'C');
  struct Case {
    const char *What;
    Arrangement Arrange;
    std::u16string Line;
  };
  auto Raw = [](Bytes Value, UINT32 Attributes = EnrolledListAttributes) {
    return [Value, Attributes](BootEntryFixture &F) {
      F.Firmware.SetVariable(EnrolledListName, KelmtraxVendorGuid, Value, Attributes);
    };
  };
  const std::u16string NotEnrolled = u"Kelmtrax: \"C9E D01\" is not enrolled for every boot; nothing sent\r\n";
  const Case Cases[] = {
      {"nothing enrolled", nullptr, NotEnrolled},
      {"other commands", [](BootEntryFixture &F) { F.Enrol({u"C9E D02", u"C9E", u"C9E D01 I"}); }, NotEnrolled},
      {"an imitation from the OS", [](BootEntryFixture &F) { F.Enrol({u"C9E D01"}, 0x7); },
       u"Kelmtrax: the enrolled list has attributes 0x7: it was written from the OS, not enrolled at this console, "
       u"and counts for nothing; nothing sent\r\n"},
      {"an imitation without the non-volatile attribute", [](BootEntryFixture &F) { F.Enrol({u"C9E D01"}, 0x6); },
       u"Kelmtrax: the enrolled list has attributes 0x6: it was written from the OS, not enrolled at this console, "
       u"and counts for nothing; nothing sent\r\n"},
      {"oversized", Raw(Oversized), u"Kelmtrax: the enrolled list is damaged: over 4096 bytes; nothing sent\r\n"},
      {"odd size", Raw({'C', 0, '9'}), u"Kelmtrax: the enrolled list is damaged: 3 bytes, an odd size; nothing sent\r\n"},
      {"no terminator", Raw({'C', 0, '9', 0, 'E', 0}),
       u"Kelmtrax: the enrolled list is damaged: no terminating zero in 6 bytes; nothing sent\r\n"},
      {"8-bit text", Raw({'C', '9', 'E', ' ', 'D', '0', '1', 0}),
       u"Kelmtrax: the enrolled list is damaged: character 0 is 0x3943; nothing sent\r\n"},
      {"a control character", Raw({'C', 0, '\n', 0, 0, 0}),
       u"Kelmtrax: the enrolled list is damaged: character 1 is 0xA; nothing sent\r\n"},
      {"an empty command", Raw({'C', 0, 'B', 0, '0', 0, 0, 0, 0, 0}),
       u"Kelmtrax: the enrolled list is damaged: character 4 ends a command of no words; nothing sent\r\n"},
      {"only blanks", Raw({' ', 0, 0, 0}),
       u"Kelmtrax: the enrolled list is damaged: character 1 ends a command of no words; nothing sent\r\n"},
      {"unreadable",
       [](BootEntryFixture &F) {
         F.Enrol({u"C9E D01"});
         F.Firmware.VariableReadFailures[EnrolledListName] = EFI_DEVICE_ERROR;
       },
       u"Kelmtrax: the enrolled list cannot be read: Device Error; nothing sent\r\n"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    BootEntryFixture F;
    ArrangeCommand(F, C.Arrange);
    EXPECT_EQ(F.RunDriver(), (Outcome{C.Line, "", EFI_ACCESS_DENIED, false}));
    EXPECT_TRUE(F.Events.Log.empty()) << "the driver waited";
  }
}

TEST(Approval, TheDriverSendsAnEnrolledCommandInAnyCaseAndSpacing) {
  for (const std::u16string &Options : {u"C9E D01", u"c9e   d01", u"\tC9E D01 ", u"KelmtraxDriver.efi C9E D01"}) {
    BootEntryFixture F;
    F.Enrol({u"CB0", u"C9E  d01"});
    F.SetOptions(TextOptions(Options));
    Outcome Got = F.RunDriver();
    EXPECT_EQ(Got.Traffic, Traffic9E01) << Narrow(Options);
    EXPECT_EQ(Got.Status, EFI_ABORTED);
  }
}

// Under Secure Boot the application asks about a command that is not
// enrolled; otherwise it runs as it always has.
TEST(Approval, TheApplicationAsksUnderSecureBootAboutWhatIsNotEnrolled) {
  const std::u16string Asked =
      u"Kelmtrax: Secure Boot is on and \"C9E D01\" is not enrolled; this boot entry may have been made from the "
      u"OS. Send it to the EC?\r\n";
  const std::u16string Ran = u"SendEcCommand(0x9E,0x1)\r\nKelmtrax: Success\r\n";
  const std::u16string Cancelled = u"Kelmtrax: cancelled; nothing sent\r\n";
  struct Case {
    const char *What;
    Arrangement Arrange;
    char16_t Key;  // 0: nobody answers
    Outcome Want;
  };
  auto SecureBoot = [](UINT8 On) { return [On](BootEntryFixture &F) { F.SetSecureBoot(On); }; };
  const Case Cases[] = {
      {"confirmed", SecureBoot(1), u'y', {Asked + Question(u"y") + Ran, Traffic9E01, EFI_SUCCESS, false}},
      {"confirmed with a capital", SecureBoot(1), u'Y', {Asked + Question(u"Y") + Ran, Traffic9E01, EFI_SUCCESS, false}},
      {"refused", SecureBoot(1), u'n', {Asked + Question(u"n") + Cancelled, "", EFI_ABORTED, false}},
      {"nobody there", SecureBoot(1), 0, {Asked + Question(u"no key") + Cancelled, "", EFI_ABORTED, false}},
      {"a key typed before the question",
       [](BootEntryFixture &F) {
         F.SetSecureBoot(1);
         F.Firmware.ConIn.Type(u"y");
       },
       0, {Asked + Question(u"no key") + Cancelled, "", EFI_ABORTED, false}},
      {"no keyboard",
       [](BootEntryFixture &F) {
         F.SetSecureBoot(1);
         F.Firmware.SystemTable.ConIn = nullptr;
       },
       u'y', {Asked + u"Kelmtrax: no console to confirm at; nothing sent\r\n", "", EFI_ABORTED, false}},
      {"a SecureBoot variable that cannot be read",
       [](BootEntryFixture &F) { F.Firmware.VariableReadFailures[u"SecureBoot"] = EFI_DEVICE_ERROR; }, u'n',
       {Asked + Question(u"n") + Cancelled, "", EFI_ABORTED, false}},
      {"enrolled",
       [](BootEntryFixture &F) {
         F.SetSecureBoot(1);
         F.Enrol({u"c9e d01"});
       },
       u'n', {Ran, Traffic9E01, EFI_SUCCESS, false}},
      {"an imitation of the list",
       [](BootEntryFixture &F) {
         F.SetSecureBoot(1);
         F.Enrol({u"C9E D01"}, 0x7);
       },
       u'n',
       {u"Kelmtrax: the enrolled list has attributes 0x7: it was written from the OS, not enrolled at this console, "
        u"and counts for nothing; asking at the console\r\n" +
            Asked + Question(u"n") + Cancelled,
        "", EFI_ABORTED, false}},
      {"Secure Boot off", SecureBoot(0), u'n', {Ran, Traffic9E01, EFI_SUCCESS, false}},
      {"no SecureBoot variable", nullptr, u'n', {Ran, Traffic9E01, EFI_SUCCESS, false}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    BootEntryFixture F;
    ArrangeCommand(F, C.Arrange);
    if (C.Key != 0) {
      F.AnswerWith(C.Key);
    } else {
      F.AnswerNothing();
    }
    EXPECT_EQ(F.RunApplication(), C.Want);
  }
}

TEST(Approval, WithoutAConsoleUnderSecureBootNothingIsSentAndNothingWaits) {
  BootEntryFixture F;
  F.SetSecureBoot(1);
  F.Firmware.SystemTable.ConOut = nullptr;
  F.Firmware.SystemTable.StdErr = nullptr;
  F.SetOptions(TextOptions(u"C9E D01"));
  EXPECT_EQ(F.RunApplication(), (Outcome{u"", "", EFI_ABORTED, false}));
  EXPECT_TRUE(F.Events.Log.empty());
}

TEST(Approval, TheUsageTextNeedsNoOne) {
  BootEntryFixture F;
  F.SetSecureBoot(1);
  F.SetOptions({});
  Outcome Got = F.RunApplication();
  EXPECT_EQ(Got.Status, EFI_SUCCESS);
  EXPECT_EQ(Got.Text.find(u"Press Y"), std::u16string::npos);
}

// Each run of either image leaves the copy the OS reads as the list is: the
// same commands, volatile and readable at run time; no copy for a list that
// counts for nothing. What stood under the copy's name before goes.
TEST(Approval, EachRunPublishesTheListForTheOs) {
  struct Case {
    const char *What;
    Arrangement Arrange;
    bool Copied;
  };
  const Case Cases[] = {
      {"a list", [](BootEntryFixture &F) { F.Enrol({u"C9E D01", u"CB0"}); }, true},
      {"nothing enrolled", nullptr, false},
      {"an imitation", [](BootEntryFixture &F) { F.Enrol({u"C9E D01"}, 0x7); }, false},
      {"a damaged list",
       [](BootEntryFixture &F) {
         F.Firmware.SetVariable(EnrolledListName, KelmtraxVendorGuid, Bytes{'C', 0, 'B'}, EnrolledListAttributes);
       },
       false},
  };
  for (const Case &C : Cases) {
    for (bool Driver : {false, true}) {
      SCOPED_TRACE(std::string(C.What) + (Driver ? ", driver" : ", application"));
      BootEntryFixture F;
      ArrangeCommand(F, C.Arrange);
      // A copy the OS made itself, non-volatile.
      F.Firmware.SetVariable(EnrolledCopyName, KelmtraxVendorGuid, F.ListValue({u"CB0 D99"}));
      F.AnswerNothing();
      Driver ? F.RunDriver() : F.RunApplication();
      Bytes Copy;
      UINT32 Attributes = 0;
      ASSERT_EQ(F.Ours(EnrolledCopyName, &Copy, &Attributes), C.Copied);
      if (C.Copied) {
        Bytes List;
        F.Ours(EnrolledListName, &List);
        EXPECT_EQ(Copy, List);
        EXPECT_EQ(Attributes, EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS);
      }
    }
  }
}

}  // namespace
}  // namespace fake
