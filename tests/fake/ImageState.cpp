/*
 * Puts the image's process-wide globals back to their load-time values, so a test starts with no
 * EC bridge, outcome, page-break or GUID-name state left by an earlier one.
 */
#include "tests/fake/ImageState.h"

#include "ectool/EcHostInterface.h"
#include "platform/EcPlatformBytes.h"
#include "print/GuidText.h"
#include "print/PageBreakState.h"
#include "runtime/RuntimeContext.h"
#include "tests/fake/FakeFirmware.h"

namespace fake {

void ResetImageState(FakeFirmware &Firmware) {
  RuntimeContext = RuntimeContextAtLoad();
  EcRootBridge = nullptr;
  EcLastOutcome = EcNoTransaction;
  PageBreakState = {};
  GuidNameSource = nullptr;
  // The EC layer's platform bytes become this firmware's PortSelector and Inhibit fields, which a
  // test can set directly.
  EcPortSelectorByte = &Firmware.PortSelector;
  EcInhibitByte = &Firmware.Inhibit;
}

}  // namespace fake
