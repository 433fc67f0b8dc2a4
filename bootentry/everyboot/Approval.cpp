#include "bootentry/everyboot/Approval.h"

#include "bootentry/Confirmation.h"
#include "bootentry/SecureBoot.h"
#include "bootentry/everyboot/EnrolledCommands.h"
#include "print/Print.h"

namespace {

// The words from Argv[1] on are the command.
constexpr UINTN FirstCommandWord = 1;

VOID PrintCommand(const COMMAND_WORDS *Words) {
  for (UINTN Index = FirstCommandWord; Index < Words->Argc; Index++) {
    PrintToConsole(Index == FirstCommandWord ? u"%s" : u" %s", Words->Argv[Index]);
  }
}

enum LIST_ANSWER {
  CommandEnrolled,
  CommandNotEnrolled,
  ListOfNoUse,  // damaged, made from the OS or unreadable: it has said so
};

// What the enrolled list says of the command; a list that is of no use
// says so in a line that ends with Outcome.
LIST_ANSWER LookUpCommand(const COMMAND_WORDS *Words, const CHAR16 *Outcome) {
  ENROLLED_LIST List;
  ReadEnrolledList(&List);
  LIST_ANSWER Answer = CommandNotEnrolled;
  if (List.State != EnrolledListAbsent && List.State != EnrolledListValid) {
    PrintListFault(&List, u"Kelmtrax", Outcome);
    Answer = ListOfNoUse;
  } else if (Words->Argc > FirstCommandWord && ListHoldsCommand(&List, Words, FirstCommandWord)) {
    Answer = CommandEnrolled;
  }
  FreeEnrolledList(&List);
  return Answer;
}

}  // namespace

EFI_STATUS ApproveDriverCommand(const COMMAND_WORDS *Words) {
  LIST_ANSWER Answer = LookUpCommand(Words, u"nothing sent");
  if (Answer == CommandEnrolled) {
    return EFI_SUCCESS;
  }
  if (Answer == ListOfNoUse) {
    return EFI_ACCESS_DENIED;
  }
  PrintToConsole(u"Kelmtrax: \"");
  PrintCommand(Words);
  PrintToConsole(u"\" is not enrolled for every boot; nothing sent\n");
  return EFI_ACCESS_DENIED;
}

EFI_STATUS ApproveApplicationCommand(const COMMAND_WORDS *Words) {
  if (Words->Argc <= FirstCommandWord || !SecureBootIsOn() ||
      LookUpCommand(Words, u"asking at the console") == CommandEnrolled) {
    return EFI_SUCCESS;
  }
  PrintToConsole(u"Kelmtrax: Secure Boot is on and \"");
  PrintCommand(Words);
  PrintToConsole(u"\" is not enrolled; this boot entry may have been made from the OS. Send it to the EC?\n");
  return ConfirmOrCancel(u"Kelmtrax", u"nothing sent");
}
