#include "context.h"

namespace morvaline {

GuardContext::GuardContext(sys::Platform platformIn, const MakeRules& makeRules)
    : platform(platformIn), rules(makeRules(*this)) {}

GuardContext::GuardContext(sys::Platform platformIn, std::unique_ptr<guard::GuardRules> rulesIn)
    : platform(platformIn), rules(std::move(rulesIn)) {}

GuardContext::~GuardContext() = default;

}  // namespace morvaline
