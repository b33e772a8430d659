// The window of one document: a QMainWindow with its own menu bar that tells its controller
// when it becomes active, resizes or closes, and can keep its active look while the completion
// pop-up has the keyboard (Qt cannot fake activation, so the flag is only read by our code).
#pragma once

#include <QMainWindow>

#include <functional>

class QVDocumentWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit QVDocumentWindow(QWidget* parent = nullptr);

    // True while the window is active or the flag is set.
    bool isKeyWindow() const;
    void fakeIsKeyWindow(bool fake) { m_fakeIsKeyWindow = fake; }

signals:
    void windowDidBecomeKey();
    void windowDidResignKey();
    void windowDidResize();
    void windowWillClose();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_fakeIsKeyWindow = false;
};
