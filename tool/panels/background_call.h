// Runs one long library call (a read of up to 8192 bytes) on a worker thread
// so that the window stays responsive; the result is handed back to the
// user-interface thread. The page shows its busy state between started() and
// finished().
#pragma once

#include <QObject>
#include <functional>

class QThread;

namespace qxtool {

class BackgroundCall : public QObject {
    Q_OBJECT
public:
    explicit BackgroundCall(QObject *parent = nullptr) : QObject(parent) {}
    ~BackgroundCall() override;  // waits for a call still running

    bool Busy() const { return thread_ != nullptr; }
    // work runs on the worker (it must touch no widget); done(result) runs on
    // the user-interface thread afterwards. Ignored while a call runs.
    void Run(std::function<int()> work, std::function<void(int)> done);

signals:
    void started();
    void finished();

private:
    QThread *thread_ = nullptr;
};

}  // namespace qxtool
