// The NFC page's peer-to-peer exchanges run here, on a thread of their own:
// one PN_ExchangeData per request, its outcome handed back to the user-
// interface thread by the exchanged signal. The worker touches no widget.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>

namespace qxtool {

class ReaderApi;

struct PeerExchange {
    int address = 0;
    int mode = 0;  // 0 peer sender, 1 peer receiver
    int baudRate = 0;
    int timeout = 10;
    QByteArray id;  // 10 bytes
    QByteArray data;
};

class PeerExchangeWorker : public QObject {
    Q_OBJECT
public:
    explicit PeerExchangeWorker(ReaderApi &api, QObject *parent = nullptr);
    ~PeerExchangeWorker() override;

    // Queues one exchange on the worker thread.
    void Exchange(const PeerExchange &request);

signals:
    // code: the library's result; id and data: what the peer returned (on code 0).
    void exchanged(int code, const QByteArray &id, const QByteArray &data);

private:
    class Runner;
    QThread thread_;
    Runner *runner_;
};

}  // namespace qxtool
