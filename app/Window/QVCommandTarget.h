// What the command router asks of a controller: whether it takes a command, whether the
// command is enabled now (it may also set the item's title or check mark), and to run it.
// Commands are named after their actions without the trailing colon ("qvSearch").
//
// Main thread only.
#pragma once

#include <QString>

class QAction;
class QObject;

class QVCommandTarget {
public:
    virtual ~QVCommandTarget() = default;

    virtual bool respondsToCommand(const QString& command) const = 0;
    // Called only for a command the target responds to; true enables the item.
    virtual bool validateCommand(const QString& command, QAction* item)
    {
        (void)command;
        (void)item;
        return true;
    }
    virtual void performCommand(const QString& command, QObject* sender) = 0;
};
