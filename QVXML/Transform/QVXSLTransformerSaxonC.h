// The Saxon-C transformer ("Saxon/C (External)"): transforms through the user's own Saxon-C
// library by way of our wrapper, libQVSaxonC.so (QVSaxonCInterface.h). On its first
// transformation a transformer loads the user's library (the path in its configuration), then
// the wrapper (a path fixed when the transformer is made, from the class-level setting, never
// from a configuration), finds the wrapper's entry points and asks it for its instance for the
// user's library. The two texts go to the wrapper as files of a work area.
//
// Loading: only absolute paths to existing files are loaded. A failure answers the error of the
// library that failed and loading is tried again on the next transformation. A wrapper that
// loads but lacks our entry points is unloaded again with an error. Libraries that loaded stay
// in the process for its whole life.
//
// Threads: the calling thread (the main thread in the application); a transformer's values
// may be read from any thread.
#pragma once

#include "QVXML/Transform/QVSaxonCWrapper.h"
#include "QVXML/Transform/QVXSLTransformer.h"

#include <optional>

class QVXSLTransformerSaxonC : public QVXSLTransformer {
public:
    // The plain initialiser: display name "Saxon/C", the class-level wrapper path.
    QVXSLTransformerSaxonC();
    QVXSLTransformerSaxonC(const QString& displayName, const QString& saxonCDylibPath);
    QVXSLTransformerSaxonC(const QString& displayName, const QString& QVSaxonDylibPath, const QString& saxonCDylibPath);
    // Display name and Saxon-C library path of `config`; other keys are ignored.
    explicit QVXSLTransformerSaxonC(const QVariantMap& config);

    // Makes a new transformer of this kind (plain initialiser) the registry's default.
    static void setDefaultTransformer();
    // The wrapper path given to transformers made from now on (the registry sets it from the
    // preferences when it starts).
    static QString defaultQVSaxonDylibPath();
    static void setDefaultQVSaxonDylibPath(const QString& path);

    QVariantMap config() const override;
    QString transformerClassName() const override;
    QString transformerTypeDisplayName() const override;

    // The handle of the user's Saxon-C library, loaded now (not kept); null with the error.
    void* loadSaxonDylib(platform::Error* error);
    // The handle of the wrapper, loaded now and kept; null with the error.
    void* loadQVSaxonCDylib(platform::Error* error);
    // The wrapper's instance for the user's library, loading what is not loaded yet; null with
    // the error of what failed.
    QVSaxonCInstance* QVSaxonC(platform::Error* error);

    // Writes the two texts to a work area and hands the wrapper their files; the names are not
    // used. Every failure comes with an error record.
    bool transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(const QString& XMLText, const QString& XMLName,
                                                                const QString& XSLText, const QString& XSLName,
                                                                QString* results, platform::Error* error) override;

    QString QVSaxonDylibPath() const;
    void setQVSaxonDylibPath(const QString& path);
    QString saxonCDylibPath() const;
    void setSaxonCDylibPath(const QString& path);

private:
    bool transformInWorkArea(QVSaxonCInstance* instance, const QString& XMLText, const QString& XSLText,
                             QString* results, platform::Error* error);

    mutable std::mutex m_mutex;  // guards the two paths
    QString m_QVSaxonDylibPath;
    QString m_saxonCDylibPath;
    void* m_QVSaxonDylibImage = nullptr;  // the loaded wrapper, never unloaded once its entry points were found
    std::optional<QVSaxonCWrapper> m_QVSaxonClass;
};
