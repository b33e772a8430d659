// The application's preference keys, in the same suite as the libraries' keys
// (QVServices/QVSPreferencesKeys.h). Each constant is named after its key, dots dropped, with
// "Key" added.
#pragma once

#include <QString>

// Registered by the application. Never read: the upgrades follow QVSPreferencesVersion.
inline const QString QVPreferencesVersionKey = QStringLiteral("QVPreferencesVersion");
inline const QString QVUpdateCheckForCuttingEdgeUpdatesKey = QStringLiteral("QVUpdate.CheckForCuttingEdgeUpdates");

// The layout new document windows start with. ".Show" keys hold the strings "YES" and "NO";
// frames hold rectangle texts; widths and heights are numbers.
inline const QString QVDocumentFrameKey = QStringLiteral("QVDocumentFrame");
inline const QString QVDocumentTreeShowKey = QStringLiteral("QVDocumentTree.Show");
inline const QString QVDocumentTreeWidthKey = QStringLiteral("QVDocumentTree.Width");
inline const QString QVDocumentMapShowKey = QStringLiteral("QVDocumentMap.Show");
inline const QString QVDocumentMapWidthKey = QStringLiteral("QVDocumentMap.Width");
inline const QString QVDocumentMessagesShowKey = QStringLiteral("QVDocumentMessages.Show");
inline const QString QVDocumentMessagesHeightKey = QStringLiteral("QVDocumentMessages.Height");
inline const QString QVDocumentCursorReferenceTypeKey = QStringLiteral("QVDocumentCursorReferenceType");
inline const QString QVWebPreviewFrameKey = QStringLiteral("QVWebPreview.Frame");
inline const QString QVWebPreviewShowKey = QStringLiteral("QVWebPreview.Show");
// "QV<name>Inspector.Show" for an inspector's name; the node inspector's is "Node".
inline QString QVInspectorShowKey(const QString& inspector)
{
    return QStringLiteral("QV") + inspector + QStringLiteral("Inspector.Show");
}
inline const QString QVNodeInspectorName = QStringLiteral("Node");
inline const QString QVNodeInspectorShowKey = QStringLiteral("QVNodeInspector.Show");

// Registered for the preferences window's bindings; no operation reads them.
inline const QString QVDocumentSearchFilterMaskKey = QStringLiteral("QVDocument.SearchFilterMask");
inline const QString QVDocumentSearchUsesRegexKey = QStringLiteral("QVDocument.SearchUsesRegex");

inline const QString QVMaxFileSizeKey = QStringLiteral("QVMaxFileSize");
inline const QString SearchFilterMaskKey = QStringLiteral("SearchFilterMask");
inline const QString SearchUsesRegexKey = QStringLiteral("SearchUsesRegex");
inline const QString QVAutoInitiateAutoCompletionKey = QStringLiteral("QVAutoInitiateAutoCompletion");
inline const QString QVOpenUntitledDocumentKey = QStringLiteral("QVOpenUntitledDocument");
inline const QString QVRestoreWorkspaceKey = QStringLiteral("QVRestoreWorkspace");
inline const QString XPathWindowAlphaKey = QStringLiteral("XPathWindow.Alpha");

// Without a registered default.
inline const QString QVRecentURLsKey = QStringLiteral("QVRecentURLs");
inline const QString QVRecentTransformationsKey = QStringLiteral("QVRecentTransformations");
inline const QString QVShowHiddenFilesKey = QStringLiteral("QVShowHiddenFiles");
inline const QString QVWorkspaceURLsKey = QStringLiteral("QVWorkspaceURLs");
// A map from a document's absolute URL string to the state of its window (the entry keys
// below).
inline const QString QVDocumentStateKey = QStringLiteral("QVDocumentState");

// The keys of a document's state entry.
inline const QString QVDocumentStateFrameKey = QStringLiteral("Frame");
inline const QString QVDocumentStateTreeIsVisibleKey = QStringLiteral("TreeIsVisible");
inline const QString QVDocumentStateTreeWidthKey = QStringLiteral("TreeWidth");
inline const QString QVDocumentStateMapIsVisibleKey = QStringLiteral("MapIsVisible");  // never written
inline const QString QVDocumentStateMapWidthKey = QStringLiteral("MapWidth");          // never written
inline const QString QVDocumentStateMessagesAreVisibleKey = QStringLiteral("MessagesAreVisible");
inline const QString QVDocumentStateMessagesHeightKey = QStringLiteral("MessagesHeight");
inline const QString QVDocumentStateWebPreviewIsVisibleKey = QStringLiteral("WebPreviewIsVisible");
inline const QString QVDocumentStateWebPreviewFrameKey = QStringLiteral("WebPreviewFrame");
inline const QString QVDocumentStateIndentSizeKey = QStringLiteral("IndentSize");
inline const QString QVDocumentStateUseSoftTabsKey = QStringLiteral("UseSoftTabs");
inline const QString QVDocumentStateLineWrapKey = QStringLiteral("LineWrap");
inline const QString QVDocumentStateWordWrapKey = QStringLiteral("WordWrap");
inline const QString QVDocumentStateCursorReferenceTypeKey = QStringLiteral("DocumentCursorReferenceType");
inline const QString QVDocumentStateSearchFilterMaskKey = QStringLiteral("SearchFilterMask");
inline const QString QVDocumentStateSearchUsesRegexKey = QStringLiteral("SearchUsesRegex");
inline const QString QVDocumentStateSelectedRangesKey = QStringLiteral("SelectedRanges");
inline const QString QVDocumentStateVisibleRectKey = QStringLiteral("VisibleRect");
inline const QString QVDocumentStateTimestampKey = QStringLiteral("Timestamp");

// Left behind by releases that had a configurable window toolbar; removed by the upgrades.
inline const QString QVDocumentToolbarConfigurationKey = QStringLiteral("NSToolbar Configuration QVDocumentToolbar");
