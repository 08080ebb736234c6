// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace FigureExport {

namespace {

const QString kDiskFull = QStringLiteral("spazio esaurito sul disco");
const QString kReadOnly = QStringLiteral("il disco è di sola lettura");
const QString kDenied = QStringLiteral("permesso negato");
const QString kNoFolder = QStringLiteral("la cartella non esiste");
const QString kIsFolder = QStringLiteral("è una cartella");
const QString kNotFolder = QStringLiteral("una parte del percorso non è una cartella");
const QString kWriteFailed = QStringLiteral("scrittura non riuscita");
const QString kCannotCreate = QStringLiteral("non è stato possibile creare il file");
const QString kNotUtf8 = QStringLiteral("il nome di una cartella o del file non è scritto in UTF-8 "
                                        "e il programma non può ritrovarlo");

// What the system's error number means for a file being written; empty for one with no plain
// meaning here, so that the caller says what it knows instead of the system's English text.
QString fromErrno(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // past the largest file this process may write: no room for it all the same
        return kDiskFull;
    case EROFS:
        return kReadOnly;
    case EACCES:
    case EPERM:
        return kDenied;
    case ENOENT:
        return kNoFolder;
    case EISDIR:
        return kIsFolder;
    case ENOTDIR:
        return kNotFolder;
    case ENAMETOOLONG:
        return QStringLiteral("il nome è troppo lungo");
    case EIO:
        return QStringLiteral("errore di lettura o scrittura sul disco");
    case ENOMEM:
        return QStringLiteral("memoria insufficiente");
    default:
        return {};
    }
}

QString fromFileError(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::ResourceError:
        return kDiskFull;
    case QFileDevice::PermissionsError:
        return kDenied;
    case QFileDevice::OpenError:
        return kCannotCreate;
    default:
        return kWriteFailed;
    }
}

QByteArray folderOf(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// Why no file can be made at path, from what its folder is now; empty when nothing shows.
QString placeReason(const QByteArray &path) {
    struct stat st;
    if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return kIsFolder;
    const QByteArray folder = folderOf(path);
    if (::stat(folder.constData(), &st) != 0) {
        // A name Qt could not read as UTF-8 stands for bytes it has lost.
        if (QFile::decodeName(path).contains(QChar::ReplacementCharacter))
            return kNotUtf8;
        return errno == ENOTDIR ? kNotFolder : kNoFolder;
    }
    if (!S_ISDIR(st.st_mode))
        return kNotFolder;
    struct statvfs fs;
    if (::statvfs(folder.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return kReadOnly;
    if (::access(folder.constData(), W_OK | X_OK) != 0 ||
        (::access(path.constData(), F_OK) == 0 && ::access(path.constData(), W_OK) != 0))
        return kDenied;
    return {};
}

// Hands the writes on to the target and keeps the reason of the first that failed, read at once:
// the encoders go on writing after a failure or ignore it, and a later call on the target would
// overwrite what it says. Nothing is handed on after a failure.
class FirstFailure final : public QIODevice {
public:
    explicit FirstFailure(QIODevice &target) : target_(target) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    const QString &reason() const { return reason_; }

    // Runs one operation on the target; false, with its reason kept, when it fails.
    template <class Operation> bool attempt(Operation operation) {
        if (!reason_.isEmpty())
            return false;
        errno = 0;
        if (operation())
            return true;
        fail(errno);
        return false;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override {
        // A write cut short is tried again for the rest: the one after says why it stopped.
        qint64 done = 0;
        const bool written = attempt([&] {
            qint64 n = 0;
            while (done < len && (n = target_.write(data + done, len - done)) > 0)
                done += n;
            return done == len;
        });
        return written ? len : -1;
    }

private:
    void fail(int e) {
        reason_ = fromErrno(e);
        if (!reason_.isEmpty())
            return;
        if (auto *file = qobject_cast<QFileDevice *>(&target_))
            reason_ = fromFileError(file->error());
        else
            reason_ = kWriteFailed;
    }

    QIODevice &target_;
    QString reason_;
};

// The name the new file has until it is whole: beside the old one, hidden, and its own.
QByteArray newName(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    return path.left(slash + 1) + '.' + path.mid(slash + 1) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

QByteArray nameBytes(const QString &path) {
    // The home folder as named, and as the file dialog gives it back, through any links.
    const QByteArray home = qgetenv("HOME");
    QByteArray homes[2] = {home, {}};
    if (char *real = home.isEmpty() ? nullptr : ::realpath(home.constData(), nullptr)) {
        homes[1] = real;
        ::free(real);
    }
    for (const QByteArray &bytes : homes) {
        const QString decoded = QDir::cleanPath(QFile::decodeName(bytes));
        if (!bytes.isEmpty() && QFile::encodeName(decoded) != bytes &&
            (path == decoded || path.startsWith(decoded + u'/')))
            return bytes + QFile::encodeName(path.mid(decoded.size()));
    }
    return QFile::encodeName(path);
}

bool isFolder(const QString &path) {
    struct stat st;
    return ::stat(nameBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

Outcome writeChecked(QIODevice &device, const std::function<Outcome(QIODevice &)> &write) {
    FirstFailure out(device);
    Outcome outcome = write(out);
    // A file's last bytes are still in its buffer, and the system's cache, until flushed: only a
    // file whose every byte reached the disk counts as written.
    if (auto *file = qobject_cast<QFileDevice *>(&device); file != nullptr && outcome.isDone()) {
        out.attempt([file] { return file->flush(); });
        if (const int handle = file->handle(); handle >= 0)
            out.attempt([handle] { return ::fsync(handle) == 0 || errno == EINVAL; });
    }
    if (!out.reason().isEmpty())
        return Outcome::failed(out.reason());
    return outcome;
}

Outcome writeWhole(const QByteArray &named, const std::function<Outcome(QIODevice &)> &write) {
    QByteArray path = named;
    struct stat st;
    // A link is followed, so that it stays a link to the file written.
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char *target = ::realpath(path.constData(), nullptr)) {
            path = target;
            ::free(target);
        }
    }
    const bool existed = ::stat(path.constData(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode))
        return Outcome::failed(kIsFolder);
    // A name Qt read from the disk with a replacement character for each stray byte names, written
    // back, another file (or no folder): a new file is not made under it.
    if (!existed && (QFile::decodeName(path.mid(path.lastIndexOf('/') + 1))
                         .contains(QChar::ReplacementCharacter) ||
                     placeReason(path) == kNotUtf8))
        return Outcome::failed(kNotUtf8);

    QByteArray temporary;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 16; ++tries) {
        temporary = newName(path);
        errno = 0;
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int e = errno;
        QString why = placeReason(path);
        if (why.isEmpty())
            why = fromErrno(e);
        return Outcome::failed(why.isEmpty() ? kCannotCreate : why);
    }
    // The new file takes the old one's permissions; a new one has what the umask leaves.
    if (existed)
        ::fchmod(fd, st.st_mode & 07777);

    QFile file;
    Outcome outcome = Outcome::failed(kCannotCreate);
    if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        outcome = writeChecked(file, write);
    else
        ::close(fd);
    file.close();
    if (!outcome.isDone()) {
        ::unlink(temporary.constData());
        return outcome;
    }
    errno = 0;
    if (::rename(temporary.constData(), path.constData()) != 0) {
        const QString why = fromErrno(errno);
        ::unlink(temporary.constData());
        return Outcome::failed(why.isEmpty() ? QStringLiteral("non è stato possibile sostituire "
                                                              "il file")
                                             : why);
    }
    // The new name, too, reaches the disk.
    if (const int folder = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return Outcome::done();
}

} // namespace FigureExport
