// What the model-page tests share: the main window over the real library and the virtual reader on
// COM1 (opened at start), a program folder of its own, and short ways to find controls, click them
// and read the log.
#pragma once

#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "support/sim_reader.h"
#include "support/tool_fixture.h"

namespace qxtest {

class PageTest {
public:
    // settings: the "QXReader.ini" the window starts with.
    void Start(const QByteArray &settings = {});
    void Finish();
    // With QXREADER_SCREENSHOTS naming a folder: shows the page (its tab too) and saves a picture of
    // the window as <folder>/<file>.png. Does nothing otherwise.
    void Snapshot(const QString &page, const QString &file);

    template <class T>
    T *Find(const QString &name) {
        T *c = (*w_)->findChild<T *>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    void Click(const QString &button) { Find<QPushButton>(button)->click(); }
    QWidget *Page(const QString &name) { return (*w_)->Page(name); }
    // Makes a page current as a click on its tab would.
    void ShowPage(const QString &name) { (*w_)->Pages()->setCurrentIndex((*w_)->TabIndex(name)); }
    QString LastStatus() { return w_->StatusLines().last(); }
    // The last n status lines.
    QStringList LastStatuses(int n) { return w_->StatusLines().mid(w_->StatusLines().size() - n); }
    // "[n] text" with n the number of the line just written.
    QString Numbered(const QString &text) { return QString("[%1] %2").arg((*w_)->Log().LineCount()).arg(text); }
    template <class F>
    auto State(F f) {
        return sim_->Reader().With(f);
    }
    // Settings byte n (0-10) of the record the reader holds.
    int Setting(int n) {
        return State([n](qxsim::ReaderState &s) { return int(s.Setting(n)); });
    }

    // The payload of the last request with that command code (empty when none came).
    QByteArray LastPayload(uint8_t code);

    std::unique_ptr<SimReader> sim_;
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<Window> w_;
};

}  // namespace qxtest
