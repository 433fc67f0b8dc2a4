#include "ecmodel/AcpiEcModel.h"

namespace {

// What a command does once its data bytes (if any) have come.
typedef VOID (*EC_COMMAND_ACTION)(EC_MODEL *Ec, UINT8 Argument);

struct EC_MODEL_COMMAND {
  UINT8 Code;
  UINT8 DataBytes;  // taken on EC_DATA after the command byte
  EC_COMMAND_ACTION Run;
  UINT8 Argument;
};

VOID PrepareAnswer(EC_MODEL *Ec, UINT8 Value) {
  Ec->AnswerPrepared = true;
  Ec->Answer = Value;
  Ec->DelayLeft = Ec->Settings.AnswerDelay;
}

VOID ReadRam(EC_MODEL *Ec, UINT8) { PrepareAnswer(Ec, Ec->Ram[Ec->Data[0]]); }
VOID WriteRam(EC_MODEL *Ec, UINT8) { Ec->Ram[Ec->Data[0]] = Ec->Data[1]; }
VOID StoreDataByte(EC_MODEL *Ec, UINT8 Address) { Ec->Ram[Address] = Ec->Data[0]; }
VOID AnswerRamByte(EC_MODEL *Ec, UINT8 Address) { PrepareAnswer(Ec, Ec->Ram[Address]); }

// The burst acknowledge byte that BE_EC answers.
constexpr UINT8 BurstAcknowledge = 0x90;

VOID EnableBurst(EC_MODEL *Ec, UINT8) {
  Ec->Burst = true;
  PrepareAnswer(Ec, BurstAcknowledge);
}

VOID DisableBurst(EC_MODEL *Ec, UINT8) { Ec->Burst = false; }

// QR_EC answers the pending event's value, or 0 when none is pending, and
// clears SCI_EVT.
VOID AnswerQuery(EC_MODEL *Ec, UINT8) {
  PrepareAnswer(Ec, Ec->EventPending ? Ec->QueryValue : 0);
  Ec->EventPending = false;
}

VOID RaiseEvent(EC_MODEL *Ec, UINT8 QueryValue) {
  Ec->EventPending = true;
  Ec->QueryValue = QueryValue;
}

// The ACPI commands, then the vendor commands that the README's examples
// use. Any other command byte is taken and does nothing.
constexpr EC_MODEL_COMMAND Commands[] = {
    {0x80, 1, ReadRam, 0},        // RD_EC address: answers the RAM byte
    {0x81, 2, WriteRam, 0},       // WR_EC address, value
    {0x82, 0, EnableBurst, 0},    // BE_EC: answers 0x90, BURST set
    {0x83, 0, DisableBurst, 0},   // BD_EC: BURST clear
    {0x84, 0, AnswerQuery, 0},    // QR_EC
    {0x9E, 1, StoreDataByte, EcModelSettingAddress},  // vendor: a setting, stored at RAM 0x9E
    {0xAC, 0, AnswerRamByte, EcModelSettingAddress},  // vendor: answers that setting
    {0xB0, 0, RaiseEvent, 0xB0},  // vendor: raises an event whose query value is 0xB0
};

const EC_MODEL_COMMAND *FindCommand(UINT8 Code) {
  for (const EC_MODEL_COMMAND &Command : Commands) {
    if (Command.Code == Code) {
      return &Command;
    }
  }
  return nullptr;
}

// The EC takes every byte; IBF shows for the configured reads, except in
// burst mode, where the EC attends to the host alone.
UINT8 TakeByte(EC_MODEL *Ec, bool IsCommand) {
  UINT8 Violations = Ec->BusyLeft > 0 ? EcWriteWhileInputFull : 0;
  Ec->LastWasCommand = IsCommand;
  Ec->BusyLeft = Ec->Burst ? 0 : Ec->Settings.BusyReads;
  return Violations;
}

VOID RunCommand(EC_MODEL *Ec) {
  const EC_MODEL_COMMAND *Command = FindCommand(Ec->Command);
  if (Command != nullptr) {
    Command->Run(Ec, Command->Argument);
  }
}

// A prepared answer lands in the output buffer once its delay has passed.
VOID AdvanceAnswer(EC_MODEL *Ec) {
  if (!Ec->AnswerPrepared) {
    return;
  }
  if (Ec->DelayLeft > 0) {
    Ec->DelayLeft--;
    return;
  }
  Ec->AnswerPrepared = false;
  Ec->OutputFull = true;
  Ec->Output = Ec->Answer;
}

}  // namespace

VOID EcModelStart(EC_MODEL *Ec, const EC_MODEL_SETTINGS &Settings) {
  *Ec = {};
  Ec->Settings = Settings;
  for (UINTN Address = 0; Address < sizeof(Ec->Ram); Address++) {
    Ec->Ram[Address] = static_cast<UINT8>(Address);
  }
  Ec->Ram[EcModelSettingAddress] = EcModelSettingAtStart;
  if ((Settings.Pending & EcModelStaleByte) != 0) {
    Ec->OutputFull = true;
    Ec->Output = Settings.StaleByte;
  }
  if ((Settings.Pending & EcModelQueryEvent) != 0) {
    RaiseEvent(Ec, Settings.QueryValue);
  }
}

UINT8 EcModelReadStatus(EC_MODEL *Ec) {
  UINT8 Status = 0;
  if (Ec->BusyLeft > 0) {
    Ec->BusyLeft--;
    Status |= EC_STATUS_IBF;
  } else {
    AdvanceAnswer(Ec);
  }
  Status |= Ec->OutputFull ? EC_STATUS_OBF : 0;
  Status |= Ec->LastWasCommand ? EC_STATUS_CMD : 0;
  Status |= Ec->Burst ? EC_STATUS_BURST : 0;
  Status |= Ec->EventPending ? EC_STATUS_SCI_EVT : 0;
  return Status;
}

UINT8 EcModelReadData(EC_MODEL *Ec, UINT8 *Violations) {
  // With OBF clear the host gets whatever the register last held.
  *Violations = Ec->OutputFull ? 0 : EcReadWhileOutputEmpty;
  Ec->OutputFull = false;
  return Ec->Output;
}

VOID EcModelWriteCommand(EC_MODEL *Ec, UINT8 Command, UINT8 *Violations) {
  *Violations = TakeByte(Ec, true);
  // A command in the middle of another one abandons it.
  if (Ec->DataLeft > 0) {
    *Violations |= EcCommandWhileDataExpected;
  }
  const EC_MODEL_COMMAND *Known = FindCommand(Command);
  Ec->Command = Command;
  Ec->DataLeft = Known != nullptr ? Known->DataBytes : 0;
  Ec->DataCount = 0;
  if (Ec->DataLeft == 0) {
    RunCommand(Ec);
  }
}

VOID EcModelWriteData(EC_MODEL *Ec, UINT8 Data, UINT8 *Violations) {
  *Violations = TakeByte(Ec, false);
  if (Ec->DataLeft == 0) {
    *Violations |= EcDataWhileCommandExpected;
    return;
  }
  Ec->Data[Ec->DataCount++] = Data;
  if (--Ec->DataLeft == 0) {
    RunCommand(Ec);
  }
}
