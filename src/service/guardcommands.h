#pragma once

#include <QString>
#include <QTextStream>

namespace morvaline::service {

// Where the parent's commands find things.
struct GuardPaths {
    QString stateDir;    // the service's folder: one folder per guarded user
    QString configHome;  // the user's own settings folder; empty: ~USER/.config
};

// `morvalined --guard USER`: makes the user's folder and asks for the parent's password twice;
// a settings file the user kept themselves is moved in (duration, interval and lock kept, the
// password asked anew) and removed. 0 on success, otherwise 1, with the reason said.
int GuardUser(const QString& user, const GuardPaths& paths, QTextStream& in, QTextStream& out,
              QTextStream& err);

// `morvalined --unguard USER`: the user's sessions are no longer guarded.
int UnguardUser(const QString& user, const GuardPaths& paths, QTextStream& out, QTextStream& err);

}  // namespace morvaline::service
