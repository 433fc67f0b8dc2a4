// A fresh EC model and a trace that writes into a string, driven by a script
// of host accesses, for tests that compare the whole trace.
#pragma once

#include <string>

#include "ecmodel/AcpiEcModel.h"
#include "ecmodel/ModelTrace.h"

namespace fake {

inline VOID AppendToString(VOID *Context, CHAR8 Character) {
  static_cast<std::string *>(Context)->push_back(Character);
}

struct ModelRig {
  EC_MODEL Ec;
  std::string Text;
  EC_TRACE Trace{AppendToString, &Text, 0, false, 0, 0, 0};

  explicit ModelRig(const EC_MODEL_SETTINGS &Settings) { EcModelStart(&Ec, Settings); }

  // Words of the primary pair, as the trace writes them: "R66" (status),
  // "R62" (data), "W66=hh" (command), "W62=hh" (data), separated by blanks.
  // Returns the trace with its run written out.
  std::string Run(const std::string &Script);
};

}  // namespace fake
