#pragma once

#include <QByteArray>
#include <QString>

namespace morvaline {

// Replaces the file at `path` by `bytes` in one step: a temporary file in the same folder,
// flushed to disk and renamed over the old one, then the folder itself flushed. On failure
// the old file is untouched and `error` says why.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace morvaline
