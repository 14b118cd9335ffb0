/*
 * Drives one page test: reader first, then program folder and window, then lookups that compare
 * the window's log with what the simulated reader holds. The window needs a running reader,
 * because OpenWindow aborts the test unless the log shows COM1 open. OpenWindow and CloseWindow
 * can be repeated over one reader, while Finish ends both.
 */
#include "page_test.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTest>

#include "cards/registry.h"

namespace qxtest {

void PageTest::Start(const QByteArray &settings) {
    StartReader();
    OpenWindow(settings);
}

void PageTest::Start(const std::vector<nlohmann::json> &cards, const QByteArray &settings) {
    StartReader();
    UseCards(cards);
    OpenWindow(settings);
}

void PageTest::Finish() {
    // The window closes before the reader behind its port is destroyed.
    CloseWindow();
    sim_.reset();
}

void PageTest::StartReader(qxsim::Reader *second) {
    sim_.reset();  // one reader at a time holds COM1
    sim_ = std::make_unique<SimReader>(second);
}

void PageTest::UseCards(const std::vector<nlohmann::json> &cards) {
    sim_->Reader().RemoveCard("card1");
    for (const nlohmann::json &card : cards)
        sim_->Reader().AddCard(qxsim::MakeCard(card), card.value("name", ""));
}

void PageTest::OpenWindow(const QByteArray &settings) {
    home_ = std::make_unique<TempHome>();
    if (!settings.isEmpty())
        home_->Write("QXReader.ini", settings);
    w_ = std::make_unique<Window>(qxtool::ReaderApi::Library());
    if (!w_->StatusLines().contains("[4] Open port OK: COM1 Baud Rate: 115200"))
        qFatal("the virtual reader is not open on COM1");
    // A new window has a new log, so counting restarts at 0; the call below then consumes the
    // start-up lines.
    seen_ = 0;
    NewLines();
}

void PageTest::CloseWindow() {
    w_.reset();
    home_.reset();
}

void PageTest::Snapshot(const QString &page, const QString &file) {
    const QString folder = qEnvironmentVariable("QXREADER_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    (*w_)->SetTabShown(page, true);
    (*w_)->ShowPage(page);
    (*w_)->resize(1280, 760);
    (*w_)->show();
    // Runs the event loop so that the window is laid out and painted before it is grabbed.
    QTest::qWait(300);
    (*w_)->grab().save(folder + "/" + file + ".png");
}

QStringList PageTest::NewLines() {
    const QStringList all = w_->StatusLines();
    QStringList fresh;
    for (const QString &line : all.mid(seen_))
        fresh << (line.startsWith(u'[') ? line.mid(line.indexOf(QStringLiteral("] ")) + 2) : line);
    seen_ = int(all.size());
    return fresh;
}

bool PageTest::WaitForLine(const QString &text, int ms) {
    // qWaitFor processes events between checks, which lets timer steps in the window go on.
    return QTest::qWaitFor(
        [&] {
            const QStringList all = w_->StatusLines();
            return !all.isEmpty() && all.last().endsWith(text);
        },
        ms);
}

QString PageTest::SettingsText() const {
    QFile file(home_->Path() + QStringLiteral("/QXReader.ini"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

nlohmann::json PageTest::CardState(const std::string &name) {
    return State([&name](qxsim::ReaderState &s) {
        for (const auto &entry : s.field)
            if (entry.name == name)
                return entry.card->ToJson();
        return nlohmann::json();
    });
}

// Searches the log from the newest request back. Six bytes precede the payload and two follow it,
// so a frame of 11 bytes yields 3 payload bytes starting at index 6, and one of 8 yields an empty
// array.
QByteArray PageTest::LastPayload(uint8_t code) {
    return State([code](qxsim::ReaderState &s) {
        for (auto e = s.log.rbegin(); e != s.log.rend(); ++e) {
            // STX, header, address, command, length, time, payload, BCC, ETX.
            if (e->valid && e->frame.size() > 7 && e->frame[3] == code)
                return QByteArray(reinterpret_cast<const char *>(e->frame.data()) + 6,
                                  static_cast<qsizetype>(e->frame.size()) - 8);
        }
        return QByteArray();
    });
}

}  // namespace qxtest
