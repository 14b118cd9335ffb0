// A ReaderApi double that records every call as text ("OpenComm(COM1,115200)": the export's name, then its
// numbers, texts and routines; buffers are left out) and answers with configurable results. For what the
// tool passes where the library itself would not show it. Every export of the list is recorded; a few
// also answer with data (the version texts, the serial number, the keys) or keep the routine they are given.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <type_traits>

#include "reader_api.h"

namespace qxtest {

class RecordingApi : public qxtool::ReaderApi {
public:
    RecordingApi();

    QStringList calls;
    QMap<QString, int> results;  // export name -> result (default 0)
    QString version = QStringLiteral("Ver3.79 for RS232, USB and UDP Interface");
    QList<int> usbReaders;  // indexes reported during SearchAndOpenUSBPorts
    QByteArray lastPorts;   // CreateCommPort's port list
    qxtool::UsbReaderFoundRoutine usbRoutine = nullptr;
    qxtool::AutoReadRoutine autoRead = nullptr;
    QByteArray serial = "12345678";
    QByteArray firmware = "QX-FW 2.10";
    QByteArray keys = "12#";

    int Result(const QString &name) const { return results.value(name, 0); }
    QStringList CallsTo(const QString &name) const {
        QStringList out;
        for (const QString &c : calls)
            if (c.startsWith(name + "("))
                out << c;
        return out;
    }
    int32_t Record(const QString &name, const QStringList &args = {}) {
        calls << name + "(" + args.join(',') + ")";
        return Result(name);
    }

private:
    void RecordEveryCall();
    void AnswerWithData();

    template <typename T>
    static void AddArgument(QStringList &texts, T value) {
        if constexpr (std::is_integral_v<T>)
            texts << QString::number(static_cast<qlonglong>(value));
        else if constexpr (std::is_same_v<T, const char *>)
            texts << QString::fromLatin1(value != nullptr ? value : "null");
        else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>)
            texts << QString::fromLatin1(value != nullptr ? "routine" : "null");
    }
    template <typename R, typename... A>
    std::function<R(A...)> Recorder(const char *name, const std::function<R(A...)> &) {
        return [this, name](A... args) -> R {
            QStringList texts;
            (AddArgument(texts, args), ...);
            return Record(QString::fromLatin1(name), texts);
        };
    }
};

}  // namespace qxtest
