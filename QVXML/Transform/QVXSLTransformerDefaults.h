// The transformer list a new preferences store starts with: the one built-in transformer.
//
// Main thread only.
#pragma once

class QVSPreferences;

class QVXSLTransformerDefaults {
public:
    // Makes the one built-in transformer the configured list when `force` or when the key
    // QVXSLTransformers holds no value in `preferences` (an empty list is a value). The
    // transformer registry then writes the list and its default back through the shared
    // preferences, which are meant to be `preferences`.
    static void registerDefaultTransformers(const QVSPreferences& preferences, bool force);
};
