// The connection bar's caption states and library calls for serial, TCP/IP
// and USB, the remote-address action and the USB selection dialog.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "connection_bar.h"
#include "support/recording_api.h"
#include "support/tool_fixture.h"
#include "usb_select_dialog.h"

using namespace qxtest;

// Works the connection bar of a real window whose library calls go to a RecordingApi, which keeps
// them as text in calls and takes return values from results. Every test builds its own home, api
// and window in that order, so the window is destroyed before the api it uses. Opening the window
// already makes calls, so tests that compare an exact list clear it first. The port list decides
// what the one button does: item 0 is USB, item 1 UDP, and item n from 2 on is COM(n-1).
class ConnectionBarTest : public QObject {
    Q_OBJECT
private slots:
    void captionStatesFollowThePortList() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        auto *bar = w->Bar();
        auto *button = bar->OpenPortButton();
        auto *baud = w->findChild<QComboBox *>("BaudrateBox");
        auto *net = w->findChild<QGroupBox *>("GroupBox41");
        QCOMPARE(button->text(), QStringLiteral("Close Port"));  // COM1 opened at first show

        const struct {
            int item;
            const char *caption;
            bool baudEnabled, netEnabled;
        } cases[] = {{1, "QX_UDPRun", false, true}, {0, "USB Port", false, false}, {4, "Open Port", true, false}};
        // Choosing an item updates the caption and the two enabled states: the baud rate is for
        // serial ports and the network group for UDP, while USB uses neither.
        for (const auto &c : cases) {
            bar->CommPort()->setCurrentIndex(c.item);
            QCOMPARE(button->text(), QString::fromLatin1(c.caption));
            QCOMPARE(baud->isEnabled(), c.baudEnabled);
            QCOMPARE(net->isEnabled(), c.netEnabled);
        }
        // Changing the list never closes what is open.
        QVERIFY(api.CallsTo("CloseComm").isEmpty());
        // The last row chose item 4, which is COM3, so the choice is stored even though that port
        // was not opened.
        QCOMPARE(w->Bench().state.portName, QStringLiteral("COM3"));
    }

    void serialOpenAndClose() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        auto *bar = w->Bar();
        w->findChild<QComboBox *>("BaudrateBox")->setCurrentIndex(3);  // 19200
        bar->CommPort()->setCurrentIndex(3);                           // COM2, COM1 stays open
        // Drops the calls made while the window opened COM1, so the exact list below holds just
        // what the click causes.
        api.calls.clear();
        bar->OpenPortButton()->click();
        // The exact list also shows that the communication type is set before the port is opened,
        // and that COM1 is not closed first.
        QCOMPARE(api.calls,
                 (QStringList{"QX_SetCommunicationType(0)", "SetRS232BytesTimeOut(17)", "OpenComm(COM2,19200)"}));
        QCOMPARE(w.StatusLines().last(), QString("[%1] Open port OK: COM2 Baud Rate: 19200").arg(w->Log().LineCount()));
        QCOMPARE(w->Bench().state.baudRate, 19200);
        bar->OpenPortButton()->click();
        QVERIFY(api.calls.contains("CloseComm()"));
        QCOMPARE(bar->OpenPortButton()->text(), QStringLiteral("Open Port"));

        // From here on OpenComm reports failure. The caption must then stay on "Open Port", since
        // it follows the result and not the click.
        api.results["OpenComm"] = -1;
        bar->OpenPortButton()->click();
        QCOMPARE(w.StatusLines().last(), QString("[%1] Open port failed!").arg(w->Log().LineCount()));
        QCOMPARE(bar->OpenPortButton()->text(), QStringLiteral("Open Port"));
    }

    void udpRunStopAndRemoteAddress() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        auto *bar = w->Bar();
        bar->CommPort()->setCurrentIndex(1);
        w->findChild<QLineEdit *>("LabeledEdit8")->setText("4000");
        w->findChild<QLineEdit *>("LabeledEdit1")->setText("10.0.0.7");
        w->findChild<QLineEdit *>("LabeledEdit7")->setText("2001");
        api.calls.clear();
        // Line numbers count blank lines too. The first message is before + 2, and two blanks put
        // the second at before + 5.
        const int before = w->Log().LineCount();
        bar->OpenPortButton()->click();
        QCOMPARE(api.calls,
                 (QStringList{"QX_SetCommunicationType(2)", "QX_UDPRun(4000)", "QX_SetRemoteIPPort(10.0.0.7,2001)"}));
        // status line, blank unnumbered line, status line
        QCOMPARE(w->Log().Lines().mid(before),
                 (QStringList{"", QString("[%1] Call QX_UDPRun() OK! Local UDP Port is: 4000").arg(before + 2), "", "",
                              QString("[%1] Call QX_SetRemoteIPPort() OK! 10.0.0.7 : 2001").arg(before + 5)}));
        QCOMPARE(bar->OpenPortButton()->text(), QStringLiteral("QX_UDPStop"));
        bar->OpenPortButton()->click();
        QVERIFY(api.calls.contains("QX_UDPStop()"));
        QCOMPARE(bar->OpenPortButton()->text(), QStringLiteral("QX_UDPRun"));

        // The failure result stays set for the rest of the test. The caption therefore stays at
        // "QX_UDPRun", and the later clicks try to start again instead of stopping.
        api.results["QX_UDPRun"] = -1;
        bar->OpenPortButton()->click();
        QCOMPARE(w.StatusLines().last(), QString("[%1] Call QX_UDPRun() Failed!").arg(w->Log().LineCount()));
        QCOMPARE(bar->OpenPortButton()->text(), QStringLiteral("QX_UDPRun"));

        // A port that is no number stops before the library is called.
        w->findChild<QLineEdit *>("LabeledEdit8")->setText("40x");
        api.calls.clear();
        bar->OpenPortButton()->click();
        QVERIFY(api.CallsTo("QX_UDPRun").isEmpty());
        QCOMPARE(w.messages.last(), QStringLiteral("QXReader|'40x' is not a valid integer value"));

        // Ports outside 1-65535 never reach the library (a 16-bit port would wrap).
        const struct {
            const char *edit, *text;
        } outOfRange[] = {{"LabeledEdit8", "99999"},
                          {"LabeledEdit8", "-1"},
                          {"LabeledEdit8", "0"},
                          {"LabeledEdit7", "99999"},
                          {"LabeledEdit7", "65536"}};
        for (const auto &c : outOfRange) {
            // Both ports are reset to good values first, so that the row's one field is the only
            // reason for the refusal.
            w->findChild<QLineEdit *>("LabeledEdit8")->setText("4000");
            w->findChild<QLineEdit *>("LabeledEdit7")->setText("2001");
            w->findChild<QLineEdit *>(c.edit)->setText(c.text);
            api.calls.clear();
            w.messages.clear();
            // The local port is checked by the open button and the remote port by Button5, so each
            // field needs its own click.
            if (QString(c.edit) == "LabeledEdit8") {
                bar->OpenPortButton()->click();
            } else {
                w->findChild<QPushButton *>("Button5")->click();
            }
            QVERIFY2(api.CallsTo("QX_UDPRun").isEmpty() && api.CallsTo("QX_SetRemoteIPPort").isEmpty(), c.text);
            QCOMPARE(w.messages,
                     QStringList{QString("QXReader|'%1' is not a valid port number (1-65535)").arg(c.text)});
        }
    }

    void readerAddressList() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        w->Bar()->ReaderAddress()->setCurrentIndex(255);
        // The list index is the device address itself, up to 255.
        QCOMPARE(w->Bench().state.deviceAddress, 255);
    }

    void usbDialogSelectsReaders() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        auto *bar = w->Bar();
        bar->CommPort()->setCurrentIndex(0);
        api.usbReaders = {0, 2};
        int pass = 0;
        // First opening: nothing selected yet, then search, pick "2", then the driver item.
        OnNextDialog<qxtool::TfmUSBSelect>([&](qxtool::TfmUSBSelect *d) {
            QCOMPARE(d->ReaderList()->count(), 1);
            d->UseReaderClick();
            d->btnOpenClick();
            QStringList items;
            for (int i = 0; i < d->ReaderList()->count(); ++i)
                items << d->ReaderList()->itemText(i);
            // The two readers found come before the driver item, which was the only entry until
            // the search.
            QCOMPARE(items, (QStringList{"0", "2", "Using Driver V1.0"}));
            d->ReaderList()->setCurrentIndex(1);
            d->UseReaderClick();
            d->ReaderList()->setCurrentIndex(2);
            d->UseReaderClick();
            d->btnCloseClick();
            QCOMPARE(d->ReaderList()->count(), 1);
            // Reached only if the checks above hold, as a failing QCOMPARE returns from the lambda
            // alone. The check of pass after the click catches that, and also a dialog that did
            // not open.
            ++pass;
            d->close();
        });
        const int lines = w->Log().LineCount();
        bar->OpenPortButton()->click();
        QCOMPARE(pass, 1);
        // The middle call passes the reader's number 2, taken from the item's text, and not its
        // index 1. The driver item gives -1.
        QCOMPARE(api.CallsTo("UsingUSBPort"), (QStringList{"UsingUSBPort(-1)", "UsingUSBPort(2)", "UsingUSBPort(-1)"}));
        QVERIFY(api.calls.contains("CloseUSBPorts()"));
        QCOMPARE(bar->OpenPortButton()->text(), QStringLiteral("USB Port"));
        QCOMPARE(w->Log().LineCount(), lines);  // the dialog logs nothing

        // The dialog is kept for the run.
        qxtool::TfmUSBSelect *first = bar->UsbDialog();
        OnNextDialog<qxtool::TfmUSBSelect>([](qxtool::TfmUSBSelect *d) { d->close(); });
        bar->OpenPortButton()->click();
        QCOMPARE(bar->UsbDialog(), first);
        // Still one search after the second opening: showing the kept dialog again does not search
        // by itself.
        QCOMPARE(api.CallsTo("SearchUSBReadersCallBack").size(), 1);
    }

    void portItemsShowTheirDevices() {
        TempHome home;
        RecordingApi api;
        // The variable is needed only while the window is built, as the tooltip keeps the path
        // after it is unset. Unsetting it keeps it out of other tests.
        qputenv("QXAPI_COM3", "/dev/pts/77");
        Window w(api, false);
        qunsetenv("QXAPI_COM3");
        auto *list = w->Bar()->CommPort();
        QCOMPARE(list->itemData(4, Qt::ToolTipRole).toString(), QStringLiteral("/dev/pts/77"));
        // Without a variable the port falls back to the numbered serial device: item 13 is COM12,
        // whose device number is one lower, 11.
        QCOMPARE(list->itemData(13, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyS11"));
    }
};

int main(int argc, char **argv) {
    // Must come before QApplication, whose constructor picks the platform plugin. The offscreen
    // one lets the test run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConnectionBarTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "connection_bar_qtest.moc"
