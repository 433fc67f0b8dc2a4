// The entry points of the two images that run the tool without a shell:
// an application for Boot#### entries, boot managers and the shell, and a
// boot service driver for Driver#### entries.
#pragma once

#include "platform/SystemTable.h"

// Runs the command in the load options and shows the outcome to a person at
// the screen: the tool's lines, a line with its exit status, then a pause
// for a key or a few seconds. Returns the tool's status. Under Secure Boot a
// command that is not enrolled runs only once the person at the console
// confirms it (EFI_ABORTED otherwise). Also carries the every-boot set-up
// mode. Publishes the copy of the enrolled list first.
extern "C" EFI_STATUS EFIAPI KelmtraxBootMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// Runs the command in the load options, if it is enrolled, and returns at
// once, with a status that has the firmware unload the driver
// (EFI_ACCESS_DENIED for a command that is not enrolled). Publishes the copy
// of the enrolled list first.
extern "C" EFI_STATUS EFIAPI KelmtraxDriverMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
