// Runs the tool inside this image, as a legacy shell would run it: for the
// length of the run our own image handle carries the legacy shell interface
// (with the given words) and the shell environment, where the tool's
// AttachShell looks for them first.
#pragma once

#include "bootentry/CommandWords.h"
#include "platform/SystemTable.h"

// The tool's own status, or the status of an install that failed (the tool
// did not run then). Both protocols are off the handle again on return.
EFI_STATUS RunToolHere(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable, const COMMAND_WORDS *Words);
