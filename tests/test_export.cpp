// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/figureexport.h"
#include "surface/surfacewidget.h"
#include "walk.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

// The plot's figure off the screen: clipboard, PNG, PDF, and what a failed save does.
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

    // One landscape page: the figure with the picture's proportions, and the caption under it.
    void pdfIsOnePageWithTheFigureInProportion() {
        Form4 &form4 = walkToPlot(*shell);
        QCOMPARE(form4.figureCaption(),
                 QStringLiteral("A: 20 × 10    B: 10 × 5    O′: (30; 20)    ALFA0: 90    ALFA1: "
                                "145    ALFAn: 270"));
        const QString path = dir.filePath("figura.pdf");
        QVERIFY(form4.saveFigure(path));
        const QString text = pdfInfo(path);
        QVERIFY2(onePage(text), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("landscape")) || text.contains("842 x 595"));

        QVERIFY(QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "60", "-png", "-singlefile",
                                                               path, dir.filePath("page")}) == 0);
        const QImage page(dir.filePath("page.png"));
        QVERIFY(!page.isNull());
        QVERIFY(page.width() > page.height());
        // The figure's ground is the picture's background colour; its extent on the page has the
        // picture's proportions.
        const QRgb ground = picture(form4).pixel(1, 1);
        auto isGround = [&](int x, int y) {
            const QRgb p = page.pixel(x, y);
            return std::abs(qRed(p) - qRed(ground)) < 3 &&
                   std::abs(qGreen(p) - qGreen(ground)) < 3 &&
                   std::abs(qBlue(p) - qBlue(ground)) < 3;
        };
        // The rows and columns mostly of the ground's colour: antialiased text has some too.
        int top = -1, bottom = -1, left = -1, right = -1;
        for (int y = 0; y < page.height(); ++y) {
            int n = 0;
            for (int x = 0; x < page.width(); ++x)
                n += isGround(x, y);
            if (n > page.width() / 4) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        for (int x = 0; x < page.width(); ++x) {
            int n = 0;
            for (int y = 0; y < page.height(); ++y)
                n += isGround(x, y);
            if (n > (bottom - top) / 2) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        const QRect box(QPoint(left, top), QPoint(right, bottom));
        QVERIFY(top >= 0 && left >= 0);
        const double shown = double(box.width()) / box.height();
        const double drawn = double(picture(form4).width()) / picture(form4).height();
        QVERIFY2(std::abs(shown / drawn - 1) < 0.02,
                 qPrintable(QString("%1 %2").arg(shown).arg(drawn)));
        // Something dark under the figure: the caption.
        int dark = 0;
        for (int y = box.bottom() + 2; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += qGray(page.pixel(x, y)) < 100;
        QVERIFY(dark > 50);
    }

    // Printing lays the same page on the printer; here one that prints into a PDF file.
    void printingLaysTheSamePage() {
        Form4 &form4 = walkToPlot(*shell);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("stampa.pdf"));
        printer.setPageOrientation(QPageLayout::Landscape);
        QVERIFY(FigureExport::drawPage(printer, picture(form4), form4.figureCaption()));
        const QString text = pdfInfo(dir.filePath("stampa.pdf"));
        QVERIFY2(onePage(text), qPrintable(text));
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
                                      << "";
        QTest::newRow("other format") << "figura.jpg"
                                      << ".png";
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
        QVERIFY2(messages->texts[0].contains(reason), qPrintable(messages->texts[0]));
        QCOMPARE(filesIn(dir.path()), before);
        QVERIFY(filesIn(dir.filePath("cartella.png")).isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("testo"));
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
        auto answer = [&](const QString &file) {
            QTimer::singleShot(0, [&, file] {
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
};

QTEST_MAIN(ExportTest)
#include "test_export.moc"
