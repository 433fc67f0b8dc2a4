// A firmware for the boot entry application and the driver: the driver-model services it installs
// the shell records with, events for the application's pause, a root bridge
// wired to the EC model, and load options on the image. Also the reference
// run: the tool itself under a legacy shell with the same words.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bootentry/BootEntryMain.h"
#include "bootentry/everyboot/EnrolledCommands.h"
#include "platform/RuntimeServices.h"
#include "ectool/EcToolMain.h"
#include "tests/fake/FakeDriverModel.h"
#include "tests/fake/FakeEvents.h"
#include "tests/fake/FakeFirmware.h"
#include "tests/fake/FakeShell.h"

namespace fake {

// What a run left behind, in comparable form.
struct Outcome {
  std::u16string Text;
  std::string Traffic;
  EFI_STATUS Status = 0;
  bool Exited = false;
};

inline std::ostream &operator<<(std::ostream &Stream, const Outcome &Run) {
  return Stream << "text \"" << Narrow(Run.Text) << "\" traffic \"" << Run.Traffic << "\" status 0x" << std::hex
                << Run.Status << (Run.Exited ? " (exited)" : "");
}

inline bool operator==(const Outcome &A, const Outcome &B) {
  return A.Text == B.Text && A.Traffic == B.Traffic && A.Status == B.Status && A.Exited == B.Exited;
}

using EcSetUp = std::function<void(EcModel &)>;

// The tool run as the shell runs it: Argv[0] "Kelmtrax" and the words.
inline Outcome RunUnderShell(const std::vector<std::u16string> &Words, const EcSetUp &SetUp = nullptr) {
  FakeFirmware Firmware;
  Firmware.AddRootBridge();
  if (SetUp) {
    SetUp(Firmware.Ec);
  }
  FakeShell Shell(Firmware, Words);
  RunResult Result = Firmware.Run([&] { return EcToolMain(Firmware.ImageHandle, &Firmware.SystemTable); });
  return {Firmware.ConOut.Text(), Describe(Firmware.Ec.Log), Result.Status, Result.Exited};
}

// Options as a firmware entry or the shell hands them over: the text with
// its terminator.
inline std::vector<UINT8> TextOptions(const std::u16string &Text) {
  std::vector<UINT8> Bytes;
  for (char16_t Unit : Text) {
    Bytes.push_back(static_cast<UINT8>(Unit & 0xFF));
    Bytes.push_back(static_cast<UINT8>(Unit >> 8));
  }
  Bytes.push_back(0);
  Bytes.push_back(0);
  return Bytes;
}

struct BootEntryFixture {
  FakeFirmware Firmware;
  FakeDriverModel Model{Firmware};
  FakeEvents Events{Firmware};
  // Exactly the options' size, so that a read past them is a heap overflow
  // under AddressSanitizer.
  std::vector<UINT8> Options;

  BootEntryFixture() { Firmware.AddRootBridge(); }

  void SetOptions(const std::vector<UINT8> &Bytes) {
    Options = Bytes;
    Firmware.LoadedImage.LoadOptions = Options.empty() ? nullptr : Options.data();
    Firmware.LoadedImage.LoadOptionsSize = static_cast<UINT32>(Options.size());
  }

  Outcome Run(EFI_STATUS(EFIAPI *Entry)(EFI_HANDLE, EFI_SYSTEM_TABLE *)) {
    RunResult Result = Firmware.Run([&] { return Entry(Firmware.ImageHandle, &Firmware.SystemTable); });
    return {Firmware.ConOut.Text(), Describe(Firmware.Ec.Log), Result.Status, Result.Exited};
  }
  Outcome RunApplication() { return Run(KelmtraxBootMain); }
  Outcome RunDriver() { return Run(KelmtraxDriverMain); }

  // The enrolled list as the set-up writes it: each command with its zero.
  static std::vector<UINT8> ListValue(const std::vector<std::u16string> &Commands) {
    std::vector<UINT8> Value;
    for (const std::u16string &Command : Commands) {
      std::vector<UINT8> Text = TextOptions(Command);
      Value.insert(Value.end(), Text.begin(), Text.end());
    }
    return Value;
  }
  void Enrol(const std::vector<std::u16string> &Commands, UINT32 Attributes = EnrolledListAttributes) {
    Firmware.SetVariable(EnrolledListName, KelmtraxVendorGuid, ListValue(Commands), Attributes);
  }
  // The firmware's own variable: boot services and runtime access, volatile.
  void SetSecureBoot(UINT8 On) {
    Firmware.SetVariable(u"SecureBoot", EfiGlobalVariableGuid, std::vector<UINT8>{On},
                         EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS);
  }
  // The value of one of our own variables, and whether it is there.
  bool Ours(const CHAR16 *Name, std::vector<UINT8> *Value = nullptr, UINT32 *Attributes = nullptr) const {
    auto Key = std::make_pair(std::u16string(Name), GuidKey(KelmtraxVendorGuid));
    auto Found = Firmware.Variables.find(Key);
    if (Found == Firmware.Variables.end()) {
      return false;
    }
    if (Value != nullptr) *Value = Found->second;
    if (Attributes != nullptr) *Attributes = Firmware.AttributesOf(Key);
    return true;
  }

  // The person at the console presses Key once the question is on the
  // screen (keys typed before it are thrown away); later waits are left
  // alone.
  void AnswerWith(char16_t Key) {
    Events.OnCall = [this, Key, Pressed = false](const std::string &Call) mutable {
      if (!Pressed && Call.rfind("WaitForEvent(WaitForKey,Timer", 0) == 0) {
        Firmware.ConIn.Type(std::u16string(1, Key));
        Pressed = true;
      }
    };
  }
  // Nobody is at the console: the question's time-out runs out.
  void AnswerNothing() { Events.Waits.push_back({EFI_SUCCESS, 1}); }
};

// What the question adds to the console, with the key it was answered by.
inline std::u16string Question(const std::u16string &Echo) {
  return u"Press Y to go ahead, any other key to cancel (15 s): " + Echo + u"\r\n";
}

}  // namespace fake
