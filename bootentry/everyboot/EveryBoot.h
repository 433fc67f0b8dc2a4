// The application's set-up mode: "--every-boot C9E D01" enrols the command
// and makes the firmware start our driver with it at every boot,
// "--every-boot off" takes our entries away and clears the enrolled list.
// Either changes nothing until the person at the console confirms it.
#pragma once

#include "bootentry/CommandWords.h"

// The option word that asks for the set-up mode.
inline constexpr const CHAR16 *EveryBootWord = u"--every-boot";

// TRUE when the words ask for the set-up mode.
BOOLEAN IsEveryBootRequest(const COMMAND_WORDS *Words);

// Shows the change the request ("off", or the command to send) makes,
// carries it out once confirmed and says what was done, then publishes the
// copy of the enrolled list. EFI_INVALID_PARAMETER when no command follows
// the option word, EFI_ABORTED when the change was not confirmed,
// EFI_ACCESS_DENIED when the enrolled list is damaged or was made from the
// OS (only "off" clears it).
EFI_STATUS RunEveryBootSetUp(EFI_HANDLE ImageHandle, const COMMAND_WORDS *Words);
