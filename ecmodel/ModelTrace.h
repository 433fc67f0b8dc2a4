// The EC model's record of the host's accesses, as text for a person and for
// the end-to-end suite:
//
//   # EC model (defaults): IBF 2 reads, OBF 2 reads later, stale byte none, event none
//   [80=01] R66=00 x2 W66=9E R66=0A x2 R66=08 W62=01 R66=02 x2 R66=00
//   [80=02] R66=00 W66=B0 W62=01 !write-while-IBF ...
//
// Accesses read "R66=00" (a read of port 0x66 that gave 0x00) or "W62=01",
// a run of equal accesses is one entry with "xN", and a broken rule follows
// its access as a "!" word. A byte written to port 0x80 (the shell's "mm 80
// NN -IO" between the suite's cases) starts a new line "[80=NN]"; lines that
// start with '#' are notes.
#pragma once

#include "ecmodel/AcpiEcModel.h"
#include "platform/EfiTypes.h"

// Takes the text one character at a time.
typedef VOID (*EC_TRACE_SINK)(VOID *Context, CHAR8 Character);

struct EC_TRACE {
  EC_TRACE_SINK Sink;
  VOID *Context;
  // The run of equal accesses not yet written.
  UINT64 RunCount;
  bool RunWrite;
  UINT16 RunPort;
  UINT8 RunValue;
  UINT64 Violations;  // every broken rule so far
};

constexpr UINT16 EcTraceMarkerPort = 0x80;

VOID TraceAccess(EC_TRACE *Trace, bool Write, UINT16 Port, UINT8 Value, UINT8 Violations);
// Writes the run not yet written and starts the line "[80=NN]".
VOID TraceMarker(EC_TRACE *Trace, UINT8 Value);
// The note line that says how the EC was set up and where that came from.
VOID TraceSettings(EC_TRACE *Trace, const EC_MODEL_SETTINGS &Settings, const CHAR8 *Origin);
// Writes the run not yet written.
VOID TraceFlush(EC_TRACE *Trace);
