// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nosettings.h"
#include "export/formats.h"
#include "export/page.h"
#include "export/printing.h"
#include "screens/progresswindow.h"
#include "surface/palette.h"
#include "surface/surfacewidget.h"
#include "walk.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A figure of four colours, a few kilobytes as PNG (under the 16 KiB a file keeps in its buffer),
// or one of noise, far larger.
QImage testFigure(bool noisy) {
    QImage figure(320, 200, QImage::Format_RGB32);
    figure.fill(Qt::white);
    if (noisy) {
        QRandomGenerator random(7);
        for (int y = 0; y < figure.height(); ++y)
            for (int x = 0; x < figure.width(); ++x)
                figure.setPixel(x, y, random.generate() | 0xff000000u);
        return figure;
    }
    QPainter p(&figure);
    p.setPen(Qt::red);
    p.drawEllipse(20, 20, 200, 120);
    p.setPen(Qt::blue);
    p.drawLine(0, 199, 319, 0);
    p.setPen(Qt::black);
    p.drawRect(100, 60, 150, 100);
    return figure;
}

// A device that takes room bytes, then fails every write with the error number chosen (0: none
// said); a write that would pass the room is cut short there, as a file's on a full disk.
class FailingDevice : public QIODevice {
public:
    FailingDevice(qint64 room, int error) : room_(room), error_(error) { open(WriteOnly); }
    QByteArray taken;
    int failures = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override {
        const qint64 n = std::min(len, room_ - taken.size());
        if (n > 0) {
            taken.append(data, n);
            return n;
        }
        // Writes after the first failure say something else: only the first may be told.
        errno = failures++ == 0 ? error_ : EBADF;
        return -1;
    }

private:
    qint64 room_;
    int error_;
};

// The test program, run again as its own child, saves one figure, or prints it to a PDF file as
// the print dialog's "print to file" does, under a condition a process can set only on itself:
// "fsize:N" (the largest file it may write, N bytes, or "half" the figure's), "readonly" (its
// folder mounted read-only, in a mount namespace of its own), "nobody" (no longer root) or
// "none". It prints the figure's size whole and the reason.
constexpr char kChild[] = "--save-in-child";
constexpr int kCannotArrange = 77;

bool writeProcFile(const char *path, const QByteArray &text) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Before any thread starts: a process with threads cannot have a namespace of its own.
bool mountReadOnly(const QByteArray &folder) {
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return false;
    }
    // A remount may only add flags to those the mount already has.
    struct statvfs fs;
    if (statvfs(folder.constData(), &fs) != 0)
        return false;
    unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
    flags |= (fs.f_flag & ST_NOSUID) ? MS_NOSUID : 0;
    flags |= (fs.f_flag & ST_NODEV) ? MS_NODEV : 0;
    flags |= (fs.f_flag & ST_NOEXEC) ? MS_NOEXEC : 0;
    flags |= (fs.f_flag & ST_NOATIME) ? MS_NOATIME : 0;
    flags |= (fs.f_flag & ST_RELATIME) ? MS_RELATIME : 0;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, folder.constData(), nullptr, flags, nullptr) == 0;
}

int saveInChild(int argc, char **argv) {
    if (argc != 6)
        return 2;
    const bool print = qstrcmp(argv[5], "print") == 0;
    const QByteArray condition = argv[2];
    const QString path = QString::fromLocal8Bit(argv[4]);
    if (condition == "readonly" &&
        !mountReadOnly(QFile::encodeName(QFileInfo(path).absolutePath())))
        return kCannotArrange;
    QGuiApplication app(argc, argv); // the page's fonts
    const QImage figure = testFigure(qstrcmp(argv[3], "noisy") == 0);
    const QString caption = QStringLiteral("A: 20 × 10");
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    FigureExport::PictureFigure picture(figure, caption);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const FigureExport::Format *format = FigureExport::formatOf(path);
    if (format == nullptr || !(print ? FigureExport::writePage(whole, picture, printer.pageLayout(),
                                                               printer.resolution())
                                     : FigureExport::write(whole, *format, picture))
                                  .isDone())
        return 3;
    if (condition.startsWith("fsize:")) {
        const QByteArray n = condition.mid(6);
        const rlim_t limit = n == "half" ? rlim_t(whole.size() / 2) : rlim_t(n.toULongLong());
        const struct rlimit r = {limit, limit};
        // Past the limit a write fails with EFBIG, and the signal that would end the process is
        // ignored.
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &r) != 0)
            return kCannotArrange;
    } else if (condition == "nobody" && geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            return kCannotArrange;
    }
    const QString reason = print ? FigureExport::print(printer, picture).reason()
                                 : FigureExport::save(path, picture).reason();
    std::printf("%lld\n%s\n", static_cast<long long>(whole.size()), reason.toUtf8().constData());
    return 0;
}

} // namespace

// The plot's figure off the screen: clipboard, PNG, PDF, printing, and what a failed save does.
class ExportTest : public QObject, ShellFixture {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> temporary;
    QDir dir;

    QImage picture(Form4 &form4) {
        return form4.ui()->surface->image().convertToFormat(QImage::Format_RGB32);
    }
    // What pdfinfo (poppler-utils) says of the file; empty when it could not run.
    static QString pdfInfo(const QString &path) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        return info.waitForFinished() ? QString::fromUtf8(info.readAllStandardOutput()) : QString();
    }
    static bool onePage(const QString &info) {
        return info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")));
    }
    QStringList filesIn(const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // The shapes of an SVG drawing in document order, with the fill, stroke and dashes of the
    // groups around them.
    struct SvgShape {
        enum Kind { Rect, Path, Text } kind = Rect;
        QRectF rect;
        QList<QPointF> points;
        QString fill, stroke, dashes, text;
        double strokeWidth = 0;
    };
    static QList<SvgShape> svgShapes(const QByteArray &svg) {
        QList<SvgShape> shapes;
        QList<QXmlStreamAttributes> groups;
        auto inherited = [&](const QString &key) {
            for (auto g = groups.crbegin(); g != groups.crend(); ++g)
                if (g->hasAttribute(key))
                    return g->value(key).toString();
            return QString();
        };
        const QRegularExpression number(QStringLiteral("-?[0-9.]+(e-?[0-9]+)?"));
        QXmlStreamReader xml(svg);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("g"))
                groups.removeLast();
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("g")) {
                groups << a;
                continue;
            }
            SvgShape sh;
            sh.fill = inherited("fill");
            sh.stroke = inherited("stroke");
            sh.dashes = inherited("stroke-dasharray");
            sh.strokeWidth = inherited("stroke-width").toDouble();
            if (xml.name() == QLatin1String("rect")) {
                sh.rect = QRectF(a.value("x").toDouble(), a.value("y").toDouble(),
                                 a.value("width").toDouble(), a.value("height").toDouble());
            } else if (xml.name() == QLatin1String("path")) {
                sh.kind = SvgShape::Path;
                QList<double> v;
                for (auto m = number.globalMatch(a.value("d").toString()); m.hasNext();)
                    v << m.next().captured().toDouble();
                for (qsizetype k = 0; k + 1 < v.size(); k += 2)
                    sh.points << QPointF(v[k], v[k + 1]);
            } else if (xml.name() == QLatin1String("text")) {
                sh.kind = SvgShape::Text;
                sh.text = xml.readElementText();
            } else {
                continue;
            }
            shapes << sh;
        }
        return shapes;
    }
    // The rows of pdfimages -list under its two heading lines, one a picture.
    static QStringList pdfImageList(const QString &path) {
        QProcess list;
        list.start(QStringLiteral("pdfimages"), {"-list", path});
        if (!list.waitForFinished() || list.exitCode() != 0)
            return {QStringLiteral("pdfimages failed")};
        return QString::fromUtf8(list.readAllStandardOutput())
            .split('\n', Qt::SkipEmptyParts)
            .mid(2);
    }
    // The smallest rectangle that holds every pixel of the colour.
    static QRect extentOf(const QImage &image, QRgb colour) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) | 0xff000000u) == (colour | 0xff000000u))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // The longest run of the colour along the row.
    static int longestRun(const QImage &image, int y, QRgb colour) {
        int longest = 0, run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = (image.pixel(x, y) | 0xff000000u) == (colour | 0xff000000u) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }
    // The first picture in a PDF file, as pdfimages extracts it.
    QImage pdfPicture(const QString &path) {
        const QString prefix = dir.filePath(QStringLiteral("estratta"));
        if (QProcess::execute(QStringLiteral("pdfimages"), {"-png", path, prefix}) != 0)
            return {};
        return QImage(prefix + QStringLiteral("-000.png")).convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void init() {
        makeShell();
        temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(temporary->isValid());
        dir = QDir(temporary->path());
    }
    void cleanup() { dropShell(); }

    void copyPutsThePictureOnTheClipboard() {
        Form4 &form4 = walkToPlot(*shell);
        QGuiApplication::clipboard()->clear();
        form4.copyFigure();
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), picture(form4));
        QCOMPARE(copied.size(), form4.ui()->surface->size()); // no controls, the whole surface
    }

    // Ctrl+C on the plot window copies the picture; in a field with selected text, the text.
    void ctrlCCopiesTheFieldsTextOrThePicture() {
        Form4 &form4 = walkToPlot(*shell);
        Form4Window *w = form4.ui();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 picture(form4));

        w->Text1->setFocus();
        w->Text1->selectAll();
        QTest::keyClick(w->Text1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("30"));
    }

    void pngHoldsExactlyThePixels() {
        Form4 &form4 = walkToPlot(*shell);
        const QString path = dir.filePath("figura.png");
        QVERIFY(form4.saveFigure(path));
        QVERIFY(messages->texts.isEmpty());
        const QImage saved(path);
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), picture(form4));
    }

    // The page's figure, drawn anew: a PDF file at 300 dots per inch, or a printer at its own
    // resolution (1200 for one that prints into a PDF file), drawn at most at 600. One landscape
    // page whose picture is stored without loss, has that resolution, the screen's proportions
    // (ellipse A's extent has the screen's aspect), pens of the same size on paper as on the
    // screen, white where the screen shows its background and only palette colours besides; the
    // caption is under it as text.
    void thePageIsDrawnAnewAtItsResolution_data() {
        QTest::addColumn<bool>("printed");
        QTest::addColumn<int>("dpi");
        QTest::newRow("PDF file") << false << 300;
        QTest::newRow("printer") << true << 600;
    }
    void thePageIsDrawnAnewAtItsResolution() {
        QFETCH(bool, printed);
        QFETCH(int, dpi);
        Form4 &form4 = walkToPlot(*shell);
        shell->lesson().Miocolor = 3; // ellipses in cyan, apart from the axes' colour
        form4.Command2_Click();
        const QString path = dir.filePath("pagina.pdf");
        if (printed) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageOrientation(QPageLayout::Landscape);
            QVERIFY(form4.printOn(printer));
        } else {
            QVERIFY(form4.saveFigure(path));
        }
        QVERIFY(messages->texts.isEmpty());
        const QString info = pdfInfo(path);
        QVERIFY2(onePage(info), qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("landscape")) || info.contains("842 x 595"));
        const QStringList images = pdfImageList(path);
        QCOMPARE(images.size(), 1);
        const QStringList columns = images[0].simplified().split(' ');
        QCOMPARE(columns.value(8), QStringLiteral("image")); // Flate, as poppler names it
        QCOMPARE(columns.value(12), QString::number(dpi));   // x-ppi
        QCOMPARE(columns.value(13), QString::number(dpi));   // y-ppi

        const QImage page = pdfPicture(path);
        const QImage screen = picture(form4);
        // Only white and the screen's colours but its background.
        const RasterSurface &raster = form4.ui()->surface->raster();
        QSet<QRgb> allowed(kPalette.begin(), kPalette.end());
        allowed << raster.foreground();
        QHash<QRgb, int> counts;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                ++counts[page.pixel(x, y) | 0xff000000u];
        for (auto c = counts.cbegin(); c != counts.cend(); ++c)
            QVERIFY2(allowed.contains(c.key()), qPrintable(QString::number(c.key(), 16)));
        QVERIFY(!allowed.contains(raster.background()) || raster.background() == 0xffffffffu);
        QVERIFY(counts.value(0xffffffffu) > page.width() * page.height() * 9 / 10);
        // The screen's proportions, A round as on screen: its extent has the screen's aspect, and
        // the page's pixels are the screen's logical pixels times dpi / 96 (within a pixel).
        const QRect onScreen = extentOf(screen, paletteColour(3));
        const QRect onPage = extentOf(page, paletteColour(3));
        const double aspect = double(onPage.width()) / onPage.height();
        QVERIFY2(std::abs(aspect / (double(onScreen.width()) / onScreen.height()) - 1) < 0.01,
                 qPrintable(QString::number(aspect)));
        QVERIFY(std::abs(double(page.width()) / page.height() -
                         double(screen.width()) / screen.height()) < 0.01);
        // The solid vertical axis is 2 logical pixels wide: 2 × dpi / 96 on paper.
        QCOMPARE(longestRun(page, 0, raster.foreground()), qRound(2.0 * dpi / 96));

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(words.contains(form4.figureCaption().simplified()), qPrintable(words));
    }

    // A long record is drawn for the page behind the progress window; Esc there cancels, and
    // neither a file nor a message is left.
    void aPageCancelledWritesNothing_data() {
        QTest::addColumn<bool>("printed");
        QTest::newRow("PDF file") << false;
        QTest::newRow("printer") << true;
    }
    void aPageCancelledWritesNothing() {
        QFETCH(bool, printed);
        Form4 &form4 = walkToPlot(*shell);
        // A cancelled run of some ten million steps.
        shell->form3().ui()->Text6->setText(QStringLiteral("1000000000"));
        shell->form3().LeggiText6();
        QTimer watch;
        watch.setInterval(0);
        auto cancelWhen = [&](std::function<bool(ProgressWindow &)> ready) {
            connect(&watch, &QTimer::timeout, this, [&, ready] {
                ProgressWindow *progress = shell->progressWindow();
                if (progress != nullptr && ready(*progress)) {
                    watch.stop();
                    watch.disconnect();
                    static_cast<QDialog *>(progress)->reject(); // as Esc does
                }
            });
            watch.start();
        };
        cancelWhen([](ProgressWindow &p) {
            const auto *bar = p.findChild<QProgressBar *>();
            return bar != nullptr &&
                   bar->value() >= bar->minimum() + (bar->maximum() - bar->minimum()) / 100;
        });
        form4.Form_Activate();
        QVERIFY(form4.record().steps() > 5000000);
        // Cancelled at once: the drawing's many chunks cannot all be over by then.
        cancelWhen([](ProgressWindow &) { return true; });
        const QString path = dir.filePath("annullata.pdf");
        if (printed) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            QVERIFY(!form4.printOn(printer));
        } else {
            QVERIFY(!form4.saveFigure(path));
        }
        QVERIFY(!watch.isActive());
        QVERIFY(messages->texts.isEmpty());
        QVERIFY(filesIn(dir.path()).isEmpty());
    }

    // The SVG drawing read back: the record's shapes in the palette's colours on white, each
    // point a square of its pen's width centred where the plot's arithmetic puts it, ellipse
    // points on the ellipses, the curve's ends where the plot's values put them, level lines
    // dotted from A to B, the caption as text.
    void svgHoldsTheShapesWhereTheArithmeticPutsThem() {
        Form4 &form4 = walkToPlot(*shell);
        form4.Command4_Click();
        const QString path = dir.filePath("figura.svg");
        QVERIFY(form4.saveFigure(path));
        QVERIFY(messages->texts.isEmpty());
        const QSize extent = form4.ui()->surface->raster().size();
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBoxF().width(), double(extent.width()));
        QVERIFY(renderer.viewBoxF().height() > extent.height());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<SvgShape> shapes = svgShapes(file.readAll());
        // Surface units to the drawing's pixels: 150 units across, the scale height down.
        const double kx = extent.width() / 150.0, ky = extent.height() / (2.0 * form4.CY);
        auto units = [&](QPointF p) {
            return QPointF(p.x() / kx - form4.CX, form4.CY - p.y() / ky);
        };
        auto onA = [](QPointF u) {
            return std::abs(std::hypot(u.x() / 20, u.y() / 10) - 1) < 1e-4;
        };
        auto onB = [](QPointF u) {
            return std::abs(std::hypot((u.x() - 30) / 10, (u.y() - 20) / 5) - 1) < 1e-4;
        };
        auto colour = [](int index) { return QColor::fromRgb(paletteColour(index)).name(); };
        auto dots = [&](int index, double side) {
            QList<QPointF> centres;
            for (const SvgShape &sh : shapes)
                if (sh.kind == SvgShape::Rect && sh.fill == colour(index)) {
                    if (sh.rect.width() != side || sh.rect.height() != side)
                        return QList<QPointF>{};
                    centres << units(sh.rect.center());
                }
            return centres;
        };

        QVERIFY(shapes.value(0).kind == SvgShape::Rect && shapes[0].fill == "#ffffff");
        const QList<QPointF> ellipses = dots(0, 1);
        QCOMPARE(ellipses.size(), 722);
        QCOMPARE(std::count_if(ellipses.begin(), ellipses.end(), onA), 361);
        QCOMPARE(std::count_if(ellipses.begin(), ellipses.end(), onB), 361);
        // The activation's curve in colour 2, the button's in 3: 91 points, from just off A's
        // point (20, 0) to just short of B's (30, 15).
        for (int index : {2, 3}) {
            const QList<QPointF> curve = dots(index, 3);
            QCOMPARE(curve.size(), 91);
            QVERIFY(std::abs(curve.first().x() - 20.03) < 0.005);
            QVERIFY(std::abs(curve.first().y() - 0.40) < 0.005);
            QVERIFY(std::abs(curve.last().x() - 29.995) < 0.001);
            QVERIFY(std::abs(curve.last().y() - 14.999) < 0.001);
        }
        int levelLines = 0;
        for (const SvgShape &sh : shapes) {
            if (sh.kind != SvgShape::Path || sh.stroke != colour(4))
                continue;
            ++levelLines;
            QCOMPARE(sh.points.size(), 2);
            QCOMPARE(sh.strokeWidth, 1.0);
            QCOMPARE(sh.dashes, QStringLiteral("1,2"));
            QVERIFY(onA(units(sh.points[0])) && onB(units(sh.points[1])));
        }
        QCOMPARE(levelLines, 18);
        // The axes in the foreground colour: through O solid and 2 wide, through O' dotted, each on
        // the rows or columns of pixels the screen draws it on (the first at the arithmetic's
        // pixel, less half the width), so that it shows as sharp: a 2-wide line on a pixel's edge,
        // a 1-wide one on a pixel's middle.
        const QString axes = QColor::fromRgb(form4.ui()->surface->raster().foreground()).name();
        QStringList kinds;
        const double arithmetic[] = {form4.CX * kx, form4.CY * ky, (form4.CX + 30) * kx,
                                     (form4.CY - 20) * ky};
        int k = 0;
        for (const SvgShape &sh : shapes) {
            if (sh.kind != SvgShape::Path || sh.stroke != axes)
                continue;
            const bool vertical = sh.points[0].x() == sh.points[1].x();
            const double at = vertical ? sh.points[0].x() : sh.points[0].y();
            const int width = qRound(sh.strokeWidth);
            QCOMPARE(at, std::floor(arithmetic[k++]) - (width - 1) / 2 + width / 2.0);
            kinds << QStringLiteral("%1 %2 %3")
                         .arg(vertical ? "|" : "-")
                         .arg(sh.strokeWidth)
                         .arg(sh.dashes.isEmpty() ? "solid" : sh.dashes);
        }
        QCOMPARE(kinds, QStringList({"| 2 solid", "- 2 solid", "| 1 1,2", "- 1 1,2"}));
        QVERIFY(std::any_of(shapes.begin(), shapes.end(), [&](const SvgShape &sh) {
            return sh.kind == SvgShape::Text && sh.text == form4.figureCaption();
        }));
    }

    // Placed on a slide at its own size, the drawing fills ten inches across, and its caption
    // reads at 14 points; the PNG opens at the size it had on the screen, at 100 % and at 200 %.
    void theFilesOpenAtASizeThatReads() {
        Form4 &form4 = walkToPlot(*shell);
        const QString svg = dir.filePath("figura.svg");
        QVERIFY(form4.saveFigure(svg));
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QVERIFY(xml.readNextStartElement() && xml.name() == QLatin1String("svg"));
        const QString width = xml.attributes().value("width").toString();
        QVERIFY2(width.endsWith("mm") && std::abs(width.chopped(2).toDouble() - 254) < 0.5,
                 qPrintable(width));
        const double unitsPerMm = form4.ui()->surface->raster().size().width() / 254.0;
        double captionPoints = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("text"))
                captionPoints =
                    xml.attributes().value("font-size").toDouble() / unitsPerMm / 25.4 * 72;
        }
        QVERIFY2(std::abs(captionPoints - 14) < 0.5, qPrintable(QString::number(captionPoints)));

        for (qreal ratio : {1.0, 2.0}) {
            QImage picture = testFigure(false);
            picture.setDevicePixelRatio(ratio);
            const QString png = dir.filePath(QStringLiteral("figura-%1.png").arg(ratio));
            QVERIFY(FigureExport::save(png, picture, "A: 20 × 10").isDone());
            const QImage saved(png);
            QCOMPARE(saved.size(), picture.size());
            QCOMPARE(saved.dotsPerMeterX(), qRound(96 * ratio / 0.0254));
            QCOMPARE(saved.dotsPerMeterY(), qRound(96 * ratio / 0.0254));
        }
    }

    // Beyond the shapes a slide program opens, no SVG: the message says so and suggests PDF, and
    // no file is left; a figure below the limit is written.
    void aDrawingTooLargeForSlidesSuggestsPdf_data() {
        QTest::addColumn<QString>("alfa0");
        QTest::addColumn<bool>("written");
        QTest::newRow("past the limit") << "300000" << false;
        QTest::newRow("below it") << "150000" << true;
    }
    void aDrawingTooLargeForSlidesSuggestsPdf() {
        QFETCH(QString, alfa0);
        QFETCH(bool, written);
        Form4 &form4 = walkToPlot(*shell, {"20", "10", "10", "5", alfa0, "145", "270"});
        const QString path = dir.filePath("grande.svg");
        QCOMPARE(form4.saveFigure(path), written);
        QCOMPARE(QFileInfo::exists(path), written);
        if (written) {
            QVERIFY(messages->texts.isEmpty());
            QVERIFY(QSvgRenderer(path).isValid());
        } else {
            QCOMPARE(messages->texts,
                     QStringList(QStringLiteral(
                                     "Impossibile salvare l’immagine in «%1»: la figura ha più di "
                                     "200.000 punti e linee, troppi per un disegno SVG che un "
                                     "programma di presentazioni possa aprire; salvarla come "
                                     "documento PDF.")
                                     .arg(QDir::toNativeSeparators(path))));
            QVERIFY(filesIn(dir.path()).isEmpty());
        }
    }

    // A printer that cannot print: a message with the reason, in Italian.
    void aFailedPrintIsTold_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder missing") << "nessuna/stampa.pdf"
                                        << "la cartella non esiste";
        QTest::newRow("a folder") << "cartella.pdf"
                                  << "è una cartella";
    }
    void aFailedPrintIsTold() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        Form4 &form4 = walkToPlot(*shell);
        QVERIFY(QDir(dir.path()).mkdir("cartella.pdf"));
        const QString path = dir.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QVERIFY(!form4.printOn(printer));
        QCOMPARE(messages->texts,
                 QStringList(QStringLiteral("Impossibile stampare la figura: il file «%1» non può "
                                            "essere scritto (%2).")
                                 .arg(QDir::toNativeSeparators(path), reason)));
        QCOMPARE(filesIn(dir.path()), QStringList("cartella.pdf"));
    }

    // A printer the printing system does not know (here, where no printing system runs, Qt
    // turns it into a PDF printer with no file): told, with its reason, nothing printed.
    void anUnknownPrinterIsTold() {
        Form4 &form4 = walkToPlot(*shell);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(QStringLiteral("nessuna-stampante"));
        QVERIFY(!form4.printOn(printer));
        QCOMPARE(messages->texts,
                 QStringList(printer.outputFormat() == QPrinter::PdfFormat
                                 ? "Impossibile stampare la figura: nessuna stampante è "
                                   "disponibile."
                                 : "Impossibile stampare la figura: la stampante non è valida."));
    }

    // Through a device that fails after some bytes: the reason of its first failure, in Italian,
    // and nothing more written after it; with room enough, every byte.
    void aFailingDeviceGivesItsFirstReason_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        const struct {
            const char *name;
            const char *suffix;
            qint64 middle; // bytes halfway through the file
        } formats[] = {{"PNG", "png", 1000}, {"PDF", "pdf", 3000}};
        for (const auto &f : formats) {
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(f.name, name)))
                       << QString::fromLatin1(f.suffix);
            };
            row("full at once") << qint64(0) << ENOSPC << "spazio esaurito sul disco";
            row("full halfway") << f.middle << ENOSPC << "spazio esaurito sul disco";
            row("too large") << f.middle << EFBIG << "spazio esaurito sul disco";
            row("read-only") << f.middle << EROFS << "il disco è di sola lettura";
            row("denied") << f.middle << EACCES << "permesso negato";
            row("disk error") << f.middle << EIO << "errore di lettura o scrittura sul disco";
            row("no error number") << f.middle << 0 << "scrittura non riuscita";
            row("other error number") << f.middle << EOVERFLOW << "scrittura non riuscita";
            row("room enough") << (qint64(1) << 30) << 0 << "";
        }
    }
    void aFailingDeviceGivesItsFirstReason() {
        QFETCH(QString, suffix);
        QFETCH(qint64, room);
        QFETCH(int, error);
        QFETCH(QString, reason);
        const QImage figure = testFigure(false);
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        const FigureExport::Format &format = *FigureExport::formatOf("figura." + suffix);
        QCOMPARE(FigureExport::write(whole, format, figure, "A: 20 × 10").reason(), QString());
        QVERIFY(whole.size() > room || reason.isEmpty());

        FailingDevice device(room, error);
        const FigureExport::Outcome outcome =
            FigureExport::write(device, format, figure, "A: 20 × 10");
        QCOMPARE(outcome.reason(), reason);
        QCOMPARE(outcome.isDone(), reason.isEmpty());
        QCOMPARE(device.failures, reason.isEmpty() ? 0 : 1);
        const QByteArray expected = reason.isEmpty() ? whole.data() : whole.data().left(room);
        if (suffix == QLatin1String("png")) {
            QCOMPARE(device.taken, expected);
        } else {
            // A PDF holds the time it was made (and, with newer Qt, a new document id), so two
            // writes differ in a few characters: the device takes as many bytes, from the start.
            QCOMPARE(device.taken.size(), expected.size());
            QVERIFY(expected.isEmpty() || device.taken.startsWith("%PDF-"));
        }
    }

    // Saving over a file in the child process, which fails as a disk does when full (a file may
    // grow only so far), or is refused: the old file stays byte for byte, no other file is left.
    void aFailedSaveKeepsTheOldFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("through");
        const QString full = QStringLiteral("spazio esaurito sul disco");
        const QString readOnly = QStringLiteral("il disco è di sola lettura");
        // The print dialog's "print to file" names the file in its reason.
        const QString cannot = QStringLiteral("il file «%1» non può essere scritto (%2)");
        const struct {
            const char *row, *name, *figure, *condition;
            QString reason;
            const char *through;
        } rows[] = {
            {"PNG, under the buffer", "figura.png", "small", "fsize:half", full, "save"},
            {"PNG, nothing fits", "figura.png", "small", "fsize:0", full, "save"},
            {"PNG, past the buffer", "figura.png", "noisy", "fsize:4096", full, "save"},
            {"PDF, under the buffer", "figura.pdf", "small", "fsize:half", full, "save"},
            {"PDF, past the buffer", "figura.pdf", "noisy", "fsize:4096", full, "save"},
            {"read-only", "figura.png", "small", "readonly", readOnly, "save"},
            {"permission", "figura.png", "small", "nobody", "permesso negato", "save"},
            {"room enough", "figura.pdf", "noisy", "none", "", "save"},
            // Over an old PDF on a disk that fills up, as Qt's own PDF printer would leave a
            // broken file.
            {"print to file, under the buffer", "stampa.pdf", "small", "fsize:half",
             cannot.arg("%1", full), "print"},
            {"print to file, past the buffer", "stampa.pdf", "noisy", "fsize:4096",
             cannot.arg("%1", full), "print"},
            {"print to file, nothing fits", "stampa.pdf", "small", "fsize:0",
             cannot.arg("%1", full), "print"},
            {"print to file, read-only", "stampa.pdf", "small", "readonly",
             cannot.arg("%1", readOnly), "print"},
            {"print to file, room enough", "stampa.pdf", "noisy", "none", "", "print"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.row) << r.name << r.figure << r.condition << r.reason << r.through;
    }
    void aFailedSaveKeepsTheOldFile() {
        QFETCH(QString, name);
        QFETCH(QString, figure);
        QFETCH(QString, condition);
        QFETCH(QString, reason);
        QFETCH(QString, through);
        const QString path = dir.filePath(name);
        reason = reason.arg(QDir::toNativeSeparators(path));
        const QByteArray old = QByteArray("il file di prima\n").repeated(40);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        QFile folder(dir.path());
        const QFileDevice::Permissions open = folder.permissions();
        // A folder that others may enter and none may write to: the child, no longer root, meets
        // the folder's own refusal, not that of the private folder around it.
        if (condition == QLatin1String("nobody"))
            QVERIFY(folder.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {kChild, condition, figure, path, through});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY(folder.setPermissions(open));
        if (child.exitCode() == kCannotArrange && condition == QLatin1String("readonly"))
            QSKIP("This machine lets no process mount a folder read-only (no mount namespace, "
                  "not even a user namespace)");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QStringList out =
            QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(!out.isEmpty(), child.readAllStandardError().constData());
        const qint64 size = out[0].toLongLong();
        if (condition == QLatin1String("fsize:half") || condition == QLatin1String("fsize:4096"))
            QCOMPARE(size < 16384, figure == QLatin1String("small")); // Qt's file buffer
        QCOMPARE(out.value(1), reason);
        QCOMPARE(filesIn(dir.path()), QStringList(name));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        if (!reason.isEmpty()) {
            QCOMPARE(now, old);
        } else {
            QCOMPARE(now.size(), size);
            QVERIFY(now.startsWith("%PDF") && now.trimmed().endsWith("%%EOF"));
        }
    }

    // A file that cannot be written: a message naming it and the reason, no file, nothing else
    // changed.
    void unwritablePathsGiveAMessageAndNoFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder missing") << "nessuna/figura.png"
                                        << "la cartella non esiste";
        QTest::newRow("a folder") << "cartella.png"
                                  << "è una cartella";
        QTest::newRow("under a file") << "file.txt/figura.pdf"
                                      << "una parte del percorso non è una cartella";
        QTest::newRow("other format")
            << "figura.jpg"
            << "il nome deve finire in .png (immagine), in .pdf (pagina da stampare) o in .svg "
               "(disegno)";
    }
    void unwritablePathsGiveAMessageAndNoFile() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        Form4 &form4 = walkToPlot(*shell);
        QVERIFY(QDir(dir.path()).mkdir("cartella.png"));
        QFile file(dir.filePath("file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("testo");
        file.close();
        const QStringList before = filesIn(dir.path());
        const QString path = dir.filePath(name);
        QVERIFY(!form4.saveFigure(path));
        QCOMPARE(messages->texts.size(), 1);
        QVERIFY2(
            messages->texts[0].startsWith(QStringLiteral("Impossibile salvare l’immagine in «") +
                                          QDir::toNativeSeparators(path) + "»: "),
            qPrintable(messages->texts[0]));
        QVERIFY2(messages->texts[0].endsWith(reason + "."), qPrintable(messages->texts[0]));
        QCOMPARE(filesIn(dir.path()), before);
        QVERIFY(filesIn(dir.filePath("cartella.png")).isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("testo"));
    }

    // The caption and the spoken description write a value as the fields take it, without digit
    // grouping, so that a number read off a page can be typed back in.
    void theCaptionsNumbersCanBeTypedBack() {
        Form4 &form4 = walkToPlot(*shell, {"1000000", "10", "10", "5", "9270,5", "145", "270"});
        const QString caption = form4.figureCaption();
        QVERIFY2(caption.startsWith(QStringLiteral("A: 1000000 × 10")), qPrintable(caption));
        QVERIFY2(caption.contains(QStringLiteral("ALFA0: 9270,5")), qPrintable(caption));
        QVERIFY(form4.figureDescription().contains(QStringLiteral("semiassi 1000000 e 10")));
        const QRegularExpression values(
            QStringLiteral("A: (\\S+) × (\\S+)    B: (\\S+) × (\\S+) .*ALFA0: (\\S+)    ALFA1: "
                           "(\\S+)    ALFAn: (\\S+)"));
        const QRegularExpressionMatch m = values.match(caption);
        QVERIFY2(m.hasMatch(), qPrintable(caption));
        form4.Command1_Click();
        settle();
        Form3 &form3 = shell->form3();
        const QList<QLineEdit *> fields = {form3.ui()->Text1, form3.ui()->Text2, form3.ui()->Text3,
                                           form3.ui()->Text4, form3.ui()->Text6, form3.ui()->Text7,
                                           form3.ui()->Text8};
        for (int k = 0; k < fields.size(); ++k)
            fields[k]->setText(m.captured(k + 1));
        QTest::mouseClick(form3.ui()->Command2, Qt::LeftButton);
        settle();
        QCOMPARE(messages->texts, QStringList());
        QCOMPARE(shell->lesson().VALa.value(), 1e6);
        QCOMPARE(shell->lesson().ALFA0.value(), 9270.5);
    }

    // What the program tells of itself names every kind of file the save dialog offers.
    void theDocumentsNameEveryFormat() {
        const QDir source(QStringLiteral(CURVA_SOURCE_DIR));
        const QStringList documents = {
            "README.md", "debian/control", "resources/man/curva-transizione.1",
            "resources/man/curva-transizione.it.1",
            "resources/it.curvaditransizione.CurvaDiTransizione.metainfo.xml"};
        for (const QString &name : documents) {
            QFile file(source.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            const QString text = QString::fromUtf8(file.readAll());
            for (const FigureExport::Format &f : FigureExport::formats())
                QVERIFY2(text.contains(QRegularExpression(
                             "\\b" + f.suffix + "\\b", QRegularExpression::CaseInsensitiveOption)),
                         qPrintable(QStringLiteral("%1 does not name %2").arg(name, f.suffix)));
        }
    }

    // Qt's file dialog starts on curva-di-transizione.png in the Pictures folder (or the home
    // folder), then where the last file went, for the rest of the run.
    void saveDialogRemembersTheLastChoice() {
        Form4 &form4 = walkToPlot(*shell);
        QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
        QString started;
        const QString chosen = dir.filePath("scelta.png");
        QObject scope; // an answer not given in this test is not given in a later one
        auto answer = [&](const QString &file) {
            QTimer::singleShot(0, &scope, [&, file] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (dialog == nullptr)
                    return;
                started = QDir(dialog->directory().absolutePath())
                              .filePath(dialog->selectedFiles().value(0).section('/', -1));
                dialog->selectFile(file);
                QMetaObject::invokeMethod(dialog, "accept");
            });
        };
        answer(chosen);
        form4.saveFigureAs();
        QCOMPARE(started, QDir(folder).filePath("curva-di-transizione.png"));
        QVERIFY(QFileInfo::exists(chosen));
        QCOMPARE(form4.savePath(), chosen);
        answer(dir.filePath("seconda.pdf"));
        form4.saveFigureAs();
        QCOMPARE(started, chosen);
        QVERIFY(QFileInfo::exists(dir.filePath("seconda.pdf")));
    }

    // A home folder whose name is not UTF-8 (a Latin-1 "é"): the save starts there by its bytes
    // and the figure is saved there.
    void aHomeFolderNamedInLatin1TakesTheFigure() {
        Form4 &form4 = walkToPlot(*shell);
        const QByteArray home = QFile::encodeName(dir.path()) + "/h\xe9";
        QVERIFY(::mkdir(home.constData(), 0700) == 0);
        QVERIFY(::mkdir((home + "/Pictures").constData(), 0700) == 0);
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (oldConfig.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        QTimer::singleShot(0, [] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                QMetaObject::invokeMethod(dialog, "accept");
        });
        form4.saveFigureAs();
        QCOMPARE(messages->texts, QStringList());
        struct stat st;
        QVERIFY(::stat((home + "/Pictures/curva-di-transizione.png").constData(), &st) == 0);
        QVERIFY(st.st_size > 0);
        // A folder of that name elsewhere, whose bytes Qt has lost: refused with the reason.
        const QByteArray other = QFile::encodeName(dir.path()) + "/altra-\xe9";
        QVERIFY(::mkdir(other.constData(), 0700) == 0);
        const QString lost = QFile::decodeName(other) + "/figura.png";
        QVERIFY(!form4.saveFigure(lost));
        QCOMPARE(messages->texts.size(), 1);
        QVERIFY2(messages->texts[0].endsWith("non è scritto in UTF-8 e il programma non può "
                                             "ritrovarlo."),
                 qPrintable(messages->texts[0]));
    }

    // "Documento PDF" chosen in the dialog, as a user does on its list of kinds, and a name typed
    // without a suffix: a PDF file, and the next dialog starts on that kind.
    void theChosenKindGivesTheSuffix() {
        Form4 &form4 = walkToPlot(*shell);
        QString kindAtStart;
        QObject scope; // an answer not given in this test is not given in a later one
        auto answer = [&](bool choosePdf) {
            QTimer::singleShot(0, &scope, [&, choosePdf] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (dialog == nullptr)
                    return;
                // A failed check leaves no dialog open for the test to hang on.
                auto close = qScopeGuard([dialog] {
                    if (dialog->isVisible())
                        dialog->reject();
                });
                kindAtStart = dialog->selectedNameFilter();
                dialog->setDirectory(dir.path());
                if (choosePdf) {
                    auto *kinds = dialog->findChild<QComboBox *>("fileTypeCombo");
                    QVERIFY(kinds != nullptr);
                    QCOMPARE(kinds->count(), 3);
                    QCOMPARE(kinds->itemText(2), QStringLiteral("Disegno SVG (*.svg)"));
                    QCOMPARE(kinds->currentIndex(), 0);
                    QTest::keyClick(kinds, Qt::Key_Down);
                    QCOMPARE(kinds->currentText(), QStringLiteral("Documento PDF (*.pdf)"));
                }
                auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
                QVERIFY(name != nullptr);
                name->clear();
                QTest::keyClicks(name, choosePdf ? "pagina" : "ancora");
                QMetaObject::invokeMethod(dialog, "accept");
            });
        };
        answer(true);
        form4.saveFigureAs();
        QCOMPARE(kindAtStart, QStringLiteral("Immagine PNG (*.png)"));
        QCOMPARE(form4.savePath(), dir.filePath("pagina.pdf"));
        QVERIFY(onePage(pdfInfo(dir.filePath("pagina.pdf"))));

        answer(false);
        form4.saveFigureAs();
        QCOMPARE(kindAtStart, QStringLiteral("Documento PDF (*.pdf)"));
        QVERIFY(onePage(pdfInfo(dir.filePath("ancora.pdf"))));
        QVERIFY(messages->texts.isEmpty());
    }

    // A page that there is not memory enough to draw: the reason, and the file that was there
    // stays as it was, with nothing beside it.
    void aPageWithoutMemoryIsTold() {
        struct NoMemoryFigure final : FigureExport::Figure {
            QImage screen() const override { return testFigure(false); }
            QSize extent() const override { return {320, 200}; }
            std::optional<QImage> page(QSize, double) override { throw std::bad_alloc(); }
            std::uint64_t shapes(std::uint64_t) const override { return 1; }
            void paintShapes(QPainter &) const override {}
            QString caption() const override { return QStringLiteral("A: 20 × 10"); }
        } figure;
        const QString path = dir.filePath(QStringLiteral("pagina.pdf"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("%PDF-vecchio") == 12);
        old.close();
        QCOMPARE(FigureExport::save(path, figure).reason(),
                 QStringLiteral("memoria insufficiente per disegnare la pagina"));
        QCOMPARE(filesIn(dir.path()), QStringList(QStringLiteral("pagina.pdf")));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("%PDF-vecchio"));
    }
};

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], kChild) == 0)
        return saveInChild(argc, argv);
    keepNoSettings(); // the file dialogs' settings not in the home folder, as in the program
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ExportTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_export.moc"
