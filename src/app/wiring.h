#pragma once

#include "ui/common/context.h"

namespace morvaline {

// The rules in this process, on the user's own file in the platform's settings folder.
GuardContext::MakeRules RulesInThisProcess();

}  // namespace morvaline
