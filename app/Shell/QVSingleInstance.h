// One running instance per user: the first start listens on a local socket in the user's
// private runtime folder ($XDG_RUNTIME_DIR, which must be the user's own with no access for
// others); a later start hands its documents (paths and URLs, with its working folder) to it
// and ends. The socket is user-only and every connection's peer must be the same user
// (SO_PEERCRED); anything else is dropped unread.
//
// Message: a 4-byte big-endian length, then a JSON object {"folder": "...", "arguments":
// [...]} of at most 1 MiB; the running instance answers one byte "1" once it took them.
//
// Without a private runtime folder there is no socket: every start runs on its own.
// Main thread only.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

class QVSingleInstance : public QObject {
    Q_OBJECT

public:
    explicit QVSingleInstance(QObject* parent = nullptr);
    ~QVSingleInstance() override;

    // "$XDG_RUNTIME_DIR/quorvel.socket"; empty when the runtime folder is missing, not ours
    // or open to others.
    static QString socketPath();

    // Hands `arguments` to the running instance; true when it took them (this start then
    // ends). False when none runs (or none answers within `timeoutMs`).
    static bool handOver(const QStringList& arguments, const QString& workingFolder, int timeoutMs = 5000);

    // Becomes the running instance: hands over when another is already there (answers
    // HandedOver), else listens (Listening), removing a socket that no process serves. Alone
    // when there is no private runtime folder or the socket cannot be made.
    enum Outcome { HandedOver, Listening, Alone };
    Outcome start(const QStringList& arguments, const QString& workingFolder);
    // Stops listening and removes the socket (before a relaunch starts the new process).
    void stop();

signals:
    void documentsHandedOver(const QStringList& arguments, const QString& workingFolder);

private:
    bool listen();
    void acceptConnection();

    QLocalServer* m_server = nullptr;
};
