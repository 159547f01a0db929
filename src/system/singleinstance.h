#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace morvaline::sys {

// One running copy per user: a lock file in the runtime folder. The lock of a copy that
// died (crash, SIGKILL, power cut) is taken over, since its process is gone.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);

    // True when this is the only copy; the lock is then held until this object goes.
    bool acquire();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace morvaline::sys
