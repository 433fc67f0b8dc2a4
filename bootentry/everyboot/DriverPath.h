// Where the driver image lies: in the folder the application was loaded
// from, on the same device.
#pragma once

#include "platform/EfiStatus.h"

// The full device path of DriverFileName beside the application on
// ImageHandle: the path of the application's device, then one file path node
// "<the application's folder>\KelmtraxDriver.efi", then the end node. A new
// pool block of *Size bytes in *Path. EFI_NOT_FOUND when the device has no
// device path or the application's file path names no file;
// EFI_OUT_OF_RESOURCES without pool.
EFI_STATUS DriverPathBesideImage(EFI_HANDLE ImageHandle, VOID **Path, UINTN *Size);
