#include "bootentry/everyboot/EveryBoot.h"

#include "bootentry/Confirmation.h"
#include "bootentry/everyboot/DriverOption.h"
#include "bootentry/everyboot/DriverPath.h"
#include "bootentry/everyboot/DriverVariables.h"
#include "bootentry/everyboot/EnrolledCommands.h"
#include "platform/LoadOption.h"
#include "print/Print.h"
#include "runtime/CharCase.h"
#include "runtime/Memory.h"
#include "runtime/Pool.h"
#include "runtime/Strings.h"

namespace {

constexpr UINTN OptionNumbers = 0x10000;

bool SameWordIgnoringCase(const CHAR16 *Word, const CHAR16 *Wanted) {
  for (; *Wanted != 0; Word++, Wanted++) {
    if (CharToLower(*Word) != CharToLower(*Wanted)) {
      return false;
    }
  }
  return *Word == 0;
}

// The words after the option word, joined by single blanks, after Prefix;
// a new pool string.
CHAR16 *JoinWords(const CHAR16 *Prefix, const COMMAND_WORDS *Words, UINTN First) {
  UINTN Length = StrLength(Prefix);
  for (UINTN Index = First; Index < Words->Argc; Index++) {
    Length += StrLength(Words->Argv[Index]) + 1;
  }
  auto *Text = static_cast<CHAR16 *>(PoolAllocateZero((Length + 1) * sizeof(CHAR16)));
  if (Text == nullptr) {
    return nullptr;
  }
  StrCopy(Text, Prefix);
  UINTN End = StrLength(Text);
  for (UINTN Index = First; Index < Words->Argc; Index++) {
    if (Index > First) {
      Text[End++] = u' ';
    }
    StrCopy(Text + End, Words->Argv[Index]);
    End += StrLength(Words->Argv[Index]);
  }
  return Text;
}

// Writes Driver#### and appends its number to DriverOrder; when DriverOrder
// cannot be written the entry is deleted again, so no half-made entry stays.
EFI_STATUS InstallEntry(DRIVER_ORDER *Order, UINT16 Number, const VOID *Option, UINTN OptionSize,
                        const CHAR16 *Description) {
  OPTION_NAME Name = DriverOptionName(Number);
  EFI_STATUS Status = WriteOptionVariable(Name.Text, OptionSize, Option);
  if (IsError(Status)) {
    PrintToConsole(u"Every boot: could not write %s: %r\n", Name.Text, Status);
    return Status;
  }
  UINTN NewSize = (Order->Count + 1) * sizeof(UINT16);
  auto *Numbers = static_cast<UINT16 *>(PoolReallocate(Order->Numbers, Order->Count * sizeof(UINT16), NewSize));
  Order->Numbers = Numbers;
  Status = EFI_OUT_OF_RESOURCES;
  if (Numbers != nullptr) {
    Numbers[Order->Count] = Number;
    Order->Count++;
    Status = WriteOptionVariable(DriverOrderName, NewSize, Numbers);
  } else {
    Order->Count = 0;
  }
  if (IsError(Status)) {
    EFI_STATUS Undo = WriteOptionVariable(Name.Text, 0, nullptr);
    if (IsError(Undo)) {
      PrintToConsole(u"Every boot: could not write DriverOrder (%r), nor delete %s again (%r)\n", Status, Name.Text,
                     Undo);
    } else {
      PrintToConsole(u"Every boot: could not write DriverOrder (%r); nothing changed\n", Status);
    }
    return Status;
  }
  PrintToConsole(u"Every boot: %s \"%s\" added to DriverOrder\n", Name.Text, Description);
  return EFI_SUCCESS;
}

// A list the set-up cannot build on is left for "off" to clear.
bool ListIsUsable(const ENROLLED_LIST *List) {
  return List->State == EnrolledListAbsent || List->State == EnrolledListValid;
}

VOID ShowEnrolled(const ENROLLED_LIST *List) {
  if (List->State != EnrolledListValid) {
    PrintToConsole(u"Every boot: nothing is enrolled yet\n");
    return;
  }
  PrintToConsole(u"Every boot: enrolled now: ");
  PrintListCommands(List);
  PrintToConsole(u"\n");
}

// The list with Command added at its end, in a new pool block.
VOID *ListWithCommand(const ENROLLED_LIST *List, const CHAR16 *Command, UINTN *Size) {
  UINTN CommandSize = (StrLength(Command) + 1) * sizeof(CHAR16);
  *Size = List->Size + CommandSize;
  auto *Value = static_cast<UINT8 *>(PoolAllocate(*Size));
  if (Value != nullptr) {
    MemCopy(Value, List->Value, List->Size);
    MemCopy(Value + List->Size, Command, CommandSize);
  }
  return Value;
}

// Puts the list back as it was before the set-up wrote it.
EFI_STATUS RestoreList(const ENROLLED_LIST *List) {
  return List->State == EnrolledListValid ? WriteEnrolledList(List->Value, List->Size) : DeleteEnrolledList();
}

// What AddEntry has worked out before it asks.
struct NEW_ENTRY {
  UINT16 Number;
  CHAR16 *Command;      // the words after the option word
  CHAR16 *Description;  // "Kelmtrax " and the command
  VOID *Option;
  UINTN OptionSize;
  VOID *List;           // the enrolled list with the command, or null when it holds it already
  UINTN ListSize;
};

// The command goes into the list first: a list that holds a command with no
// entry to start it is harmless, an entry whose command is not enrolled is
// refused at every boot. So an entry that cannot be made takes the command
// out of the list again.
EFI_STATUS WriteNewEntry(DRIVER_ORDER *Order, const ENROLLED_LIST *Old, const NEW_ENTRY *Entry) {
  if (Entry->List != nullptr) {
    EFI_STATUS Status = WriteEnrolledList(Entry->List, Entry->ListSize);
    if (IsError(Status)) {
      PrintToConsole(u"Every boot: could not write the enrolled list: %r; nothing changed\n", Status);
      return Status;
    }
  }
  EFI_STATUS Status = InstallEntry(Order, Entry->Number, Entry->Option, Entry->OptionSize, Entry->Description);
  if (IsError(Status) && Entry->List != nullptr) {
    EFI_STATUS Undo = RestoreList(Old);
    if (IsError(Undo)) {
      PrintToConsole(u"Every boot: the enrolled list could not be put back (%r): it holds \"%s\" with no entry\n",
                     Undo, Entry->Command);
    }
  }
  return Status;
}

VOID ShowNewEntry(const ENROLLED_LIST *List, const NEW_ENTRY *Entry) {
  OPTION_NAME Name = DriverOptionName(Entry->Number);
  PrintToConsole(u"Every boot: %s\"%s\" and add %s \"%s\" to DriverOrder: %s will send it to the EC at every boot\n",
                 Entry->List != nullptr ? u"enrol " : u"enrolled already: ", Entry->Command, Name.Text,
                 Entry->Description, DriverFileName);
  ShowEnrolled(List);
}

EFI_STATUS AddEntry(EFI_HANDLE ImageHandle, const COMMAND_WORDS *Words) {
  VOID *Path = nullptr;
  UINTN PathSize = 0;
  EFI_STATUS Status = DriverPathBesideImage(ImageHandle, &Path, &PathSize);
  if (IsError(Status)) {
    PrintToConsole(u"Every boot: cannot tell where %s lies: %r\n", DriverFileName, Status);
    return Status;
  }
  DRIVER_ORDER Order = {nullptr, 0};
  Status = ReadDriverOrder(&Order);
  if (IsError(Status)) {
    PoolFree(Path);
    PrintToConsole(u"Every boot: cannot read DriverOrder: %r; nothing changed\n", Status);
    return Status;
  }
  ENROLLED_LIST List;
  Status = ReadEnrolledList(&List);

  UINTN Number = 0;
  while (Number < OptionNumbers && !IsFreeOptionNumber(&Order, static_cast<UINT16>(Number))) {
    Number++;
  }
  NEW_ENTRY Entry = {static_cast<UINT16>(Number), JoinWords(u"", Words, 2), JoinWords(u"Kelmtrax ", Words, 2),
                     nullptr, 0, nullptr, 0};
  if (Entry.Command != nullptr && Entry.Description != nullptr) {
    Entry.Option = BuildDriverOption(Entry.Description, Path, PathSize, Entry.Command, &Entry.OptionSize);
  }
  bool Enrolled = ListHoldsCommand(&List, Words, 2);
  if (Entry.Command != nullptr && !Enrolled) {
    Entry.List = ListWithCommand(&List, Entry.Command, &Entry.ListSize);
  }
  if (Number == OptionNumbers) {
    PrintToConsole(u"Every boot: no free Driver#### number; nothing changed\n");
    Status = EFI_OUT_OF_RESOURCES;
  } else if (IsError(Status) || Entry.Option == nullptr || (!Enrolled && Entry.List == nullptr)) {
    PrintToConsole(u"Every boot: out of memory; nothing changed\n");
    Status = EFI_OUT_OF_RESOURCES;
  } else if (!ListIsUsable(&List)) {
    PrintListFault(&List, u"Every boot", u"--every-boot off clears it; nothing changed");
    Status = EFI_ACCESS_DENIED;
  } else {
    ShowNewEntry(&List, &Entry);
    // The boot entry that asked may have been made from the OS.
    Status = ConfirmOrCancel(u"Every boot", u"nothing changed");
    if (!IsError(Status)) {
      Status = WriteNewEntry(&Order, &List, &Entry);
    }
  }
  VOID *Blocks[] = {Entry.List, Entry.Option, Entry.Command, Entry.Description, Path};
  for (VOID *Block : Blocks) {
    if (Block != nullptr) {
      PoolFree(Block);
    }
  }
  FreeEnrolledList(&List);
  FreeDriverOrder(&Order);
  return Status;
}

// The entries are out of DriverOrder already: one that cannot be deleted is
// never started again, and the line says so.
VOID DeleteEntries(const UINT16 *Numbers, UINTN Count) {
  PrintToConsole(u"Every boot: off; removed");
  for (UINTN Index = 0; Index < Count; Index++) {
    OPTION_NAME Name = DriverOptionName(Numbers[Index]);
    EFI_STATUS Status = WriteOptionVariable(Name.Text, 0, nullptr);
    if (IsError(Status)) {
      PrintToConsole(u" %s (from DriverOrder; the variable stays: %r)", Name.Text, Status);
    } else {
      PrintToConsole(u" %s", Name.Text);
    }
  }
  PrintToConsole(u"\n");
}

// An entry that cannot be read stops "off": it may be ours, and the list
// must not go while one of ours stays.
EFI_STATUS IsOurEntry(UINT16 Number, bool *Ours) {
  UINTN Size = 0;
  VOID *Value = nullptr;
  EFI_STATUS Status = ReadDriverOption(Number, &Value, &Size);
  *Ours = OptionStartsOurDriver(Value, Size);
  if (Value != nullptr) {
    PoolFree(Value);
  }
  if (IsError(Status) && Status != EFI_NOT_FOUND) {
    OPTION_NAME Name = DriverOptionName(Number);
    PrintToConsole(u"Every boot: cannot read %s: %r; nothing changed\n", Name.Text, Status);
    return Status;
  }
  return EFI_SUCCESS;
}

VOID ShowRemoval(const UINT16 *Ours, UINTN Removed, const ENROLLED_LIST *List) {
  if (Removed == 0) {
    PrintToConsole(u"Every boot: off: no entry of ours in DriverOrder\n");
  } else {
    PrintToConsole(u"Every boot: off: take");
    for (UINTN Index = 0; Index < Removed; Index++) {
      OPTION_NAME Name = DriverOptionName(Ours[Index]);
      PrintToConsole(u" %s", Name.Text);
    }
    PrintToConsole(u" out of DriverOrder and delete them\n");
  }
  if (List->State == EnrolledListValid) {
    PrintToConsole(u"Every boot: and clear the enrolled list: ");
    PrintListCommands(List);
    PrintToConsole(u"\n");
  } else if (List->State != EnrolledListAbsent) {
    PrintListFault(List, u"Every boot", u"it is deleted");
  }
}

// Our entries leave DriverOrder first, so that the firmware no longer
// starts them whatever happens next, then their variables go, and the list
// last: a list that holds commands with no entry is harmless.
EFI_STATUS RemoveAll(DRIVER_ORDER *Order, UINTN Kept, const UINT16 *Ours, UINTN Removed, bool ListStands) {
  if (Removed > 0) {
    // A size of 0 deletes DriverOrder when nothing else is left in it.
    EFI_STATUS Status = WriteOptionVariable(DriverOrderName, Kept * sizeof(UINT16), Order->Numbers);
    if (IsError(Status)) {
      PrintToConsole(u"Every boot: could not write DriverOrder: %r; nothing changed\n", Status);
      return Status;
    }
    DeleteEntries(Ours, Removed);
  }
  if (!ListStands) {
    return EFI_SUCCESS;
  }
  EFI_STATUS Status = DeleteEnrolledList();
  if (IsError(Status)) {
    PrintToConsole(u"Every boot: could not clear the enrolled list: %r\n", Status);
    return Status;
  }
  PrintToConsole(u"Every boot: the enrolled list is cleared\n");
  return EFI_SUCCESS;
}

EFI_STATUS RemoveEntries() {
  DRIVER_ORDER Order = {nullptr, 0};
  EFI_STATUS Status = ReadDriverOrder(&Order);
  if (IsError(Status)) {
    PrintToConsole(u"Every boot: cannot read DriverOrder: %r; nothing changed\n", Status);
    return Status;
  }
  ENROLLED_LIST List;
  Status = ReadEnrolledList(&List);
  UINT16 *Ours = nullptr;
  if (Order.Count > 0 && !IsError(Status)) {
    Ours = static_cast<UINT16 *>(PoolAllocate(Order.Count * sizeof(UINT16)));
    Status = Ours == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
  }
  if (IsError(Status)) {
    FreeEnrolledList(&List);
    FreeDriverOrder(&Order);
    PrintToConsole(u"Every boot: out of memory; nothing changed\n");
    return EFI_OUT_OF_RESOURCES;
  }
  // The others keep their order.
  UINTN Kept = 0;
  UINTN Removed = 0;
  for (UINTN Index = 0; Index < Order.Count && !IsError(Status); Index++) {
    UINT16 Number = Order.Numbers[Index];
    bool IsOurs = false;
    Status = IsOurEntry(Number, &IsOurs);
    if (IsOurs) {
      Ours[Removed++] = Number;
    } else {
      Order.Numbers[Kept++] = Number;
    }
  }
  bool ListStands = List.State != EnrolledListAbsent;
  if (!IsError(Status) && Removed == 0 && !ListStands) {
    PrintToConsole(u"Every boot: off; nothing is enrolled and no entry of ours is in DriverOrder\n");
  } else if (!IsError(Status)) {
    ShowRemoval(Ours, Removed, &List);
    Status = ConfirmOrCancel(u"Every boot", u"nothing changed");
    if (!IsError(Status)) {
      Status = RemoveAll(&Order, Kept, Ours, Removed, ListStands);
    }
  }
  if (Ours != nullptr) {
    PoolFree(Ours);
  }
  FreeEnrolledList(&List);
  FreeDriverOrder(&Order);
  return Status;
}

}  // namespace

BOOLEAN IsEveryBootRequest(const COMMAND_WORDS *Words) {
  return Words->Argc >= 2 && SameWordIgnoringCase(Words->Argv[1], EveryBootWord);
}

EFI_STATUS RunEveryBootSetUp(EFI_HANDLE ImageHandle, const COMMAND_WORDS *Words) {
  if (Words->Argc < 3) {
    PrintToConsole(u"Every boot: give the command to send (as in %s C9E D01), or off\n", EveryBootWord);
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = Words->Argc == 3 && SameWordIgnoringCase(Words->Argv[2], u"off")
                          ? RemoveEntries()
                          : AddEntry(ImageHandle, Words);
  PublishEnrolledCopy();
  return Status;
}
