#include "stepped_task.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace qxtool {

SteppedTask::SteppedTask(QProgressBar *progress, QPushButton *stop, QObject *parent)
    : QObject(parent), progress_(progress), stop_(stop), timer_(new QTimer(this)) {
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &SteppedTask::Tick);
    connect(stop_, &QPushButton::clicked, this, &SteppedTask::Stop);
    stop_->setEnabled(false);
    progress_->setValue(0);
}

bool SteppedTask::Running() const {
    return timer_->isActive();
}

void SteppedTask::Start(int count, Step step, Done done) {
    if (Running())
        return;
    next_ = 0;
    count_ = count;
    step_ = std::move(step);
    done_ = std::move(done);
    progress_->setRange(0, count);
    progress_->setValue(0);
    stop_->setEnabled(true);
    timer_->start();
    emit runningChanged(true);
}

void SteppedTask::Stop() {
    if (Running())
        Finish(false);
}

void SteppedTask::Tick() {
    if (next_ >= count_) {
        Finish(true);
        return;
    }
    const bool goOn = step_(next_);
    progress_->setValue(++next_);
    if (!goOn)
        Finish(false);
    else if (next_ >= count_)
        Finish(true);
}

void SteppedTask::Finish(bool completed) {
    timer_->stop();
    stop_->setEnabled(false);
    Done done = std::move(done_);
    step_ = nullptr;
    emit runningChanged(false);
    if (done)
        done(completed);
}

}  // namespace qxtool
