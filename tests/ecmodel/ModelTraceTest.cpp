// The trace's text: runs folded, counts in decimal, broken rules after their
// access, a line per marker, and the note on the settings.
#include <gtest/gtest.h>

#include <functional>

#include "tests/ecmodel/ModelRig.h"

namespace fake {
namespace {

// Each case pairs a name with steps that drive a trace and the exact text the trace must hold once
// flushed.
struct TraceCase {
  const char *Name;
  std::function<void(EC_TRACE *)> Steps;
  const char *Want;
};

const TraceCase TraceCases[] = {
    {"equal accesses fold into one entry",
     [](EC_TRACE *T) {
       // The three equal reads fold into "R66=02 x3". The read of 00 differs in value, W66=00
       // differs in direction and W62=00 differs in port, so each of them starts a new entry.
       for (int Read = 0; Read < 3; Read++) TraceAccess(T, false, 0x66, 0x02, 0);
       TraceAccess(T, false, 0x66, 0x00, 0);
       TraceAccess(T, true, 0x66, 0x00, 0);
       TraceAccess(T, true, 0x62, 0x00, 0);
     },
     " R66=02 x3 R66=00 W66=00 W62=00"},
    {"a long run's count in decimal",
     [](EC_TRACE *T) {
       // 16777215 equal reads stay one entry, and the count is printed in decimal.
       for (int Read = 0; Read < 16777215; Read++) TraceAccess(T, false, 0x6C, 0xFF, 0);
     },
     " R6C=FF x16777215"},
    {"a broken rule ends the run and follows its own access",
     [](EC_TRACE *T) {
       TraceAccess(T, false, 0x62, 0x5A, 0);
       // The flagged access prints before its note. The equal access after the note starts a new
       // entry, so three equal reads give three entries.
       TraceAccess(T, false, 0x62, 0x5A, EcReadWhileOutputEmpty);
       TraceAccess(T, false, 0x62, 0x5A, 0);
       // Two flags on one access give two notes, in the order the expected text shows.
       TraceAccess(T, true, 0x68, 0x01, EcWriteWhileInputFull | EcDataWhileCommandExpected);
     },
     " R62=5A R62=5A !read-while-OBF-clear R62=5A W68=01 !write-while-IBF !data-when-command-expected"},
    {"a marker writes out the run and starts a line",
     [](EC_TRACE *T) {
       TraceAccess(T, false, 0x66, 0x08, 0);
       // The pending run is written out first, then the marker gets a line of its own as
       // "[80=01]".
       TraceMarker(T, 0x01);
       TraceAccess(T, false, 0x66, 0x08, 0);
       TraceMarker(T, 0xFF);
     },
     " R66=08\n[80=01] R66=08\n[80=FF]"},
    {"the settings note",
     [](EC_TRACE *T) {
       TraceSettings(T, {200000, 2, EcModelStaleByte | EcModelQueryEvent, 0x77, 0x0A, 0}, "settings variable");
       TraceSettings(T, EcModelDefaultSettings, "defaults, no settings variable");
     },
     "\n# EC model (settings variable): IBF 200000 reads, OBF 2 reads later, stale byte 77, event 0A\n"
     "\n# EC model (defaults, no settings variable): IBF 2 reads, OBF 2 reads later, stale byte none, event none\n"},
};

// Each case gets a fresh rig, and the flush writes out the last run, which would otherwise be
// missing from the text.
TEST(ModelTrace, StepsGiveThisText) {
  for (const TraceCase &Case : TraceCases) {
    ModelRig Rig(EcModelDefaultSettings);
    Case.Steps(&Rig.Trace);
    TraceFlush(&Rig.Trace);
    EXPECT_EQ(Rig.Text, Case.Want) << Case.Name;
  }
}

}  // namespace
}  // namespace fake
