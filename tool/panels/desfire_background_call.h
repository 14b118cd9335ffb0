// Runs one long library call (a read of up to 8192 bytes) on a worker thread
// while the window stays responsive: the page is disabled and a busy
// progress bar shows until the call returns; the result is then handed to
// the user-interface thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QProgressBar;
class QThread;
class QWidget;

namespace qxtool::desfire {

class BackgroundCall : public QObject {
    Q_OBJECT
public:
    // page: disabled while a call runs; bar: shown while a call runs.
    BackgroundCall(QWidget *page, QProgressBar *bar, QObject *parent = nullptr);
    ~BackgroundCall() override;  // waits for a call still running

    bool Busy() const { return thread_ != nullptr; }
    // work runs on the worker (it must touch no widget); done(result) runs on
    // the user-interface thread afterwards. Ignored while a call runs.
    void Run(std::function<int()> work, std::function<void(int)> done);

signals:
    void finished();

private:
    QWidget *page_;
    QProgressBar *bar_;
    QThread *thread_ = nullptr;
};

}  // namespace qxtool::desfire
