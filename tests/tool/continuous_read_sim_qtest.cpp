// The connection bar's continuous read against the virtual reader: a MIFARE card's UID, an ISO 15693
// tag's UID and the reader's own reports show up as cards come and go (the reader's field is changed
// while the read runs), the window stays usable, and "STOP" ends the read within one cycle.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTest>

#include "cards/registry.h"
#include "support/page_test.h"

using namespace qxtest;

class ContinuousReadSimTest : public QObject, public PageTest {
    Q_OBJECT

    bool Logged(const QString &text) const {
        for (const QString &line : (*w_)->Log().Lines())
            if (line.endsWith(text))
                return true;
        return false;
    }
    void StartRead(bool cardUid, bool iso15693) {
        (*w_)->Log().Clear();
        Find<QCheckBox>("cbCardUID")->setChecked(cardUid);
        Find<QCheckBox>("cbSupport15693")->setChecked(iso15693);
        Click("BuContinueReadSNR");
        QVERIFY(!Find<QPushButton>("BuContinueReadSNR")->isEnabled());
        QVERIFY(Find<QPushButton>("BtStop")->isEnabled());
        QVERIFY(!(*w_)->Pages()->isEnabled());
    }
    // "STOP", then the read must be over within one cycle.
    void StopRead() {
        QElapsedTimer clock;
        clock.start();
        Click("BtStop");
        QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>("BuContinueReadSNR")->isEnabled(), 1500);
        QVERIFY2(clock.elapsed() < 1300, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!Find<QPushButton>("BtStop")->isEnabled());
        QVERIFY((*w_)->Pages()->isEnabled());
        const int lines = (*w_)->Log().LineCount();
        QTest::qWait(500);
        QCOMPARE((*w_)->Log().LineCount(), lines);
    }

private slots:
    void initTestCase() { Start(); }
    void cleanupTestCase() { Finish(); }

    void mifareCardsComeAndGo() {
        StartRead(true, false);
        QTRY_VERIFY_WITH_TIMEOUT(Logged("] Select card[A1B2C3D4](OK)"), 3000);
        QCOMPARE(State([](qxsim::ReaderState &s) { return int(s.wiegand_status); }), 19);
        sim_->Reader().RemoveCard("card1");
        QTRY_VERIFY_WITH_TIMEOUT(Logged("] Select card -( ERROR -->No card reply --11)"), 3000);
        sim_->Reader().AddCard(qxsim::MakeCard({{"type", "mifare1k"}, {"uid", "0A0B0C0D"}}), "card2");
        QTRY_VERIFY_WITH_TIMEOUT(Logged("] Select card[0A0B0C0D](OK)"), 3000);
        Snapshot("TabEvaluation", "continuous_read");
        StopRead();
        sim_->Reader().RemoveCard("card2");
    }

    void iso15693TagsComeAndGo() {
        StartRead(true, true);
        QTRY_VERIFY_WITH_TIMEOUT(Logged("] ISO15693 Inventory -( ERROR -->No card reply --11)"), 3000);
        sim_->Reader().AddCard(qxsim::MakeCard({{"type", "iso15693"}, {"uid", "0807060504030201"}}), "tag");
        QTRY_VERIFY_WITH_TIMEOUT(Logged("] ISO15693 Inventory (OK) UID:08 07 06 05 04 03 02 01"), 3000);
        StopRead();
        sim_->Reader().RemoveCard("tag");
    }

    void theReadersOwnReports() {
        State([](qxsim::ReaderState &s) {
            s.wiegand_record[3] = 0x10;  // reader enabled; the read sends status 19
            s.wiegand_record[7] = 0x08;  // serial output "HEX": the bare UID
        });
        StartRead(false, false);
        QTest::qWait(300);
        sim_->Reader().AddCard(qxsim::MakeCard({{"type", "mifare1k"}, {"uid", "11223344"}}), "card3");
        QTRY_VERIFY_WITH_TIMEOUT((*w_)->Log().Lines().contains("11 22 33 44"), 4000);
        StopRead();
        sim_->Reader().RemoveCard("card3");
    }

    void theWindowGoesAwayWhileReading() {
        StartRead(true, false);
        QTRY_VERIFY_WITH_TIMEOUT(Logged("] Select card -( ERROR -->No card reply --11)"), 3000);
        w_.reset();  // the worker ends before the window's parts go
    }
};

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ContinuousReadSimTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "continuous_read_sim_qtest.moc"
