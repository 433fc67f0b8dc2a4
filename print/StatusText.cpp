/*
 * Maps a status code to its name through a table packed at compile time. StatusNames is the
 * readable source; PackStatusNames copies its codes into one array and its texts back to back into
 * one block, and StatusName walks both in step. StatusToText copies a found name, or else prints
 * the code in hexadecimal into the engine's scratch.
 */
#include "print/StatusText.h"

#include "print/Print.h"
#include "runtime/Strings.h"

namespace {

struct STATUS_NAME {
  EFI_STATUS Status;
  const CHAR16 *Text;
};

// Codes match exactly: no masking, no ranges.
constexpr STATUS_NAME StatusNames[] = {
    {EFI_SUCCESS, u"Success"},
    {EFI_WARN_UNKNOWN_GLYPH, u"Warning Unknown Glyph"},
    {EFI_WARN_DELETE_FAILURE, u"Warning Delete Failure"},
    {EFI_WARN_WRITE_FAILURE, u"Warning Write Failure"},
    {EFI_WARN_BUFFER_TOO_SMALL, u"Warning Buffer Too Small"},
    {EFI_WARN_RETURN_FROM_LONG_JUMP, u"Warning Return From Long Jump"},
    {EFI_LOAD_ERROR, u"Load Error"},
    {EFI_INVALID_PARAMETER, u"Invalid Parameter"},
    {EFI_UNSUPPORTED, u"Unsupported"},
    {EFI_BAD_BUFFER_SIZE, u"Bad Buffer Size"},
    {EFI_BUFFER_TOO_SMALL, u"Buffer Too Small"},
    {EFI_NOT_READY, u"Not Ready"},
    {EFI_DEVICE_ERROR, u"Device Error"},
    {EFI_WRITE_PROTECTED, u"Write Protected"},
    {EFI_OUT_OF_RESOURCES, u"Out of Resources"},
    {EFI_VOLUME_CORRUPTED, u"Volume Corrupted"},
    {EFI_VOLUME_FULL, u"Volume Full"},
    {EFI_NO_MEDIA, u"No Media"},
    {EFI_MEDIA_CHANGED, u"Media Changed"},
    {EFI_NOT_FOUND, u"Not Found"},
    {EFI_ACCESS_DENIED, u"Access Denied"},
    {EFI_NO_RESPONSE, u"No Response"},
    {EFI_NO_MAPPING, u"No Mapping"},
    {EFI_TIMEOUT, u"Time Out"},
    {EFI_NOT_STARTED, u"Not Started"},
    {EFI_ALREADY_STARTED, u"Already Started"},
    {EFI_ABORTED, u"Aborted"},
    {EFI_ICMP_ERROR, u"ICMP Error"},
    {EFI_TFTP_ERROR, u"TFTP Error"},
    {EFI_PROTOCOL_ERROR, u"Protocol Error"},
    {EFI_INCOMPATIBLE_VERSION, u"Incompatible Version"},
    {EFI_SECURITY_VIOLATION, u"Security Violation"},
    {EFI_CRC_ERROR, u"CRC Error"},
    {0xC000000000000000ULL, u"Not Available Yet"},
    {0xC000000000000001ULL, u"Unload Image"},
};
constexpr UINTN StatusNameCount = sizeof(StatusNames) / sizeof(StatusNames[0]);
// The count is derived from the table, so this fails whenever a row is added or removed without
// updating it.
static_assert(StatusNameCount == 35);

// The image carries the names packed at compile time: the codes in one
// table and the texts one after another in one block, each ended by a zero.
// Rows without pointers take half the space and need no base relocation each.
constexpr UINTN PackedTextLength() {
  // Each name's characters plus one for its zero, so Texts holds every name and its terminator
  // exactly.
  UINTN Length = 0;
  for (const STATUS_NAME &Row : StatusNames) {
    for (const CHAR16 *Char = Row.Text; *Char != 0; ++Char) {
      ++Length;
    }
    ++Length;
  }
  return Length;
}

struct PACKED_STATUS_NAMES {
  EFI_STATUS Codes[StatusNameCount];
  CHAR16 Texts[PackedTextLength()];
};

consteval PACKED_STATUS_NAMES PackStatusNames() {
  PACKED_STATUS_NAMES Packed = {};
  UINTN At = 0;
  // At advances through Texts in step with Index, so name k starts after k earlier zeros, the
  // order StatusName relies on.
  for (UINTN Index = 0; Index < StatusNameCount; ++Index) {
    Packed.Codes[Index] = StatusNames[Index].Status;
    for (const CHAR16 *Char = StatusNames[Index].Text; *Char != 0; ++Char) {
      Packed.Texts[At++] = *Char;
    }
    Packed.Texts[At++] = 0;
  }
  return Packed;
}

constexpr PACKED_STATUS_NAMES PackedStatusNames = PackStatusNames();

const CHAR16 *StatusName(EFI_STATUS Status) {
  const CHAR16 *Text = PackedStatusNames.Texts;
  for (EFI_STATUS Code : PackedStatusNames.Codes) {
    if (Code == Status) {
      return Text;
    }
    while (*Text++ != 0) {  // past this name and its zero, to the next
    }
  }
  return nullptr;
}

}  // namespace

VOID StatusToText(CHAR16 *Buffer, EFI_STATUS Status) {
  const CHAR16 *Name = StatusName(Status);
  if (Name != nullptr) {
    // The longest name is far shorter than FormatScratchUnits, so the copy fits the scratch.
    StrCopy(Buffer, Name);
    return;
  }
  // An unnamed code prints in upper-case hex without leading zeros: status 0x1F gives "1F".
  PrintToBuffer(Buffer, FormatScratchBytes, u"%x", Status);
}
