// On Linux targets hosts link the shared library.
#include "bwshade/bwshade.h"
#include "targets/target_export.h"

namespace bwshade::test {

ShadeFunction TargetExport() { return &BMP2BWShade; }

}  // namespace bwshade::test
