// The developers' range-debugging window (Debug ▸ Ranges): a Dump button and check boxes that
// choose what is logged for every open document (edit logs, element ranges with or without
// descriptions, undo stacks), and the dump functions developers also call from a debugger.
// Main thread only.
#pragma once

#include "QVXML/Model/QVRange.h"

#include <QWidget>

#include <functional>
#include <map>

class QCheckBox;
class QPushButton;
class QVXMLNode;

class QVDebugRangesWindow : public QWidget {
public:
    struct Choice {
        bool rangeAdjustments = false;
        bool elementRanges = false;
        bool elementDescriptions = false;
        bool undoStack = false;
    };
    // Dump runs this with the boxes' choice (the controller walks its documents).
    explicit QVDebugRangesWindow(std::function<void(const Choice&)> dump, QWidget* parent = nullptr);

    QPushButton* dumpButton() const { return m_dump; }
    QCheckBox* dumpRangeAdjustments() const { return m_rangeAdjustments; }
    QCheckBox* dumpElementRanges() const { return m_elementRanges; }
    QCheckBox* printElementDescriptions() const { return m_elementDescriptions; }
    QCheckBox* dumpUndoStack() const { return m_undoStack; }
    QCheckBox* dumpNodeDictionary() const { return m_nodeDictionary; }
    QCheckBox* printNodeDictionaryNodeDescriptions() const { return m_nodeDictionaryDescriptions; }

    // Shows the window at 0.9 opacity, key and front.
    void showAndActivate();

    // The log lines (level 6), answered as well for tests.
    // "  range: {loc, len}; node: <description>" or "  range: {loc, len}".
    static QString dumpRangeDescription(const platform::Range& range, const QString& description);
    // The same with "{%2lu, %2d, %p, %d<flags>}".
    static QString dumpQVRangeDescription(const QVRange& range, const QString& description);
    // "<name> node dictionary..." and a line per node (or "... is null" without a map).
    static QStringList dumpRangeDictionaryNamedPrintNodeDescriptions(const std::map<const QVXMLNode*, QVRange>* nodes,
                                                                     const QString& name, bool descriptions);

private:
    // A description box is enabled only while its dump box is on, and cleared when disabled.
    void updateEnabling();

    std::function<void(const Choice&)> m_run;
    QPushButton* m_dump;
    QCheckBox* m_rangeAdjustments;
    QCheckBox* m_elementRanges;
    QCheckBox* m_elementDescriptions;
    QCheckBox* m_undoStack;
    QCheckBox* m_nodeDictionary;
    QCheckBox* m_nodeDictionaryDescriptions;
};
