// The legacy shell interface record that a command image carries while it
// runs, filled the same way for every image that gets one.
#pragma once

#include "platform/ShellInterface.h"

// Fills the record for the image on ImageHandle: the handle, its loaded-image
// information (null when the handle has none) and the arguments (Argv[0] is
// the command's name). The standard handles and the redirection members are
// left for the caller.
VOID FillShellInterface(EFI_SHELL_INTERFACE *Interface, EFI_HANDLE ImageHandle, CHAR16 **Argv, UINTN Argc);
