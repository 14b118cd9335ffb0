// A card page's session against the virtual reader: the main window on COM1 (the virtual reader on
// a pseudo-terminal, through the real library) with the cards of a test in the field, and the
// lookups the page tests share.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "support/sim_reader.h"
#include "support/tool_fixture.h"

namespace qxtest {

class PageSession {
public:
    // The virtual reader's own MIFARE card leaves the field; these cards take its place. settings:
    // the text of QXReader.ini when the window starts.
    explicit PageSession(const std::vector<nlohmann::json> &cards, const QByteArray &settings = {});
    ~PageSession();

    qxsim::Reader &Reader() { return sim_->Reader(); }
    Window &Win() { return *w_; }

    template <class T>
    T *Find(const char *name) {
        T *c = (*w_)->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    void Click(const char *button) { Find<QPushButton>(button)->click(); }
    void SetText(const char *edit, const QString &text) { Find<QLineEdit>(edit)->setText(text); }
    QString Text(const char *edit) { return Find<QLineEdit>(edit)->text(); }
    // Log lines written since the last call, without blank lines and without the "[n] " numbers.
    QStringList NewLines();
    // Waits until the last log line ends with text (work done in timer steps or on a worker).
    bool WaitForLine(const QString &text, int ms = 10000);
    // The card's state as the virtual reader reports it (sim/FAMILIES.md).
    nlohmann::json Card(const std::string &name);
    QString SettingsText() const;
    // Requests the reader received with that command code so far.
    int Commands(uint8_t code) const { return sim_->CountCommands(code); }

private:
    std::unique_ptr<SimReader> sim_;
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<Window> w_;
    int seen_ = 0;
};

}  // namespace qxtest
