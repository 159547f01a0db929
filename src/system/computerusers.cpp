#include "computerusers.h"

#include <pwd.h>

namespace morvaline::sys {

QStringList ComputerUsers() {
    // Debian's range of ordinary accounts (adduser.conf's FIRST_UID to LAST_UID, and beyond for
    // accounts made by hand), without nobody.
    constexpr uid_t kFirstUid = 1000;
    constexpr uid_t kNobody = 65534;
    QStringList users;
    setpwent();
    while (const passwd* entry = getpwent()) {
        if (entry->pw_uid >= kFirstUid && entry->pw_uid != kNobody)
            users << QString::fromLocal8Bit(entry->pw_name);
    }
    endpwent();
    users.sort();
    users.removeDuplicates();
    return users;
}

}  // namespace morvaline::sys
