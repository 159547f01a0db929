#include "context.h"

#include "guard/localguard.h"

namespace morvaline {

GuardContext::GuardContext(sys::Platform platformIn)
    : platform(platformIn),
      rules(std::make_unique<guard::LocalGuard>(store, platform, programPath, processEvents)) {}

GuardContext::GuardContext(sys::Platform platformIn, std::unique_ptr<guard::GuardRules> rulesIn)
    : platform(platformIn), rules(std::move(rulesIn)) {}

GuardContext::~GuardContext() = default;

}  // namespace morvaline
