// An embedded controller behind one ACPI EC host interface, as a laptop's
// answers it, for the demo and the end-to-end suite: the status register,
// the ACPI commands on a 256-byte EC RAM, a few vendor commands, a busy input
// buffer and a late answer, and a note of every step of the host's that
// breaks the handshake. Time passes only through status reads: that is all
// the host can observe of it.
#pragma once

#include "platform/EfiTypes.h"

// The status register's bits, as the ACPI EC interface names them.
constexpr UINT8 EC_STATUS_OBF = 0x01;      // output buffer full: a byte waits in EC_DATA
constexpr UINT8 EC_STATUS_IBF = 0x02;      // input buffer full: the EC has not taken the host's byte
constexpr UINT8 EC_STATUS_CMD = 0x08;      // the last byte written was a command
constexpr UINT8 EC_STATUS_BURST = 0x10;    // burst mode
constexpr UINT8 EC_STATUS_SCI_EVT = 0x20;  // an event waits for QR_EC

// Steps of the host that break the handshake, as bits: one access may break
// two rules at once.
constexpr UINT8 EcWriteWhileInputFull = 0x01;        // a byte written while IBF is set
constexpr UINT8 EcReadWhileOutputEmpty = 0x02;       // EC_DATA read while OBF is clear
constexpr UINT8 EcDataWhileCommandExpected = 0x04;   // a data byte where a command must come
constexpr UINT8 EcCommandWhileDataExpected = 0x08;  // a command where a data byte must come

// How the EC behaves from its start. The end-to-end suite and ./run write
// this record, little-endian, as a variable (see ModelStart.h).
struct EC_MODEL_SETTINGS {
  UINT32 BusyReads;    // status reads that show IBF after each byte written (none in burst mode)
  UINT32 AnswerDelay;  // status reads after IBF clears before an answer shows OBF
  UINT8 Pending;       // EcModelStaleByte and EcModelQueryEvent, as bits
  UINT8 StaleByte;     // in the output buffer at start, with OBF set
  UINT8 QueryValue;    // the pending event's query value
  UINT8 Reserved;
};
static_assert(sizeof(EC_MODEL_SETTINGS) == 12);
static_assert(offsetof(EC_MODEL_SETTINGS, Pending) == 8);

constexpr UINT8 EcModelStaleByte = 0x01;
constexpr UINT8 EcModelQueryEvent = 0x02;

inline constexpr EC_MODEL_SETTINGS EcModelDefaultSettings = {2, 2, 0, 0, 0, 0};

// What the EC RAM holds at start: each byte its own address, except the
// vendor setting at 0x9E.
constexpr UINT8 EcModelSettingAddress = 0x9E;
constexpr UINT8 EcModelSettingAtStart = 0x5A;

struct EC_MODEL {
  EC_MODEL_SETTINGS Settings;
  UINT8 Ram[256];
  // The command whose data bytes are still coming; DataLeft 0 when the EC
  // waits for a command.
  UINT8 Command;
  UINT8 DataLeft;
  UINT8 DataCount;
  UINT8 Data[2];
  UINT32 BusyLeft;  // status reads that still show IBF
  // An answer being prepared shows OBF after DelayLeft more status reads.
  bool AnswerPrepared;
  UINT8 Answer;
  UINT32 DelayLeft;
  bool OutputFull;  // OBF
  UINT8 Output;     // what EC_DATA reads
  bool LastWasCommand;
  bool Burst;
  bool EventPending;  // SCI_EVT
  UINT8 QueryValue;
};

// The EC as it starts: RAM filled, a stale byte or an event pending as the
// settings say.
VOID EcModelStart(EC_MODEL *Ec, const EC_MODEL_SETTINGS &Settings);

// The four accesses of the host interface. Each returns what the host sees
// and sets *Violations to the rules the access breaks (0 for none).
UINT8 EcModelReadStatus(EC_MODEL *Ec);
UINT8 EcModelReadData(EC_MODEL *Ec, UINT8 *Violations);
VOID EcModelWriteCommand(EC_MODEL *Ec, UINT8 Command, UINT8 *Violations);
VOID EcModelWriteData(EC_MODEL *Ec, UINT8 Data, UINT8 *Violations);
