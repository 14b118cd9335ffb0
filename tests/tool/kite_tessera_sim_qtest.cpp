// The reader-key page against the virtual reader's DES: the host proves its key (count 8 shows
// "Auth success!!"), the reader proves its key ("Compare" says "Success", lower-case digits "Fail"),
// the factory key from the settings file, and blocks that do not read send nothing.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "support/page_test.h"

using namespace qxtest;

class KiteTesseraSimTest : public QObject, public PageTest {
    Q_OBJECT

    QLineEdit *Edit(const char *name) { return Find<QLineEdit>(name); }
    // Clicks "Compare" and returns the box's "caption|text".
    QString Compare() {
        QString shown;
        OnNextDialog<QMessageBox>([&shown](QMessageBox *box) {
            shown = box->windowTitle() + "|" + box->text();
            box->accept();
        });
        Click("Compare");
        return shown;
    }

private slots:
    void initTestCase() { Start("[KiteTessera]\nFactoryReaderKey=0123456789ABCDEF\n"); }
    void cleanupTestCase() {
        Snapshot("TabKiteTessera", "egret_tessera");
        Finish();
    }

    void factoryKeyFromTheSettingsFile() {
        for (const char *name : {"EdReaderKey", "EdReaderKey1", "EdHostRandom"})
            QCOMPARE(Edit(name)->text(), QStringLiteral("0123456789ABCDEF"));
        QCOMPARE(Edit("EdRandomNUM")->text(), QString(16, '0'));
        QCOMPARE(Find<QLabel>("LbAuthResult")->text(), QStringLiteral("Auth failed!!"));
    }

    void hostProvesItsKey() {
        Click("SetKiteReaderKey");
        QCOMPARE(LastStatus(), Numbered("SetKiteReaderKey (OK)!"));
        const auto held = State([](qxsim::ReaderState &s) { return s.parts.kite.key; });
        QCOMPARE(held, (std::array<uint8_t, 8>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));

        Click("GetKiteReaderRandomNUM");
        QCOMPARE(LastStatus(), Numbered("GetKiteReaderRandomNUM (OK)!"));
        QVERIFY(Edit("EdRandomNUM")->text() != QString(16, '0'));
        QVERIFY(Edit("EdDESKey")->text() != QString(16, '0'));
        Click("AuthenticationKiteDESKey");
        QCOMPARE(LastStatus(), Numbered("AuthenticationKiteDESKey (OK)!"));
        QCOMPARE(Edit("EdAuthTimes")->text(), QStringLiteral("8"));
        QCOMPARE(Find<QLabel>("LbAuthResult")->text(), QStringLiteral("Auth success!!"));

        // The same answer again: the challenge is used up, the reader refuses.
        Click("AuthenticationKiteDESKey");
        QCOMPARE(LastStatus(), Numbered("AuthenticationKiteDESKey -( ERROR -->No Authentication Possible --20)"));
        QCOMPARE(Edit("EdAuthTimes")->text(), QStringLiteral("8"));

        Click("GetKiteAuthErrorTimes");  // one accepted authentication so far
        QCOMPARE(LastStatus(), Numbered("GetKiteAuthTimeCount (OK)!"));
        QCOMPARE(Edit("EdAuthTimes")->text(), QStringLiteral("1"));
        QCOMPARE(Find<QLabel>("LbAuthResult")->text(), QStringLiteral("Auth failed!!"));
    }

    void readerProvesItsKey() {
        Click("SetKiteReaderKey1");
        QCOMPARE(LastStatus(), Numbered("SetKiteReaderKey (OK)!"));
        const int lines = (*w_)->Log().LineCount();
        Click("GetHostRandom");
        QCOMPARE((*w_)->Log().LineCount(), lines);  // nothing logged
        const QString first = Edit("EdHostRandom")->text();
        QVERIFY(first != QStringLiteral("0123456789ABCDEF"));
        Click("GetKiteDesKey");
        QCOMPARE(LastStatus(), Numbered("GetKiteDesKey (OK)!"));
        QCOMPARE(Edit("EdKiteDES")->text(), Edit("EdHostDES")->text());
        QCOMPARE(Compare(), QStringLiteral("Prompt|Success"));

        Click("GetHostRandom");  // a fresh random block each time
        QVERIFY(Edit("EdHostRandom")->text() != first);
        QCOMPARE(Compare(), QStringLiteral("Prompt|Fail"));

        // Lower-case digits are the same key to the reader, but not the same text.
        Edit("EdHostRandom")->setText("a1b2c3d4e5f60718");
        Click("GetKiteDesKey");
        Edit("EdKiteDES")->setText(Edit("EdKiteDES")->text().toLower());
        QCOMPARE(Compare(), QStringLiteral("Prompt|Fail"));
    }

    // A block is all 16 digits or nothing is sent: a short reader key is no longer padded with zeros.
    void badBlocksSendNothing() {
        w_->messages.clear();
        const int sets = sim_->CountCommands(0x9A);
        for (const char *bad : {"0123456789ABCDE", "01234567G9ABCDEF", "0102", ""}) {
            Edit("EdReaderKey")->setText(bad);
            Click("SetKiteReaderKey");
            QCOMPARE(LastStatus(), Numbered("ReaderKey(8 BYTE) - needs 16 hex digits (0-9, A-F); nothing was sent"));
            QCOMPARE(Edit("EdReaderKey")->text(), QString(bad));
        }
        Edit("EdHostRandom")->setText("12");
        Click("GetKiteDesKey");
        QCOMPARE(LastStatus(), Numbered("Host Random(8 BYTE) - needs 16 hex digits (0-9, A-F); nothing was sent"));
        QCOMPARE(sim_->CountCommands(0x9A), sets);
        QVERIFY(w_->messages.isEmpty());
    }

    void captionsAreTheFieldNames() {
        for (const char *caption : {"ReaderKey(8 BYTE)", "RandomNUM(8 BYTE)", "DESKey(8 BYTE)", "Host Random(8 BYTE)",
                                    "Host DES(Host Random)(8 BYTE)", "Kite DES(Host Random)(8 BYTE)"}) {
            bool found = false;
            for (QLabel *l : Page("TabKiteTessera")->findChildren<QLabel *>())
                found = found || l->text() == QLatin1String(caption);
            QVERIFY2(found, caption);
        }
    }
};

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KiteTesseraSimTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "kite_tessera_sim_qtest.moc"
