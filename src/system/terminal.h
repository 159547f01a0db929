#pragma once

#include <QString>
#include <QTextStream>

namespace morvaline::sys {

// Whether standard input is a terminal (a person may be asked).
bool OnTerminal();

// Reads one line as getpass does: echo off on a terminal before the prompt, nothing typed ahead
// thrown away.
QString ReadSecret(QTextStream& in, QTextStream& out, const QString& prompt);

}  // namespace morvaline::sys
