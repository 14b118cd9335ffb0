/*
 * Gives each test its own program folder and a main window whose message boxes and file errors end
 * up in lists. The folder is found through QXREADER_HOME, so a TempHome must exist before the
 * Window is built and outlive it.
 */
#include "tool_fixture.h"

#include <QFile>
#include <QTest>

#include "result_log.h"
#include "workbench.h"

namespace qxtest {

TempHome::TempHome() : previous_(qgetenv("QXREADER_HOME")) {
    qputenv("QXREADER_HOME", dir_.path().toLocal8Bit());
}

TempHome::~TempHome() {
    // An empty earlier value is treated like an unset one.
    if (previous_.isEmpty()) {
        qunsetenv("QXREADER_HOME");
    } else {
        qputenv("QXREADER_HOME", previous_);
    }
}

void TempHome::Write(const QString &name, const QByteArray &text) const {
    QFile f(dir_.path() + "/" + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

QStringList TempHome::Files(const QString &sub) const {
    return QDir(sub.isEmpty() ? dir_.path() : dir_.path() + "/" + sub).entryList(QDir::Files, QDir::Name);
}

Window::Window(qxtool::ReaderApi &api, bool show) : form(std::make_unique<qxtool::TReaderMainForm>(api)) {
    // Hooked before show(), so messages raised during the first show are captured too.
    form->Bench().SetMessageHook([this](qxtool::Workbench::MessageKind, const QString &caption, const QString &text) {
        messages << caption + "|" + text;
    });
    form->Log().SetErrorReporter([this](const QString &e) { fileErrors << e; });
    if (show) {
        form->show();
        // Keeps events running until the form reports that its first show is finished.
        QTRY_VERIFY(form->FirstShowDone());
    }
}

Window::~Window() {
    if (form && form->isVisible())
        form->close();
}

QStringList Window::StatusLines() const {
    QStringList out;
    for (const QString &l : form->Log().Lines())
        if (!l.isEmpty())
            out << l;
    return out;
}

QByteArray AllTabsShownIni() {
    QByteArray ini = "[TabIndex]\n";
    for (const char *key : {"QX10", "QX11", "QX12", "QX13", "QX14", "Debug"})
        ini += QByteArray(key) + "=1\n";
    return ini;
}

}  // namespace qxtest
