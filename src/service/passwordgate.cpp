#include "passwordgate.h"

#include <QTimer>

namespace morvaline::service {

PasswordGate::PasswordGate(QObject* parent) : QObject(parent) {}

void PasswordGate::submit(const QDBusConnection& bus, const QDBusMessage& call, uint uid,
                          std::function<bool()> isRight, Check answer) {
    Caller& caller = callers_[uid];
    caller.queue.enqueue(Pending{bus, call, std::move(isRight), std::move(answer)});
    if (!caller.busy)
        next(uid);
}

void PasswordGate::next(uint uid) {
    Caller& caller = callers_[uid];
    if (caller.queue.isEmpty()) {
        caller.busy = false;
        return;
    }
    caller.busy = true;
    const qint64 wait =
        caller.sinceWrong.isValid() ? kPauseAfterWrongMs - caller.sinceWrong.elapsed() : 0;
    QTimer::singleShot(int(std::max<qint64>(0, wait)), this, [this, uid] {
        Caller& c = callers_[uid];
        Pending p = c.queue.dequeue();
        const bool right = p.isRight();
        if (right)
            c.sinceWrong.invalidate();
        else
            c.sinceWrong.start();
        p.bus.send(p.call.createReply(p.answer(right)));
        next(uid);
    });
}

}  // namespace morvaline::service
