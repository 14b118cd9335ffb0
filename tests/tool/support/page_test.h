// What the page tests against the virtual reader share: the virtual reader on COM1 (through the real
// library), a program folder of its own and the main window over it, and short ways to find controls,
// click them, read the log and look at the reader's state. A test class derives from it (beside
// QObject) and starts the reader and the window from its init slots: Start/Finish for both at once,
// or StartReader once and OpenWindow/CloseWindow per test function.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/sim_reader.h"
#include "support/tool_fixture.h"

namespace qxtest {

class PageTest {
public:
    // The reader, then the window. settings: the "QXReader.ini" the window starts with.
    void Start(const QByteArray &settings = {});
    // The same with these cards in the field instead of the reader's own MIFARE card.
    void Start(const std::vector<nlohmann::json> &cards, const QByteArray &settings = {});
    void Finish();

    // The virtual reader on COM1; a second reader (another address) shares the line when given.
    void StartReader(qxsim::Reader *second = nullptr);
    // The reader's own MIFARE card leaves the field; these cards take its place (under their "name").
    void UseCards(const std::vector<nlohmann::json> &cards);
    // A fresh program folder (settings: its "QXReader.ini") and the main window, open on COM1.
    void OpenWindow(const QByteArray &settings = {});
    void CloseWindow();

    // With QXREADER_SCREENSHOTS naming a folder: shows the page (its tab too) and saves a picture of
    // the window as <folder>/<file>.png. Does nothing otherwise.
    void Snapshot(const QString &page, const QString &file);

    // The control of that name in the window (or in `in`, a dialog of its own).
    template <class T>
    T *Find(const QString &name, QObject *in = nullptr) {
        T *c = (in ? in : static_cast<QObject *>(w_->form.get()))->findChild<T *>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    void Click(const QString &button) { Find<QPushButton>(button)->click(); }
    void SetText(const QString &edit, const QString &text) { Find<QLineEdit>(edit)->setText(text); }
    QString Text(const QString &edit) { return Find<QLineEdit>(edit)->text(); }
    QWidget *Page(const QString &name) { return (*w_)->Page(name); }
    qxtool::Workbench &Bench() { return (*w_)->Bench(); }
    // Makes a page current as a click on its tab would.
    void ShowPage(const QString &name) { (*w_)->Pages()->setCurrentIndex((*w_)->TabIndex(name)); }

    // The log's lines, blank ones included.
    QStringList Lines() { return (*w_)->Log().Lines(); }
    QString LastStatus() { return w_->StatusLines().last(); }
    // The last n status lines.
    QStringList LastStatuses(int n) { return w_->StatusLines().mid(w_->StatusLines().size() - n); }
    // "[n] text" with n the number of the line just written (or of the one `back` lines before it).
    QString Numbered(const QString &text, int back = 0) {
        return QString("[%1] %2").arg((*w_)->Log().LineCount() - back).arg(text);
    }
    // Status lines written since the last call (or since the window opened), without the "[n] " numbers.
    QStringList NewLines();
    // Waits until the last status line ends with text (work done in timer steps or on a worker).
    bool WaitForLine(const QString &text, int ms = 10000);
    // The text of "QXReader.ini" as the program folder holds it now.
    QString SettingsText() const;

    template <class F>
    auto State(F f) {
        return sim_->Reader().With(f);
    }
    // Settings byte n (0-10) of the record the reader holds.
    int Setting(int n) {
        return State([n](qxsim::ReaderState &s) { return int(s.Setting(n)); });
    }
    // The state of the card of that name as the virtual reader reports it (sim/FAMILIES.md).
    nlohmann::json CardState(const std::string &name);
    // The payload of the last request with that command code (empty when none came).
    QByteArray LastPayload(uint8_t code);

    std::unique_ptr<SimReader> sim_;
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<Window> w_;

private:
    int seen_ = 0;
};

}  // namespace qxtest
