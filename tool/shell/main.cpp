// QXReader: the workbench for the contactless readers of the QX family.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

#include "accessibility_ids.h"
#include "page_table.h"
#include "reader_api.h"
#include "reader_main_form.h"

namespace {

// What a screenshot shows: the window, with a hidden page named by --page shown for the picture
// (the self-hiding pages go again on the next turn of the event loop, after the grab), and a
// dialog opened by the clicks drawn over the window where it stands.
QPixmap ShotOf(qxtool::TReaderMainForm &form, const QString &page) {
    if (!page.isEmpty() && !form.IsTabShown(page)) {
        form.SetTabShown(page, true);
        form.ShowPage(page);
    }
    QPixmap shot = form.grab();
    QWidget *dialog = QApplication::activeModalWidget();
    if (dialog != nullptr && dialog != &form) {
        QPainter painter(&shot);
        painter.drawPixmap(form.mapFromGlobal(dialog->mapToGlobal(QPoint(0, 0))), dialog->grab());
    }
    return shot;
}

}  // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QXReader"));

    // --page NAME must name a page of the table (a start on the default page would hide the typo).
    const QStringList args = QApplication::arguments();
    const qsizetype pageArg = args.indexOf(QStringLiteral("--page"));
    if (pageArg > 0 && (pageArg + 1 >= args.size() || !qxtool::FindPage(args.at(pageArg + 1)))) {
        QString names;
        for (const qxtool::PageInfo &info : qxtool::PageTable())
            names += (names.isEmpty() ? "" : ", ") + QString::fromLatin1(info.name);
        std::fprintf(stderr, "QXReader: no page '%s'; the pages are: %s\n",
                     pageArg + 1 < args.size() ? qPrintable(args.at(pageArg + 1)) : "", qPrintable(names));
        return 2;
    }

    // One instance per user: a lock file in the user's runtime folder.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    QLockFile lock(runtime + QStringLiteral("/qxreader.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        QMessageBox::critical(nullptr, QStringLiteral("QXReader"), QStringLiteral("System already process!"));
        return 1;
    }

    qxtool::AccessibilityIds::InstallIfRequested();
    qxtool::TReaderMainForm form(qxtool::ReaderApi::Library());
    form.show();

    // --page NAME: that page is current once the first show has chosen its own.
    if (pageArg > 0) {
        const QString &page = args.at(pageArg + 1);
        QTimer::singleShot(0, &form, [&form, page] {
            if (!form.ShowPage(page))
                qWarning("QXReader: no shown page %s", qPrintable(page));
        });
    }

    // Screenshots for the documentation: QXREADER_SCREENSHOT=FILE saves the
    // window to FILE and closes it; QXREADER_SCREENSHOT_CLICKS names buttons
    // (comma-separated objectNames) to press first, one per second;
    // QXREADER_SCREENSHOT_SIZE=WIDTHxHEIGHT sizes the window first. --page may name a hidden page.
    const QString shot = qEnvironmentVariable("QXREADER_SCREENSHOT");
    if (!shot.isEmpty()) {
        const QStringList size = qEnvironmentVariable("QXREADER_SCREENSHOT_SIZE").split(u'x');
        if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0)
            form.resize(size[0].toInt(), size[1].toInt());
        const QStringList clicks = qEnvironmentVariable("QXREADER_SCREENSHOT_CLICKS").split(',', Qt::SkipEmptyParts);
        int at = 1500;
        for (const QString &name : clicks) {
            QTimer::singleShot(at, &form, [&form, name] {
                if (auto *b = form.findChild<QAbstractButton *>(name.trimmed()))
                    b->click();
            });
            at += 1000;
        }
        const QString page = pageArg > 0 ? args.at(pageArg + 1) : QString();
        QTimer::singleShot(at + 500, &form, [&form, shot, page] {
            if (!ShotOf(form, page).save(shot))
                qWarning("QXReader: cannot save %s", qPrintable(shot));
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close();
            form.close();
        });
    }
    return app.exec();
}
