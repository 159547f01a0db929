#pragma once

// The guard service's names on the system bus, the same for the service and its clients.
namespace morvaline::protocol {

inline constexpr char kServiceName[] = "org.morvaline.Guard1";
inline constexpr char kObjectPath[] = "/org/morvaline/Guard1";
inline constexpr char kInterface[] = "org.morvaline.Guard1";
// The parent's face, on the same name.
inline constexpr char kParentPath[] = "/org/morvaline/Parent1";
inline constexpr char kParentInterface[] = "org.morvaline.Parent1";
// polkit's actions (data/polkit/org.morvaline.policy).
inline constexpr char kActionLook[] = "org.morvaline.look";
inline constexpr char kActionChange[] = "org.morvaline.change";
inline constexpr char kActionGuard[] = "org.morvaline.guard";
// Error replies of the parent's face beyond the bus's own.
inline constexpr char kErrorNotGuarded[] = "org.morvaline.Error.NotGuarded";
inline constexpr char kErrorNoRequest[] = "org.morvaline.Error.NoRequest";
inline constexpr char kErrorBadWeek[] = "org.morvaline.Error.BadWeek";
inline constexpr char kErrorFailed[] = "org.morvaline.Error.Failed";

// The service's own connection for asking logind, timedated and the bus: nobody else may send
// to it (the bus policy), so no caller's flood delays their answers.
inline constexpr char kSystemSideName[] = "org.morvaline.Guard1.System";

}  // namespace morvaline::protocol
