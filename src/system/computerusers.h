#pragma once

#include <QStringList>

namespace morvaline::sys {

// The people's accounts of this computer (uid 1000 and above, not nobody), by name, sorted: the
// users a parent may choose to guard.
QStringList ComputerUsers();

}  // namespace morvaline::sys
