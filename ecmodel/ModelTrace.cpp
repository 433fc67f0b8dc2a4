/*
 * Turns each access to a modelled EC port into trace text, sent one character at a time to the
 * trace's Sink with its Context. An access that breaks no rule is held in EC_TRACE as a run, and
 * only written once a different access, a marker, the settings note or TraceFlush comes. An access
 * that breaks a rule is written at once, with its words, and never joins a run. Markers and the
 * settings note flush the run first, so the text keeps the order in which the accesses happened.
 */
#include "ecmodel/ModelTrace.h"

namespace {

struct VIOLATION_WORD {
  UINT8 Bit;
  const CHAR8 *Word;
};

// This order fixes the order of the words when one access breaks several rules, and each word
// written adds one to Trace->Violations.
constexpr VIOLATION_WORD ViolationWords[] = {
    {EcWriteWhileInputFull, "!write-while-IBF"},
    {EcReadWhileOutputEmpty, "!read-while-OBF-clear"},
    {EcDataWhileCommandExpected, "!data-when-command-expected"},
    {EcCommandWhileDataExpected, "!command-when-data-expected"},
};

VOID PutText(EC_TRACE *Trace, const CHAR8 *Text) {
  for (; *Text != '\0'; Text++) {
    Trace->Sink(Trace->Context, *Text);
  }
}

VOID PutHexByte(EC_TRACE *Trace, UINT8 Value) {
  constexpr CHAR8 Digits[] = "0123456789ABCDEF";
  Trace->Sink(Trace->Context, Digits[Value >> 4]);
  Trace->Sink(Trace->Context, Digits[Value & 0xF]);
}

// Fills the digits from the end of the buffer: 305 puts '5', then '0', then '3' back to front, so
// Text + At reads "305". Twenty-one bytes hold the 20 digits of the largest UINT64 and the
// terminator, and the do-while writes "0" for zero.
VOID PutDecimal(EC_TRACE *Trace, UINT64 Value) {
  CHAR8 Text[21];
  UINTN At = sizeof(Text) - 1;
  Text[At] = '\0';
  do {
    Text[--At] = static_cast<CHAR8>('0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  PutText(Trace, Text + At);
}

// " R66=00" or " W62=01 x3".
VOID PutAccess(EC_TRACE *Trace, bool Write, UINT16 Port, UINT8 Value, UINT64 Count) {
  PutText(Trace, Write ? " W" : " R");
  PutHexByte(Trace, static_cast<UINT8>(Port));
  Trace->Sink(Trace->Context, '=');
  PutHexByte(Trace, Value);
  // A single access prints no count; the broken-rule path always passes 1.
  if (Count != 1) {
    PutText(Trace, " x");
    PutDecimal(Trace, Count);
  }
}

}  // namespace

VOID TraceFlush(EC_TRACE *Trace) {
  if (Trace->RunCount != 0) {
    PutAccess(Trace, Trace->RunWrite, Trace->RunPort, Trace->RunValue, Trace->RunCount);
    Trace->RunCount = 0;
  }
}

VOID TraceAccess(EC_TRACE *Trace, bool Write, UINT16 Port, UINT8 Value, UINT8 Violations) {
  // A run continues only with no broken rule and the same direction, port and value, so three
  // status reads that each give 0x00 become one entry, " R66=00 x3".
  if (Violations == 0 && Trace->RunCount != 0 && Trace->RunWrite == Write && Trace->RunPort == Port &&
      Trace->RunValue == Value) {
    Trace->RunCount++;
    return;
  }
  // Flushing here keeps the pending run in front of whatever this access writes or starts.
  TraceFlush(Trace);
  if (Violations == 0) {
    Trace->RunWrite = Write;
    Trace->RunPort = Port;
    Trace->RunValue = Value;
    Trace->RunCount = 1;
    return;
  }
  // A broken rule names the access that broke it, so that access stands alone.
  PutAccess(Trace, Write, Port, Value, 1);
  for (const VIOLATION_WORD &Entry : ViolationWords) {
    if ((Violations & Entry.Bit) != 0) {
      Trace->Sink(Trace->Context, ' ');
      PutText(Trace, Entry.Word);
      Trace->Violations++;
    }
  }
}

VOID TraceMarker(EC_TRACE *Trace, UINT8 Value) {
  TraceFlush(Trace);
  PutText(Trace, "\n[80=");
  PutHexByte(Trace, Value);
  Trace->Sink(Trace->Context, ']');
}

// Flushes first so that the note's line comes after every access already seen.
VOID TraceSettings(EC_TRACE *Trace, const EC_MODEL_SETTINGS &Settings, const CHAR8 *Origin) {
  TraceFlush(Trace);
  PutText(Trace, "\n# EC model (");
  PutText(Trace, Origin);
  PutText(Trace, "): IBF ");
  PutDecimal(Trace, Settings.BusyReads);
  PutText(Trace, " reads, OBF ");
  PutDecimal(Trace, Settings.AnswerDelay);
  PutText(Trace, " reads later, stale byte ");
  if ((Settings.Pending & EcModelStaleByte) != 0) {
    PutHexByte(Trace, Settings.StaleByte);
  } else {
    PutText(Trace, "none");
  }
  PutText(Trace, ", event ");
  if ((Settings.Pending & EcModelQueryEvent) != 0) {
    PutHexByte(Trace, Settings.QueryValue);
  } else {
    PutText(Trace, "none");
  }
  Trace->Sink(Trace->Context, '\n');
}
