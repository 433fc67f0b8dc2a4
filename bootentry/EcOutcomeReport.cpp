/*
 * Turns the EC layer's last recorded outcome, EcLastOutcome, into a status and a console line for
 * the images that run without a shell. A tool error, or an outcome the table does not list, leaves
 * the tool's own status and a null line.
 */
#include "bootentry/EcOutcomeReport.h"

#include "ectool/EcHostInterface.h"

namespace {

struct OUTCOME_REPORT {
  EC_OUTCOME Outcome;
  EFI_STATUS Status;
  const CHAR16 *Line;
};

// Every given-up transaction maps to EFI_TIMEOUT; only an inhibited platform maps to
// EFI_ACCESS_DENIED.
constexpr OUTCOME_REPORT OutcomeReports[] = {
    {EcInhibited, EFI_ACCESS_DENIED, u"Kelmtrax: the platform inhibits EC access; nothing was sent\n"},
    {EcBusyBeforeCommand, EFI_TIMEOUT, u"Kelmtrax: the EC stayed busy (IBF set); the command was not sent\n"},
    {EcCommandNotTaken, EFI_TIMEOUT, u"Kelmtrax: the EC did not take the command (IBF stayed set)\n"},
    {EcDataNotTaken, EFI_TIMEOUT, u"Kelmtrax: the EC did not take the data byte (IBF stayed set)\n"},
    {EcNoAnswer, EFI_TIMEOUT, u"Kelmtrax: the EC did not answer (OBF never set)\n"},
};

}  // namespace

EFI_STATUS StatusWithEcOutcome(EFI_STATUS ToolStatus, const CHAR16 **Line) {
  *Line = nullptr;
  // A tool that failed on its own (no root bridge) ran no transaction.
  if (IsError(ToolStatus)) {
    return ToolStatus;
  }
  for (const OUTCOME_REPORT &Report : OutcomeReports) {
    // An outcome matching no entry ends the loop, and the tool's status stands.
    if (Report.Outcome == EcLastOutcome) {
      *Line = Report.Line;
      return Report.Status;
    }
  }
  return ToolStatus;
}
