// The every-boot commands the platform owner enrolled at the console. They
// live in one variable under our own vendor GUID with the non-volatile and
// boot-services attributes and nothing else: once the OS runs it can
// neither read nor write such a variable, so a list that carries the
// runtime attribute was made from the OS and counts for nothing. Its value
// is the commands as UCS-2 text, each ended by a zero ("C9E D01\0CB0\0").
//
// So that the OS can show what is in force, each run of our images
// publishes a copy under another name with the volatile attribute: the OS
// may read it and cannot change it, and nothing of ours ever reads it back.
#pragma once

#include "bootentry/CommandWords.h"
#include "platform/RuntimeServices.h"

// The project's own vendor GUID, {B62F1C55-D696-4DA7-B814-D715A272D476}.
inline constexpr EFI_GUID KelmtraxVendorGuid = {
    0xB62F1C55, 0xD696, 0x4DA7, {0xB8, 0x14, 0xD7, 0x15, 0xA2, 0x72, 0xD4, 0x76}};

inline constexpr const CHAR16 *EnrolledListName = u"KelmtraxEveryBoot";
inline constexpr const CHAR16 *EnrolledCopyName = u"KelmtraxEveryBootRT";

constexpr UINT32 EnrolledListAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINT32 EnrolledCopyAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// Far more than any owner enrols; a larger value is taken for damage.
constexpr UINTN EnrolledListLimit = 4096;

// What the variable holds, as far as the images are concerned.
enum ENROLLED_LIST_STATE {
  EnrolledListAbsent,        // nothing enrolled
  EnrolledListValid,
  EnrolledListImitation,     // other attributes than ours: made from the OS
  EnrolledListUnreadable,    // GetVariable failed
  EnrolledListOversized,     // over EnrolledListLimit bytes
  EnrolledListOddSize,
  EnrolledListNoTerminator,  // the last unit is not a zero
  EnrolledListBinary,        // a unit that is no text
  EnrolledListEmptyCommand,  // a zero that ends a command of no words
};

struct ENROLLED_LIST {
  ENROLLED_LIST_STATE State;
  UINT8 *Value;  // pool block of Size bytes while the list is valid, else null
  UINTN Size;
  // The one number that says what is wrong: the attributes of an imitation,
  // the status of a failed read, the limit, the size, or the position of
  // the unit at fault (and the Unit itself for binary data).
  UINTN Detail;
  CHAR16 Unit;
};

// Reads and checks the list. EFI_OUT_OF_RESOURCES without pool (the list
// is then Unreadable); EFI_SUCCESS for every state otherwise.
EFI_STATUS ReadEnrolledList(ENROLLED_LIST *List);
VOID FreeEnrolledList(ENROLLED_LIST *List);

// TRUE when a valid list holds the words from Argv[First] on as a command.
BOOLEAN ListHoldsCommand(const ENROLLED_LIST *List, const COMMAND_WORDS *Words, UINTN First);

// For a damaged, imitated or unreadable list, one line that says so, after
// Prefix ("Kelmtrax" or "Every boot") and before Outcome ("nothing sent").
VOID PrintListFault(const ENROLLED_LIST *List, const CHAR16 *Prefix, const CHAR16 *Outcome);

// The commands of a valid list, each in quotes, parted by ", ".
VOID PrintListCommands(const ENROLLED_LIST *List);

// Writes the list with our attributes; a Size of 0 deletes it.
EFI_STATUS WriteEnrolledList(const VOID *Value, UINTN Size);

// Deletes a variable of the list's name whatever its attributes, as it must
// go before one with ours can be written.
EFI_STATUS DeleteEnrolledList();

// Makes the copy the OS reads match the list: the commands of a valid list,
// no copy otherwise. Whatever stood under the copy's name before goes first.
VOID PublishEnrolledCopy();
