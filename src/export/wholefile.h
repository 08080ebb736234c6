// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/outcome.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace FigureExport {

// The bytes of a file's name on the disk. A name is text to Qt, read as UTF-8, so a folder whose
// name is not UTF-8 comes back from it with a replacement character in place of each stray byte,
// and that name names no folder. The home folder's own bytes are known: a path in it gets them
// back.
QByteArray nameBytes(const QString &path);

// Whether the path names a folder, by the bytes of its name.
bool isFolder(const QString &path);

// Writes a file whole or not at all: `write` fills a new file beside the one named, which takes
// the name only once every byte is on the disk; on any failure the file that was there before is
// left as it was and no other file is left behind. A file that was there keeps its permissions, a
// link its target. Done, or failed with the reason; `write` may also cancel.
Outcome writeWhole(const QByteArray &path, const std::function<Outcome(QIODevice &)> &write);
inline Outcome writeWhole(const QString &path, const std::function<Outcome(QIODevice &)> &write) {
    return writeWhole(nameBytes(path), write);
}

// Writes to a device open for writing through `write`, which encodes onto the device it is given
// and may go on after a failed write, as Qt's encoders do. The outcome is the reason the first
// failed write gave, and nothing more reaches the device after it; a file's every byte is then
// flushed and synced to the disk before it counts as written.
Outcome writeChecked(QIODevice &device, const std::function<Outcome(QIODevice &)> &write);

} // namespace FigureExport
