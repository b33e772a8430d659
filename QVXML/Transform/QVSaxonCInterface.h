/* The C interface of libQVSaxonC.so, the wrapper through which the Saxon-C transformer drives
 * the user's own Saxon-C library. The transformer loads the user's library first, then the
 * wrapper, and looks up every entry point below by name; a wrapper that lacks one, or answers
 * another interface version, is not used.
 *
 * Texts are UTF-8 and NUL-terminated. What the wrapper hands out (instances aside) belongs to
 * the caller, who gives it back with QVSaxonCFree / QVSaxonCFreeStylesheet /
 * QVSaxonCFreeResult. Calls come from one thread at a time.
 *
 *   load      QVSaxonCSharedInstance: the wrapper's instance for one Saxon-C library path,
 *             made on first use and kept for the life of the process
 *   compile   QVSaxonCCompile: a stylesheet file, compiled for any number of transformations
 *   transform QVSaxonCTransform: one document file through a compiled stylesheet
 *   messages  every failure answers a text; xsl:message output and warnings come back with
 *             the result, also beside a success
 */
#ifndef QVSAXONC_INTERFACE_H
#define QVSAXONC_INTERFACE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVSAXONC_INTERFACE_VERSION 1

typedef struct QVSaxonCInstance QVSaxonCInstance;
typedef struct QVSaxonCStylesheet QVSaxonCStylesheet;

typedef struct QVSaxonCResult {
    int succeeded;             /* 1 when the transformation ran to its end without an error */
    char* results;             /* the serialised result, or null; may be set beside a failure */
    size_t resultsLength;      /* bytes of `results` */
    char* resultsEncoding;     /* IANA name of the bytes' encoding; null for UTF-8 */
    char* messages;            /* errors, warnings and xsl:message output, or null */
} QVSaxonCResult;

/* QVSAXONC_INTERFACE_VERSION of the wrapper's build. */
typedef int (*QVSaxonCInterfaceVersionFunction)(void);
/* The instance for the Saxon-C library at `saxonLibraryPath` (already loaded by the caller);
 * null with a reason in `*message` when that library cannot serve. */
typedef QVSaxonCInstance* (*QVSaxonCSharedInstanceFunction)(const char* saxonLibraryPath, char** message);
/* The stylesheet at the file URL `XSLURL`, compiled; null with the compile messages. */
typedef QVSaxonCStylesheet* (*QVSaxonCCompileFunction)(QVSaxonCInstance* instance, const char* XSLURL, char** messages);
/* Transforms the document at the file URL `XMLURL`; fills `result` (zeroed first). */
typedef void (*QVSaxonCTransformFunction)(QVSaxonCStylesheet* stylesheet, const char* XMLURL, QVSaxonCResult* result);
typedef void (*QVSaxonCFreeStylesheetFunction)(QVSaxonCStylesheet* stylesheet);
typedef void (*QVSaxonCFreeResultFunction)(QVSaxonCResult* result);
typedef void (*QVSaxonCFreeFunction)(void* text);

/* The entry points' names, as the wrapper exports them. */
#define QVSAXONC_INTERFACE_VERSION_SYMBOL "QVSaxonCInterfaceVersion"
#define QVSAXONC_SHARED_INSTANCE_SYMBOL "QVSaxonCSharedInstance"
#define QVSAXONC_COMPILE_SYMBOL "QVSaxonCCompile"
#define QVSAXONC_TRANSFORM_SYMBOL "QVSaxonCTransform"
#define QVSAXONC_FREE_STYLESHEET_SYMBOL "QVSaxonCFreeStylesheet"
#define QVSAXONC_FREE_RESULT_SYMBOL "QVSaxonCFreeResult"
#define QVSAXONC_FREE_SYMBOL "QVSaxonCFree"

#ifdef __cplusplus
}
#endif

#endif
