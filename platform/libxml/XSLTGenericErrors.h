// libxslt reports what has no transform context of its own (compile errors above all) through
// one process-wide generic error function. This routes it per thread: one forwarder is
// installed for the process, and each message goes to the innermost Scope open on the thread
// that raised it; with none open, to libxml2's generic error channel of that thread (standard
// error unless the thread set another).
//
// Threads: scopes nest per thread and never see another thread's messages. Every user of
// libxslt's generic channel in the process goes through here, so no one replaces the
// forwarder.
#pragma once

#include <libxml/xmlerror.h>

namespace platform::libxml {

class XSLTGenericErrors {
public:
    // While it lives, libxslt's generic messages raised on this thread go to
    // `channel(data, "%s", text)`, one call per message libxslt writes.
    class Scope {
    public:
        Scope(xmlGenericErrorFunc channel, void* data);
        // Opens the scope without installing the forwarder, for a capture that also serves
        // work without libxslt: that work then links no XSLT library. Whoever runs libxslt
        // under such a scope calls install() first.
        enum DeferredInstall { InstalledByTheXSLTUser };
        Scope(xmlGenericErrorFunc channel, void* data, DeferredInstall);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class XSLTGenericErrors;
        xmlGenericErrorFunc m_channel;
        void* m_data;
        Scope* m_outer;
    };

    // Installs the forwarder (once per process; Scope does it too).
    static void install();

private:
    static void forward(void* unused, const char* format, ...);
    static const Scope* innermost();
};

}  // namespace platform::libxml
