#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace morvaline::parent {

// The parent's window's line to the guard service's parent's face. Calls never block the
// window: a call that may show polkit's password dialog waits for the person at it.
class ParentLink : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const QDBusMessage& reply)>;

    explicit ParentLink(QDBusConnection bus, QObject* parent = nullptr);

    bool connected() const { return bus_.isConnected(); }
    // Calls `method`; `done` gets the reply or the error reply. `interactive`: polkit may ask
    // for a password on the way.
    void call(const QString& method, const QVariantList& args, bool interactive, Done done);
    // A change the parent asked for: polkit may ask for the password; `done` gets the reply
    // when the service did it, and a refusal is told through `refused`.
    void change(const QString& method, const QVariantList& args, Done done);
    // Calls on their way.
    int waiting() const { return waiting_; }

    // The text the parent reads for an error reply.
    static QString refusalText(const QDBusMessage& error);

Q_SIGNALS:
    // A child asked for more time (the service's own signal).
    void asked(const QString& user, int minutes);
    // A call was answered.
    void answered();
    // A change was refused: why, in the parent's words.
    void refused(const QString& text);

private Q_SLOTS:
    void onAsked(const QString& user, int minutes);

private:
    QDBusConnection bus_;
    int waiting_ = 0;
};

}  // namespace morvaline::parent
