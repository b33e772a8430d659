// The preference keys of the services library and of the XML library, all in the one
// preferences suite. Each constant is named after its key, dots dropped, with "Key" added.
#pragma once

#include <QString>

// The services library.
inline const QString QVSPreferencesVersionKey = QStringLiteral("QVSPreferencesVersion");
inline const QString QVDownloadTimeoutKey = QStringLiteral("QVDownloadTimeout");
inline const QString QVStatsActiveRunTimeKey = QStringLiteral("QVStats.ActiveRunTime");
inline const QString QVStatsTotalRunTimeKey = QStringLiteral("QVStats.TotalRunTime");
inline const QString QVStatsFirstRunTimeKey = QStringLiteral("QVStats.FirstRunTime");
inline const QString QVStatsLastRunTimeKey = QStringLiteral("QVStats.LastRunTime");
inline const QString QVStatsTotalCrashCountKey = QStringLiteral("QVStats.TotalCrashCount");
inline const QString QVStatsTotalRunCountKey = QStringLiteral("QVStats.TotalRunCount");
inline const QString QVStatsTotalRunDaysKey = QStringLiteral("QVStats.TotalRunDays");
inline const QString QVUnhandledErrorEncounteredOnPreviousInvocationKey =
    QStringLiteral("QVUnhandledErrorEncounteredOnPreviousInvocation");
inline const QString QVColourSchemesKey = QStringLiteral("QVColourSchemes");
inline const QString QVCurrentColourSchemeKey = QStringLiteral("QVCurrentColourScheme");

// A font is stored under two keys formed with its font key: "<key>.Font.Name" (text) and
// "<key>.Font.Size" (points, a number).
inline QString QVSFontNameKey(const QString& fontKey) { return fontKey + QStringLiteral(".Font.Name"); }
inline QString QVSFontSizeKey(const QString& fontKey) { return fontKey + QStringLiteral(".Font.Size"); }

// The key of a colour scheme that holds its name.
inline const QString QVColourSchemeNameKey = QStringLiteral("Name");

// The XML library: font keys, document layout, node names and transformers.
inline const QString QVEditorFontKey = QStringLiteral("QVEditor");
inline const QString QVOutlineFontKey = QStringLiteral("QVOutline");
inline const QString QVUIFontKey = QStringLiteral("QVUI");
inline const QString QVDocumentIndentSizeKey = QStringLiteral("QVDocument.IndentSize");
inline const QString QVDocumentUseSoftTabsKey = QStringLiteral("QVDocument.UseSoftTabs");
inline const QString QVDocumentLineWrapKey = QStringLiteral("QVDocument.LineWrap");
inline const QString QVDocumentWordWrapKey = QStringLiteral("QVDocument.WordWrap");
inline const QString NodeDisplayNameMaxLengthKey = QStringLiteral("NodeDisplayNameMaxLength");
inline const QString QVXSLTransformersKey = QStringLiteral("QVXSLTransformers");
inline const QString QVXSLTransformersDefaultKey = QStringLiteral("QVXSLTransformersDefault");
inline const QString QVXSLTransformersQVSaxonCDylibPathKey = QStringLiteral("QVXSLTransformersQVSaxonCDylibPath");

// The persisted catalog: a list of dictionaries, one per entry, keyed as below.
inline const QString QVCatalogKey = QStringLiteral("QVCatalog");
inline const QString QVTypeKey = QStringLiteral("QVType");
inline const QString QVURLKey = QStringLiteral("QVURL");
inline const QString QVPublicIDKey = QStringLiteral("QVPublicID");
inline const QString QVPublicIDStartStringKey = QStringLiteral("QVPublicIDStartString");
inline const QString QVSystemIDKey = QStringLiteral("QVSystemID");
inline const QString QVSystemIDStartStringKey = QStringLiteral("QVSystemIDStartString");
inline const QString QVURIKey = QStringLiteral("QVURI");
inline const QString QVURIStartStringKey = QStringLiteral("QVURIStartString");
