#include "platform/HTTPGetTransport.h"
#include "platform/SynchronousHTTPGet.h"

#include <gtest/gtest.h>

using namespace platform;

// A program whose entry point did not install the network layer gets a clear error for a
// web address, never a crash or a silent empty answer.
TEST(SynchronousHTTPGet, WithoutTheNetworkLayerAWebRequestFailsAsUnsupported)
{
    struct Case {
        const char* url;
        qint64 code;
    };
    const Case cases[] = {
        {"http://127.0.0.1:1/a.dtd", URLErrorUnsupportedURL},
        {"https://127.0.0.1:1/a.dtd", URLErrorUnsupportedURL},
        {"ftp://127.0.0.1/a.dtd", URLErrorUnsupportedURL},
    };
    detail::setHTTPGetTransport(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const HTTPResult result = synchronousHTTPGet(URL::URLWithString(QString::fromLatin1(c.url)), HTTPLimits());
        EXPECT_FALSE(result.responded);
        EXPECT_EQ(result.error.domain, URLErrorDomain);
        EXPECT_EQ(result.error.code, c.code);
    }
    installNetworkHTTPGet();
    // Installed again, a refused connection is a transfer's own failure, not "unsupported".
    const HTTPResult refused = synchronousHTTPGet(URL::URLWithString(QStringLiteral("http://127.0.0.1:1/a.dtd")),
                                                  HTTPLimits());
    EXPECT_FALSE(refused.responded);
    EXPECT_NE(refused.error.code, URLErrorUnsupportedURL);
}
