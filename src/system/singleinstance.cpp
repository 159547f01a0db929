#include "singleinstance.h"

#include <QDir>
#include <QStandardPaths>

namespace morvaline::sys {

SingleInstance::SingleInstance(const QString& name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    path_ = QDir(folder).filePath(name + QStringLiteral(".lock"));
}

bool SingleInstance::acquire() {
    lock_ = std::make_unique<QLockFile>(path_);
    // Only a dead owner makes a lock stale, never its age: the guard runs all day.
    lock_->setStaleLockTime(0);
    return lock_->tryLock(0);
}

}  // namespace morvaline::sys
