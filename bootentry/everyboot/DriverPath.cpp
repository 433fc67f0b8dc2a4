#include "bootentry/everyboot/DriverPath.h"

#include "bootentry/everyboot/DriverOption.h"
#include "bootentry/UnalignedText.h"
#include "devpath/NodeFields.h"
#include "platform/LoadedImage.h"
#include "runtime/Memory.h"
#include "runtime/Pool.h"
#include "runtime/RuntimeContext.h"
#include "runtime/Strings.h"

namespace {

constexpr UINTN NodeHeaderSize = sizeof(EFI_DEVICE_PATH_PROTOCOL);
// A firmware device path carries no size of its own; none we meet comes near
// this, and a walk that passes it is taken for a broken path.
constexpr UINTN LongestPath = 0x10000;
// A file path node's Length is 16 bits.
constexpr UINTN LongestFileName = (0xFFFF - NodeHeaderSize) / sizeof(CHAR16) - 1;

UINTN NodeLengthAt(const UINT8 *Node) {
  return NodeLength(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Node));
}

bool IsEndOfPath(const UINT8 *Node) { return Node[0] == EndDevicePath && Node[1] == EndEntireSubType; }

bool IsFileNode(const UINT8 *Node) { return Node[0] == MediaDevicePath && Node[1] == MediaFilePathSubType; }

// The bytes before the end node, or 0 with FALSE for a path that is broken
// or longer than LongestPath.
BOOLEAN PathBodySize(const UINT8 *Path, UINTN *Size) {
  UINTN Offset = 0;
  while (Offset + NodeHeaderSize <= LongestPath) {
    const UINT8 *Node = Path + Offset;
    if (IsEndOfPath(Node)) {
      *Size = Offset;
      return TRUE;
    }
    UINTN Length = NodeLengthAt(Node);
    if (Length < NodeHeaderSize) {
      break;
    }
    Offset += Length;
  }
  *Size = 0;
  return FALSE;
}

// The units of a file path node's name, without the zeros that end it.
UINTN NameUnits(const UINT8 *Node) {
  UINTN Units = (NodeLengthAt(Node) - NodeHeaderSize) / sizeof(CHAR16);
  const UINT8 *Name = Node + NodeHeaderSize;
  while (Units > 0 && UnitAt(Name, Units - 1) == 0) {
    Units--;
  }
  return Units;
}

// The application's file name, joined from its file path nodes (some
// firmware gives one node per folder), into a new pool string.
CHAR16 *ImageFileName(const UINT8 *FilePath) {
  UINTN Total = 0;
  UINTN BodySize = 0;
  if (!PathBodySize(FilePath, &BodySize)) {
    return nullptr;
  }
  for (UINTN Offset = 0; Offset < BodySize; Offset += NodeLengthAt(FilePath + Offset)) {
    if (IsFileNode(FilePath + Offset)) {
      Total += NameUnits(FilePath + Offset) + 1;
    }
  }
  if (Total == 0) {
    return nullptr;
  }
  auto *Name = static_cast<CHAR16 *>(PoolAllocateZero((Total + 1) * sizeof(CHAR16)));
  if (Name == nullptr) {
    return nullptr;
  }
  UINTN Length = 0;
  for (UINTN Offset = 0; Offset < BodySize; Offset += NodeLengthAt(FilePath + Offset)) {
    const UINT8 *Node = FilePath + Offset;
    if (!IsFileNode(Node)) {
      continue;
    }
    UINTN Units = NameUnits(Node);
    const UINT8 *Part = Node + NodeHeaderSize;
    if (Length > 0 && Units > 0 && Name[Length - 1] != u'\\' && UnitAt(Part, 0) != u'\\') {
      Name[Length++] = u'\\';
    }
    for (UINTN Index = 0; Index < Units; Index++) {
      Name[Length++] = UnitAt(Part, Index);
    }
  }
  return Name;
}

// The folder part of Name up to and including its last separator: its
// length in characters, 0 for a name without one.
UINTN FolderLength(const CHAR16 *Name) {
  UINTN Folder = 0;
  for (UINTN Index = 0; Name[Index] != 0; Index++) {
    if (Name[Index] == u'\\' || Name[Index] == u'/') {
      Folder = Index + 1;
    }
  }
  return Folder;
}

VOID PutNodeHeader(UINT8 *Node, UINT8 Type, UINT8 SubType, UINTN Length) {
  Node[0] = Type;
  Node[1] = SubType;
  Node[2] = static_cast<UINT8>(Length & 0xFF);
  Node[3] = static_cast<UINT8>(Length >> 8);
}

}  // namespace

EFI_STATUS DriverPathBesideImage(EFI_HANDLE ImageHandle, VOID **Path, UINTN *Size) {
  *Path = nullptr;
  *Size = 0;
  EFI_BOOT_SERVICES *Boot = RuntimeContext.BootServices;
  VOID *Interface = nullptr;
  EFI_STATUS Status = Boot->HandleProtocol(ImageHandle, &EfiLoadedImageProtocolGuid, &Interface);
  if (IsError(Status)) {
    return Status;
  }
  auto *Image = static_cast<EFI_LOADED_IMAGE_PROTOCOL *>(Interface);
  VOID *DevicePath = nullptr;
  UINTN DeviceSize = 0;
  if (Image->DeviceHandle == nullptr || Image->FilePath == nullptr ||
      IsError(Boot->HandleProtocol(Image->DeviceHandle, &EfiDevicePathProtocolGuid, &DevicePath)) ||
      !PathBodySize(static_cast<const UINT8 *>(DevicePath), &DeviceSize)) {
    return EFI_NOT_FOUND;
  }
  CHAR16 *ImageName = ImageFileName(static_cast<const UINT8 *>(Image->FilePath));
  if (ImageName == nullptr) {
    return EFI_NOT_FOUND;
  }

  // The driver's name: the application's folder and DriverFileName.
  UINTN Folder = FolderLength(ImageName);
  UINTN NameLength = (Folder == 0 ? 1 : Folder) + StrLength(DriverFileName);
  if (NameLength > LongestFileName) {
    PoolFree(ImageName);
    return EFI_NOT_FOUND;
  }
  UINTN FileNodeLength = NodeHeaderSize + (NameLength + 1) * sizeof(CHAR16);
  if (DeviceSize + FileNodeLength + NodeHeaderSize > LongestPathList) {
    PoolFree(ImageName);
    return EFI_BAD_BUFFER_SIZE;
  }
  *Size = DeviceSize + FileNodeLength + NodeHeaderSize;
  auto *Bytes = static_cast<UINT8 *>(PoolAllocateZero(*Size));
  if (Bytes == nullptr) {
    PoolFree(ImageName);
    *Size = 0;
    return EFI_OUT_OF_RESOURCES;
  }
  MemCopy(Bytes, DevicePath, DeviceSize);
  UINT8 *FileNode = Bytes + DeviceSize;
  PutNodeHeader(FileNode, MediaDevicePath, MediaFilePathSubType, FileNodeLength);
  // The node lies at whatever offset the device path left: its name is
  // written as bytes.
  UINT8 *Name = FileNode + NodeHeaderSize;
  if (Folder == 0) {
    Name = PutUnits(Name, u"\\", 1);
  } else {
    Name = PutUnits(Name, ImageName, Folder);
  }
  PutUnits(Name, DriverFileName, StrLength(DriverFileName));
  PoolFree(ImageName);
  PutNodeHeader(FileNode + FileNodeLength, EndDevicePath, EndEntireSubType, NodeHeaderSize);
  *Path = Bytes;
  return EFI_SUCCESS;
}
