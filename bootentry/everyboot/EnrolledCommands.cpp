/*
 * Reads the enrolled command list from a vendor variable into a pool block and sorts it into one
 * state: absent, valid, or a kind of fault with its detail. ReadEnrolledList comes first.
 * ListHoldsCommand and PrintListCommands walk a list only when its State is valid, and
 * FreeEnrolledList releases the block. PrintListFault turns a fault into one console line.
 * Writing, deleting and publishing a read-only copy are single SetVariable calls.
 */
#include "bootentry/everyboot/EnrolledCommands.h"

#include "print/Print.h"
#include "runtime/Pool.h"
#include "runtime/RuntimeContext.h"

namespace {

struct LIST_FAULT_LINE {
  ENROLLED_LIST_STATE State;
  const CHAR16 *Line;  // takes the prefix, the detail and the unit
};

// Each line is printed with the same arguments in this order: prefix, Detail, Unit. A format may
// leave the later ones unused. The absent and valid states have no entry and print nothing.
constexpr LIST_FAULT_LINE ListFaultLines[] = {
    {EnrolledListImitation,
     u"%s: the enrolled list has attributes 0x%x: it was written from the OS, not enrolled at this console, and "
     u"counts for nothing"},
    {EnrolledListUnreadable, u"%s: the enrolled list cannot be read: %r"},
    {EnrolledListOversized, u"%s: the enrolled list is damaged: over %d bytes"},
    {EnrolledListOddSize, u"%s: the enrolled list is damaged: %d bytes, an odd size"},
    {EnrolledListNoTerminator, u"%s: the enrolled list is damaged: no terminating zero in %d bytes"},
    {EnrolledListBinary, u"%s: the enrolled list is damaged: character %d is 0x%x"},
    {EnrolledListEmptyCommand, u"%s: the enrolled list is damaged: character %d ends a command of no words"},
};

EFI_RUNTIME_SERVICES *Runtime() { return RuntimeContext.RuntimeServices; }

// Every unit is text, every command holds a word, and a zero ends the last.
VOID CheckListText(ENROLLED_LIST *List, const CHAR16 *Units, UINTN Size) {
  // For example, a 7-byte value stops here with 7 as its detail.
  if (Size % sizeof(CHAR16) != 0) {
    List->State = EnrolledListOddSize;
    List->Detail = Size;
    return;
  }
  // HasWord is true once the current command has a non-blank unit. A zero at index 0, or one after
  // "  ", ends an empty command.
  bool HasWord = false;
  for (UINTN Index = 0; Index < Size / sizeof(CHAR16); Index++) {
    CHAR16 Unit = Units[Index];
    if (Unit == 0) {
      if (!HasWord) {
        List->State = EnrolledListEmptyCommand;
        List->Detail = Index;
        return;
      }
      HasWord = false;
    } else if (!IsTextUnit(Unit)) {
      List->State = EnrolledListBinary;
      List->Detail = Index;
      List->Unit = Unit;
      return;
    } else {
      HasWord |= !IsBlank(Unit);
    }
  }
  // A size of 0 reaches here because the loop runs no times. "ab" with no final zero also fails
  // here, with its byte count as the detail.
  if (Size == 0 || Units[Size / sizeof(CHAR16) - 1] != 0) {
    List->State = EnrolledListNoTerminator;
    List->Detail = Size;
    return;
  }
  List->State = EnrolledListValid;
}

// The commands of a valid list one after the other: Next is the index of
// the first unit of the next one, 0 to start.
const CHAR16 *NextCommand(const ENROLLED_LIST *List, UINTN *Next) {
  const CHAR16 *Units = reinterpret_cast<const CHAR16 *>(List->Value);
  // A valid list ends in a zero, so the scan below stops inside the block.
  if (List->State != EnrolledListValid || *Next >= List->Size / sizeof(CHAR16)) {
    return nullptr;
  }
  const CHAR16 *Command = Units + *Next;
  // Next steps past the command's zero. For "a\0bc\0", the first call returns index 0 and sets
  // Next to 2; the second returns index 2 and sets Next to 5, the unit count, which ends the walk.
  while (Units[*Next] != 0) {
    (*Next)++;
  }
  (*Next)++;
  return Command;
}

}  // namespace

EFI_STATUS ReadEnrolledList(ENROLLED_LIST *List) {
  *List = {EnrolledListAbsent, nullptr, 0, 0, 0};
  // A pool block is aligned, so the units are read in place.
  auto *Value = static_cast<UINT8 *>(PoolAllocate(EnrolledListLimit));
  // Only a failed allocation returns an error. Every other outcome returns EFI_SUCCESS, so callers
  // must look at State.
  if (Value == nullptr) {
    List->State = EnrolledListUnreadable;
    List->Detail = EFI_OUT_OF_RESOURCES;
    return EFI_OUT_OF_RESOURCES;
  }
  UINT32 Attributes = 0;
  UINTN Size = EnrolledListLimit;
  EFI_STATUS Status = Runtime()->GetVariable(EnrolledListName, &KelmtraxVendorGuid, &Attributes, &Size, Value);
  // Size starts at the limit, so a larger variable gives EFI_BUFFER_TOO_SMALL and is reported as
  // oversized, with the limit as its detail.
  if (Status == EFI_NOT_FOUND) {
    List->State = EnrolledListAbsent;
  } else if (Status == EFI_BUFFER_TOO_SMALL) {
    List->State = EnrolledListOversized;
    List->Detail = EnrolledListLimit;
  } else if (IsError(Status)) {
    List->State = EnrolledListUnreadable;
    List->Detail = Status;
  } else if (Attributes != EnrolledListAttributes) {
    // The attributes must match exactly. With any other attributes the text is not checked at all.
    List->State = EnrolledListImitation;
    List->Detail = Attributes;
  } else {
    CheckListText(List, reinterpret_cast<const CHAR16 *>(Value), Size);
  }
  // Only a valid list keeps its block. In every other state Value stays null, so FreeEnrolledList
  // has nothing to release.
  if (List->State == EnrolledListValid) {
    List->Value = Value;
    List->Size = Size;
  } else {
    PoolFree(Value);
  }
  return EFI_SUCCESS;
}

VOID FreeEnrolledList(ENROLLED_LIST *List) {
  if (List->Value != nullptr) {
    PoolFree(List->Value);
  }
  // Resetting both fields lets a second call free nothing twice.
  List->Value = nullptr;
  List->Size = 0;
}

// First is the index of the first word to compare. A list that is not valid yields no command, so
// the answer is FALSE.
BOOLEAN ListHoldsCommand(const ENROLLED_LIST *List, const COMMAND_WORDS *Words, UINTN First) {
  UINTN Next = 0;
  for (const CHAR16 *Command = NextCommand(List, &Next); Command != nullptr; Command = NextCommand(List, &Next)) {
    if (TextHasWords(Command, Words, First)) {
      return TRUE;
    }
  }
  return FALSE;
}

VOID PrintListFault(const ENROLLED_LIST *List, const CHAR16 *Prefix, const CHAR16 *Outcome) {
  for (const LIST_FAULT_LINE &Entry : ListFaultLines) {
    if (Entry.State == List->State) {
      // Outcome ends the same line, after a semicolon.
      PrintToConsole(Entry.Line, Prefix, List->Detail, static_cast<UINTN>(List->Unit));
      PrintToConsole(u"; %s\n", Outcome);
    }
  }
}

VOID PrintListCommands(const ENROLLED_LIST *List) {
  UINTN Next = 0;
  // Empty before the first command and a comma after it, giving "a", "b c".
  const CHAR16 *Parting = u"";
  for (const CHAR16 *Command = NextCommand(List, &Next); Command != nullptr; Command = NextCommand(List, &Next)) {
    PrintToConsole(u"%s\"%s\"", Parting, Command);
    Parting = u", ";
  }
}

EFI_STATUS WriteEnrolledList(const VOID *Value, UINTN Size) {
  return Runtime()->SetVariable(EnrolledListName, &KelmtraxVendorGuid, EnrolledListAttributes, Size, Value);
}

EFI_STATUS DeleteEnrolledList() {
  // Zero attributes and size delete the variable.
  return Runtime()->SetVariable(EnrolledListName, &KelmtraxVendorGuid, 0, 0, nullptr);
}

VOID PublishEnrolledCopy() {
  ENROLLED_LIST List;
  ReadEnrolledList(&List);
  // The copy only shows what is in force, so what the firmware answers is
  // not examined: nothing of ours reads the copy.
  Runtime()->SetVariable(EnrolledCopyName, &KelmtraxVendorGuid, 0, 0, nullptr);
  if (List.State == EnrolledListValid) {
    Runtime()->SetVariable(EnrolledCopyName, &KelmtraxVendorGuid, EnrolledCopyAttributes, List.Size, List.Value);
  }
  FreeEnrolledList(&List);
}
