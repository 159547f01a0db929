/*
 * Gives a factory that builds a LocalGuard, reading the context's platform, program path and
 * processEvents when the factory is called.
 */
#include "wiring.h"

#include "guard/localguard.h"

namespace morvaline {

GuardContext::MakeRules RulesInThisProcess() {
    return [](GuardContext& ctx) -> std::unique_ptr<guard::GuardRules> {
        return std::make_unique<guard::LocalGuard>(ctx.platform, ctx.programPath,
                                                   ctx.processEvents);
    };
}

}  // namespace morvaline
