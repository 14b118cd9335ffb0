// Shared pieces of the workbench's Qt tests: a program folder of its own for
// each test, the main window built over a ReaderApi, and message boxes and
// file errors captured instead of shown.
#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "reader_main_form.h"
#include "result_log.h"
#include "workbench.h"

namespace qxtest {

// A fresh program folder, named by QXREADER_HOME while the object lives.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString Path() const { return dir_.path(); }
    void Write(const QString &name, const QByteArray &text) const;
    QStringList Files(const QString &sub = {}) const;  // file names in the folder (or a subfolder)

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

// A QXReader.ini that shows every page, also those hidden by default.
QByteArray AllTabsShownIni();

// The main window with captured message boxes and file errors.
struct Window {
    explicit Window(qxtool::ReaderApi &api, bool show = true);
    ~Window();
    qxtool::TReaderMainForm &operator*() { return *form; }
    qxtool::TReaderMainForm *operator->() { return form.get(); }
    // The log's lines without the blank ones.
    QStringList StatusLines() const;

    std::unique_ptr<qxtool::TReaderMainForm> form;
    QStringList messages;  // "caption|text"
    QStringList fileErrors;
};

// Runs f on the next modal dialog that opens (of type D), then returns.
template <class D, class F>
void OnNextDialog(F f);

}  // namespace qxtest

#include <QApplication>
#include <QTimer>

namespace qxtest {
template <class D, class F>
void OnNextDialog(F f) {
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(d);
        }
    });
    timer->start();
}
}  // namespace qxtest
