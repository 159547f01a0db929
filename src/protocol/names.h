#pragma once

// The guard service's names on the system bus, the same for the service and its clients.
namespace morvaline::protocol {

inline constexpr char kServiceName[] = "org.morvaline.Guard1";
inline constexpr char kObjectPath[] = "/org/morvaline/Guard1";
inline constexpr char kInterface[] = "org.morvaline.Guard1";

}  // namespace morvaline::protocol
