#include "background_call.h"

#include <QThread>
#include <memory>

namespace qxtool {

BackgroundCall::~BackgroundCall() {
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void BackgroundCall::Run(std::function<int()> work, std::function<void(int)> done) {
    if (thread_)
        return;
    auto result = std::make_shared<int>(-1);
    thread_ = QThread::create([work = std::move(work), result] { *result = work(); });
    connect(thread_, &QThread::finished, this, [this, result, done = std::move(done)] {
        thread_->deleteLater();
        thread_ = nullptr;
        emit finished();
        done(*result);
    });
    emit started();
    thread_->start();
}

}  // namespace qxtool
