// A fake firmware with one root bridge that EcModel's start-up has hooked, and
// the tool's EC layer bound to it as on firmware: the model's trace goes to
// a string.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ecmodel/ModelStart.h"
#include "ecmodel/RootBridgeHook.h"
#include "ectool/EcHostInterface.h"
#include "runtime/RuntimeContext.h"
#include "tests/ecmodel/ModelRig.h"
#include "tests/fake/FakeFirmware.h"

namespace fake {

inline std::vector<UINT8> SettingsBytes(const EC_MODEL_SETTINGS &Settings) {
  std::vector<UINT8> Bytes(sizeof(Settings));
  std::memcpy(Bytes.data(), &Settings, sizeof(Settings));
  return Bytes;
}

struct HookedBench {
  FakeFirmware Firmware;
  std::string Text;

  explicit HookedBench(std::optional<EC_MODEL_SETTINGS> Settings = std::nullopt) {
    Firmware.AddRootBridge();
    if (Settings) {
      Firmware.SetVariable(EcModelSettingsName, EcModelSettingsGuid, SettingsBytes(*Settings));
    }
    EcModelHook.Trace.Sink = AppendToString;
    EcModelHook.Trace.Context = &Text;
    EXPECT_EQ(StartEcModel(&Firmware.SystemTable), EFI_SUCCESS);
    AttachRuntime(Firmware.ImageHandle, &Firmware.SystemTable);
    EC_BIND_FAILURE Failure;
    EXPECT_EQ(EcBindRootBridge(&Failure), EFI_SUCCESS);
  }

  // The trace after its note on the settings, with the last run written out.
  std::string Traffic() {
    TraceFlush(&EcModelHook.Trace);
    size_t NoteEnd = Text.find('\n', 1);
    return NoteEnd == std::string::npos ? Text : Text.substr(NoteEnd + 1);
  }
};

}  // namespace fake
