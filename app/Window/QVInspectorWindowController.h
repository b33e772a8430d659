// A floating utility panel that shows details of what is selected in the front document window.
// It keeps its visibility in the preferences ("QV<kind>Inspector.Show") so that it reopens at
// the next launch; from the moment the application starts quitting it stops recording, so
// panels closed by the quit keep their "shown" record.
//
// `panelIsVisibleWillChange` / `panelIsVisibleDidChange` bracket every change; a panel closed
// with its close button announces the did-change 0.1 s later, when it really is closed.
//
// Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QVInspectorWindowController : public QObject {
    Q_OBJECT

public:
    // `view` (owned) is put into the panel.
    QVInspectorWindowController(const QString& kind, QWidget* view, QObject* parent = nullptr);
    ~QVInspectorWindowController() override;

    QString kind() const { return m_kind; }
    QWidget* inspector() const { return m_panel; }
    QWidget* view() const { return m_view; }
    bool synchronisesPreferences() const { return m_synchronisePreferences; }

    void showInspector();
    void hideInspector();
    void qvToggleInspector();
    bool panelIsVisible() const;
    void setPanelIsVisible(bool visible);

    // The quit began: stop recording.
    void applicationWillTerminate() { m_synchronisePreferences = false; }

signals:
    void panelIsVisibleWillChange();
    void panelIsVisibleDidChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void record(bool shown);

    QString m_kind;
    QPointer<QWidget> m_panel;
    QWidget* m_view = nullptr;
    bool m_synchronisePreferences = true;
    bool m_hiding = false;
    bool m_placed = false;  // first shown at the screen's top right, clear of document windows
};
