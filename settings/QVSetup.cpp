#include "settings/QVSetup.h"

namespace QVSetup {

Bool16 IsServiceInstalled() { return QV::kFalse; }

}  // namespace QVSetup
