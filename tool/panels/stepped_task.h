// A long card operation cut into short steps on the user-interface thread: one step per timer tick,
// so the window stays responsive, a progress bar shows how far it got and "STOP" ends it before the
// next step. The pages' multi-block reads run on it.
#pragma once

#include <QObject>
#include <functional>

class QProgressBar;
class QPushButton;
class QTimer;

namespace qxtool {

class SteppedTask : public QObject {
    Q_OBJECT
public:
    // step(i) runs step i of count and returns false to end the task early (a failed read).
    using Step = std::function<bool(int index)>;
    // done(completed): completed is true when every step ran.
    using Done = std::function<void(bool completed)>;

    // progress shows the steps done; stop is enabled while the task runs.
    SteppedTask(QProgressBar *progress, QPushButton *stop, QObject *parent = nullptr);

    bool Running() const;
    void Start(int count, Step step, Done done);

public slots:
    void Stop();

signals:
    void runningChanged(bool running);

private:
    void Tick();
    void Finish(bool completed);

    QProgressBar *progress_;
    QPushButton *stop_;
    QTimer *timer_;
    int next_ = 0, count_ = 0;
    Step step_;
    Done done_;
};

}  // namespace qxtool
