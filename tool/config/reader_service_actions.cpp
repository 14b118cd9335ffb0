#include "reader_service_actions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "workbench.h"

namespace qxtool {

void GetKeyInto(Workbench &bench, QLineEdit *keyEdit) {
    std::uint8_t keys[kReplyBufferSize] = {};
    const int code = bench.Api().GetKey(bench.state.deviceAddress, keys);
    QString text;
    if (code == 0) {
        for (int i = 0; i < 50 && keys[i] != 0; ++i)
            text += QChar::fromLatin1(static_cast<char>(keys[i])) + QLatin1Char(' ');
        bench.LogStatus(QStringLiteral(" Get key  (OK)!"));
    } else {
        bench.LogResult(code, bench.LookupText("Messages", "Str54", "change LCD display -"));
    }
    bench.LogStatus(QStringLiteral(" key: ") + text);
    keyEdit->setText(text);
}

void ActiveCExt(Workbench &bench, int delay) {
    const int code = bench.Api().ReaderC_EXT(bench.state.deviceAddress, delay);
    bench.LogStatus(code == 0 ? bench.LookupText("Messages", "Str52", "Call ReaderC_EXT() OK! ")
                              : bench.LookupText("Messages", "Str53", "Call ReaderC_EXT() Failed !"));
}

void GetFirmwareVersionInto(Workbench &bench, QLineEdit *edit) {
    if (bench.readerAddressList != nullptr)
        bench.state.deviceAddress = bench.readerAddressList->currentIndex();
    char version[kReplyBufferSize] = {};
    if (bench.Api().GetVersionNum(bench.state.deviceAddress, version) != 0)
        return;
    const QString text = QString::fromLatin1(version);
    edit->setText(text);
    bench.LogStatus(bench.LookupText("Messages", "Str35", "Firmware  Version -->") + text);
}

}  // namespace qxtool
