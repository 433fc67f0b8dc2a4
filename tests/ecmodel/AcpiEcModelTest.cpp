// The model against scripts of host accesses: the status bits, the ACPI and
// vendor commands, the busy input buffer and the late answer, and every rule
// of the handshake a host can break, as whole traces.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/ecmodel/ModelRig.h"

namespace fake {

std::string ModelRig::Run(const std::string &Script) {
  std::istringstream Words(Script);
  std::string Word;
  while (Words >> Word) {
    bool Write = Word[0] == 'W';
    UINT16 Port = static_cast<UINT16>(std::stoul(Word.substr(1, 2), nullptr, 16));
    bool Status = Port == 0x66;
    UINT8 Violations = 0;
    UINT8 Value;
    if (Write) {
      Value = static_cast<UINT8>(std::stoul(Word.substr(4, 2), nullptr, 16));
      Status ? EcModelWriteCommand(&Ec, Value, &Violations) : EcModelWriteData(&Ec, Value, &Violations);
    } else {
      Value = Status ? EcModelReadStatus(&Ec) : EcModelReadData(&Ec, &Violations);
    }
    TraceAccess(&Trace, Write, Port, Value, Violations);
  }
  TraceFlush(&Trace);
  return Text;
}

namespace {

constexpr EC_MODEL_SETTINGS Quick = {0, 0, 0, 0, 0, 0};

EC_MODEL_SETTINGS Busy(UINT32 Reads, UINT32 Delay) { return {Reads, Delay, 0, 0, 0, 0}; }

struct ModelCase {
  const char *Name;
  EC_MODEL_SETTINGS Settings;
  const char *Script;
  const char *Want;
};

const ModelCase ModelCases[] = {
    // Status bits: CMD follows the last byte written, OBF the output buffer.
    {"idle at start", Quick, "R66 R66", " R66=00 x2"},
    {"CMD after a command, clear after data", Quick, "W66=9E R66 W62=01 R66", " W66=9E R66=08 W62=01 R66=00"},
    // IBF shows for the configured status reads after every byte, then the
    // answer waits the configured reads more before OBF.
    {"IBF after each byte", Busy(2, 0), "W66=9E R66 R66 R66 W62=07 R66 R66 R66",
     " W66=9E R66=0A x2 R66=08 W62=07 R66=02 x2 R66=00"},
    {"answer after IBF and the delay", Busy(1, 3), "W66=AC R66 R66 R66 R66 R66 R62 R66",
     " W66=AC R66=0A R66=08 x3 R66=09 R62=5A R66=08"},
    // The ACPI commands on the EC RAM, which starts with each byte's address.
    {"RD_EC", Quick, "W66=80 W62=10 R66 R62", " W66=80 W62=10 R66=01 R62=10"},
    {"WR_EC, then RD_EC", Quick, "W66=81 W62=20 W62=33 W66=80 W62=20 R66 R62",
     " W66=81 W62=20 W62=33 W66=80 W62=20 R66=01 R62=33"},
    {"BE_EC answers 0x90 and sets BURST; no IBF in burst mode; BD_EC clears it", Busy(2, 0),
     "W66=82 R66 R66 R66 R62 W66=AC R66 R62 W66=83 R66",
     " W66=82 R66=1A x2 R66=19 R62=90 W66=AC R66=19 R62=5A W66=83 R66=08"},
    {"QR_EC without an event answers 0", Quick, "W66=84 R66 R62", " W66=84 R66=09 R62=00"},
    {"QR_EC answers the pending event once and clears SCI_EVT", {0, 0, EcModelQueryEvent, 0, 0x42, 0},
     "R66 W66=84 R66 R62 W66=84 R66 R62", " R66=20 W66=84 R66=09 R62=42 W66=84 R66=09 R62=00"},
    {"a stale byte waits at start", {0, 0, EcModelStaleByte, 0x77, 0, 0}, "R66 R62 R66", " R66=01 R62=77 R66=00"},
    // The vendor commands: 9E stores its data byte, AC answers it, B0 raises
    // an event whose query value is B0.
    {"AC answers the setting at start", Quick, "W66=AC R66 R62", " W66=AC R66=09 R62=5A"},
    {"9E stores what AC answers and RD_EC 9E reads", Quick, "W66=9E W62=01 W66=AC R66 R62 W66=80 W62=9E R66 R62",
     " W66=9E W62=01 W66=AC R66=09 R62=01 W66=80 W62=9E R66=01 R62=01"},
    {"B0 raises an event that QR_EC answers", Quick, "W66=B0 R66 W66=84 R66 R62 R66",
     " W66=B0 R66=28 W66=84 R66=09 R62=B0 R66=08"},
    {"an unknown command is taken and does nothing", Busy(1, 0), "W66=55 R66 R66", " W66=55 R66=0A R66=08"},
    {"a new answer replaces one not read", Quick, "W66=80 W62=10 R66 W66=AC R66 R62",
     " W66=80 W62=10 R66=01 W66=AC R66=09 R62=5A"},
    // Each rule a host can break is named after the access that broke it;
    // the access still counts as it would on an EC.
    {"a byte written while IBF is set", Busy(2, 0), "W66=9E W62=01 R66 R66 R66",
     " W66=9E W62=01 !write-while-IBF R66=02 x2 R66=00"},
    {"a command written while IBF is set", Busy(2, 0), "W66=B0 R66 W66=B0",
     " W66=B0 R66=2A W66=B0 !write-while-IBF"},
    {"a data read while OBF is clear gets the register's last byte", Quick, "R62 W66=AC R66 R62 R62",
     " R62=00 !read-while-OBF-clear W66=AC R66=09 R62=5A R62=5A !read-while-OBF-clear"},
    {"a data read before the answer's delay is over", Busy(0, 2), "W66=AC R66 R62",
     " W66=AC R66=08 R62=00 !read-while-OBF-clear"},
    {"a data byte where a command must come", Quick, "W62=01 W66=B0 W62=02",
     " W62=01 !data-when-command-expected W66=B0 W62=02 !data-when-command-expected"},
    {"a command where a data byte must come abandons the first", Quick, "W66=81 W62=20 W66=AC R66 R62",
     " W66=81 W62=20 W66=AC !command-when-data-expected R66=09 R62=5A"},
    {"two rules broken by one access", Busy(1, 0), "W66=80 W66=84",
     " W66=80 W66=84 !write-while-IBF !command-when-data-expected"},
};

TEST(AcpiEcModel, HostScriptsGiveTheseTraces) {
  for (const ModelCase &Case : ModelCases) {
    ModelRig Rig(Case.Settings);
    EXPECT_EQ(Rig.Run(Case.Script), Case.Want) << Case.Name;
  }
}

TEST(AcpiEcModel, CountsEveryBrokenRule) {
  ModelRig Rig(Busy(1, 0));
  Rig.Run("R62 W66=80 W66=84 R66 R66 R62");
  EXPECT_EQ(Rig.Trace.Violations, 3u);
}

}  // namespace
}  // namespace fake
