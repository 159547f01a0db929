#pragma once

// The guard service's names on the system bus, the same for the service and its clients.
namespace morvaline::protocol {

inline constexpr char kServiceName[] = "org.morvaline.Guard1";
inline constexpr char kObjectPath[] = "/org/morvaline/Guard1";
inline constexpr char kInterface[] = "org.morvaline.Guard1";
// The service's own connection for asking logind, timedated and the bus: nobody else may send
// to it (the bus policy), so no caller's flood delays their answers.
inline constexpr char kSystemSideName[] = "org.morvaline.Guard1.System";

}  // namespace morvaline::protocol
