#pragma once

#include <QStringList>
#include <QTextStream>

namespace morvaline::ctl {

class ParentClient;

// The exit statuses of morvalinectl.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// Runs one command of morvalinectl (`args` without the program's name and global options)
// against the service: what it shows goes to `out`, refusals and faults to `err`, and secrets
// are read from `in`.
int RunCommand(const QStringList& args, ParentClient& client, QTextStream& in, QTextStream& out,
               QTextStream& err);

// The usage text.
QString UsageText();

}  // namespace morvaline::ctl
