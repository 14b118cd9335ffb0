#include "desfire_background_call.h"

#include <QProgressBar>
#include <QThread>
#include <QWidget>
#include <memory>

namespace qxtool::desfire {

BackgroundCall::BackgroundCall(QWidget *page, QProgressBar *bar, QObject *parent)
    : QObject(parent), page_(page), bar_(bar) {
    bar_->setRange(0, 0);
    bar_->setVisible(false);
}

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
        page_->setEnabled(true);
        bar_->setVisible(false);
        done(*result);
        emit finished();
    });
    page_->setEnabled(false);
    bar_->setVisible(true);
    thread_->start();
}

}  // namespace qxtool::desfire
