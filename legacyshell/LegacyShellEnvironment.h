// The shell environment record that legacy commands find: the compatibility
// driver installs it for commands a UEFI Shell 2.x starts, and the boot entry
// application and driver install it for the tool they run themselves.
#pragma once

#include "platform/ShellEnvironment.h"

extern SHELL_ENVIRONMENT LegacyShellEnvironment;

// The environment's flags word, which commands read and write through
// GetFlags and SetFlags.
extern UINT32 LegacyShellEnvironmentFlags;

constexpr UINT32 LegacyShellEnvironmentMajorVersion = 1;
constexpr UINT32 LegacyShellEnvironmentMinorVersion = 0;

// Fills LegacyShellEnvironment and clears its flags word. Function members
// cannot be set in a constant initialiser through the record's untyped
// slots, and the image has no start-up code that would run a dynamic one, so
// the entry point calls this.
VOID BuildLegacyShellEnvironment();
