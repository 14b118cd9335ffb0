/*
 * Puts a virtual reader, a temporary program folder and the main window together in that order,
 * then reads results back from the window's log, the settings file and the simulated cards. The
 * log and NewLines share the counter seen_, so a line handed out once is not returned again.
 */
#include "page_session.h"

#include <QFile>
#include <QTest>

#include "cards/registry.h"

namespace qxtest {

PageSession::PageSession(const std::vector<nlohmann::json> &cards, const QByteArray &settings)
    : sim_(std::make_unique<SimReader>()) {
    // SimReader's constructor puts card1 in the field; it leaves so that the test's cards stand
    // alone.
    sim_->Reader().RemoveCard("card1");
    for (const nlohmann::json &card : cards)
        sim_->Reader().AddCard(qxsim::MakeCard(card), card.value("name", ""));
    home_ = std::make_unique<TempHome>();
    if (!settings.isEmpty())
        home_->Write(QStringLiteral("QXReader.ini"), settings);
    w_ = std::make_unique<Window>(qxtool::ReaderApi::Library());
    if (!w_->StatusLines().contains("[4] Open port OK: COM1 Baud Rate: 115200"))
        qFatal("the virtual reader is not open on COM1");
    NewLines();
}

PageSession::~PageSession() {
    // The window goes first, while its program folder still exists.
    w_.reset();
    home_.reset();
}

QStringList PageSession::NewLines() {
    const QStringList all = w_->StatusLines();
    QStringList fresh;
    // Skips the lines already handed out and cuts the number: "[4] Open port" becomes "Open port".
    for (const QString &line : all.mid(seen_))
        fresh << (line.startsWith(u'[') ? line.mid(line.indexOf(QStringLiteral("] ")) + 2) : line);
    seen_ = int(all.size());
    return fresh;
}

bool PageSession::WaitForLine(const QString &text, int ms) {
    return QTest::qWaitFor(
        [&] {
            const QStringList all = w_->StatusLines();
            return !all.isEmpty() && all.last().endsWith(text);
        },
        ms);
}

QString PageSession::SettingsText() const {
    QFile file(home_->Path() + QStringLiteral("/QXReader.ini"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

nlohmann::json PageSession::Card(const std::string &name) {
    return sim_->Reader().With([&name](qxsim::ReaderState &s) {
        for (const auto &entry : s.field)
            if (entry.name == name)
                return entry.card->ToJson();
        return nlohmann::json();
    });
}

}  // namespace qxtest
