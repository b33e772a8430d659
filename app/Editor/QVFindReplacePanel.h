// The text view's find and replace panel: a small tool window with the find and replace
// fields, "Ignore Case", "Regular Expression" (ICU syntax; "$1" in the replacement names a
// group) and "Wrap Around", and the buttons of the platform's find panel. The find text is
// the application's find buffer (QVFindBuffer), shared with every window's search field.
//
// The view sends the actions through QVTextView::performFindPanelAction, which puts automatic
// markup off around a replace-all; every change goes through the view's one path, so that
// replacing all matches is one change and one undo step.
//
// Main thread only.
#pragma once

#include "platform/Range.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVTextView;

class QVFindReplacePanel : public QWidget {
    Q_OBJECT

public:
    // The actions of the platform's find panel, by tag.
    enum Action {
        ShowFindPanel = 1,
        NextMatch = 2,
        PreviousMatch = 3,
        ReplaceAll = 4,
        Replace = 5,
        ReplaceAndFind = 6,
        SetFindString = 7,
        ReplaceAllInSelection = 8,
    };
    struct Options {
        bool ignoreCase = false;
        bool regularExpression = false;
    };
    struct Match {
        platform::Range range;
        QString replacement;  // with the groups of a regular expression put in
    };

    explicit QVFindReplacePanel(QVTextView* view);

    void performAction(int tag);

    // The matches of `find` in `scope` of `text`, in order, each with its replacement; none
    // and `error` set for a bad expression. Empty matches of an expression are skipped.
    static std::vector<Match> matchesInString(const QString& text, platform::Range scope, const QString& find,
                                              const QString& replacement, const Options& options,
                                              QString* error = nullptr);

    QString findString() const;
    void setFindString(const QString& string);
    QString replaceString() const;
    void setReplaceString(const QString& string);
    Options options() const;
    void setOptions(const Options& options);
    bool wrapsAround() const;
    void setWrapsAround(bool wraps);
    // "Not found", "%1 replaced", an expression's error; empty after a found match.
    QString statusText() const;

private:
    bool findNext(bool forward);
    bool replaceSelection();
    void replaceAll(bool inSelection);
    void setStatus(const QString& text);

    QVTextView* m_view;  // the parent
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_ignoreCase = nullptr;
    QCheckBox* m_regularExpression = nullptr;
    QCheckBox* m_wrap = nullptr;
    QLabel* m_status = nullptr;
};
