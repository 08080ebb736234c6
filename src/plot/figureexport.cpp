// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/figureexport.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QIODevice>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cerrno>
#include <new>

#ifdef Q_OS_UNIX
#include <sys/statvfs.h>
#include <unistd.h>
#endif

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
    case QFileDevice::RenameError:
        return QStringLiteral("non è stato possibile sostituire il file");
    default:
        return kWriteFailed;
    }
}

// Why no file can be made at path, from what its folder is now; empty when nothing shows.
QString placeReason(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir())
        return kIsFolder;
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return kNoFolder;
    if (!folder.isDir())
        return kNotFolder;
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(folder.absoluteFilePath());
    struct statvfs fs;
    if (statvfs(name.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return kReadOnly;
    if (::access(name.constData(), W_OK | X_OK) != 0 ||
        (info.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0))
        return kDenied;
#endif
    return {};
}

// Hands the writes on to the target and keeps the reason of the first that failed, read at once:
// the encoders go on writing after a failure or ignore it, and a later call on the target
// (QSaveFile::cancelWriting, another flush) would overwrite what it says. Nothing is handed on
// after a failure.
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

QString cannotBegin(QPagedPaintDevice &device) {
    if (auto *printer = dynamic_cast<QPrinter *>(&device)) {
        const QString file = printer->outputFileName();
        if (printer->outputFormat() == QPrinter::PdfFormat && !file.isEmpty()) {
            const QString why = placeReason(file);
            return QStringLiteral("il file «%1» non può essere scritto (%2)")
                .arg(QDir::toNativeSeparators(file), why.isEmpty() ? kCannotCreate : why);
        }
        if (!printer->isValid())
            return QStringLiteral("la stampante non è valida");
    }
    return QStringLiteral("non è stato possibile cominciare la pagina");
}

} // namespace

const QString kCancelled = QStringLiteral("annullato");

Format formatOf(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Format::Png;
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    if (suffix == QLatin1String("svg"))
        return Format::Svg;
    return Format::Unknown;
}

void PictureFigure::paintShapes(QPainter &painter) const {
    painter.drawImage(QPoint(), picture_);
}

double pageDpi(double deviceDpi) {
    return std::clamp(deviceDpi, 300.0, 600.0);
}

namespace {

QFont captionFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10);
    return font;
}

// The figure's shapes on white over its extent, and the caption as text under them.
QString writeSvg(QIODevice &out, const Figure &figure) {
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setResolution(96); // a logical pixel of the screen
    svg.setTitle(QStringLiteral("Curva di transizione"));
    svg.setDescription(figure.caption());
    const QSize extent = figure.extent();
    const QFont font = captionFont();
    const int line = QFontMetrics(font, &svg).height();
    const QSize whole(extent.width(), extent.height() + 2 * line);
    svg.setSize(whole);
    svg.setViewBox(QRect(QPoint(), whole));
    QPainter p;
    if (!p.begin(&svg))
        return kWriteFailed;
    p.fillRect(QRect(QPoint(), whole), Qt::white);
    figure.paintShapes(p);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, extent.height() + line / 2, whole.width(), line),
               Qt::AlignHCenter | Qt::AlignTop, figure.caption());
    return p.end() ? QString() : kWriteFailed;
}

} // namespace

QString drawPage(QPagedPaintDevice &device, Figure &figure) {
    // The page is laid out, and its figure drawn, before anything reaches the device: a drawing
    // cancelled leaves no page begun, no file opened.
    const QRect page(0, 0, device.width(), device.height());
    const QFont font = captionFont();
    const int line = QFontMetrics(font, &device).height();
    // The figure keeps its proportions, so that a circle that looks round on screen stays round;
    // the caption lies one line under it.
    const QRect area = page.adjusted(0, 0, 0, -2 * line);
    const QSize fitted = figure.extent().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(QPoint(area.left() + (area.width() - fitted.width()) / 2, area.top()),
                       fitted);
    // Drawn anew at the page's resolution: on a device of 300 to 600 dots per inch one pixel of
    // the figure is one of the device's.
    const double deviceDpi = device.logicalDpiX();
    const double dpi = pageDpi(deviceDpi);
    const QString noMemory = QStringLiteral("memoria insufficiente per disegnare la pagina");
    QImage drawn;
    try {
        drawn = figure.page(QSize(std::max(1, qRound(fitted.width() * dpi / deviceDpi)),
                                  std::max(1, qRound(fitted.height() * dpi / deviceDpi))),
                            dpi);
    } catch (const std::bad_alloc &) {
        return noMemory;
    }
    if (drawn.isNull())
        return kCancelled;
    drawn = drawn.convertToFormat(QImage::Format_RGB32);
    if (drawn.isNull())
        return noMemory;

    QPainter p;
    if (!p.begin(&device))
        return cannotBegin(device);
    // The sixteen colours stay those of the screen: a lossy (JPEG) picture would blur them.
    p.setRenderHint(QPainter::LosslessImageRendering);
    p.setFont(font);
    p.drawImage(target, drawn);
    p.drawText(QRect(page.left(), target.bottom() + line, page.width(), line),
               Qt::AlignHCenter | Qt::AlignTop, figure.caption());
    if (!p.end())
        return QStringLiteral("non è stato possibile terminare la pagina");
    return {};
}

QString write(QIODevice &device, Format format, Figure &figure) {
    FirstFailure out(device);
    QString failed;
    if (format == Format::Png) {
        if (!figure.screen().save(&out, "PNG"))
            failed = kWriteFailed;
    } else if (format == Format::Pdf) {
        QPdfWriter pdf(&out);
        pdf.setCreator(QStringLiteral("Curva di transizione"));
        pdf.setTitle(QStringLiteral("Curva di transizione"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        failed = drawPage(pdf, figure);
    } else if (format == Format::Svg) {
        failed = writeSvg(out, figure);
    } else {
        failed = kWriteFailed;
    }
    // A file's last bytes are still in its buffer, and the system's cache, until flushed: only a
    // file whose every byte reached the disk counts as written.
    if (auto *file = qobject_cast<QFileDevice *>(&device); file != nullptr && failed.isEmpty()) {
        out.attempt([file] { return file->flush(); });
#ifdef Q_OS_UNIX
        if (const int handle = file->handle(); handle >= 0)
            out.attempt([handle] { return ::fsync(handle) == 0 || errno == EINVAL; });
#endif
    }
    return out.reason().isEmpty() ? failed : out.reason();
}

QString save(const QString &path, Figure &figure) {
    const Format format = formatOf(path);
    if (format == Format::Unknown)
        return QStringLiteral("il nome deve finire in .png (immagine), in .pdf (pagina da "
                              "stampare) o in .svg (disegno)");
    if (format == Format::Svg && figure.shapes(kSvgShapeLimit) > kSvgShapeLimit)
        return QStringLiteral("la figura ha più di %1 punti e linee, troppi per un disegno SVG "
                              "che un programma di presentazioni possa aprire; salvarla come "
                              "documento PDF")
            .arg(QLocale().toString(static_cast<qulonglong>(kSvgShapeLimit)));
    if (QFileInfo(path).isDir())
        return kIsFolder;
    // The figure goes to a new file beside the old one, which it replaces only once whole.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int e = errno;
        QString why = placeReason(path);
        if (why.isEmpty())
            why = fromErrno(e);
        return why.isEmpty() ? fromFileError(file.error()) : why;
    }
    const QString failed = write(file, format, figure);
    if (!failed.isEmpty()) {
        file.cancelWriting();
        file.commit(); // takes the new file away
        return failed;
    }
    errno = 0;
    if (!file.commit()) {
        const QString why = fromErrno(errno);
        return why.isEmpty() ? fromFileError(QFileDevice::RenameError) : why;
    }
    return {};
}

} // namespace FigureExport
