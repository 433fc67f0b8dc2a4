/*
 * Loads the driver: it puts the legacy shell environment and a driver binding on its own image
 * handle, then asks to be notified of each new shell parameters install so that command images get
 * a shell interface, and sets its unload handler. Commands are attached through the notification
 * and detached through the binding's Stop. Unloading refuses while any command record remains and
 * otherwise takes things off in the reverse order.
 */
#include "shellcompat/ShellCompatMain.h"

#include "legacyshell/LegacyShellEnvironment.h"
#include "legacyshell/LegacyShellRecords.h"
#include "platform/DriverBinding.h"
#include "platform/LoadedImage.h"
#include "platform/ShellEnvironment.h"
#include "platform/ShellParameters.h"
#include "runtime/RuntimeContext.h"
#include "shellcompat/CommandInterfaces.h"
#include "shellcompat/ShellCompatState.h"

namespace {

EFI_BOOT_SERVICES *Boot() { return RuntimeContext.BootServices; }

// The binding is there for the firmware's sake: it is how an uninstall of
// the shell parameters reaches us (Stop). ConnectController must never start
// the driver on a device, so Supported declines every controller.
EFI_STATUS EFIAPI BindingSupported(EFI_DRIVER_BINDING_PROTOCOL *This, EFI_HANDLE Controller, VOID *RemainingPath) {
  (void)This;
  (void)Controller;
  (void)RemainingPath;
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI BindingStart(EFI_DRIVER_BINDING_PROTOCOL *This, EFI_HANDLE Controller, VOID *RemainingPath) {
  (void)This;
  (void)Controller;
  (void)RemainingPath;
  return EFI_UNSUPPORTED;
}

// Controller is the command image whose shell parameters are going; an image with no record
// reports success, and a refused uninstall of its interface is returned so that the parameters
// stay open.
EFI_STATUS EFIAPI BindingStop(EFI_DRIVER_BINDING_PROTOCOL *This, EFI_HANDLE Controller, UINTN NumberOfChildren,
                              EFI_HANDLE *Children) {
  (void)This;
  (void)NumberOfChildren;
  (void)Children;
  return DetachCommandInterface(Controller);
}

constexpr UINT32 DriverBindingVersion = 0x10;

// Both handles are left null here and set by ShellCompatMain before the binding is installed.
constinit EFI_DRIVER_BINDING_PROTOCOL DriverBinding = {
    .Supported = BindingSupported,
    .Start = BindingStart,
    .Stop = BindingStop,
    .Version = DriverBindingVersion,
    .ImageHandle = nullptr,
    .DriverBindingHandle = nullptr,
};

EFI_STATUS InstallOnDriver(const EFI_GUID *Protocol, VOID *Interface) {
  return InstallRecord(ShellCompat.DriverHandle, Protocol, Interface);
}

EFI_STATUS UninstallFromDriver(const EFI_GUID *Protocol, VOID *Interface) {
  return UninstallRecord(ShellCompat.DriverHandle, Protocol, Interface);
}

// The registration key lets OnShellParametersInstalled fetch only handles installed since it was
// made; if registering fails, the event is closed and cleared so nothing is left to stop.
EFI_STATUS WatchShellParameters() {
  EFI_STATUS Status = Boot()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnShellParametersInstalled, nullptr,
                                          &ShellCompat.ParametersEvent);
  if (IsError(Status)) {
    return Status;
  }
  Status = Boot()->RegisterProtocolNotify(&EfiShellParametersProtocolGuid, ShellCompat.ParametersEvent,
                                          &ShellCompat.ParametersRegistration);
  if (IsError(Status)) {
    Boot()->CloseEvent(ShellCompat.ParametersEvent);
    ShellCompat.ParametersEvent = nullptr;
  }
  return Status;
}

// Closing the event ends its registration as well.
VOID StopWatching() {
  Boot()->CloseEvent(ShellCompat.ParametersEvent);
  ShellCompat.ParametersEvent = nullptr;
  ShellCompat.ParametersRegistration = nullptr;
}

// Without a loaded image protocol on the handle, no Unload is set and the call stays silent.
VOID SetUnloadHandler() {
  VOID *Interface = nullptr;
  if (!IsError(Boot()->HandleProtocol(ShellCompat.DriverHandle, &EfiLoadedImageProtocolGuid, &Interface))) {
    static_cast<EFI_LOADED_IMAGE_PROTOCOL *>(Interface)->Unload = UnloadShellCompat;
  }
}

}  // namespace

extern "C" EFI_STATUS EFIAPI ShellCompatMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  // Boot() reads RuntimeContext, and InstallOnDriver reads DriverHandle, so both are set before
  // any install.
  AttachRuntime(ImageHandle, SystemTable);
  ShellCompat.DriverHandle = ImageHandle;
  BuildLegacyShellEnvironment();
  DriverBinding.ImageHandle = ImageHandle;
  DriverBinding.DriverBindingHandle = ImageHandle;

  EFI_STATUS Status = InstallOnDriver(&ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
  if (IsError(Status)) {
    return Status;
  }
  Status = InstallOnDriver(&EfiDriverBindingProtocolGuid, &DriverBinding);
  // Each failure undoes the installs before it, latest first, so a failed load leaves nothing on
  // the handle.
  if (IsError(Status)) {
    UninstallFromDriver(&ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
    return Status;
  }
  Status = WatchShellParameters();
  if (IsError(Status)) {
    UninstallFromDriver(&EfiDriverBindingProtocolGuid, &DriverBinding);
    UninstallFromDriver(&ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
    return Status;
  }
  SetUnloadHandler();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI UnloadShellCompat(EFI_HANDLE ImageHandle) {
  (void)ImageHandle;
  // A running command still points at its interface and at our environment.
  if (ShellCompat.Commands != nullptr) {
    return EFI_ACCESS_DENIED;
  }
  EFI_STATUS Status = UninstallFromDriver(&ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
  if (IsError(Status)) {
    return Status;
  }
  // If the binding stays, the environment is put back so the driver stays whole and loaded.
  Status = UninstallFromDriver(&EfiDriverBindingProtocolGuid, &DriverBinding);
  if (IsError(Status)) {
    InstallOnDriver(&ShellEnvironmentProtocolGuid, &LegacyShellEnvironment);
    return Status;
  }
  StopWatching();
  return EFI_SUCCESS;
}
