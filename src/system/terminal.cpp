/*
 * Tells whether standard input is a terminal, and reads one line with echo turned off there.
 */
#include "terminal.h"

#include <termios.h>
#include <unistd.h>

namespace morvaline::sys {

bool OnTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

QString ReadSecret(QTextStream& in, QTextStream& out, const QString& prompt) {
    termios saved{};
    // Echo is changed only when the current terminal settings could be saved, so that they can be
    // put back.
    const bool quiet = OnTerminal() && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios noEcho = saved;
        noEcho.c_lflag &= ~tcflag_t(ECHO);
        // TCSANOW keeps input typed ahead, where TCSAFLUSH would throw it away.
        tcsetattr(STDIN_FILENO, TCSANOW, &noEcho);
    }
    out << prompt << Qt::flush;
    const QString line = in.readLine();
    if (quiet) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The Enter key was not echoed, so a newline ends the prompt's line.
        out << Qt::endl;
    }
    return line;
}

}  // namespace morvaline::sys
