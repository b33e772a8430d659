// A text view whose node values are always those of its current text, as the window's edit
// hook keeps them while the user types: every character edit marks the whole text up again,
// synchronously, before the edit is processed. Tests of the typing aids and of indentation
// read the tree right after each key, as the editor does.
#pragma once

#include "../AppPreferencesTestSupport.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Editor/QVTextView.h"
#include "platform/text/TextStorageDelegate.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace QuorvelTest {

class LiveMarkup : public platform::TextStorageDelegate {
public:
    explicit LiveMarkup(QVTextView& view) : m_view(view)
    {
        view.textStorage().setDelegate(this);
        markup(view.textStorage());
    }
    ~LiveMarkup() override { m_view.textStorage().setDelegate(nullptr); }

    void textStorageWillProcessEditing(platform::TextStorage& storage) override
    {
        if (storage.editedMask() & platform::TextStorage::EditedCharacters)
            markup(storage);
    }
    const std::shared_ptr<QVXML>& xml() const { return m_xml; }

private:
    void markup(platform::TextStorage& storage)
    {
        auto xml = std::make_shared<QVXML>();
        xml->markupURLSupplementalDTDVersionVersionCheck(storage.string().toString(), platform::URL(), nullptr, 0,
                                                         nullptr);
        if (const std::shared_ptr<QVMarkedUpText> marked = xml->attributedString())
            marked->enumerateAttributesInRange(platform::Range{0, marked->length()},
                                               [&storage](platform::Range range, const platform::TextAttributes& a) {
                                                   storage.setAttributes(a, range);
                                               });
        m_xml = xml;  // the previous tree goes only after the new values are laid
    }

    QVTextView& m_view;
    std::shared_ptr<QVXML> m_xml;
};

// The view's text with "|" at the caret (and "[" "]" around a selection).
inline QString withCaret(const QVTextView& view)
{
    QString text = view.string();
    const platform::Range selection = view.selectedRange();
    if (selection.length == 0)
        return text.insert(qsizetype(selection.location), QLatin1Char('|'));
    text.insert(qsizetype(selection.end()), QLatin1Char(']'));
    return text.insert(qsizetype(selection.location), QLatin1Char('['));
}

// A text with "|" at the caret: the view shows it without the "|" and puts the caret there.
inline void setWithCaret(QVTextView& view, QString text)
{
    const qsizetype caret = text.indexOf(QLatin1Char('|'));
    text.remove(caret, 1);
    view.setString(text);
    view.setSelectedRange(platform::Range{quint64(caret), 0});
}

// Preferences of the test's own and the markup constants.
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        preferences = launchAppPreferences();
        QVXMLConstants::initializeConstants();
    }
    std::shared_ptr<TestAppPreferences> preferences;
};

}  // namespace QuorvelTest
