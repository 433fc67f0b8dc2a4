/*
 * Maps a protocol GUID to a short display name by a linear search of a constant table built into
 * the image. Each row pairs a GUID constant from the platform headers with its name. The first row
 * whose GUID compares equal supplies the answer, and a GUID outside the table gets null. The
 * returned pointer is a string literal, so it lives as long as the image and must not be written
 * or freed.
 */
#include "legacyshell/ProtocolNames.h"

#include "platform/DevicePath.h"
#include "platform/DriverBinding.h"
#include "platform/LoadedImage.h"
#include "platform/PciRootBridgeIo.h"
#include "platform/ShellEnvironment.h"
#include "platform/ShellInterface.h"
#include "platform/ShellParameters.h"
#include "platform/ShellProtocol.h"
#include "platform/SimpleTextInput.h"
#include "platform/SimpleTextOutput.h"
#include "platform/UnicodeCollation.h"
#include "platform/WellKnownProtocols.h"
#include "runtime/Guid.h"

namespace {

// One table row; the GUID is held by value, so the whole table can be a constexpr array with no
// start-up code.
struct PROTOCOL_NAME {
  EFI_GUID Guid;
  const CHAR16 *Name;
};

// The protocols a firmware engineer meets most, named as the UEFI standard
// names them without the EFI_ prefix and _PROTOCOL suffix.
constexpr PROTOCOL_NAME ProtocolNames[] = {
    {EfiLoadedImageProtocolGuid, u"LoadedImage"},
    {EfiLoadedImageDevicePathProtocolGuid, u"LoadedImageDevicePath"},
    {EfiDevicePathProtocolGuid, u"DevicePath"},
    {EfiDevicePathToTextProtocolGuid, u"DevicePathToText"},
    {EfiSimpleTextInputProtocolGuid, u"SimpleTextInput"},
    {EfiSimpleTextInputExProtocolGuid, u"SimpleTextInputEx"},
    {EfiSimpleTextOutputProtocolGuid, u"SimpleTextOutput"},
    {EfiGraphicsOutputProtocolGuid, u"GraphicsOutput"},
    {EfiSerialIoProtocolGuid, u"SerialIo"},
    {EfiSimpleFileSystemProtocolGuid, u"SimpleFileSystem"},
    {EfiBlockIoProtocolGuid, u"BlockIo"},
    {EfiDiskIoProtocolGuid, u"DiskIo"},
    {EfiPciRootBridgeIoProtocolGuid, u"PciRootBridgeIo"},
    {EfiPciIoProtocolGuid, u"PciIo"},
    {EfiDriverBindingProtocolGuid, u"DriverBinding"},
    {EfiComponentNameProtocolGuid, u"ComponentName"},
    {EfiComponentName2ProtocolGuid, u"ComponentName2"},
    {EfiUnicodeCollationProtocolGuid, u"UnicodeCollation"},
    {EfiUnicodeCollation2ProtocolGuid, u"UnicodeCollation2"},
    {EfiShellProtocolGuid, u"Shell"},
    {EfiShellParametersProtocolGuid, u"ShellParameters"},
    {ShellInterfaceProtocolGuid, u"ShellInterface"},
    {ShellEnvironmentProtocolGuid, u"ShellEnvironment"},
};

}  // namespace

const CHAR16 *ProtocolNameOf(const EFI_GUID *Protocol) {
  // With 23 rows a scan costs little; row order would matter only if one GUID appeared twice, and
  // then the earlier name would win.
  for (const PROTOCOL_NAME &Entry : ProtocolNames) {
    if (GuidCompare(&Entry.Guid, Protocol) == 0) {
      return Entry.Name;
    }
  }
  return nullptr;
}
