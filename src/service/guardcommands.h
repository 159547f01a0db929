#pragma once

#include <QString>
#include <QTextStream>

#include <functional>
#include <optional>

namespace morvaline::service {

// Where the parent's commands find things.
struct GuardPaths {
    QString stateDir;    // the service's folder: one folder per guarded user
    QString configHome;  // the user's own settings folder; empty: ~USER/.config
};

// What guarding a user asks of whoever guards: whether to take over the settings the child kept
// themselves (told on `out` just before), and the parent's password as the boxes take it (none:
// refused, the reason said on `err`).
struct GuardQuestions {
    std::function<bool()> takeOver;
    std::function<std::optional<QString>(const QString& user)> password;
};

// Asked on a terminal: the take-over as a yes/no, the password twice without echo.
GuardQuestions TerminalQuestions(QTextStream& in, QTextStream& out, QTextStream& err);
// Answered beforehand (the parent's command, over the bus).
GuardQuestions GivenAnswers(const QString& password, bool takeOver, QTextStream& err);

int GuardUser(const QString& user, const GuardPaths& paths, const GuardQuestions& questions,
              QTextStream& out, QTextStream& err);

// `morvalined --guard USER`: makes the user's folder and asks for the parent's password twice;
// a settings file the user kept themselves is moved in (duration, interval and lock kept, the
// password asked anew) and removed. 0 on success, otherwise 1, with the reason said.
int GuardUser(const QString& user, const GuardPaths& paths, QTextStream& in, QTextStream& out,
              QTextStream& err);

// `morvalined --unguard USER`: the user's sessions are no longer guarded.
int UnguardUser(const QString& user, const GuardPaths& paths, QTextStream& out, QTextStream& err);

}  // namespace morvaline::service
