/*
 * Fills the handle, argument and loaded-image members of a shell interface record, looking the
 * loaded-image protocol up on the image handle through boot services.
 */
#include "legacyshell/ShellInterfaceRecord.h"

#include "platform/LoadedImage.h"
#include "runtime/RuntimeContext.h"

namespace {

VOID *LoadedImageOf(EFI_HANDLE ImageHandle) {
  VOID *Interface = nullptr;
  // Any lookup failure leaves Info null instead of passing the status on.
  if (IsError(RuntimeContext.BootServices->HandleProtocol(ImageHandle, &EfiLoadedImageProtocolGuid, &Interface))) {
    return nullptr;
  }
  return Interface;
}

}  // namespace

VOID FillShellInterface(EFI_SHELL_INTERFACE *Interface, EFI_HANDLE ImageHandle, CHAR16 **Argv, UINTN Argc) {
  Interface->ImageHandle = ImageHandle;
  Interface->Info = LoadedImageOf(ImageHandle);
  Interface->Argv = Argv;
  Interface->Argc = Argc;
}
