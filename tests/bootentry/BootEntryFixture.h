// A firmware for the boot entry front: the driver-model services it installs
// the shell records with, events for the application's pause, a root bridge
// wired to the EC model, and load options on the image. Also the reference
// run: the tool itself under a legacy shell with the same words.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bootentry/BootEntryMain.h"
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
};

}  // namespace fake
