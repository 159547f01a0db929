#pragma once

#include <QObject>

class QSocketNotifier;

namespace morvaline::sys {

// Turns SIGTERM, SIGINT and SIGHUP (the desktop ending the session) into a Qt signal on the
// user-interface thread.
class TerminationWatcher : public QObject {
    Q_OBJECT

public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    static void handle(int signalNumber);
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace morvaline::sys
