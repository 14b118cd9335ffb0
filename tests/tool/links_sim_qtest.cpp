// The connection bar over the network and USB links, through the real
// library, to the virtual reader: a user picks "TCP/IP" or "USB", fills in
// the fields or the USB selection dialog, presses the buttons, and a reader
// call of the evaluation page then goes over that link.
#include <qxapi.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "cards/registry.h"
#include "connection_bar.h"
#include "links/udp_link.h"
#include "links/usb_link.h"
#include "raw_client.h"
#include "reader.h"
#include "reader_api.h"
#include "support/tool_fixture.h"
#include "usb_select_dialog.h"

using namespace qxtest;

// Ends the test function when the firmware version did not arrive.
#define EXPECT_FIRMWARE_VERSION(link)   \
    do {                                \
        ExpectFirmwareVersion(link);    \
        if (QTest::currentTestFailed()) \
            return;                     \
    } while (0)

class LinksSimTest : public QObject {
    Q_OBJECT
    qxsim::Reader reader_;
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<Window> w_;

    template <class T, class P>
    static T *Find(P *parent, const char *name) {
        T *c = parent->template findChild<T *>(name);
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    template <class T>
    T *Find(const char *name) {
        return Find<T>(w_->form.get(), name);
    }
    QPushButton *PortButton() { return (*w_)->Bar()->OpenPortButton(); }
    QString LastStatus() { return w_->StatusLines().last(); }
    QString Numbered(const QString &text, int back = 0) {
        return QString("[%1] %2").arg((*w_)->Log().LineCount() - back).arg(text);
    }
    // "Get Firmware Version" from the evaluation page logs the reader's version
    // and reached the reader through that link.
    void ExpectFirmwareVersion(qxsim::Link &link) {
        const unsigned long before = link.Requests();
        Find<QPushButton>("BuGetFVersion")->click();
        QCOMPARE(LastStatus(), Numbered("Firmware  Version: QXSIM-1.0 virtual reader"));
        QCOMPARE(Find<QLineEdit>("etFVersion")->text(), QStringLiteral("QXSIM-1.0 virtual reader"));
        QVERIFY(link.Requests() > before);
    }

private slots:
    void initTestCase() {
        reader_.AddCard(qxsim::MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}}), "card1");
        // The settings' default port COM1 stays closed: no serial reader here.
        qputenv("QXAPI_COM1", "/nonexistent/qxreader-links-test");
    }
    void init() {
        home_ = std::make_unique<TempHome>();
        w_ = std::make_unique<Window>(qxtool::ReaderApi::Library());
        QCOMPARE(LastStatus(), QStringLiteral("[4] Open port failed!"));
    }
    void cleanup() {
        QX_UDPStop();  // whatever a failed case left open
        CloseUSBPorts();
        w_.reset();
        home_.reset();
    }

    void udpLink() {
        qxsim::UdpLink link("127.0.0.1", 0);
        link.Attach(reader_);
        link.Start();

        (*w_)->Bar()->CommPort()->setCurrentText("TCP/IP");
        QCOMPARE(PortButton()->text(), QStringLiteral("QX_UDPRun"));
        QVERIFY(Find<QWidget>("GroupBox41")->isEnabled());
        const QString local = QString::number(qxsim::FreeUdpPort());
        const QString remote = QString::number(link.Port());
        Find<QLineEdit>("LabeledEdit8")->setText(local);
        Find<QLineEdit>("LabeledEdit1")->setText("127.0.0.1");
        Find<QLineEdit>("LabeledEdit7")->setText(remote);
        PortButton()->click();
        QCOMPARE(w_->StatusLines().mid(w_->StatusLines().size() - 2),
                 (QStringList{Numbered("Call QX_UDPRun() OK! Local UDP Port is: " + local, 3),
                              Numbered("Call QX_SetRemoteIPPort() OK! 127.0.0.1 : " + remote)}));
        QCOMPARE(PortButton()->text(), QStringLiteral("QX_UDPStop"));
        EXPECT_FIRMWARE_VERSION(link);

        // A reader behind another port: "QX_SetRemoteIPPort" points the link there.
        qxsim::UdpLink other("127.0.0.1", 0);
        other.Attach(reader_);
        other.Start();
        Find<QLineEdit>("LabeledEdit7")->setText(QString::number(other.Port()));
        Find<QPushButton>("Button5")->click();
        QCOMPARE(LastStatus(), Numbered("Call QX_SetRemoteIPPort() OK! 127.0.0.1 : " + QString::number(other.Port())));
        const unsigned long first = link.Requests();
        EXPECT_FIRMWARE_VERSION(other);
        QCOMPARE(link.Requests(), first);

        PortButton()->click();
        QCOMPARE(PortButton()->text(), QStringLiteral("QX_UDPRun"));
        Find<QPushButton>("BuGetFVersion")->click();
        QCOMPARE(LastStatus(), Numbered("GetVersionNum() fail!"));

        // Running again on the same local port works: the stop released it.
        PortButton()->click();
        QCOMPARE(PortButton()->text(), QStringLiteral("QX_UDPStop"));
        EXPECT_FIRMWARE_VERSION(other);
    }

    void usbLink() {
        QTemporaryDir dir;
        qxsim::UsbLink link(qxsim::UsbDevice{dir.path().toStdString(), 2, "04d8:000c", "sim0"});
        link.Attach(reader_);
        link.Start();
        qputenv("QXAPI_USB_DIR", dir.path().toLocal8Bit());

        (*w_)->Bar()->CommPort()->setCurrentText("USB");
        QCOMPARE(PortButton()->text(), QStringLiteral("USB Port"));
        QVERIFY(!Find<QWidget>("GroupBox41")->isEnabled());
        const int lines = (*w_)->Log().LineCount();

        QStringList found;
        OnNextDialog<qxtool::TfmUSBSelect>([&found](qxtool::TfmUSBSelect *d) {
            Find<QPushButton>(d, "btnOpen")->click();
            QComboBox *list = d->ReaderList();
            for (int i = 0; i < list->count(); ++i)
                found << list->itemText(i);
            found << list->currentText();  // the selection after the search
            Find<QPushButton>(d, "Button1")->click();
            Find<QPushButton>(d, "btnExit")->click();
        });
        PortButton()->click();  // returns when the dialog closed
        QCOMPARE(found, (QStringList{"0", "Using Driver V1.0", "0"}));
        QCOMPARE(PortButton()->text(), QStringLiteral("USB Port"));
        QCOMPARE((*w_)->Log().LineCount(), lines);  // the dialog logs nothing
        EXPECT_FIRMWARE_VERSION(link);

        // "Close USB Ports" ends the link; the dialog is the one kept from before.
        qxtool::TfmUSBSelect *kept = (*w_)->Bar()->UsbDialog();
        OnNextDialog<qxtool::TfmUSBSelect>([kept](qxtool::TfmUSBSelect *d) {
            QCOMPARE(d, kept);
            Find<QPushButton>(d, "btnClose")->click();
            Find<QPushButton>(d, "btnExit")->click();
        });
        PortButton()->click();
        Find<QPushButton>("BuGetFVersion")->click();
        QCOMPARE(LastStatus(), Numbered("GetVersionNum() fail!"));
        qunsetenv("QXAPI_USB_DIR");
    }
};

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LinksSimTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "links_sim_qtest.moc"
