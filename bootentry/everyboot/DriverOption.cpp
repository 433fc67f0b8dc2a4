#include "bootentry/everyboot/DriverOption.h"

#include "bootentry/UnalignedText.h"
#include "devpath/NodeFields.h"
#include "platform/LoadOption.h"
#include "runtime/CharCase.h"
#include "runtime/Memory.h"
#include "runtime/Pool.h"
#include "runtime/Strings.h"

namespace {

constexpr UINTN NodeHeaderSize = sizeof(EFI_DEVICE_PATH_PROTOCOL);

// Variable contents lie at any address: every field is read byte by byte.
UINTN ReadU16(const UINT8 *Bytes) { return Bytes[0] | (Bytes[1] << 8); }

// The byte count of the zero-ended CHAR16 text at Bytes, terminator
// included, or 0 when no terminator lies within Limit bytes.
UINTN TextSizeWithin(const UINT8 *Bytes, UINTN Limit) {
  for (UINTN Index = 0; 2 * Index + 1 < Limit; Index++) {
    if (UnitAt(Bytes, Index) == 0) {
      return 2 * (Index + 1);
    }
  }
  return 0;
}

bool IsSeparator(CHAR16 Unit) { return Unit == u'\\' || Unit == u'/'; }

// Whether the path name in a file path node (Units units, maybe zero-ended)
// has DriverFileName as its last component.
bool NamesOurDriver(const UINT8 *Name, UINTN Units) {
  while (Units > 0 && UnitAt(Name, Units - 1) == 0) {
    Units--;
  }
  UINTN Start = Units;
  while (Start > 0 && !IsSeparator(UnitAt(Name, Start - 1))) {
    Start--;
  }
  UINTN Length = StrLength(DriverFileName);
  if (Units - Start != Length) {
    return false;
  }
  for (UINTN Index = 0; Index < Length; Index++) {
    if (CharToLower(UnitAt(Name, Start + Index)) != CharToLower(DriverFileName[Index])) {
      return false;
    }
  }
  return true;
}

}  // namespace

VOID *BuildDriverOption(const CHAR16 *Description, const VOID *Path, UINTN PathSize, const CHAR16 *Arguments,
                        UINTN *Size) {
  *Size = 0;
  if (PathSize > LongestPathList) {
    return nullptr;
  }
  UINTN DescriptionSize = (StrLength(Description) + 1) * sizeof(CHAR16);
  UINTN ArgumentsSize = (StrLength(Arguments) + 1) * sizeof(CHAR16);
  *Size = sizeof(EFI_LOAD_OPTION_HEAD) + DescriptionSize + PathSize + ArgumentsSize;
  auto *Option = static_cast<UINT8 *>(PoolAllocate(*Size));
  if (Option == nullptr) {
    *Size = 0;
    return nullptr;
  }
  EFI_LOAD_OPTION_HEAD Head = {LOAD_OPTION_ACTIVE, static_cast<UINT16>(PathSize)};
  UINT8 *Next = Option;
  MemCopy(Next, &Head, sizeof(Head));
  Next += sizeof(Head);
  MemCopy(Next, Description, DescriptionSize);
  Next += DescriptionSize;
  MemCopy(Next, Path, PathSize);
  Next += PathSize;
  MemCopy(Next, Arguments, ArgumentsSize);
  return Option;
}

BOOLEAN OptionStartsOurDriver(const VOID *Value, UINTN Size) {
  const UINT8 *Bytes = static_cast<const UINT8 *>(Value);
  if (Value == nullptr || Size < sizeof(EFI_LOAD_OPTION_HEAD)) {
    return FALSE;
  }
  UINTN PathListLength = ReadU16(Bytes + offsetof(EFI_LOAD_OPTION_HEAD, FilePathListLength));
  const UINT8 *Description = Bytes + sizeof(EFI_LOAD_OPTION_HEAD);
  UINTN DescriptionSize = TextSizeWithin(Description, Size - sizeof(EFI_LOAD_OPTION_HEAD));
  if (DescriptionSize == 0) {
    return FALSE;
  }
  UINTN PathOffset = sizeof(EFI_LOAD_OPTION_HEAD) + DescriptionSize;
  if (PathListLength > Size - PathOffset) {
    return FALSE;
  }

  // The first path of the list, up to its end node: the last file path node
  // before it names the file.
  const UINT8 *Node = Bytes + PathOffset;
  UINTN Left = PathListLength;
  const UINT8 *LastFile = nullptr;
  UINTN LastFileLength = 0;
  while (Left >= NodeHeaderSize) {
    UINTN Length = NodeLength(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Node));
    if (Length < NodeHeaderSize || Length > Left) {
      return FALSE;
    }
    UINT8 Type = Node[0];
    UINT8 SubType = Node[1];
    if (Type == EndDevicePath) {
      return LastFile != nullptr && NamesOurDriver(LastFile + NodeHeaderSize, (LastFileLength - NodeHeaderSize) / 2);
    }
    if (Type == MediaDevicePath && SubType == MediaFilePathSubType) {
      LastFile = Node;
      LastFileLength = Length;
    }
    Node += Length;
    Left -= Length;
  }
  return FALSE;
}
