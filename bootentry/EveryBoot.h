// The application's set-up mode, for people with a shell but no tool that
// writes load options: "--every-boot C9E D01" makes the firmware start our
// driver with that command at every boot, "--every-boot off" stops it.
#pragma once

#include "bootentry/CommandWords.h"

// The option word that asks for the set-up mode.
inline constexpr const CHAR16 *EveryBootWord = u"--every-boot";

// TRUE when the words ask for the set-up mode.
BOOLEAN IsEveryBootRequest(const COMMAND_WORDS *Words);

// Carries out the request ("off", or the command to send) and prints one
// line saying what was done. EFI_INVALID_PARAMETER when no command follows
// the option word.
EFI_STATUS RunEveryBootSetUp(EFI_HANDLE ImageHandle, const COMMAND_WORDS *Words);
