// How the EC model comes up in a boot: its settings from a variable, then a
// hook on every PCI Root Bridge I/O instance there is.
#pragma once

#include "ecmodel/AcpiEcModel.h"
#include "platform/SystemTable.h"

// The settings variable: an EC_MODEL_SETTINGS record (12 bytes). ./run and
// the end-to-end suite write it into the boot's variable store before the
// firmware starts; without it, or with a value of another size, the model
// takes EcModelDefaultSettings. Only this test model reads it.
inline constexpr EFI_GUID EcModelSettingsGuid = {
    0x8156853C, 0x4286, 0x424D, {0x88, 0xCA, 0x4D, 0xEE, 0xFC, 0x42, 0x86, 0xBB}};
inline constexpr CHAR16 EcModelSettingsName[] = u"KelmtraxEcModel";

// Starts both ECs, hooks every root bridge instance and notes the settings
// in the trace. An error only when nothing was hooked: once an instance
// points at the model the image must stay.
EFI_STATUS StartEcModel(EFI_SYSTEM_TABLE *SystemTable);
