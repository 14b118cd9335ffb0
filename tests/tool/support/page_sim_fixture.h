// What the page tests against the virtual reader share: the reader, a fresh
// program folder and main window per test function, and lookups of the
// window's controls and log lines. A test class derives from it and calls
// OpenWindow / CloseWindow from its init and cleanup slots.
#pragma once

#include <QPushButton>
#include <QStringList>
#include <memory>

#include "sim_reader.h"
#include "tool_fixture.h"

namespace qxtest {

class PageSimFixture : public QObject {
protected:
    std::unique_ptr<SimReader> sim_;
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<Window> w_;

    void OpenWindow() {
        home_ = std::make_unique<TempHome>();
        w_ = std::make_unique<Window>(qxtool::ReaderApi::Library());
    }
    void CloseWindow() {
        w_.reset();
        home_.reset();
    }
    template <class T>
    T *Find(const QString &name) {
        T *c = (*w_)->findChild<T *>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    void Click(const char *button) { Find<QPushButton>(button)->click(); }
    QStringList Lines() { return (*w_)->Log().Lines(); }
    QString LastStatus() { return w_->StatusLines().last(); }
    // The text of a status line written now (its number is the current line count).
    QString Numbered(const QString &text) { return QString("[%1] %2").arg((*w_)->Log().LineCount()).arg(text); }
    template <class F>
    auto State(F f) {
        return sim_->Reader().With(f);
    }
};

}  // namespace qxtest
