// The application's QApplication: catches exceptions at every event's entry, so that one that
// nothing else caught goes to the error reporter and the event loop goes on. Its behaviour of
// its own (key hook, termination, relaunch, menu bars) is QVApplicationObject.
// Main thread only.
#pragma once

#include <QApplication>

class QVApplication : public QApplication {
    Q_OBJECT

public:
    QVApplication(int& argc, char** argv);
    ~QVApplication() override;

    static QVApplication* sharedQVApplication();

    bool notify(QObject* receiver, QEvent* event) override;
};
