// Putting the legacy shell records on a handle and taking them off again.
// The compatibility driver keeps the environment on its own image handle and
// an interface on each command image; the boot entry images carry both on
// their own handle while the tool runs.
#pragma once

#include "platform/EfiStatus.h"
#include "platform/ShellInterface.h"

// Installs Record as the native interface of Protocol on Handle, which must
// exist already: the firmware never hands back a new handle here.
EFI_STATUS InstallRecord(EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID *Record);

// Takes Record off Handle; fails when someone still holds it open by driver.
EFI_STATUS UninstallRecord(EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID *Record);

// The legacy shell environment, then Interface, on the handle of an image
// that runs a command itself. The status of the first install that failed,
// and then neither record stays.
EFI_STATUS InstallLegacyShellRecords(EFI_HANDLE Handle, EFI_SHELL_INTERFACE *Interface);

// Takes both off again, the interface first.
VOID UninstallLegacyShellRecords(EFI_HANDLE Handle, EFI_SHELL_INTERFACE *Interface);
