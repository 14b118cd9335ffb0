#include "peer_exchange_worker.h"

#include <algorithm>

#include "reader_api.h"

namespace qxtool {

// Lives on the worker thread.
class PeerExchangeWorker::Runner : public QObject {
public:
    explicit Runner(ReaderApi &api) : api_(api) {}

    void Run(const PeerExchange &r, PeerExchangeWorker *owner) {
        uint8_t id[10] = {};
        std::copy_n(r.id.constData(), std::min<qsizetype>(r.id.size(), 10), id);
        uint8_t data[kReplyBufferSize] = {};
        const auto count = std::min<qsizetype>(r.data.size(), kReplyBufferSize);
        std::copy_n(r.data.constData(), count, data);
        auto length = static_cast<uint8_t>(count);
        const int code = api_.PN_ExchangeData(r.address, static_cast<uint8_t>(r.mode), static_cast<uint8_t>(r.baudRate),
                                              static_cast<uint8_t>(r.timeout), id, data, &length);
        emit owner->exchanged(code, QByteArray(reinterpret_cast<const char *>(id), 10),
                              QByteArray(reinterpret_cast<const char *>(data), code == 0 ? length : 0));
    }

private:
    ReaderApi &api_;
};

PeerExchangeWorker::PeerExchangeWorker(ReaderApi &api, QObject *parent) : QObject(parent), runner_(new Runner(api)) {
    runner_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, runner_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("PeerExchange"));
    thread_.start();
}

PeerExchangeWorker::~PeerExchangeWorker() {
    thread_.quit();
    thread_.wait();
}

void PeerExchangeWorker::Exchange(const PeerExchange &request) {
    QMetaObject::invokeMethod(
        runner_, [this, request] { runner_->Run(request, this); }, Qt::QueuedConnection);
}

}  // namespace qxtool
