#include "page_test.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>

namespace qxtest {

void PageTest::Start(const QByteArray &settings) {
    sim_ = std::make_unique<SimReader>();
    home_ = std::make_unique<TempHome>();
    if (!settings.isEmpty())
        home_->Write("QXReader.ini", settings);
    w_ = std::make_unique<Window>(qxtool::ReaderApi::Library());
}

void PageTest::Finish() {
    w_.reset();
    home_.reset();
    sim_.reset();
}

void PageTest::Snapshot(const QString &page, const QString &file) {
    const QString folder = qEnvironmentVariable("QXREADER_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    (*w_)->SetTabShown(page, true);
    (*w_)->ShowPage(page);
    (*w_)->resize(1400, 860);
    (*w_)->show();
    QTest::qWait(300);
    (*w_)->grab().save(folder + "/" + file + ".png");
}

QByteArray PageTest::LastPayload(uint8_t code) {
    return State([code](qxsim::ReaderState &s) {
        for (auto e = s.log.rbegin(); e != s.log.rend(); ++e) {
            // STX, header, address, command, length (1 + payload), time, payload, BCC, ETX.
            if (e->valid && e->frame.size() > 6 && e->frame[3] == code)
                return QByteArray(reinterpret_cast<const char *>(e->frame.data()) + 6, e->frame[4] - 1);
        }
        return QByteArray();
    });
}

}  // namespace qxtest
